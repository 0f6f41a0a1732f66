// Each database maintenance command run twice while two other workstations (processes of their
// own) save orders, order edits, receipts and payments, and shipments with edits and reversals:
// the command completes; no save fails, is refused without cause or is run again after a
// deadlock; after each run (read as one state while the others go on saving) and once they have
// stopped, statuses, spoken-for figures, line costs and line names are what the documents say;
// and the command run once more changes nothing. A second run would mend what a first one wrote
// from a stale read, hence the look after each. The savers go on until the command is done and
// they have saved a number of times, however long that takes. Every row runs on both engines:
// on the file, where the write transaction holds the whole database, the results still count.
#include "ChildProcess.h"
#include "Drafts.h"
#include "Fixture.h"

#include "db/Database.h"
#include "db/RowLocks.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/OrderSave.h"
#include "orders/core/OrderStatus.h"
#include "orders/core/SalesOrders.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "shell/core/DbMaintenance.h"
#include "shell/core/MainMod.h"
#include "shipping/core/Receivables.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace {

const char *kConnectVar = "VARNOCK_MAINTENANCE_DB";
const QByteArray kReply = QByteArrayLiteral("@saver ");
const QStringList kLocations{QStringLiteral("A"), QStringLiteral("B")};
const QStringList kCustomers{QStringLiteral("Acme"), QStringLiteral("Bolt")};
constexpr int kItems = 6;
constexpr int kOrders = 400; // more than one batch of the commands
// Each saver saves at least this often, and on until the command is done.
constexpr int kLeastSaves = 12;
// The orders of the large database: a pass over their lines takes over a second.
constexpr int kBulkOrders = 50000;

// Milliseconds on the machine's steady clock, which every process shares.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString itemName(int n)
{
    return QStringLiteral("Item %1").arg(n);
}

// ---- A workstation's saves, as the windows hand them over.

class Saves {
public:
    Saves(quint32 seed, bool newest) : m_rng(seed), m_newest(newest)
    {
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ID, Name FROM Item ORDER BY ID")))
            m_names.insert(qint32(r.value(0).toLongLong()), r.value(1).toString());
    }

    int bounded(int lowest, int highest) { return lowest + int(m_rng.bounded(quint32(highest - lowest + 1))); }
    bool chance(int percent) { return bounded(1, 100) <= percent; }
    void pause() { QThread::msleep(m_rng.bounded(6u)); } // the window open while others save
    // A number among the rows of a one-column query ordered by it; at a workstation, among the
    // newest rows only, where the work of the day is (and where the command's batches come last).
    std::optional<qint32> pick(const QString &sql)
    {
        const QStringList ids = db::column(m_newest ? sql + QStringLiteral(" DESC LIMIT 50") : sql);
        if (ids.isEmpty())
            return std::nullopt;
        return ids.at(int(m_rng.bounded(quint32(ids.size())))).toInt();
    }
    // The shipments saved with an item's name other than the item's own: Shipment Entry stores
    // the names it read with the order's lines.
    const QJsonArray &windowNames() const { return m_windowNames; }
    // When each save began and ended (steadyMs), refused and failed ones too.
    const QJsonArray &saveTimes() const { return m_saveTimes; }

    qint32 newOrder(const QString &salesType = QLatin1String(SalesOrders::kRegular))
    {
        OrderSave::Draft d;
        d.customer = kCustomers.at(bounded(0, 1));
        d.location = kLocations.at(bounded(0, 1));
        d.orderDate = Clock::today();
        d.salesType = salesType;
        d.terms = QStringLiteral("Net 30");
        d.freight = Money::fromDouble(bounded(0, 20));
        const int count = bounded(1, 3);
        for (int n = 1; n <= count; ++n) {
            const auto item = SalesOrders::itemForLine(itemName(bounded(1, kItems)), d.salesType);
            OrderLine l;
            l.number = n;
            l.item = item->name;
            l.itemId = item->id;
            l.quantity = bounded(1, 12);
            l.priceEach = item->price;
            l.costEach = item->cost;
            l.cubesEach = item->cubes;
            l.weightEach = item->weight;
            l.computeExtensions();
            d.lines.push_back(l);
        }
        drafts::computeTotals(d);
        return timed([&] { return OrderSave::save(d).orderId; });
    }

    qint32 newPurchaseOrder()
    {
        std::vector<PurchaseOrderLine> rows;
        for (int n = 1; n <= 3; ++n) {
            const auto item = PurchaseOrders::lookupItem(itemName(bounded(1, kItems)));
            PurchaseOrderLine l;
            l.number = n;
            l.itemId = item->id;
            l.itemName = item->name;
            l.quantity = bounded(10, 40);
            l.priceEach = item->factoryCost;
            rows.push_back(l);
        }
        PurchaseOrderLines lines;
        lines.load(rows, false);
        PurchaseOrderSave::Draft r;
        r.header.vendor = QStringLiteral("Vend");
        r.header.location = kLocations.at(bounded(0, 1));
        r.header.poDate = r.header.shipDate = Clock::today();
        r.lines = &lines;
        return timed([&] { return PurchaseOrderSave::save(r).po; });
    }

