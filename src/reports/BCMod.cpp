/*
 * Prints box labels for an order, a purchase order or chosen items, and prints inventory tags, all
 * through ReportRun. Each label run fills its work table and reads it back inside one transaction
 * limited to the work tables, then binds those rows to the layout. The tags read their statement
 * directly, with no transaction.
 */
#include "reports/BCMod.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "platform/core/Refusal.h"
#include "reports/ReportRun.h"
#include "reports/core/BoxLabels.h"
#include "reports/core/ItemReports.h"

#include <functional>

using report::ReportDocument;

namespace BCMod {

namespace {
const QString kTooMany = QStringLiteral("You cannot print more than 32767 labels at once.");

void labels(const char *layout, const QString &number, const std::function<qint64()> &fill, const std::function<QSqlQuery()> &read)
{
    ReportRun::Options o;
    o.layout = QLatin1String(layout);
    o.recordNumber = number;
    ReportRun::run(o, [&](ReportDocument &doc) {
        // The work tables only: said as a read however it fails.
        db::Transaction tx(db::Transaction::Access::WorkTables);
        // A negative count from a fill means too many labels. The throw skips both the read and
        // the commit, and ReportRun::run catches it and shows it as a warning.
        if (fill() < 0)
            throw Refusal(kTooMany, QStringLiteral("Invalid Selection"));
        QSqlQuery q = read();
        doc.bind(q);
        // The commit comes after the binding, so the fill and the read belong to the same
        // transaction.
        tx.commit();
    });
}
} // namespace

void PrintOrderBoxLabels(qint32 order)
{
    labels(
        "crptItemBoxLabelRptShip", QString::number(order), [order] { return BoxLabels::fillOrder(order); },
        &BoxLabels::shipLabels);
}

void PrintPOBoxLabels(qint32 po)
{
    labels(
        "crptItemBoxLabelRptPO", QString::number(po), [po] { return BoxLabels::fillPurchaseOrder(po); },
        [] { return BoxLabels::poLabels(false); });
}

void PrintItemBoxLabelsShip(const QList<qint32> &items, const QString &quantity)
{
    // No record number is given here. A printed job is named by the layout title alone, because
    // run trims the trailing space.
    labels(
        "crptItemBoxLabelRptShip", QString(), [&] { return BoxLabels::fillItemsShip(items, quantity); }, &BoxLabels::shipLabels);
}

void PrintItemBoxLabelsPO(const QList<qint32> &items, const QString &quantity)
{
    labels(
        "crptItemBoxLabelRptPO", QString(), [&] { return BoxLabels::fillItemsPO(items, quantity); },
        [] { return BoxLabels::poLabels(true); });
}

void PrintInventoryTags()
{
    ReportRun::Options o;
    o.layout = QStringLiteral("crptInventoryTags");
    ReportRun::run(o, [&](ReportDocument &doc) {
        db::RowReader rows(ItemReports::inventoryTagsStatement());
        doc.bind(rows);
    });
}

} // namespace BCMod
