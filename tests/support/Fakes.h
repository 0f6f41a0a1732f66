#pragma once
// Recording stand-ins for the operations of windows of other subsystems (platform/Neighbours.h).
// Install them with fx::FakeNeighbours for the length of a test.

#include "orders/core/ContainerLine.h"
#include "platform/Neighbours.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace fx {

// The stand-in of a neighbour's window: open from the start; close() closes it, and a
// guarded handle taken before then is empty afterwards.
class FakeWindow {
public:
    QObject *window() const { return m_window.get(); }
    bool isOpen() const { return m_window != nullptr; }
    void open();
    void close() { m_window.reset(); }

private:
    std::unique_ptr<QObject> m_window = std::make_unique<QObject>();
};

// Every fake logs its calls in order, e.g. "OpenOrder(12)", "BindItems()", "setItemText(Chair)".
class FakeOrderEntry : public IOrderEntry, public FakeWindow {
public:
    QObject *neighbourWindow() override { return window(); }
    void OpenOrder(qint32 orderId) override;
    void BindItems() override;
    void BindCustomers() override;
    void setCustomerText(const QString &name) override;
    QString salesTypeText() const override { return salesType; }
    void setItemText(const QString &name) override;
    void setShipNum(qint32 shipment) override;
    void UpdateTotals() override;
    bool showsStoredOrder() const override { return storedOrderShown; }
    void MakeContainerOrder(const std::vector<ContainerLine> &lines) override;
    bool LoadRequisition(qint32 requisition) override;
    void SetBCOrderLoaded(const QString &orderNumber, const QString &orderDate, const QString &saleType) override;
    void LoadBCOrd() override;
    void setFormEnabled(bool enabled) override;

    bool formEnabled = true; // as setFormEnabled last left it
    // Runs at every LoadRequisition call, before it answers (a test looks at the database then).
    std::function<void(qint32)> onLoadRequisition;
    // Runs at every OpenOrder call, before it is logged.
    std::function<void(qint32)> onOpenOrder;
    QString salesType; // what cmbSalesType shows
    QStringList calls;
    QList<qint32> openedOrders;
    QString itemText;     // cmbItem's text as last set
    qint32 shipNum = 0;   // txtShipNum as last set
    QString customerText; // cmbCustomer's text as last set
    bool storedOrderShown = false;
    std::vector<ContainerLine> containerLines;
    bool requisitionLoads = true; // what LoadRequisition answers
};

class FakePurchaseOrderEntry : public IPurchaseOrderEntry, public FakeWindow {
public:
    QObject *neighbourWindow() override { return window(); }
    void OpenPurchaseOrder(qint32 po) override;
    void CopySalesOrder(qint32 order) override;
    void BindItems() override;
    void setItemText(const QString &name) override;
    void takeNewVendor(const QString &name) override;

    QStringList calls;
    QList<qint32> openedPurchaseOrders;
    QList<qint32> copiedSalesOrders;
    QString itemText;
};

// Each call logged as "PrintInvoice(1234, PrintNow, 2)".
class FakeReports : public IReports {
public:
    void PrintItemSalesOrders(qint32 itemId, const QString &itemName) override;
    void PrintOrderSearchLong(const OrderSearchCriteria &criteria) override;
    void PrintOrderSearchShort(const OrderSearchCriteria &criteria) override;
    void PrintShipmentSearch(const ShipmentSearchCriteria &criteria) override;
    void PrintOrderBoxLabels(qint32 order) override;
    void PrintPOBoxLabels(qint32 po) override;
    void PrintSalesOrder(qint32 order, int copies, ReportMode mode, const QString &title) override;
    void PrintPickTicket(qint32 order, ReportMode mode, int copies) override;
    void PrintInvoice(qint32 invoice, ReportMode mode, int copies) override;
    void PrintPackingSlip(qint32 shipment, ReportMode mode, int copies) override;
    void PrintPurchaseOrder(qint32 po, int copies, ReportMode mode, bool hidePrices) override;
    void PrintPOReceipt(qint32 po, const QDate &receiptDate, int receiptNo, ReportMode mode) override;
    // Runs at every call of PrintInvoice, PrintPackingSlip, PrintPickTicket and PrintSalesOrder,
    // before it is logged (a test looks at the database as it is then, or makes the print fail).
    std::function<void(const QString &call)> onCall;

    // When set, the purchase order and receipt procedures log their call and then fail with this text.
    QString failWith;
    QStringList calls;
    QList<QPair<qint32, QString>> itemSalesOrders;
};

// Logged as "OpenShipment(12)", "OpenShipment()", "SelectOrder(Acme, 7)", "NewShipment(7)",
// "RefreshAfterOrderEntry(12)".
class FakeShipmentEntry : public IShipmentEntry, public FakeWindow {
public:
    QObject *neighbourWindow() override { return window(); }
    void OpenShipment(std::optional<qint32> shipment) override;
    bool SelectOrder(const QString &customer, qint32 order) override;
    void NewShipment(qint32 order) override;
    void RefreshAfterOrderEntry(qint32 shipment) override;

    QStringList calls;
    bool selectOrderResult = true;
};

// "UpdateGrids()".
class FakeOrderNavigator : public IOrderNavigator, public FakeWindow {
public:
    QObject *neighbourWindow() override { return window(); }
    void UpdateGrids() override { calls << QStringLiteral("UpdateGrids()"); }

    QStringList calls;
};

// "Open()".
class FakeBCOrderDialog : public IBCOrderDialog, public FakeWindow {
public:
    QObject *neighbourWindow() override { return window(); }
    void Open() override { calls << QStringLiteral("Open()"); }

    QStringList calls;
};

// Installs the fakes as the providers; when it goes, the entry windows' providers are
// taken out and the reports' put back. Asking a provider for its window opens it (again,
// when it was closed) and counts that.
class FakeNeighbours {
public:
    FakeNeighbours();
    ~FakeNeighbours();
    FakeNeighbours(const FakeNeighbours &) = delete;
    FakeNeighbours &operator=(const FakeNeighbours &) = delete;

    FakeOrderEntry orderEntry;
    FakePurchaseOrderEntry purchaseOrderEntry;
    FakeReports reports;
    FakeShipmentEntry shipmentEntry;
    FakeOrderNavigator orderNavigator;
    FakeBCOrderDialog bcOrderDialog;
    int orderEntryOpened = 0;         // times Neighbours::orderEntry() was asked
    int purchaseOrderEntryOpened = 0; // times Neighbours::purchaseOrderEntry() was asked
    int shipmentEntryOpened = 0;      // times Neighbours::shipmentEntry() was asked

private:
    Neighbours::ReportsProvider m_previousReports;
    Neighbours::ShipmentEntryProvider m_previousShipmentEntry;
    Neighbours::OrderNavigatorProvider m_previousOrderNavigator;
    Neighbours::BCOrderDialogProvider m_previousBCOrderDialog;
};

} // namespace fx
