#pragma once
// Operations that windows of one subsystem call in windows of another, so that no window
// includes another. A window implements its interface below; the shell registers a provider
// for it that opens the window by its registered name (MainWindow::openWindow), so asking for a
// neighbour opens it first, or reopens it when it has been closed. Until a window is built
// its provider is empty and the call is unavailable (tests install the recording fakes of
// tests/support/Fakes.h).
//
// Hand-backs to the window that opened an entry window:
// - Item Entry reaches its opener through a NeighbourHandle taken when the opener opened it
//   (IItemEntry::handBackTo): an opener closed in the meantime gets nothing.
// - Customer Entry, Vendor Entry and the rename call-backs ask the provider instead
//   (Neighbours::orderEntry() and the like): a closed opener is reopened by its registered
//   window and then takes the result.

#include "orders/core/ContainerLine.h"
#include "orders/core/OrderSearchCriteria.h"
#include "shipping/core/ShipmentSearchCriteria.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// What every neighbour interface gives: the window that carries the operations, so that a
// guarded handle can tell whether it is still open.
class Neighbour {
public:
    virtual ~Neighbour() = default;
    virtual QObject *neighbourWindow() = 0;
};

// A neighbour's operations reached through a guarded pointer to its window: empty once that
// window has closed.
template <class I> class NeighbourHandle {
public:
    NeighbourHandle() = default;
    explicit NeighbourHandle(I *operations)
        : m_window(operations ? operations->neighbourWindow() : nullptr), m_operations(operations)
    {
    }
    // The operations while the window is open, else nullptr.
    I *get() const { return m_window ? m_operations : nullptr; }

private:
    QPointer<QObject> m_window;
    I *m_operations = nullptr;
};

// Sales order entry, as the item window, the item navigator, Customer Entry, shipment entry
// and purchase order entry use it.
class IOrderEntry : public Neighbour {
public:
    virtual void OpenOrder(qint32 orderId) = 0;
    virtual void BindItems() = 0;
    virtual void BindCustomers() = 0;
    virtual void setCustomerText(const QString &name) = 0; // cmbCustomer's text: runs the customer choice
    virtual QString salesTypeText() const = 0;             // cmbSalesType's text
    virtual void setItemText(const QString &name) = 0;     // cmbItem's text: runs the chosen-item handling
    virtual void setShipNum(qint32 shipment) = 0;          // the shipment whose order it shows (txtShipNum)
    virtual void UpdateTotals() = 0;
    // True while the window shows a stored order (whose lines a save would write over).
    virtual bool showsStoredOrder() const = 0;
    // Purchase order entry's container sale: the window at 300/300 twips, "Container" chosen
    // and locked, marked as made from a purchase order, the lines replaced by these (nothing
    // shipped; the weight columns hidden), the totals recomputed.
    virtual void MakeContainerOrder(const std::vector<ContainerLine> &lines) = 0;
    // The requisition navigator's "Convert to SO": false when nothing was loaded.
    virtual bool LoadRequisition(qint32 requisition) = 0;
    // The "Load BC Order" dialog: the chosen batch's key as it read it, then its load, then
    // the window enabled again when the dialog closes.
    virtual void SetBCOrderLoaded(const QString &orderNumber, const QString &orderDate, const QString &saleType) = 0;
    virtual void LoadBCOrd() = 0;
    virtual void setFormEnabled(bool enabled) = 0;
};

// Purchase order entry, as the item window, the item navigator and the sales order navigator
// use it.
class IPurchaseOrderEntry : public Neighbour {
public:
    virtual void OpenPurchaseOrder(qint32 po) = 0;
    // "Create PO": the sales order's lines appended to the lines shown, priced at the items'
    // factory costs; the grid stays locked until a vendor is chosen. Nothing is stored.
    virtual void CopySalesOrder(qint32 order) = 0;
    virtual void BindItems() = 0;
    virtual void setItemText(const QString &name) = 0; // cmbItem's text: runs the chosen-item handling
    // Vendor Entry's hand-back: refills the vendor list and, while a new purchase order is
    // shown, chooses the vendor as the user would. A stored purchase order keeps its vendor.
    virtual void takeNewVendor(const QString &name) = 0;
};

// Vendor entry, as the vendor rename window calls it back.
class IVendorEntry : public Neighbour {
public:
    virtual void BindVendors() = 0;
    virtual void setNameText(const QString &name) = 0; // cmbName's text: shows that vendor
};

// The vendor rename window, as Vendor Entry opens it for the vendor shown.
class IVendorNameChange : public Neighbour {
public:
    virtual void setOldName(const QString &name) = 0;
};

// Whether a document is shown in the Report Viewer or printed at once without a dialog.
enum class ReportMode { Preview, PrintNow };

// Item entry, as sales order entry and purchase order entry use it to add a new item: the
// opener sets its flag (Neighbours::ItemEntryFromOrder or ItemEntryFromPurchaseOrder), asks
// Neighbours::itemEntry() (which opens the window) and hands itself over with handBackTo.
class IItemEntry : public Neighbour {
public:
    // The next save while the flag is set hands the new item back to this opener, if it is
    // still open then.
    virtual void handBackTo(IOrderEntry *opener) = 0;
    virtual void handBackTo(IPurchaseOrderEntry *opener) = 0;
    // Purchase order entry: the vendor box shows this vendor and is locked until the window
    // closes; the item list then shows that vendor's active items from its next rebuild.
    virtual void lockVendor(const QString &vendor) = 0;
};

