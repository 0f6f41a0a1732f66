#include "reports/layouts/Layouts.h"

void registerReportLayouts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace report;
    layouts::add(QStringLiteral("crptSalesOrderReport"), &ReportLayouts::salesOrderReport);
    layouts::add(QStringLiteral("crptPickTicketReport"), &ReportLayouts::pickTicketReport);
    layouts::add(QStringLiteral("crptSalesOrderBOReport"), &ReportLayouts::salesOrderBOReport);
    layouts::add(QStringLiteral("crptInvoiceReport"), &ReportLayouts::invoiceReport);
    layouts::add(QStringLiteral("crptPackingSlipReport"), &ReportLayouts::packingSlipReport);
    layouts::add(QStringLiteral("crptPurchaseOrderReport"), &ReportLayouts::purchaseOrderReport);
    layouts::add(QStringLiteral("crptPurchaseOrderReceiptReport"), &ReportLayouts::purchaseOrderReceiptReport);
    layouts::add(QStringLiteral("crptCustomerStatements"), &ReportLayouts::customerStatements);
    layouts::add(QStringLiteral("crptOpenInvoices"), &ReportLayouts::openInvoices);
    layouts::add(QStringLiteral("crptSalesByCustomer"), &ReportLayouts::salesByCustomer);
    layouts::add(QStringLiteral("crptSalesByCustomerDetail"), &ReportLayouts::salesByCustomerDetail);
    layouts::add(QStringLiteral("crptSalesByCustomerLocation"), &ReportLayouts::salesByCustomerLocation);
    layouts::add(QStringLiteral("crptSalesByRep"), &ReportLayouts::salesByRep);
    layouts::add(QStringLiteral("crptSalesByRepRedacted"), &ReportLayouts::salesByRepRedacted);
    layouts::add(QStringLiteral("crptSalesByItem"), &ReportLayouts::salesByItem);
    layouts::add(QStringLiteral("crptSalesOrderSummaryReport"), &ReportLayouts::salesOrderSummary);
    layouts::add(QStringLiteral("crptSalesOrderSummaryReportDetail"), &ReportLayouts::salesOrderSummaryDetail);
    layouts::add(QStringLiteral("crptSalesByItemMonthReport"), &ReportLayouts::salesByItemMonth);
}
