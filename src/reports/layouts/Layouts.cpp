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
}
