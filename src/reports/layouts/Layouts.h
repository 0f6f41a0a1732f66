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
}