    // Sales Order Entry on any order but a void one: a line's quantity changed (never below
    // what it shipped), the order moved to the other location (what it has left to ship moves
    // with it), or the memo.
    bool resaveOrder()
    {
        const auto id = pick(QStringLiteral("SELECT ID FROM Orders WHERE Status IS NULL OR Status <> 'Void' ORDER BY ID"));
        std::optional<OrderSave::Draft> d = id ? drafts::openOrder(*id) : std::nullopt;
        if (!d || d->lines.empty())
            return false;
        pause();
        const int roll = bounded(1, 100);
        if (roll <= 65) {
            OrderLine &l = d->lines[size_t(bounded(0, int(d->lines.size()) - 1))];
            l.quantity = std::max<double>(l.shipped, l.quantity + bounded(-2, 4));
            l.computeExtensions();
        } else if (roll <= 80) {
            d->location = kLocations.at(d->location == kLocations.at(0) ? 1 : 0);
        } else {
            d->memo = QStringLiteral("Memo %1").arg(bounded(1, 1000));
        }
        drafts::computeTotals(*d);
        timed([&] { OrderSave::save(*d); });
        return true;
    }

    bool payment()
    {
        const auto invoice = pick(QStringLiteral("SELECT ID FROM Invoice WHERE Total > 0 ORDER BY ID"));
        if (!invoice)
            return false;
        const Receivables::OpenInvoice open = Receivables::openInvoice(*invoice);
        if (open.balance.cents() <= 0)
            return false;
        Receivables::PaymentEntry p;
        p.invoice = *invoice;
        p.customer = db::scalar(QStringLiteral("SELECT Customer FROM Invoice WHERE ID = ?"), {*invoice}).toString();
        p.entryDate = Clock::today();
        p.amount = chance(50) ? open.balance.roundedToCents() : Money::fromDouble(bounded(1, 20));
        p.method = QStringLiteral("Cash");
        p.enteredBy = QStringLiteral("saver");
        pause();
        timed([&] { Receivables::receivePayment(p); });
        return true;
    }

    // Purchase Order Entry: some units of a line of an open purchase order received.
    bool receive()
    {
        const auto po = pick(QStringLiteral("SELECT PO FROM PurchaseOrder WHERE Status = 'Open' ORDER BY PO"));
        if (!po) {
            newPurchaseOrder();
            return true;
        }
        const std::optional<PurchaseOrders::Stored> stored = PurchaseOrders::load(*po);
        if (!stored || stored->lines.empty())
            return false;
        PurchaseOrderLines lines;
        lines.load(stored->lines, true);
        const int row = bounded(1, lines.count());
        const PurchaseOrderLine *l = lines.line(row);
        if (l->open() <= 0)
            return false;
        lines.setReceived(row, l->received + bounded(1, std::min(5, int(l->open()))), false);
        PurchaseOrderSave::Draft r;
        r.header = stored->header;
        r.originalLocation = stored->header.location;
        r.openedChangeNumber = stored->changeNumber;
        r.lines = &lines;
        pause();
        timed([&] { PurchaseOrderSave::save(r); });
        return true;
    }

    // Shipment Entry on an order with units left to ship: all of them, or some of each line.
    bool ship(bool all)
    {
        const auto order = pick(QStringLiteral(
            "SELECT ID FROM Orders WHERE (Status IS NULL OR Status <> 'Void') AND ID IN (SELECT OrderID FROM OrderItems "
            "WHERE COALESCE(Quantity, 0) > COALESCE(Shipped, 0)) ORDER BY ID"));
        std::optional<ShipmentSave::Draft> d = order ? drafts::newShipment(*order) : std::nullopt;
        if (!d)
            return false;
        const std::vector<Shipments::Line> lines = Shipments::orderLines(*order);
        bool any = false;
        for (size_t i = 0; i < d->lines.size() && i < lines.size(); ++i) {
            const qint64 left = lines[i].ordered - lines[i].shipped;
            d->lines[i].qty = left <= 0 ? 0 : all ? left : bounded(0, int(left));
            any = any || d->lines[i].qty != 0;
        }
        if (!any)
            return false;
        pause();
        saveShipment(*d);
        return true;
    }

    // A stored shipment opened again: one line's quantity changed, or the whole reversed.
    bool editOrReverse()
    {
        const auto id = pick(QStringLiteral("SELECT ID FROM Shipment WHERE ReversesShipment IS NULL AND ID IN "
                                            "(SELECT ShipmentID FROM ShipmentItems WHERE Qty > 0) ORDER BY ID"));
        std::optional<ShipmentSave::Draft> d = id ? drafts::editShipment(*id) : std::nullopt;
        if (!d || d->lines.empty() || Shipments::reversed(*id))
            return false;
        if (chance(40)) {
            if (!Shipments::reversible(*id))
                return false;
            drafts::turnIntoReversal(*d);
        } else {
            const std::vector<Shipments::Line> lines = Shipments::orderLines(d->orderId);
            const size_t i = size_t(bounded(0, int(d->lines.size()) - 1));
            if (i >= lines.size())
                return false;
            // As the window caps it: no more than the order has left besides this shipment.
            const qint64 most = lines[i].ordered - (lines[i].shipped - d->lines[i].savedQty);
            d->lines[i].qty = bounded(0, int(std::max<qint64>(0, most)));
        }
        pause();
        saveShipment(*d);
        return true;
    }

private:
    template <class Save> auto timed(Save &&save) -> decltype(save())
    {
        struct Timing {
            QJsonArray &times;
            qint64 began = steadyMs();
            ~Timing() { times.append(QJsonArray{began, steadyMs()}); }
        } timing{m_saveTimes};
        return save();
    }

