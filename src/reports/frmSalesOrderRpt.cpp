/*
 * Parameter window for the sales order report. It has the same single order list, check and
 * permission as the back order window. runReport instead calls Reports::PrintSalesOrder, passing
 * the company's SalesOrderPrintQty setting, ReportMode::Preview and an empty string along with the
 * chosen number.
 */
#include "reports/frmSalesOrderRpt.h"
#include "platform/FormKit.h"
#include "reports/Reports.h"
#include "reports/core/DocumentQueries.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLabel>

frmSalesOrderRpt::frmSalesOrderRpt(QWidget *parent) : ReportParamWindow(QStringLiteral("Sales Order Report"), 4440, 1500, parent)
{
    setObjectName(QStringLiteral("frmSalesOrderRpt"));
    cmbOrdersID = addList("cmbOrdersID", QStringLiteral("Order Number:"), 120, 240, 2400);
    lblOrdersID = findChild<QLabel *>(QStringLiteral("lblOrdersID"));
}

void frmSalesOrderRpt::fillChoices()
{
    const QList<qint32> numbers = DocumentQueries::orderNumbers();
    fillNumbers(cmbOrdersID, numbers);
}

QString frmSalesOrderRpt::permission() const
{
    // Shares its permission name with the back order report window.
    return QStringLiteral("Sales Order Report");
}

QString frmSalesOrderRpt::checkChoices()
{
    return cmbOrdersID->currentText().isEmpty() ? QStringLiteral("You must select an Order.") : QString();
}

void frmSalesOrderRpt::runReport()
{
    const qint32 number = cmbOrdersID->currentText().toInt();
    // Conversion is as in the back order window: non-numeric text becomes order 0.
    Reports::PrintSalesOrder(number, AppState::CompanySettings.SalesOrderPrintQty, ReportMode::Preview, QString());
}
