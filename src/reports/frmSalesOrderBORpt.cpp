/*
 * Parameter window for the back order report. The constructor builds one order-number list, and
 * fillChoices loads it from DocumentQueries::orderNumbers. checkChoices rejects an empty choice,
 * and runReport converts the chosen text to a number and passes it to Reports::PrintSalesOrderBO.
 */
#include "reports/frmSalesOrderBORpt.h"
#include "platform/FormKit.h"
#include "reports/Reports.h"
#include "reports/core/DocumentQueries.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLabel>

frmSalesOrderBORpt::frmSalesOrderBORpt(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Sales Order Back Order Report"), 4440, 1500, parent)
{
    setObjectName(QStringLiteral("frmSalesOrderBORpt"));
    cmbOrdersID = addList("cmbOrdersID", QStringLiteral("Order Number:"), 120, 240, 2400);
    // The label is looked up by object name rather than returned by addList.
    lblOrdersID = findChild<QLabel *>(QStringLiteral("lblOrdersID"));
}

void frmSalesOrderBORpt::fillChoices()
{
    const QList<qint32> numbers = DocumentQueries::orderNumbers();
    fillNumbers(cmbOrdersID, numbers);
}

QString frmSalesOrderBORpt::permission() const
{
    return QStringLiteral("Sales Order Report");
}

QString frmSalesOrderBORpt::checkChoices()
{
    return cmbOrdersID->currentText().isEmpty() ? QStringLiteral("You must select an Order.") : QString();
}

void frmSalesOrderBORpt::runReport()
{
    // toInt returns 0 for text that is not a number; checkChoices only catches empty text.
    const qint32 number = cmbOrdersID->currentText().toInt();
    Reports::PrintSalesOrderBO(number);
}
