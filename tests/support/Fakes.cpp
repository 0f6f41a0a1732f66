/*
 * Test doubles for the windows and reports that the code under test reaches through Neighbours.
 * Each fake call appends its name and arguments as text to `calls`, in call order, and keeps the
 * arguments in fields a test can read. Some calls run a hook the test supplies or return a preset
 * answer, and two report fakes can be told to throw. FakeNeighbours installs providers that open
 * and return its own fakes; those providers capture the object, and its destructor takes them out
 * again.
 */
#include "Fakes.h"

#include <stdexcept>

namespace fx {

void FakeWindow::open()
{
    // Creates the window object only once; the providers call open() on every request, and later
    // calls keep the same object.
    if (!m_window)
        m_window = std::make_unique<QObject>();
}

void FakeOrderEntry::OpenOrder(qint32 orderId)
{
    // The hook runs before the call is recorded, so it sees `calls` without this entry.
    if (onOpenOrder)
        onOpenOrder(orderId);
    calls << QStringLiteral("OpenOrder(%1)").arg(orderId);
    openedOrders << orderId;
}

void FakeOrderEntry::BindItems()
{
    calls << QStringLiteral("BindItems()");
}

void FakeOrderEntry::BindCustomers()
{
    calls << QStringLiteral("BindCustomers()");
}

void FakeOrderEntry::setCustomerText(const QString &name)
{
    calls << QStringLiteral("setCustomerText(%1)").arg(name);
    customerText = name;
}

void FakeOrderEntry::setItemText(const QString &name)
{
    calls << QStringLiteral("setItemText(%1)").arg(name);
    itemText = name;
}

void FakeOrderEntry::setShipNum(qint32 shipment)
{
    calls << QStringLiteral("setShipNum(%1)").arg(shipment);
    shipNum = shipment;
}

void FakeOrderEntry::UpdateTotals()
{
    calls << QStringLiteral("UpdateTotals()");
}

void FakeOrderEntry::MakeContainerOrder(const std::vector<ContainerLine> &lines)
{
    calls << QStringLiteral("MakeContainerOrder(%1)").arg(lines.size());
    containerLines = lines;
}

bool FakeOrderEntry::LoadRequisition(qint32 requisition)
{
    calls << QStringLiteral("LoadRequisition(%1)").arg(requisition);
    // Here the hook runs after recording; the return value is the preset `requisitionLoads`.
    if (onLoadRequisition)
        onLoadRequisition(requisition);
    return requisitionLoads;
}

void FakeOrderEntry::SetBCOrderLoaded(const QString &orderNumber, const QString &orderDate, const QString &saleType)
{
    calls << QStringLiteral("SetBCOrderLoaded(%1, %2, %3)").arg(orderNumber, orderDate, saleType);
}

void FakeOrderEntry::LoadBCOrd()
{
    calls << QStringLiteral("LoadBCOrd()");
}

void FakeOrderEntry::setFormEnabled(bool enabled)
{
    // Records the flag as true or false and keeps it for the test.
    calls << QStringLiteral("setFormEnabled(%1)").arg(enabled ? "true" : "false");
    formEnabled = enabled;
}

void FakePurchaseOrderEntry::OpenPurchaseOrder(qint32 po)
{
    calls << QStringLiteral("OpenPurchaseOrder(%1)").arg(po);
    openedPurchaseOrders << po;
}

void FakePurchaseOrderEntry::CopySalesOrder(qint32 order)
{
    calls << QStringLiteral("CopySalesOrder(%1)").arg(order);
    copiedSalesOrders << order;
}

void FakePurchaseOrderEntry::BindItems()
{
    calls << QStringLiteral("BindItems()");
}

void FakePurchaseOrderEntry::setItemText(const QString &name)
{
    calls << QStringLiteral("setItemText(%1)").arg(name);
    itemText = name;
}

void FakePurchaseOrderEntry::takeNewVendor(const QString &name)
{
    calls << QStringLiteral("takeNewVendor(%1)").arg(name);
}

void FakeReports::PrintItemSalesOrders(qint32 itemId, const QString &itemName)
{
    calls << QStringLiteral("PrintItemSalesOrders(%1, %2)").arg(itemId).arg(itemName);
    // Also keeps the item id and name as a pair.
    itemSalesOrders << qMakePair(itemId, itemName);
}

namespace {
// Any mode other than Preview is written as PrintNow.
QString modeText(ReportMode mode)
{
    return mode == ReportMode::Preview ? QStringLiteral("Preview") : QStringLiteral("PrintNow");
}
} // namespace

void FakeReports::PrintSalesOrder(qint32 order, int copies, ReportMode mode, const QString &title)
{
    const QString call = QStringLiteral("PrintSalesOrder(%1, %2, %3, %4)").arg(order).arg(copies).arg(modeText(mode), title);
    // onCall sees the formatted call before it is added to `calls`, the same text `calls` will
    // hold.
    if (onCall)
        onCall(call);
    calls << call;
}

void FakeReports::PrintPickTicket(qint32 order, ReportMode mode, int copies)
{
    const QString call = QStringLiteral("PrintPickTicket(%1, %2, %3)").arg(order).arg(modeText(mode)).arg(copies);
    if (onCall)
        onCall(call);
    calls << call;
}

void FakeReports::PrintInvoice(qint32 invoice, ReportMode mode, int copies)
{
    const QString call = QStringLiteral("PrintInvoice(%1, %2, %3)").arg(invoice).arg(modeText(mode)).arg(copies);
    if (onCall)
        onCall(call);
    calls << call;
}

void FakeReports::PrintPackingSlip(qint32 shipment, ReportMode mode, int copies)
{
    const QString call = QStringLiteral("PrintPackingSlip(%1, %2, %3)").arg(shipment).arg(modeText(mode)).arg(copies);
    if (onCall)
        onCall(call);
    calls << call;
}

void FakeReports::PrintPurchaseOrder(qint32 po, int copies, ReportMode mode, bool hidePrices)
{
    calls << QStringLiteral("PrintPurchaseOrder(%1, %2, %3, %4)")
                 .arg(po)
                 .arg(copies)
                 .arg(modeText(mode), hidePrices ? QStringLiteral("true") : QStringLiteral("false"));
    // Throws only after recording, so a failed print still shows in `calls`; an empty failWith
    // lets the call pass.
    if (!failWith.isEmpty())
        throw std::runtime_error(failWith.toStdString());
}

void FakeReports::PrintPOReceipt(qint32 po, const QDate &receiptDate, int receiptNo, ReportMode mode)
{
    calls << QStringLiteral("PrintPOReceipt(%1, %2, %3, %4)")
                 .arg(po)
                 .arg(receiptDate.toString(Qt::ISODate))
                 .arg(receiptNo)
                 .arg(modeText(mode));
    if (!failWith.isEmpty())
        throw std::runtime_error(failWith.toStdString());
}

namespace {
QString dateText(int flag, const QDate &from, const QDate &to)
{
    // Writes the flag, then both dates in ISO form, separated by commas.
    return QStringLiteral("%1, %2, %3").arg(flag).arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}
QString orderSearchText(const OrderSearchCriteria &c)
{
    // Statuses are joined by commas inside brackets, so an empty list shows as [].
    return QStringLiteral("%1, %2, [%3], %4, %5, %6, %7")
        .arg(c.customer, c.orderNumber, c.statuses.join(QLatin1Char(',')), c.state, c.zone, dateText(c.dateFlag, c.from, c.to),
            c.salesRep);
}
} // namespace

void FakeReports::PrintOrderSearchLong(const OrderSearchCriteria &criteria)
{
    calls << QStringLiteral("PrintOrderSearchLong(%1)").arg(orderSearchText(criteria));
}

void FakeReports::PrintOrderSearchShort(const OrderSearchCriteria &criteria)
{
    calls << QStringLiteral("PrintOrderSearchShort(%1)").arg(orderSearchText(criteria));
}

void FakeReports::PrintShipmentSearch(const ShipmentSearchCriteria &c)
{
    calls << QStringLiteral("PrintShipmentSearch(%1, %2, %3)").arg(c.customer, c.orderNumber, dateText(c.dateFlag, c.from, c.to));
}

void FakeReports::PrintOrderBoxLabels(qint32 order)
{
    calls << QStringLiteral("PrintOrderBoxLabels(%1)").arg(order);
}

void FakeReports::PrintPOBoxLabels(qint32 po)
{
    calls << QStringLiteral("PrintPOBoxLabels(%1)").arg(po);
}

void FakeShipmentEntry::OpenShipment(std::optional<qint32> shipment)
{
    // Without a shipment number the call is recorded with empty parentheses.
    calls << (shipment ? QStringLiteral("OpenShipment(%1)").arg(*shipment) : QStringLiteral("OpenShipment()"));
}

bool FakeShipmentEntry::SelectOrder(const QString &customer, qint32 order)
{
    calls << QStringLiteral("SelectOrder(%1, %2)").arg(customer).arg(order);
    // Answers with whatever the test set in selectOrderResult.
    return selectOrderResult;
}

void FakeShipmentEntry::NewShipment(qint32 order)
{
    calls << QStringLiteral("NewShipment(%1)").arg(order);
}

void FakeShipmentEntry::RefreshAfterOrderEntry(qint32 shipment)
{
    calls << QStringLiteral("RefreshAfterOrderEntry(%1)").arg(shipment);
}

// Keeps the current reports, shipment entry, order navigator and BC order dialog providers so the
// destructor can put them back.
FakeNeighbours::FakeNeighbours()
    : m_previousReports(Neighbours::reportsProvider()), m_previousShipmentEntry(Neighbours::shipmentEntryProvider()),
      m_previousOrderNavigator(Neighbours::orderNavigatorProvider()), m_previousBCOrderDialog(Neighbours::bcOrderDialogProvider())
{
    Neighbours::setOrderNavigator([this]() -> IOrderNavigator * {
        orderNavigator.open();
        return &orderNavigator;
    });
    Neighbours::setBCOrderDialog([this]() -> IBCOrderDialog * {
        bcOrderDialog.open();
        return &bcOrderDialog;
    });
    // The entry providers count each request before opening the fake, so a test can tell how many
    // times a window was asked for.
    Neighbours::setShipmentEntry([this]() -> IShipmentEntry * {
        ++shipmentEntryOpened;
        shipmentEntry.open();
        return &shipmentEntry;
    });
    Neighbours::setOrderEntry([this]() -> IOrderEntry * {
        ++orderEntryOpened;
        orderEntry.open();
        return &orderEntry;
    });
    Neighbours::setPurchaseOrderEntry([this]() -> IPurchaseOrderEntry * {
        ++purchaseOrderEntryOpened;
        purchaseOrderEntry.open();
        return &purchaseOrderEntry;
    });
    // The reports provider returns the fake without counting or opening anything.
    Neighbours::setReports([this]() -> IReports * { return &reports; });
}

FakeNeighbours::~FakeNeighbours()
{
    // The order entry and purchase order entry providers are set empty; the other four get back
    // the ones kept at construction.
    Neighbours::setOrderEntry({});
    Neighbours::setPurchaseOrderEntry({});
    Neighbours::setReports(m_previousReports);
    Neighbours::setShipmentEntry(m_previousShipmentEntry);
    Neighbours::setOrderNavigator(m_previousOrderNavigator);
    Neighbours::setBCOrderDialog(m_previousBCOrderDialog);
}

} // namespace fx
