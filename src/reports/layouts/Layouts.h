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
}
