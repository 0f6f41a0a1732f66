#pragma once
// Every report layout of the program, registered by name with the report runtime.

#include "platform/report/ReportLayout.h"

// Registers every layout (once; later calls do nothing).
void registerReportLayouts();

namespace ReportLayouts {
// The document layouts.
report::Layout salesOrderReport();
report::Layout pickTicketReport();
report::Layout salesOrderBOReport();
report::Layout invoiceReport();
report::Layout packingSlipReport();
report::Layout purchaseOrderReport();
report::Layout purchaseOrderReceiptReport();
// The receivables and sales analyses.
report::Layout customerStatements();
report::Layout openInvoices();
report::Layout salesByCustomer();
report::Layout salesByCustomerDetail();
report::Layout salesByCustomerLocation();
report::Layout salesByRep();
report::Layout salesByRepRedacted();
report::Layout salesByItem();
report::Layout salesOrderSummary();
report::Layout salesOrderSummaryDetail();
report::Layout salesByItemMonth();
// The stock reports.
report::Layout itemHistoryReport();
report::Layout reorderReport();
report::Layout availableInventoryReport();
// The administrative listings.
report::Layout categoryListing();
report::Layout customerListing();
report::Layout customerContact();
report::Layout locationListing();
report::Layout salesRepListing();
report::Layout salesTypeListing();
report::Layout termsListing();
report::Layout userPrivilegeList();
report::Layout vendorListing();
// The navigators' search printouts.
report::Layout salesOrderNavReport();
report::Layout salesOrderNavShortReport();
report::Layout shipmentNavReport();
// The item listings.
report::Layout itemListing();
report::Layout itemDetailReport();
report::Layout itemNavSOReport();
// Box labels and showroom tags.
report::Layout itemBoxLabelRptShip();
report::Layout itemBoxLabelRptPO();
report::Layout inventoryTags();
} // namespace ReportLayouts
