/*
 * Ticks items for Reports::PrintItemPriceList. Names fill a checkable list and item numbers fill a
 * hidden list, both from the same loop, and checkedNumbers maps the ticked rows to those numbers.
 */
#include "reports/frmItemPriceListReport.h"
#include "reports/Reports.h"
#include "reports/core/ItemReports.h"

#include <QListWidget>

frmItemPriceListReport::frmItemPriceListReport(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Item Price List Report"), 4800, 4600, parent)
{
    setObjectName(QStringLiteral("frmItemPriceListReport"));
    lstItem = addCheckList("lstItem", 120, 120, 4560, 3700);
    lstID = addHiddenList("lstID");
}

void frmItemPriceListReport::fillChoices()
{
    QStringList names;
    QList<qint32> ids;
    for (const ItemReports::ItemChoice &c : ItemReports::itemChoices()) {
        names << c.name;
        ids << c.id;
    }
    fillCheckList(lstItem, names);
    fillHiddenNumbers(lstID, ids);
}

QString frmItemPriceListReport::checkChoices()
{
    return checkedNumbers(lstItem, lstID).isEmpty() ? QStringLiteral("You must select an Item.") : QString();
}

void frmItemPriceListReport::runReport()
{
    // The numbers are gathered again here rather than kept from checkChoices, so they match the
    // ticks at run time.
    Reports::PrintItemPriceList(checkedNumbers(lstItem, lstID));
}
