// The operations the workers run, and which roles run them.
#include "Stress.h"
#include "StressDocuments.h"

#include "db/Database.h"
#include "orders/core/SalesOrders.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "shipping/core/Receivables.h"
#include "shipping/core/ScannedShipments.h"
#include "shipping/core/Shipments.h"

#include <QThread>
#include <stdexcept>
#include <algorithm>

namespace stress {

namespace {

// Orders that can still ship, the lowest numbers first: the shipping workers pick among a few,
// so that two of them often ship the same order at once.
const char *kShippable = "SELECT ID FROM Orders WHERE Status IN ('Open', 'Partially Shipped') AND ID IN "
                         "(SELECT ID FROM Orders WHERE Status IN ('Open', 'Partially Shipped') ORDER BY ID LIMIT 4)";

// ---- Orders

Outcome newOrder(Worker &w)
{
    QThread::msleep(40); // a new order takes a while to type
    saveNewOrder(w, false);
    return Outcome::Saved;
}

Outcome directSale(Worker &w)
{
    QThread::msleep(40);
    saveNewOrder(w, true);
    return Outcome::Saved;
}

// Sales Order Entry opened on an order some time ago: a line's quantity changed (never below
// what it shipped), now and then the memo, the location, a new line or Close Order.
Outcome resaveOrder(Worker &w)
{
    // Half the time one of the orders the shipping workers ship, else one of the newest.
    const auto id = w.chance(50) ? pick(w, QLatin1String(kShippable))
                                 : pick(w, QStringLiteral("SELECT ID FROM Orders WHERE Status NOT IN ('Void', 'Closed') "
                                                          "ORDER BY ID DESC LIMIT 12"));
    if (!id)
        return Outcome::NothingToDo;
    std::optional<OrderSave::Draft> d = openOrder(*id);
    if (!d || d->lines.empty())
        return Outcome::NothingToDo;
    w.pause();
    const int what = w.bounded(1, 100);
    if (what <= 60) {
        OrderLine &l = d->lines[size_t(w.bounded(0, int(d->lines.size()) - 1))];
        l.quantity = std::max<double>(l.shipped, l.quantity + w.bounded(-3, 5));
        l.computeExtensions();
    } else if (what <= 75) {
        d->memo = QStringLiteral("Memo %1").arg(w.bounded(1, 1000));
    } else if (what <= 85) {
        d->location = kLocations.at(w.bounded(0, 1));
    } else if (what <= 95) {
        OrderLine l = d->lines.front();
        l.number = d->lines.back().number + 1;
        l.shipped = 0;
        l.quantity = w.bounded(1, 5);
        l.computeExtensions();
        d->lines.push_back(l);
    } else {
        OrderSave::closeToShipped(d->lines);
    }
    computeTotals(*d);
    OrderSave::save(*d);
    return Outcome::Saved;
}

// Void Order on one of the newest orders, as the window allows it: nothing shipped as the
// window read the order (a shipment saved meanwhile refuses the void's save).
Outcome voidOrder(Worker &w)
{
    const auto id = pick(w, QStringLiteral("SELECT ID FROM Orders WHERE Status NOT IN ('Void', 'Closed') "
                                           "ORDER BY ID DESC LIMIT 12"));
    if (!id)
        return Outcome::NothingToDo;
    std::optional<OrderSave::Draft> d = openOrder(*id);
    if (!d || OrderSave::anyShipped(d->lines))
        return Outcome::NothingToDo;
    w.pause();
    d->statusShown = QLatin1String(SalesOrders::kVoid);
    OrderSave::save(*d);
    return Outcome::Saved;
}

// ---- Shipments

// Shipment Entry on one of the first open orders: Ship All, some lines, or a scanned batch.
Outcome ship(Worker &w)
{
    std::optional<ScannedShipments::Batch> batch;
    if (w.chance(25)) {
        const std::vector<ScannedShipments::Batch> batches = ScannedShipments::batches();
        if (!batches.empty())
            batch = batches.at(size_t(w.bounded(0, int(batches.size()) - 1)));
    }
    const auto order = batch ? std::optional<qint32>(batch->orderId.toInt()) : pick(w, QLatin1String(kShippable));
    if (!order)
        return Outcome::NothingToDo;
    std::optional<ShipmentSave::Draft> d = newShipment(*order);
    if (!d || d->lines.empty())
        return Outcome::NothingToDo;
    const std::vector<Shipments::Line> lines = Shipments::orderLines(*order);
    if (batch) {
        for (const ScannedShipments::Row &r : ScannedShipments::rows(batch->orderId, batch->shipDate))
            for (ShipmentSave::DraftLine &l : d->lines)
                if (r.lineNumber && r.qty && l.lineNumber == *r.lineNumber) {
                    l.qty += *r.qty;
                    d->scanRows.push_back(r.loaded);
                }
    } else {
        const bool all = w.chance(50);
        for (size_t i = 0; i < d->lines.size() && i < lines.size(); ++i) {
            const qint64 left = lines[i].ordered - lines[i].shipped;
            d->lines[i].qty = left <= 0 ? 0 : all ? left : w.bounded(0, int(left));
        }
    }
    if (w.chance(20))
        d->location = kLocations.at(w.bounded(0, 1)); // shipped from the other location
    w.pause();
    ShipmentSave::save(*d);
    return Outcome::Saved;
}

// A stored shipment edited (one line's quantity changed) or reversed.
Outcome editOrReverseShipment(Worker &w)
{
    const auto id = pick(w, QStringLiteral("SELECT ID FROM Shipment WHERE ID IN (SELECT ShipmentID FROM ShipmentItems "
                                           "WHERE Qty > 0) ORDER BY ID DESC LIMIT 10"));
    if (!id)
        return Outcome::NothingToDo;
    std::optional<ShipmentSave::Draft> d = editShipment(*id);
    if (!d)
        return Outcome::NothingToDo;
    const std::vector<Shipments::Line> lines = Shipments::orderLines(d->orderId);
    if (w.chance(30)) {
        // As the window offers Reverse: not for a shipment reversed already.
        if (Shipments::reversed(*id))
            return Outcome::NothingToDo;
        turnIntoReversal(*d);
    } else {
        const size_t i = size_t(w.bounded(0, int(d->lines.size()) - 1));
        if (i >= lines.size())
            return Outcome::NothingToDo;
        // As the window caps it: no more than the order has left besides this shipment.
        const qint64 most = lines[i].ordered - (lines[i].shipped - d->lines[i].savedQty);
        d->lines[i].qty = std::max<qint64>(0, w.bounded(0, int(std::max<qint64>(0, most))));
    }
    w.pause();
    ShipmentSave::save(*d);
    return Outcome::Saved;
}

// Reverse on any of the newest stored shipments, reversals included, as the window offers it
// (not reversed yet, no line left below 0). A second window opened on the same shipment before
// the first saved reverses it too: its save must be refused, whichever saves first.
Outcome reverseShipment(Worker &w)
{
    const auto id = pick(w, QStringLiteral("SELECT ID FROM Shipment ORDER BY ID DESC LIMIT 15"));
    if (!id)
        return Outcome::NothingToDo;
    std::optional<ShipmentSave::Draft> d = editShipment(*id);
    std::optional<ShipmentSave::Draft> second = editShipment(*id);
    if (!d || !second || !Shipments::reversible(*id))
        return Outcome::NothingToDo;
    turnIntoReversal(*d);
    turnIntoReversal(*second);
    w.pause();
    ShipmentSave::save(*d);
    try {
        ShipmentSave::save(*second);
    } catch (const Refusal &r) {
        if (r.title() == QLatin1String(ShipmentSave::kAlreadyReversedTitle) || expectedRefusal(r.title()))
            return Outcome::Saved;
        throw;
    }
    throw std::runtime_error(qPrintable(QStringLiteral("shipment %1 was reversed a second time").arg(*id)));
}

// ---- Receivables

Outcome payment(Worker &w)
{
    const auto invoice = pick(w, QStringLiteral("SELECT ID FROM Invoice WHERE Total > 0 ORDER BY ID DESC LIMIT 20"));
    if (!invoice)
        return Outcome::NothingToDo;
    const Receivables::OpenInvoice open = Receivables::openInvoice(*invoice);
    if (open.balance.cents() <= 0)
        return Outcome::NothingToDo;
    Receivables::PaymentEntry p;
    p.invoice = *invoice;
    p.customer = db::scalar(QStringLiteral("SELECT Customer FROM Invoice WHERE ID = ?"), {*invoice}).toString();
    p.entryDate = Clock::today();
    p.amount = w.chance(50) ? open.balance.roundedToCents() : Money::fromDouble(w.bounded(1, 20));
    p.method = QStringLiteral("Cash");
    p.enteredBy = QStringLiteral("stress");
    w.pause();
    Receivables::receivePayment(p);
    return Outcome::Saved;
}

// The invoice navigator's Delete Payment on one of the newest payments.
Outcome deletePayment(Worker &w)
{
    const auto id = pick(w, QStringLiteral("SELECT ID FROM Payments ORDER BY ID DESC LIMIT 20"));
    if (!id)
        return Outcome::NothingToDo;
    w.pause();
    return Receivables::deletePayment(*id) ? Outcome::Saved : Outcome::NothingToDo;
}

// ---- Purchase orders

// Purchase Order Entry on one of the first open purchase orders: some units of a line
// received, or the scanned receipts loaded. Without an open one, a new purchase order.
Outcome receive(Worker &w)
{
    const auto po = pick(w, QStringLiteral("SELECT PO FROM PurchaseOrder WHERE Status = 'Open' ORDER BY PO LIMIT 3"));
    if (!po) {
        saveNewPurchaseOrder(w);
        return Outcome::Saved;
    }
    std::optional<PurchaseOrders::Stored> stored;
    std::vector<PurchaseOrders::Scan> scans;
    {
        db::Transaction tx(db::Transaction::Access::ReadOnly);
        stored = PurchaseOrders::load(*po);
        if (stored && w.chance(30))
            scans = PurchaseOrders::scans(*po);
        tx.commit();
    }
    if (!stored || stored->lines.empty())
        return Outcome::NothingToDo;
    PurchaseOrderLines lines;
    lines.load(stored->lines, true);
    PurchaseOrderSave::Draft r;
    r.header = stored->header;
    r.originalLocation = stored->header.location;
    r.openedChangeNumber = stored->changeNumber;
    r.lines = &lines;
    if (!scans.empty()) {
        for (const PurchaseOrders::Scan &s : scans)
            if (const int row = s.readable ? lines.applyScan(s.lineNumber, s.itemId, s.received, [](qint32) { return true; }) : 0)
                r.appliedScans.push_back({s.loaded, lines.line(row)->key});
    } else {
        const int row = w.bounded(1, lines.count());
        const PurchaseOrderLine *l = lines.line(row);
        if (l->open() <= 0)
            return Outcome::NothingToDo;
        lines.setReceived(row, l->received + w.bounded(1, std::min(5, int(l->open()))), false);
    }
    w.pause();
    PurchaseOrderSave::save(r);
    return Outcome::Saved;
}

// ---- The scanner stations: rows written straight into their tables.

Outcome scan(Worker &w)
{
    if (w.chance(50)) {
        const auto order = pick(w, QLatin1String(kShippable));
        if (!order)
            return Outcome::NothingToDo;
        const std::vector<Shipments::Line> lines = Shipments::orderLines(*order);
        if (lines.empty())
            return Outcome::NothingToDo;
        const Shipments::Line &l = lines.at(size_t(w.bounded(0, int(lines.size()) - 1)));
        db::exec(QStringLiteral("INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, OrderItemNumber, Shipped) "
                                "SELECT ID, Customer, ?, ?, ? FROM Orders WHERE ID = ?"),
            {isoDate(Clock::today()), l.lineNumber, w.bounded(1, 2), *order});
    } else {
        const auto po = pick(w, QStringLiteral("SELECT PO FROM PurchaseOrder WHERE Status = 'Open' ORDER BY PO LIMIT 3"));
        if (!po)
            return Outcome::NothingToDo;
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) "
                                "SELECT PO, ItemNumber, Item, 1 FROM PurchaseOrderItems WHERE PO = ? AND ItemNumber = ?"),
            {*po, w.bounded(1, 3)});
    }
    QThread::msleep(30);
    return Outcome::Saved;
}

} // namespace