    void saveShipment(const ShipmentSave::Draft &d)
    {
        const qint32 shipment = timed([&] { return ShipmentSave::save(d).shipmentId; });
        for (const ShipmentSave::DraftLine &l : d.lines)
            if (l.itemName != m_names.value(qint32(l.item))) {
                m_windowNames.append(shipment);
                break;
            }
    }

    QRandomGenerator m_rng;
    bool m_newest;
    QHash<qint32, QString> m_names;
    QJsonArray m_windowNames;
    QJsonArray m_saveTimes;
};

// The refusals that another workstation's save (or the command) causes.
bool refusedWithCause(const Refusal &r)
{
    static const QStringList titles{QLatin1String(OrderSave::kOrderChangedTitle),
        QLatin1String(ShipmentSave::kShipmentChangedTitle), QLatin1String(PurchaseOrderSave::kChangedTitle),
        QLatin1String(ShipmentSave::kExcessTitle), QLatin1String(ShipmentSave::kBelowZeroTitle),
        QLatin1String(ShipmentSave::kAlreadyReversedTitle), QLatin1String(ShipmentSave::kOrderVoidTitle),
        QLatin1String(ShipmentSave::kReversalTitle)};
    return titles.contains(r.title());
}

// True once a line came on the standard input (the test's "stop").
bool stopAsked()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

void reply(const QJsonObject &o)
{
    std::fprintf(stdout, "%s%s\n", kReply.constData(), QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// ---- The database the test starts from.

// The older orders, open, written straight into the tables as the order save leaves them (a
// few statements, where saves would take long on a busy machine), their units committed.
void addOlderOrders(int count)
{
    db::Transaction tx;
    const std::vector<QSqlRecord> items = db::rows(
        QStringLiteral("SELECT ID, Name, WarehousePrice, FOBPrice, LandedCost, FactoryCost FROM Item ORDER BY ID"));
    for (int n = 0; n < count; ++n) {
        const bool container = n % 8 == 0;
        struct Line {
            QSqlRecord item;
            int quantity;
        };
        std::vector<Line> lines;
        Money subTotal, totalCost;
        for (int l = 0; l <= n % 3; ++l) {
            lines.push_back({items.at(size_t((n + l) % kItems)), 1 + (n * 7 + l * 3) % 12});
            subTotal += Money::fromVariant(lines.back().item.value(container ? 3 : 2)).times(double(lines.back().quantity));
            totalCost += Money::fromVariant(lines.back().item.value(container ? 5 : 4)).times(double(lines.back().quantity));
        }
        const qint64 id = db::lastInsertId(db::execCached(
            QStringLiteral("INSERT INTO Orders (Status, Customer, EnteredBy, Location, Terms, SalesType, OrderDate, ShipDate, "
                           "DateAdded, Freight, Miscellaneous, DiscountPercent, TaxPercent, SubTotal, Total, Memo, TotalCost, "
                           "ChangeNumber, EditNumber, DirectSale) VALUES ('Open', ?, 'tester', ?, 'Net 30', ?, ?, '', ?, 0, 0, "
                           "0, 0, ?, ?, '', ?, 0, 0, 0)"),
            {kCustomers.at((n / 2) % 2), kLocations.at(n % 2),
                container ? QLatin1String(SalesOrders::kContainer) : QLatin1String(SalesOrders::kRegular),
                isoDate(Clock::today()), isoDate(Clock::today()), subTotal.toVariant(), subTotal.toVariant(), totalCost.toVariant()}));
        for (size_t l = 0; l < lines.size(); ++l) {
            const Money price = Money::fromVariant(lines[l].item.value(container ? 3 : 2));
            const Money cost = Money::fromVariant(lines[l].item.value(container ? 5 : 4));
            const int q = lines[l].quantity;
            db::execCached(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, "
                                          "PriceExt, CostEach, CostExt, CubesEach, CubesExt, WeightEach, WeightExt) "
                                          "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 1, ?, 2, ?)"),
                {id, int(l) + 1, lines[l].item.value(0), lines[l].item.value(1), q, price.toVariant(), price.times(double(q)).toVariant(),
                    cost.toVariant(), cost.times(double(q)).toVariant(), q, 2 * q});
        }
    }
    db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = (SELECT COALESCE(SUM(oi.Quantity - oi.Shipped), 0) FROM "
                            "OrderItems oi JOIN Orders o ON o.ID = oi.OrderID WHERE oi.Item = ItemLocation.Item AND "
                            "o.Location = ItemLocation.Location)"));
    tx.commit();
}

