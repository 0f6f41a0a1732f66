/*
 * Lets the user pick one item and one location, and sends the item's number, its name and the
 * location name to Reports::PrintItemHistory. One loop sends the names to a visible combo and the
 * numbers to a hidden one, so position i means the same item in both.
 */
#include "reports/frmItemHistoryReport.h"
#include "admin/core/Locations.h"
#include "platform/FormKit.h"
#include "reports/Reports.h"
#include "reports/core/ItemReports.h"

#include <QComboBox>

frmItemHistoryReport::frmItemHistoryReport(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Item History Report"), 5400, 1800, parent)
{
    setObjectName(QStringLiteral("frmItemHistoryReport"));
    cmbItem = addList("cmbItem", QStringLiteral("Item"), 120, 180, 3300);
    cmbLocation = addList("cmbLocation", QStringLiteral("Location"), 120, 660, 3300, false);
    cmbItemID = new QComboBox(this);
    cmbItemID->setObjectName(QStringLiteral("cmbItemID"));
    cmbItemID->hide();
}

void frmItemHistoryReport::fillChoices()
{
    QStringList names, numbers;
    QList<qint32> ids;
    for (const ItemReports::ItemChoice &c : ItemReports::itemChoices()) {
        names << c.name;
        ids << c.id;
    }
    fillList(cmbItem, names);
    fillNumbers(cmbItemID, ids);
    fillList(cmbLocation, Locations::names());
}

QString frmItemHistoryReport::permission() const
{
    return QStringLiteral("Item History Report");
}

QString frmItemHistoryReport::checkChoices()
{
    if (cmbItem->currentText().isEmpty() || cmbLocation->currentText().isEmpty())
        return QStringLiteral("You must select an Item and Location.");
    return {};
}

void frmItemHistoryReport::runReport()
{
    const int i = cmbItem->currentIndex();
    // A negative index means nothing is chosen, and then item 0 is passed; otherwise the number is
    // the hidden combo's item data at the same index.
    const qint32 item = i < 0 ? 0 : cmbItemID->itemData(i).toInt();
    Reports::PrintItemHistory(item, cmbItem->currentText(), cmbLocation->currentText());
}
