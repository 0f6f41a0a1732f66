#include "shell/Neighbours.h"

namespace Neighbours {

namespace {
OrderEntryProvider g_order;
PurchaseOrderEntryProvider g_po;
ReportsProvider g_reports;
}

std::function<IOrderEntry *()> openOrderEntryIfOpen;
std::function<IPurchaseOrderEntry *()> openPurchaseOrderEntryIfOpen;

void setOrderEntry(OrderEntryProvider p) { g_order = std::move(p); }
void setPurchaseOrderEntry(PurchaseOrderEntryProvider p) { g_po = std::move(p); }
void setReports(ReportsProvider p) { g_reports = std::move(p); }
ReportsProvider reportsProvider() { return g_reports; }

IOrderEntry *orderEntry() { return g_order ? g_order() : nullptr; }
IPurchaseOrderEntry *purchaseOrderEntry() { return g_po ? g_po() : nullptr; }
IReports *reports() { return g_reports ? g_reports() : nullptr; }

}