// Many more orders, of items of their own, written in a few statements: a database where a
// whole pass over the lines takes a while. The lines' figures are left to addOlderOrders.
void addBulkOrders(int count)
{
    constexpr int items = 400;
    const QString today = isoDate(Clock::today());
    db::Transaction tx;
    db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO Item (Name, Description, WarehousePrice, FOBPrice, LandedCost, FactoryCost, Cubes, "
                            "Weight, Vendor, Category, Inactive) SELECT 'Bulk ' || i, 'Bulk ' || i, 10, 8, 5, 3, 1, 2, 'Vend', "
                            "'Stock', 0 FROM n")
                 .arg(items));
    const qint64 first = db::scalar(QStringLiteral("SELECT MIN(ID) FROM Item WHERE Name LIKE 'Bulk %'")).toLongLong();
    db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) SELECT it.ID, lo.Name, "
                            "100000, 0, 0 FROM Item it CROSS JOIN Location lo WHERE it.ID >= ?"),
        {first});
    db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO Orders (Status, Customer, EnteredBy, Location, Terms, SalesType, OrderDate, ShipDate, "
                            "DateAdded, Freight, Miscellaneous, DiscountPercent, TaxPercent, SubTotal, Total, Memo, TotalCost, "
                            "ChangeNumber, EditNumber, DirectSale) SELECT 'Open', CASE WHEN i % 2 = 0 THEN 'Acme' ELSE 'Bolt' "
                            "END, 'tester', CASE WHEN i % 3 = 0 THEN 'A' ELSE 'B' END, 'Net 30', 'Regular', '%2', '', '%2', 0, "
                            "0, 0, 0, 0, 0, '', 0, 0, 0, 0 FROM n")
                 .arg(count)
                 .arg(today));
    // Eight lines an order, some of them shipped in part.
    db::exec(QStringLiteral("WITH RECURSIVE n(l) AS (SELECT 1 UNION ALL SELECT l + 1 FROM n WHERE l < 8) "
                            "INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, "
                            "PriceExt, CostEach, CostExt, CubesEach, CubesExt, WeightEach, WeightExt) "
                            "SELECT o.ID, n.l, ? + (o.ID * 8 + n.l) % %1, 'Bulk', 2 + (o.ID + n.l) % 9, "
                            "(o.ID + n.l) % 2, 10, 10, 5, 5, 1, 1, 2, 2 FROM Orders o CROSS JOIN n")
                 .arg(items),
        {first});
    tx.commit();
}

void seed(int bulkOrders = 0)
{
    AppState::CurrentUser.Username = QStringLiteral("tester");
    {
        db::Transaction tx;
        for (const QString &l : kLocations)
            db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {l});
        db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 10, 2)"));
        db::exec(QStringLiteral("INSERT INTO PaymentType (PaymentType) VALUES ('Cash')"));
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Vend')"));
        for (const QString &c : kCustomers)
            db::exec(QStringLiteral("INSERT INTO Customer (Name, Terms, Inactive) VALUES (?, 'Net 30', 0)"), {c});
        for (int i = 1; i <= kItems; ++i) {
            const qint32 id = qint32(db::lastInsertId(db::exec(
                QStringLiteral("INSERT INTO Item (Name, Description, WarehousePrice, FOBPrice, LandedCost, FactoryCost, "
                               "Cubes, Weight, Vendor, Category, Inactive) VALUES (?, ?, ?, ?, ?, ?, 1, 2, 'Vend', 'Stock', 0)"),
                {itemName(i), itemName(i), 10 + i, 8 + i, 5 + i, 3 + i})));
            for (const QString &l : kLocations)
                StockLedger::post(id, l, StockFigure::Quantity, 100000, QStringLiteral("Seed"));
        }
        tx.commit();
    }
    if (bulkOrders > 0) {
        addBulkOrders(bulkOrders);
        // As a database in use has them: the server plans the reads below from them.
        db::updateStatistics(db::Statistics::Full);
    }
    addOlderOrders(kOrders - 50);
    Saves s(7, false);
    for (int i = 0; i < 50; ++i)
        s.newOrder(i % 8 == 0 ? QLatin1String(SalesOrders::kContainer) : QLatin1String(SalesOrders::kRegular));
    for (int i = 0; i < 40; ++i)
        s.ship(i % 3 == 0);
    for (int i = 0; i < 15; ++i)
        s.payment();
    for (int i = 0; i < 4; ++i)
        s.newPurchaseOrder();
}

// What each command's row makes wrong before it runs.
void spoil(const QString &command)
{
    if (command == QLatin1String("costs")) {
        db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 1, CostExt = Quantity WHERE ItemNumber = 1"));
        db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = NULL, CostExt = NULL WHERE ItemNumber = 2"));
    } else if (command == QLatin1String("status")) {
        db::exec(QStringLiteral("UPDATE Orders SET Status = CASE Status WHEN 'Open' THEN 'Partially Shipped' "
                                "WHEN 'Partially Shipped' THEN 'Open' WHEN 'Fully Shipped' THEN 'Open' "
                                "WHEN 'Paid' THEN 'Partially Shipped' ELSE 'Fully Shipped' END"));
    } else if (command == QLatin1String("spoken for")) {
        db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = SpokenFor + 7 WHERE Location = 'A'"));
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) SELECT ID, 'C', 3 FROM Item"));
    } else if (command == QLatin1String("names")) {
        db::exec(QStringLiteral("UPDATE OrderItems SET ItemName = 'Old name' WHERE ItemNumber <> 2"));
        db::exec(QStringLiteral("UPDATE ShipmentItems SET ItemName = NULL"));
    }
}

