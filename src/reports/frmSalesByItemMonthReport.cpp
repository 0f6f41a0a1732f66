/*
 * Collects ticked items, one location and a begin and end month for
 * Reports::PrintSalesByItemMonth. Item names fill a checkable list, while a hidden list built in
 * the same loop holds their numbers as text, so row i is the same item in both. The location combo
 * starts with nothing selected. checkChoices demands a location, at least one ticked item and a
 * span of at most twelve months.
 */
#include "reports/frmSalesByItemMonthReport.h"
#include "admin/core/Locations.h"
#include "platform/FormKit.h"
#include "reports/SalesReports.h"
#include "reports/core/SalesReportQueries.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

frmSalesByItemMonthReport::frmSalesByItemMonthReport(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Sales By Item and Month Report"), 5400, 5400, parent)
{
    setObjectName(QStringLiteral("frmSalesByItemMonthReport"));
    btnSelectAll = placeControl<QPushButton>(this, "btnSelectAll", 120, 120, 1300, 345);
    btnSelectAll->setText(QStringLiteral("Select All"));
    btnSelectNone = placeControl<QPushButton>(this, "btnSelectNone", 1500, 120, 1300, 345);
    btnSelectNone->setText(QStringLiteral("Select None"));
    lstItem = addCheckList("lstItem", 120, 540, 5160, 2700);
    lstID = new QListWidget(this);
    lstID->setObjectName(QStringLiteral("lstID"));
    lstID->hide();
    cmbLocation = addList("cmbLocation", QStringLiteral("Location"), 120, 3360, 3500);
    dtBegin = addDatePicker("dtBegin", QStringLiteral("Begin"), 120, 3780);
    dtEnd = addDatePicker("dtEnd", QStringLiteral("End"), 120, 4200);
    connect(btnSelectAll, &QPushButton::clicked, this, &frmSalesByItemMonthReport::btnSelectAll_Click);
    connect(btnSelectNone, &QPushButton::clicked, this, &frmSalesByItemMonthReport::btnSelectNone_Click);
}

void frmSalesByItemMonthReport::fillChoices()
{
    QStringList names;
    lstID->clear();
    for (const SalesReportQueries::Named &i : SalesReportQueries::items()) {
        names << i.name;
        lstID->addItem(QString::number(i.id));
    }
    fillCheckList(lstItem, names);
    fillList(cmbLocation, Locations::names());
    // Clearing the selection forces the user to pick a location, and checkChoices tests for this
    // through the negative index.
    cmbLocation->setCurrentIndex(-1);
}

void frmSalesByItemMonthReport::tickAll(bool ticked)
{
    for (int i = 0; i < lstItem->count(); ++i)
        lstItem->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void frmSalesByItemMonthReport::btnSelectAll_Click()
{
    tickAll(true);
}

void frmSalesByItemMonthReport::btnSelectNone_Click()
{
    tickAll(false);
}

QString frmSalesByItemMonthReport::checkChoices()
{
    if (cmbLocation->currentIndex() < 0 || checkedTexts(lstItem).isEmpty())
        return QStringLiteral("You must select an Item and location.");
    const QDate b = dtBegin->date(), e = dtEnd->date();
    if (b > e)
        return QStringLiteral("Begin Month/Year must be less than or equal to end Month/Year.");
    // Counts whole months between the two dates and ignores days. March of one year to February of
    // the next gives 1*12 + (2 - 3) = 11 and is accepted, while March to March of the next year
    // gives 12 and is refused.
    if ((e.year() - b.year()) * 12 + (e.month() - b.month()) > 11)
        return QStringLiteral("You cannot select more than twelve months.");
    return {};
}

void frmSalesByItemMonthReport::runReport()
{
    QList<qint32> items;
    for (int i = 0; i < lstItem->count(); ++i)
        if (lstItem->item(i)->checkState() == Qt::Checked)
            items << lstID->item(i)->text().toInt();
    Reports::PrintSalesByItemMonth(items, cmbLocation->currentText(), dtBegin->date(), dtEnd->date());
}
