#pragma once
// Recording stand-ins for the operations of windows of other subsystems (shell/Neighbours.h).
// Install them with fx::FakeNeighbours for the length of a test.

#include "shell/Neighbours.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace fx {

// Every fake logs its calls in order, e.g. "OpenOrder(12)", "BindItems()", "setItemText(Chair)".
class FakeOrderEntry : public IOrderEntry {
public:
    void OpenOrder(qint32 orderId) override;
    void BindItems() override;
    QString salesTypeText() const override { return salesType; }
    void setItemText(const QString &name) override;

    QString salesType;          // what cmbSalesType shows
    QStringList calls;
    QList<qint32> openedOrders;
    QString itemText;           // cmbItem's text as last set
};

class FakePurchaseOrderEntry : public IPurchaseOrderEntry {
public:
    void OpenPurchaseOrder(qint32 po) override;
    void BindItems() override;
    void setItemText(const QString &name) override;

    QStringList calls;
    QList<qint32> openedPurchaseOrders;
    QString itemText;
};

// Each call logged as "PrintInvoice(1234, PrintNow, 2)".
class FakeReports : public IReports {
public:
    void PrintItemSalesOrders(qint32 itemId, const QString &itemName) override;
    void PrintSalesOrder(qint32 order, int copies, ReportMode mode, const QString &title) override;
    void PrintPickTicket(qint32 order, ReportMode mode, int copies) override;
    void PrintInvoice(qint32 invoice, ReportMode mode, int copies) override;
    void PrintPackingSlip(qint32 shipment, ReportMode mode, int copies) override;
    void PrintPurchaseOrder(qint32 po, int copies, ReportMode mode, bool hidePrices) override;
    void PrintPOReceipt(qint32 po, const QDate &receiptDate, int receiptNo, ReportMode mode) override;

    QStringList calls;
    QList<QPair<qint32, QString>> itemSalesOrders;
};

// Installs the three fakes as the providers and takes them out again when it goes.
// "Open" states whether the entry windows count as open for hand-backs; asking a provider
// for its window opens it (and counts it).
class FakeNeighbours {
public:
    FakeNeighbours();
    ~FakeNeighbours();
    FakeNeighbours(const FakeNeighbours &) = delete;
    FakeNeighbours &operator=(const FakeNeighbours &) = delete;

    FakeOrderEntry orderEntry;
    FakePurchaseOrderEntry purchaseOrderEntry;
    FakeReports reports;
    bool orderEntryOpen = false;
    bool purchaseOrderEntryOpen = false;
    int orderEntryOpened = 0;         // times Neighbours::orderEntry() was asked
    int purchaseOrderEntryOpened = 0; // times Neighbours::purchaseOrderEntry() was asked

private:
    Neighbours::ReportsProvider m_previousReports;
};

} // namespace fx