QList<qint64> voidList()
{
    return {3, kOrders - 10};
}

// Runs the command as its button does; gives the number it skipped, for the two that skip one.
qint64 run(const QString &command)
{
    if (command == QLatin1String("costs"))
        DbMaintenance::updateOrderItemCosts(Clock::today().addYears(-1), Clock::today());
    else if (command == QLatin1String("status"))
        DbMaintenance::updateOrderStatus(voidList());
    else if (command == QLatin1String("spoken for"))
        DbMaintenance::rebuildSpokenFor();
    else if (command == QLatin1String("names"))
        DbMaintenance::fixItemNames();
    else if (command == QLatin1String("invoice"))
        return DbMaintenance::addOneToInvoice();
    else if (command == QLatin1String("packing slip"))
        return DbMaintenance::addOneToPackingSlip();
    return 0;
}

// ---- What the documents say.

// The first order whose stored status is not what the rule makes of its lines and payments.
QString wrongStatus()
{
    std::map<qint64, std::pair<QString, OrderStatus::Inputs>> orders;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ID, Status, Total FROM Orders ORDER BY ID")))
        if (!r.value(1).isNull() && r.value(1).toString() != QLatin1String("Void"))
            orders[r.value(0).toLongLong()] = {r.value(1).toString(), {true, false, Money(), Money::fromVariant(r.value(2))}};
    for (const QSqlRecord &r : db::rows(QStringLiteral(
             "SELECT oi.OrderID, COALESCE(oi.Quantity, 0), (SELECT COALESCE(SUM(si.Qty), 0) FROM ShipmentItems si "
             "WHERE si.OrderID = oi.OrderID AND si.OrderLineItem = oi.ItemNumber) FROM OrderItems oi "
             "ORDER BY oi.OrderID, oi.ItemNumber"))) {
        const auto it = orders.find(r.value(0).toLongLong());
        if (it == orders.end())
            continue;
        it->second.second.allShipped = it->second.second.allShipped && r.value(1).toDouble() == r.value(2).toDouble();
        it->second.second.someShipped = it->second.second.someShipped || r.value(2).toDouble() != 0;
    }
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT i.OrderID, p.Amount, p.Adjustment FROM Payments p "
                                                       "JOIN Invoice i ON p.Invoice = i.ID ORDER BY p.ID"))) {
        const auto it = orders.find(r.value(0).toLongLong());
        if (it != orders.end())
            it->second.second.paid += Money::fromVariant(r.value(1)) + Money::fromVariant(r.value(2));
    }
    for (const auto &[id, order] : orders)
        if (const QString rule = OrderStatus::decide(order.second); rule != order.first)
            return QStringLiteral("order %1 is \"%2\", the rule says \"%3\"").arg(id).arg(order.first, rule);
    return {};
}

QString wrongSpokenFor()
{
    QHash<QString, qint64> due;
    for (const QSqlRecord &r : db::rows(QStringLiteral(
             "SELECT oi.Item, o.Location, SUM(COALESCE(oi.Quantity, 0) - COALESCE(oi.Shipped, 0)) FROM OrderItems oi "
             "JOIN Orders o ON o.ID = oi.OrderID GROUP BY oi.Item, o.Location ORDER BY oi.Item, o.Location")))
        due[r.value(0).toString() + QLatin1Char('@') + r.value(1).toString()] += qRound64(r.value(2).toDouble());
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Item, Location, SpokenFor FROM ItemLocation ORDER BY Item, Location"))) {
        const qint64 expected = due.take(r.value(0).toString() + QLatin1Char('@') + r.value(1).toString());
        if (r.value(2).isNull() || r.value(2).toLongLong() != expected)
            return QStringLiteral("SpokenFor of item %1 at %2 is %3, the order lines leave %4")
                .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString())
                .arg(expected);
    }
    for (auto it = due.cbegin(); it != due.cend(); ++it)
        if (it.value() != 0)
            return QStringLiteral("%1 has no stock row, the order lines leave %2").arg(it.key()).arg(it.value());
    return {};
}

QString wrongCost()
{
    for (const QSqlRecord &r : db::rows(QStringLiteral(
             "SELECT oi.OrderID, oi.ItemNumber, oi.Quantity, oi.CostEach, oi.CostExt, "
             "CASE WHEN o.SalesType = 'Container' THEN it.FactoryCost ELSE it.LandedCost END "
             "FROM OrderItems oi JOIN Orders o ON o.ID = oi.OrderID JOIN Item it ON it.ID = oi.Item "
             "ORDER BY oi.OrderID, oi.ItemNumber"))) {
        const Money each = Money::fromVariant(r.value(5));
        if (r.value(3).isNull() || r.value(4).isNull() || Money::fromVariant(r.value(3)) != each
            || Money::fromVariant(r.value(4)) != each.times(r.value(2).toDouble()))
            return QStringLiteral("order %1 line %2 costs %3 each, %4 in all, of %5 units; the item costs %6")
                .arg(r.value(0).toString(), r.value(1).toString(), r.value(3).toString(), r.value(4).toString(),
                    r.value(2).toString(), each.toPlainText());
    }
    return {};
}

