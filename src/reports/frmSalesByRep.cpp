/*
 * Gathers a sales rep or all reps, a date range, an accrual or cash basis and a hide-cost toggle.
 * The rep is passed as a number, 0 when the all entry is chosen. The toggle chooses between the
 * redacted and the full print functions, which take the same arguments.
 */
#include "reports/frmSalesByRep.h"
#include "platform/FormKit.h"
#include "platform/Ui.h"
#include "reports/SalesReports.h"
#include "reports/core/SalesReportQueries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>

frmSalesByRep::frmSalesByRep(QWidget *parent) : ReportParamWindow(QStringLiteral("Sales By Rep Report"), 5400, 2940, parent)
{
    setObjectName(QStringLiteral("frmSalesByRep"));
    cmbSalesRep = addList("cmbSalesRep", QStringLiteral("Sales Rep"), 120, 120, 3500);
    cmbSalesRepID = new QComboBox(this);
    cmbSalesRepID->setObjectName(QStringLiteral("cmbSalesRepID"));
    cmbSalesRepID->hide();
    dtStart = addDatePicker("dtStart", QStringLiteral("Begin Date"), 120, 540);
    dtEnd = addDatePicker("dtEnd", QStringLiteral("End Date"), 120, 960);
    optAccrual = placeControl<QRadioButton>(this, "optAccrual", 1680, 1380, 1700, 285);
    optAccrual->setText(QStringLiteral("Accrual Basis"));
    // Accrual starts selected, so the cash flag passed by runReport is false until the user picks
    // cash.
    optAccrual->setChecked(true);
    optCash = placeControl<QRadioButton>(this, "optCash", 3500, 1380, 1700, 285);
    optCash->setText(QStringLiteral("Cash Basis"));
    chkHideCost = placeControl<QCheckBox>(this, "chkHideCost", 1680, 1800, 3500, 285);
    chkHideCost->setText(QStringLiteral("Hide Cost Information"));
}

void frmSalesByRep::fillChoices()
{
    // The hidden combo gets "0" first and then each rep's number, so the number of the k-th rep in
    // the loop sits at index k + 1.
    QStringList names, ids{QStringLiteral("0")};
    QList<qint32> numbers;
    for (const SalesReportQueries::Named &r : SalesReportQueries::salesReps()) {
        names << r.name;
        numbers << r.id;
        ids << QString::number(r.id);
    }
    fillWithAll(cmbSalesRep, QStringLiteral("**All Sales Reps**"), names, numbers);
    fillList(cmbSalesRepID, ids);
    cmbSalesRepID->setCurrentIndex(0);
}

QString frmSalesByRep::permission() const
{
    return QStringLiteral("Sales By Rep");
}

void frmSalesByRep::runReport()
{
    // Rep 0 stands for all reps, and the basis is passed as optCash's state: true for cash, false
    // for accrual.
    const qint32 rep = allChosen(cmbSalesRep) ? 0 : chosenNumber(cmbSalesRep);
    if (chkHideCost->isChecked())
        Reports::PrintSalesByRepRedacted(rep, dtStart->date(), dtEnd->date(), optCash->isChecked());
    else
        Reports::PrintSalesByRep(rep, dtStart->date(), dtEnd->date(), optCash->isChecked());
}
