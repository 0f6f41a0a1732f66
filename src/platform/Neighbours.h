#pragma once
// Operations that windows of one subsystem call in windows of another. The real window
// registers its implementation when it is built; until then the call is unavailable
// (tests install recording fakes). Calling an operation opens its window first.

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

// Sales order entry, as the item window and the item navigator use it.
class IOrderEntry {
public:
    virtual ~IOrderEntry() = default;
    virtual void OpenOrder(qint32 orderId) = 0;
    virtual void BindItems() = 0;
    virtual QString salesTypeText() const = 0;       // cmbSalesType's text
    virtual void setItemText(const QString &name) = 0; // cmbItem's text: runs the chosen-item handling
};

// Purchase order entry, as the item window and the item navigator use it.
class IPurchaseOrderEntry {
public:
    virtual ~IPurchaseOrderEntry() = default;
    virtual void OpenPurchaseOrder(qint32 po) = 0;
    virtual void BindItems() = 0;
    virtual void setItemText(const QString &name) = 0; // cmbItem's text: runs the chosen-item handling
};

// Whether a document is shown in the Report Viewer or printed at once without a dialog.
enum class ReportMode { Preview, PrintNow };

// The report procedures other windows call. The procedures that menu commands run are
// registered by name with MDI::registerProcedure instead ("Reports.PrintCategoryListing").
// None of them throws or ends the caller's work: failures and refusals are shown.
class IReports {
public:
    virtual ~IReports() = default;
    virtual void PrintItemSalesOrders(qint32 itemId, const QString &itemName) = 0;
    virtual void PrintSalesOrder(qint32 order, int copies, ReportMode mode, const QString &title) = 0;
    virtual void PrintPickTicket(qint32 order, ReportMode mode, int copies) = 0;
    virtual void PrintInvoice(qint32 invoice, ReportMode mode, int copies) = 0;
    virtual void PrintPackingSlip(qint32 shipment, ReportMode mode, int copies) = 0;
    virtual void PrintPurchaseOrder(qint32 po, int copies, ReportMode mode, bool hidePrices) = 0;
    virtual void PrintPOReceipt(qint32 po, const QDate &receiptDate, int receiptNo, ReportMode mode) = 0;
};

namespace Neighbours {
// Providers: each returns the (opened) window's operations, or nullptr when not available.
using OrderEntryProvider = std::function<IOrderEntry *()>;
using PurchaseOrderEntryProvider = std::function<IPurchaseOrderEntry *()>;
using ReportsProvider = std::function<IReports *()>;

void setOrderEntry(OrderEntryProvider p);
void setPurchaseOrderEntry(PurchaseOrderEntryProvider p);
void setReports(ReportsProvider p);
// The registered provider, so that a stand-in can put it back.
ReportsProvider reportsProvider();

// Opens the window if needed and gives its operations; nullptr when not built yet.
IOrderEntry *orderEntry();
IPurchaseOrderEntry *purchaseOrderEntry();
IReports *reports();
// The window only if it is open now (no opening): hand-backs go only to an open opener.
// Empty until the window is built.
extern std::function<IOrderEntry *()> openOrderEntryIfOpen;
extern std::function<IPurchaseOrderEntry *()> openPurchaseOrderEntryIfOpen;
}