QString wrongName(const QSet<qint64> &windowNames)
{
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT 'order', oi.OrderID, oi.ItemNumber, oi.ItemName, it.Name "
                                                       "FROM OrderItems oi JOIN Item it ON it.ID = oi.Item "
                                                       "UNION ALL SELECT 'shipment', si.ShipmentID, si.OrderLineItem, si.ItemName, "
                                                       "it.Name FROM ShipmentItems si JOIN Item it ON it.ID = si.Item "
                                                       "ORDER BY 1, 2, 3"))) {
        if (r.value(0).toString() == QLatin1String("shipment") && windowNames.contains(r.value(1).toLongLong()))
            continue;
        if (r.value(3).isNull() || r.value(3).toString() != r.value(4).toString())
            return QStringLiteral("%1 %2 line %3 names \"%4\", its item is \"%5\"")
                .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                    r.value(4).toString());
    }
    return {};
}

// What is wrong of the figures the commands set, read as one state of the database while
// others may save (the spoken-for figures only, on the large database); the lines' names too,
// where `windowNames` is given.
QString wrongFigures(bool large, const QSet<qint64> *windowNames = nullptr)
{
    db::Transaction read(db::Transaction::Access::ReadOnly);
    if (large)
        return wrongSpokenFor();
    for (const auto &check : std::vector<std::function<QString()>>{wrongStatus, wrongSpokenFor, wrongCost})
        if (const QString wrong = check(); !wrong.isEmpty())
            return wrong;
    return windowNames ? wrongName(*windowNames) : QString();
}

// Everything the commands write, as text, but the shipments saved with their window's names
// (the stock rows only, on the large database).
QString snapshot(const QSet<qint64> &windowNames, bool large)
{
    std::vector<const char *> queries{
        "SELECT ID, Status, ChangeNumber, EditNumber FROM Orders ORDER BY ID",
        "SELECT OrderID, ItemNumber, ItemName, CostEach, CostExt FROM OrderItems ORDER BY OrderID, ItemNumber",
        "SELECT ID, ChangeNumber FROM Shipment ORDER BY ID",
        "SELECT ShipmentID, OrderLineItem, ItemName FROM ShipmentItems ORDER BY ShipmentID, OrderLineItem",
        "SELECT Item, Location, SpokenFor FROM ItemLocation ORDER BY Item, Location",
    };
    if (large)
        queries.erase(queries.begin(), queries.end() - 1);
    QString out;
    for (const char *q : queries)
        for (const QSqlRecord &r : db::rows(QLatin1String(q))) {
            if (QLatin1String(q).contains(QLatin1String("Shipment")) && windowNames.contains(r.value(0).toLongLong()))
                continue;
            for (int i = 0; i < r.count(); ++i)
                out += r.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    return out;
}

class SaverProcess : public fx::ChildProcess {
public:
    SaverProcess(const QString &name, const QString &connectText, const QString &scratch)
        : ChildProcess(name, QStringLiteral("saver"), kReply,
            {{QLatin1String(kConnectVar), connectText}, {QStringLiteral("TMPDIR"), scratch}})
    {
    }
};

// Another workstation that runs Rebuild Spoken For Numbers when told to.
class RebuilderProcess : public fx::ChildProcess {
public:
    RebuilderProcess(const QString &connectText, const QString &scratch)
        : ChildProcess(QStringLiteral("the rebuilding workstation"), QStringLiteral("rebuilder"), kReply,
            {{QLatin1String(kConnectVar), connectText}, {QStringLiteral("TMPDIR"), scratch}})
    {
    }
};

} // namespace

