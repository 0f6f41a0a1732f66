/*
 * Registers each layout-building function of ReportLayouts with the report runtime under a string
 * name, so that the runtime can look a layout up by that name. The function-local static flag
 * limits registration to the first call. Every entry is a name paired with a function's address,
 * so no layout is built here; each one is built only when its function is called.
 */
#include "reports/layouts/Layouts.h"

void registerReportLayouts()
{
    // The flag is set before any add, so every later call returns at once and no name is added a
    // second time.
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace report;
    // The address is passed, not a result, so building a layout costs nothing until the runtime
    // asks for it by name.
    layouts::add(QStringLiteral("crptSalesOrderReport"), &ReportLayouts::salesOrderReport);
    layouts::add(QStringLiteral("crptPickTicketReport"), &ReportLayouts::pickTicketReport);
    layouts::add(QStringLiteral("crptSalesOrderBOReport"), &ReportLayouts::salesOrderBOReport);
    layouts::add(QStringLiteral("crptInvoiceReport"), &ReportLayouts::invoiceReport);
    layouts::add(QStringLiteral("crptPackingSlipReport"), &ReportLayouts::packingSlipReport);
    layouts::add(QStringLiteral("crptPurchaseOrderReport"), &ReportLayouts::purchaseOrderReport);
    layouts::add(QStringLiteral("crptPurchaseOrderReceiptReport"), &ReportLayouts::purchaseOrderReceiptReport);
    // These names match the ones the sales functions write into Layout::name, such as
    // crptCustomerStatements. A name changed here must be changed there too.
    layouts::add(QStringLiteral("crptCustomerStatements"), &ReportLayouts::customerStatements);
    layouts::add(QStringLiteral("crptOpenInvoices"), &ReportLayouts::openInvoices);
    layouts::add(QStringLiteral("crptSalesByCustomer"), &ReportLayouts::salesByCustomer);
    layouts::add(QStringLiteral("crptSalesByCustomerDetail"), &ReportLayouts::salesByCustomerDetail);
    layouts::add(QStringLiteral("crptSalesByCustomerLocation"), &ReportLayouts::salesByCustomerLocation);
    layouts::add(QStringLiteral("crptSalesByRep"), &ReportLayouts::salesByRep);
    // Both rep names lead to one shared builder in SalesLayouts.cpp, which takes a flag. The
    // redacted one drops the cost column and its sums, and the other adds a margin column.
    layouts::add(QStringLiteral("crptSalesByRepRedacted"), &ReportLayouts::salesByRepRedacted);
    layouts::add(QStringLiteral("crptSalesByItem"), &ReportLayouts::salesByItem);
    // A registered name need not spell its function's name. Here crptSalesOrderSummaryReport leads
    // to salesOrderSummary.
    layouts::add(QStringLiteral("crptSalesOrderSummaryReport"), &ReportLayouts::salesOrderSummary);
    layouts::add(QStringLiteral("crptSalesOrderSummaryReportDetail"), &ReportLayouts::salesOrderSummaryDetail);
    layouts::add(QStringLiteral("crptSalesByItemMonthReport"), &ReportLayouts::salesByItemMonth);
    layouts::add(QStringLiteral("crptItemHistoryReport"), &ReportLayouts::itemHistoryReport);
    layouts::add(QStringLiteral("crptReorderReport"), &ReportLayouts::reorderReport);
    layouts::add(QStringLiteral("crptAvailableInventoryReport"), &ReportLayouts::availableInventoryReport);
    layouts::add(QStringLiteral("crptCategoryListing"), &ReportLayouts::categoryListing);
    layouts::add(QStringLiteral("crptCustomerListing"), &ReportLayouts::customerListing);
    layouts::add(QStringLiteral("crptCustomerContact"), &ReportLayouts::customerContact);
    layouts::add(QStringLiteral("crptLocationListing"), &ReportLayouts::locationListing);
    layouts::add(QStringLiteral("crptSalesRepListing"), &ReportLayouts::salesRepListing);
    layouts::add(QStringLiteral("crptSalesTypeListing"), &ReportLayouts::salesTypeListing);
    layouts::add(QStringLiteral("crptTermsListing"), &ReportLayouts::termsListing);
    layouts::add(QStringLiteral("crptUserPrivilegeList"), &ReportLayouts::userPrivilegeList);
    layouts::add(QStringLiteral("crptVendorListing"), &ReportLayouts::vendorListing);
    layouts::add(QStringLiteral("crptSalesOrderNavReport"), &ReportLayouts::salesOrderNavReport);
    layouts::add(QStringLiteral("crptSalesOrderNavShortReport"), &ReportLayouts::salesOrderNavShortReport);
    layouts::add(QStringLiteral("crptShipmentNavReport"), &ReportLayouts::shipmentNavReport);
    layouts::add(QStringLiteral("crptItemListing"), &ReportLayouts::itemListing);
    layouts::add(QStringLiteral("crptItemDetailReport"), &ReportLayouts::itemDetailReport);
    layouts::add(QStringLiteral("crptItemNavSOReport"), &ReportLayouts::itemNavSOReport);
    layouts::add(QStringLiteral("crptItemBoxLabelRptShip"), &ReportLayouts::itemBoxLabelRptShip);
    layouts::add(QStringLiteral("crptItemBoxLabelRptPO"), &ReportLayouts::itemBoxLabelRptPO);
    // The purchase and item functions shown set no Layout::name of their own, so for them the
    // string given here is the only name.
    layouts::add(QStringLiteral("crptInventoryTags"), &ReportLayouts::inventoryTags);
}