// The report procedures other windows call. The procedures that menu commands run are
// registered by name with MainWindow::registerProcedure instead ("Reports.PrintCategoryListing").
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
    // The navigators' search printouts (previewed).
    virtual void PrintOrderSearchLong(const OrderSearchCriteria &criteria) = 0;
    virtual void PrintOrderSearchShort(const OrderSearchCriteria &criteria) = 0;
    virtual void PrintShipmentSearch(const ShipmentSearchCriteria &criteria) = 0;
    // A label for every unit still to ship or to receive (previewed).
    virtual void PrintOrderBoxLabels(qint32 order) = 0;
    virtual void PrintPOBoxLabels(qint32 po) = 0;
};

// Shipment Entry, as the shipment navigator, the sales order navigator and order entry use it.
class IShipmentEntry : public Neighbour {
public:
    // Shows the stored shipment read-only; none: the opened state with nothing loaded.
    virtual void OpenShipment(std::optional<qint32> shipment) = 0;
    // Order entry's "Save and Ship": chooses the customer and the order; false when the
    // order cannot be chosen (or the window shows a stored shipment).
    virtual bool SelectOrder(const QString &customer, qint32 order) = 0;
    // The sales order navigator's "Ship Order".
    virtual void NewShipment(qint32 order) = 0;
    // Order entry's closing after "Order": refreshes and saves the shipment when the window
    // is editing it, then shows it read-only.
    virtual void RefreshAfterOrderEntry(qint32 shipment) = 0;
};

// The sales order navigator, as order entry uses it.
class IOrderNavigator : public Neighbour {
public:
    // Searches again with the criteria it shows.
    virtual void UpdateGrids() = 0;
};

// The "Load BC Order" dialog (frmBCOrd), as order entry opens it.
class IBCOrderDialog : public Neighbour {
public:
    virtual void Open() = 0;
};

namespace Neighbours {
// Providers: each returns the (opened) window's operations, or nullptr when not available.
using OrderEntryProvider = std::function<IOrderEntry *()>;
using PurchaseOrderEntryProvider = std::function<IPurchaseOrderEntry *()>;
using ItemEntryProvider = std::function<IItemEntry *()>;
using ReportsProvider = std::function<IReports *()>;
using ShipmentEntryProvider = std::function<IShipmentEntry *()>;
using VendorEntryProvider = std::function<IVendorEntry *()>;
using VendorNameChangeProvider = std::function<IVendorNameChange *()>;
using OrderNavigatorProvider = std::function<IOrderNavigator *()>;
using BCOrderDialogProvider = std::function<IBCOrderDialog *()>;

void setOrderEntry(OrderEntryProvider p);
void setPurchaseOrderEntry(PurchaseOrderEntryProvider p);
void setItemEntry(ItemEntryProvider p);
void setReports(ReportsProvider p);
void setVendorEntry(VendorEntryProvider p);
void setVendorNameChange(VendorNameChangeProvider p);
// The registered provider, so that a stand-in can put it back.
ReportsProvider reportsProvider();
void setShipmentEntry(ShipmentEntryProvider p);
ShipmentEntryProvider shipmentEntryProvider();
void setOrderNavigator(OrderNavigatorProvider p);
OrderNavigatorProvider orderNavigatorProvider();
void setBCOrderDialog(BCOrderDialogProvider p);
BCOrderDialogProvider bcOrderDialogProvider();

// Opens the window if needed (again, when it was closed) and gives its operations;
// nullptr when not built yet.
IOrderEntry *orderEntry();
IPurchaseOrderEntry *purchaseOrderEntry();
IItemEntry *itemEntry();
IReports *reports();
IShipmentEntry *shipmentEntry();
IVendorEntry *vendorEntry();
IVendorNameChange *vendorNameChange();
IOrderNavigator *orderNavigator();
IBCOrderDialog *bcOrderDialog();

// Which window of another area opened an entry window, for the hand-back when the opened
// window saves or closes. Each belongs to the window that was opened, which reads and clears
// it; the opener only sets it.
// Set by sales order entry just before it opens Customer Entry for "(Add New Customer)": Customer
// Entry's save hands the new customer back. Customer Entry clears it after that save and when
// it closes.
extern bool CustomerEntryFromOrder;
// Set by sales order entry and by purchase order entry just before they open Item Entry for
// "(Add New Item)": Item Entry's save hands the new item back to that opener
// (IItemEntry::handBackTo). Item Entry clears both when it closes.
extern bool ItemEntryFromOrder;
extern bool ItemEntryFromPurchaseOrder;
// Set by Shipment Entry once it has opened the shipment's order in sales order entry: closing
// order entry refreshes that shipment and clears it.
extern bool OrderEntryFromShipment;
} // namespace Neighbours