class tst_dbmaintconcurrency : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    void commandBesideSavingWorkstations_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("bulkOrders"); // more orders, of items of their own
        QTest::newRow("Update Order Item Costs") << QStringLiteral("costs") << 0;
        QTest::newRow("Update Order Status") << QStringLiteral("status") << 0;
        QTest::newRow("Rebuild Spoken For Numbers") << QStringLiteral("spoken for") << 0;
        // Where a pass over every line takes a while: a save beside it waits for a step of it
        // at most, never for the whole run.
        QTest::newRow("Rebuild Spoken For Numbers, a large database") << QStringLiteral("spoken for") << kBulkOrders;
        QTest::newRow("Fix Item Names") << QStringLiteral("names") << 0;
        QTest::newRow("Add 1 to Invoice") << QStringLiteral("invoice") << 0;
        QTest::newRow("Add 1 to Packing Slip") << QStringLiteral("packing slip") << 0;
    }
    void commandBesideSavingWorkstations()
    {
        QFETCH(QString, command);
        QFETCH(int, bulkOrders);
        const bool large = bulkOrders > 0;
        fx::TestDb testDb(false);
        seed(bulkOrders);
        spoil(command);

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        SaverProcess orders(QStringLiteral("the order and payment workstation"), testDb.connectText(), scratch.path());
        SaverProcess shipments(QStringLiteral("the shipping workstation"), testDb.connectText(), scratch.path());
        SaverProcess *both[] = {&orders, &shipments};
        const QString roles[] = {QStringLiteral("orders"), QStringLiteral("shipments")};
        const quint32 firstSeed = quint32(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < 2; ++i)
            both[i]->send(QStringLiteral("save"), QStringLiteral("%1 %2").arg(roles[i]).arg(firstSeed + quint32(i)));
        for (SaverProcess *p : both)
            QVERIFY2(p->answer().value(QStringLiteral("saving")).toBool(), qPrintable(p->output()));

        // Twice while they save: each run completes.
        QList<qint64> skipped;
        const qint64 retriesBefore = db::retriesTaken();
        QString failed, wrong;
        std::vector<std::pair<qint64, qint64>> runs; // when each run began and ended
        for (int i = 0; i < 2 && failed.isEmpty() && wrong.isEmpty(); ++i) {
            runs.push_back({steadyMs(), 0});
            try {
                skipped << run(command);
            } catch (const db::Error &e) {
                failed = e.message();
            }
            runs.back().second = steadyMs();
            // What the documents say as the others go on saving.
            wrong = wrongFigures(large);
        }
        const qint64 commandRetries = db::retriesTaken() - retriesBefore;

        QSet<qint64> windowNames;
        // The longest save beside a run, and the longest beside none.
        qint64 beside = -1, alone = 0;
        for (SaverProcess *p : both) {
            p->send(QStringLiteral("stop"));
            const QJsonObject done = p->answer();
            QVERIFY2(done.value(QStringLiteral("saves")).toInt() >= kLeastSaves, qPrintable(p->output()));
            QVERIFY2(done.value(QStringLiteral("failures")).toArray().isEmpty(),
                qPrintable(QJsonDocument(done).toJson() + p->output().toUtf8()));
            // The saves lock in one order, and so does the command: no save met a deadlock.
            QCOMPARE(done.value(QStringLiteral("retries")).toInteger(), 0);
            for (const QJsonValue v : done.value(QStringLiteral("windowNames")).toArray())
                windowNames.insert(v.toInteger());
            for (const QJsonValue v : done.value(QStringLiteral("saveTimes")).toArray()) {
                const qint64 began = v.toArray().at(0).toInteger(), ended = v.toArray().at(1).toInteger();
                const bool overlapped = std::any_of(
                    runs.cbegin(), runs.cend(), [&](const auto &r) { return began < r.second && r.first < ended; });
                (overlapped ? beside : alone) = std::max(overlapped ? beside : alone, ended - began);
            }
            qInfo("%s: %d saves, %d refused with cause", qPrintable(roles[p == &orders ? 0 : 1]),
                done.value(QStringLiteral("saves")).toInt(), done.value(QStringLiteral("refused")).toInt());
            QVERIFY2(p->quit(), qPrintable(p->output()));
        }
        qInfo("the command ran again %lld times after the server ended it", commandRetries);
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("the command failed: ") + failed));
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("after a run beside the saves: ") + wrong));

        QCOMPARE(wrongFigures(large, &windowNames), QString());
        if (large) {
            // The longest save beside a run, less the longest beside none, stays well under the
            // shortest run: it waited for a step of the command, not for all of it.
            qint64 shortest = std::numeric_limits<qint64>::max();
            for (const auto &[began, ended] : runs)
                shortest = std::min(shortest, ended - began);
            qInfo("runs of at least %lld ms; the longest save beside one took %lld ms, beside none %lld ms", shortest, beside,
                alone);
            QVERIFY2(beside >= 0, "no save overlapped a run");
            QVERIFY2(beside - alone < shortest / 3,
                qPrintable(QStringLiteral("a save beside the command took %1 ms (beside none %2 ms), of a run of %3 ms")
                               .arg(beside)
                               .arg(alone)
                               .arg(shortest)));
        }
        if (command == QLatin1String("status"))
            for (const qint64 order : voidList())
                QCOMPARE(db::scalar(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {order}).toString(),
                    QStringLiteral("Void"));

        if (!skipped.contains(0)) {
            // Numbers skipped, one a run, and given to nothing.
            const QString table = command == QLatin1String("invoice") ? QStringLiteral("Invoice") : QStringLiteral("Shipment");
            QVERIFY2(skipped.at(0) < skipped.at(1), qPrintable(QStringLiteral("%1, %2").arg(skipped.at(0)).arg(skipped.at(1))));
            for (const qint64 n : skipped)
                QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(table), {n}).toInt(), 0);
            return;
        }
        // Run again on what it left, it changes nothing.
        const QString before = snapshot(windowNames, large);
        run(command);
        QCOMPARE(snapshot(windowNames, large), before);
    }

    // A run killed part way, in the batch whose stock row another workstation holds: the items
    // of the batches before it have their figures, every other item its old ones; no item has
    // some of each.
    void rebuildKilledPartWay()
    {
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("on the file a batch is one write transaction of the whole file, which a kill leaves whole");
        {
            db::Transaction tx;
            for (const QString &l : kLocations)
                db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {l});
            tx.commit();
        }
        addBulkOrders(5000); // 400 items of 100 lines: some batches
        db::updateStatistics(db::Statistics::Full);
        db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = -5"));
        // The highest items go first: the batch of the lowest is the last.
        const qint64 last = db::scalar(QStringLiteral("SELECT MIN(ID) FROM Item")).toLongLong();

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        RebuilderProcess rebuilder(testDb.connectText(), scratch.path());
        const qint64 backend = rebuilder.ask(QStringLiteral("ready")).value(QStringLiteral("backend")).toInteger();
        QVERIFY2(backend > 0, qPrintable(rebuilder.output()));
        {
            // Another save holds the lowest item's stock row at B: the last batch waits for it.
            db::Transaction other;
            db::exec(QStringLiteral("SELECT Item FROM ItemLocation WHERE Item = ? AND Location = 'B' FOR UPDATE"), {last});
            rebuilder.send(QStringLiteral("rebuild"));
            QVERIFY2(fx::waitsForALock(backend), qPrintable(rebuilder.output()));
            rebuilder.killNow();
            other.commit();
        }

        // Each item's rows: all -5 (old), or all what its lines leave (new).
        std::map<qint64, std::pair<int, int>> oldAndNew;
        QHash<QString, qint64> due;
        for (const QSqlRecord &r : db::rows(QStringLiteral(
                 "SELECT oi.Item, o.Location, SUM(oi.Quantity - oi.Shipped) FROM OrderItems oi JOIN Orders o ON o.ID = oi.OrderID "
                 "GROUP BY oi.Item, o.Location ORDER BY oi.Item, o.Location")))
            due[r.value(0).toString() + QLatin1Char('@') + r.value(1).toString()] = qRound64(r.value(2).toDouble());
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Item, Location, SpokenFor FROM ItemLocation ORDER BY Item, Location"))) {
            const qint64 figure = r.value(2).toLongLong();
            auto &[old, fresh] = oldAndNew[r.value(0).toLongLong()];
            if (figure == due.value(r.value(0).toString() + QLatin1Char('@') + r.value(1).toString()))
                ++fresh;
            else if (figure == -5)
                ++old;
            else
                QFAIL(qPrintable(QStringLiteral("item %1 at %2 has %3").arg(r.value(0).toString(), r.value(1).toString()).arg(figure)));
        }
        int rebuilt = 0;
        for (const auto &[item, counts] : oldAndNew) {
            QVERIFY2(counts.first == 0 || counts.second == 0, qPrintable(QStringLiteral("item %1 is half rebuilt").arg(item)));
            rebuilt += counts.second > 0 ? 1 : 0;
        }
        QVERIFY2(rebuilt > 0, "no batch was done before the one that waited");
        QCOMPARE(oldAndNew[last].second, 0);
    }

    // The workstation of the test above: runs the command once told to.
    void rebuilder()
    {
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by the test above as the rebuilding workstation");
        MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
        MainMod::OpenDatabase(QDir::currentPath());
        fx::answerSteps(kReply, [](const QString &step, const QString &) {
            QJsonObject out;
            if (step == QLatin1String("ready"))
                out[QStringLiteral("backend")] = db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            else
                DbMaintenance::rebuildSpokenFor();
            return out;
        });
        db::close();
    }

    // A workstation of the test above: saves of its role, until told to stop once it has saved
    // often enough; then what it met.
    void saver()
    {
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by the test above as a saving workstation");
        MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
        MainMod::OpenDatabase(QDir::currentPath());
        AppState::CurrentUser.Username = QStringLiteral("saver");
        std::string line;
        if (!std::getline(std::cin, line))
            return;
        const QStringList args = QString::fromStdString(line).split(QLatin1Char(' '));
        const bool shipping = args.value(1) == QLatin1String("shipments");
        Saves s(args.value(2).toUInt(), true);
        int saves = 0, refused = 0;
        QJsonArray failures;
        bool announced = false, stop = false;
        while (!stop || saves < kLeastSaves) {
            const int roll = s.bounded(1, 100);
            try {
                bool saved = false;
                if (shipping)
                    saved = roll <= 55 ? s.ship(roll <= 20) : s.editOrReverse();
                else
                    saved = roll <= 45 ? s.resaveOrder() : roll <= 55 ? (s.newOrder(), true) : roll <= 80 ? s.payment() : s.receive();
                if (saved)
                    ++saves;
                else
                    QThread::msleep(5); // nothing of the kind to save yet
            } catch (const Refusal &r) {
                if (refusedWithCause(r))
                    ++refused;
                else
                    failures.append(QStringLiteral("refused: %1: %2").arg(r.title(), r.text()));
            } catch (const std::exception &e) {
                failures.append(QStringLiteral("failed: %1").arg(QString::fromLocal8Bit(e.what())));
            }
            if (!announced && saves >= 2) {
                reply({{QStringLiteral("saving"), true}});
                announced = true;
            }
            stop = stop || (announced && stopAsked());
        }
        reply({{QStringLiteral("saves"), saves}, {QStringLiteral("refused"), refused}, {QStringLiteral("failures"), failures},
            {QStringLiteral("retries"), db::retriesTaken()}, {QStringLiteral("windowNames"), s.windowNames()},
            {QStringLiteral("saveTimes"), s.saveTimes()}});
        while (std::getline(std::cin, line)) {
        }
        db::close();
    }
};

QTEST_MAIN(tst_dbmaintconcurrency)
#include "tst_dbmaintconcurrency.moc"
