/*
 * Gathers an item, a location and a date range for Reports::PrintSalesByItem. Items enter the
 * combo with their numbers alongside their names. The item filter is passed as a number and the
 * location as a name. Each combo's all entry turns its filter into std::nullopt.
 */
#include "reports/frmSalesByItem.h"
#include "admin/core/Locations.h"
#include "platform/Ui.h"
#include "reports/SalesReports.h"
#include "reports/core/SalesReportQueries.h"

#include <QComboBox>
#include <QDateEdit>

frmSalesByItem::frmSalesByItem(QWidget *parent) : ReportParamWindow(QStringLiteral("Sales By Item Report"), 5400, 2520, parent)
{
    setObjectName(QStringLiteral("frmSalesByItem"));
    cmbItem = addList("cmbItem", QStringLiteral("Item"), 120, 120, 3500);
    cmbLocation = addList("cmbLocation", QStringLiteral("Location"), 120, 540, 3500, false);
    dtStart = addDatePicker("dtStart", QStringLiteral("Begin Date"), 120, 960);
    dtEnd = addDatePicker("dtEnd", QStringLiteral("End Date"), 120, 1380);
}

void frmSalesByItem::fillChoices()
{
    // Each item keeps its number: the report selects an item by it, whatever its lines' names.
    QStringList names;
    QList<qint32> numbers;
    for (const SalesReportQueries::Named &i : SalesReportQueries::items()) {
        names << i.name;
        numbers << i.id;
    }
    fillWithAll(cmbItem, QStringLiteral("**All Items**"), names, numbers);
    fillWithAll(cmbLocation, QStringLiteral("**All Locations**"), Locations::names());
}

QString frmSalesByItem::permission() const
{
    return QStringLiteral("Sales By Item");
}

void frmSalesByItem::runReport()
{
    // When the all items entry is chosen, chosenNumber is not called and nullopt is passed in its
    // place.
    Reports::PrintSalesByItem(allChosen(cmbItem) ? std::nullopt : std::optional(chosenNumber(cmbItem)),
        allChosen(cmbLocation) ? std::nullopt : std::optional(cmbLocation->currentText()), dtStart->date(), dtEnd->date());
}