const std::map<QString, Operation> &operations()
{
    static const std::map<QString, Operation> table{
        {QStringLiteral("new order"), newOrder},
        {QStringLiteral("direct sale"), directSale},
        {QStringLiteral("order re-save"), resaveOrder},
        {QStringLiteral("ship"), ship},
        {QStringLiteral("shipment edit or reverse"), editOrReverseShipment},
        {QStringLiteral("payment"), payment},
        {QStringLiteral("receive"), receive},
        {QStringLiteral("scan"), scan},
        {QStringLiteral("void"), voidOrder},
        {QStringLiteral("reverse"), reverseShipment},
        {QStringLiteral("payment delete"), deletePayment},
    };
    return table;
}

const std::vector<Role> &roles()
{
    static const std::vector<Role> table{
        {QStringLiteral("order window"), {{QStringLiteral("order re-save"), 1}}},
        {QStringLiteral("order window"), {{QStringLiteral("order re-save"), 1}}},
        {QStringLiteral("shipping"), {{QStringLiteral("ship"), 1}}},
        {QStringLiteral("shipping"), {{QStringLiteral("ship"), 1}}},
        {QStringLiteral("shipment edits"), {{QStringLiteral("shipment edit or reverse"), 1}}},
        {QStringLiteral("shipment edits"), {{QStringLiteral("shipment edit or reverse"), 1}}},
        {QStringLiteral("receiving"), {{QStringLiteral("receive"), 1}}},
        {QStringLiteral("receiving"), {{QStringLiteral("receive"), 1}}},
        {QStringLiteral("payments"), {{QStringLiteral("payment"), 3}, {QStringLiteral("payment delete"), 1}}},
        {QStringLiteral("reversals and voids"), {{QStringLiteral("reverse"), 2}, {QStringLiteral("void"), 1}}},
        {QStringLiteral("order taking"), {{QStringLiteral("new order"), 3}, {QStringLiteral("direct sale"), 1}}},
        {QStringLiteral("scanner station"), {{QStringLiteral("scan"), 1}}},
    };
    return table;
}

bool expectedRefusal(const QString &title)
{
    static const QStringList titles{QLatin1String(OrderSave::kOrderChangedTitle),
        QLatin1String(ShipmentSave::kShipmentChangedTitle), QLatin1String(PurchaseOrderSave::kChangedTitle),
        QLatin1String(ShipmentSave::kExcessTitle), QLatin1String(ShipmentSave::kScanGoneTitle),
        QLatin1String(PurchaseOrderSave::kScanGoneTitle), QLatin1String(OrderSave::kScanGoneTitle),
        // A shipment reversed (or a batch shipped) at another workstation first; an order voided
        // while a shipment window was open on it.
        QLatin1String(ShipmentSave::kBelowZeroTitle), QLatin1String(ShipmentSave::kAlreadyReversedTitle),
        QLatin1String(ShipmentSave::kOrderVoidTitle),
        // A reversing shipment edited beyond the shipment it reverses.
        QLatin1String(ShipmentSave::kReversalTitle)};
    return titles.contains(title);
}

} // namespace stress
