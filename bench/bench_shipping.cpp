// The shipment save and the order fill of Shipment Entry on 20,000 items at 5 locations,
// 2,000 customers and 100,000 orders of 3 lines with shipments, invoices and payments.
#include "BenchSupport.h"
#include "StatementReplay.h"
#include "db/Database.h"
#include "shell/core/MainMod.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
const int kItems = benchCount(20000);
const int kCustomers = benchCount(2000);
const int kOrders = benchCount(100000);
const int kBigOrder = kOrders + 1; // 1,000 lines
const char *kLocations[] = {"L1", "L2", "L3", "L4", "L5"};

QString customer(int n)
{
    return QStringLiteral("Customer %1").arg(n);
}

double linesOf(qint32 shipment)
{
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM ShipmentItems WHERE ShipmentID = ?"), {shipment}).toDouble();
}

void buildData()
{
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 10, 2)"));
    for (const char *l : kLocations)
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {QString::fromLatin1(l)});
    for (int c = 1; c <= kCustomers; ++c)
        db::execCached(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES (?, 0)"), {customer(c)});
    for (int i = 1; i <= kItems; ++i) {
        db::execCached(QStringLiteral("INSERT INTO Item (ID, Name) VALUES (?, ?)"), {i, QStringLiteral("Item %1").arg(i)});
        for (const char *l : kLocations)
            db::execCached(
                QStringLiteral(
                    "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (?, ?, 1000, 500, 0)"),
                {i, QString::fromLatin1(l)});
    }
    for (int o = 1; o <= kOrders + 1; ++o) {
        const QString cust = customer(1 + o % kCustomers);
        db::execCached(
            QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, Location, Terms, Total, Freight) "
                           "VALUES (?, 'Open', ?, ?, '2026-01-01', 'L1', 'Net 30', 600, 10)"),
            {o, cust, QStringLiteral("PO-%1").arg(o)});
        const int lines = o == kBigOrder ? 1000 : 3;
        for (int line = 1; line <= lines; ++line)
            db::execCached(
                QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, "
                               "CostEach, CubesEach, WeightEach) VALUES (?, ?, ?, ?, 1000000, 0, 10, 4, 1.5, 2.5)"),
                {o, line, 1 + (o * 3 + line) % kItems, QStringLiteral("Item %1").arg(1 + (o * 3 + line) % kItems)});
        if (o % 5 == 0 || o == kBigOrder)
            continue;
        db::execCached(
            QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer, Freight, Miscellaneous) VALUES (?, ?, ?, 5, 0)"),
            {o, o, cust});
        for (int line = 1; line <= 3; ++line)
            db::execCached(
                QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, Qty, PriceEach, PriceExt) "
                               "VALUES (?, ?, ?, ?, 1, 5, 5)"),
                {o, o, line, line});
        db::execCached(QStringLiteral("INSERT INTO Invoice (ID, Shipment, OrderID, Customer, Total) VALUES (?, ?, ?, ?, 35)"),
            {o, o, o, cust});
        if (o % 5 >= 3)
            db::execCached(
                QStringLiteral("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES (?, ?, 35, 0)"), {o, cust});
    }
    tx.commit();
}

BenchDatabase &database()
{
    // Made in its initializer, after QtSql's own statics: it is closed before they go at exit.
    static const std::unique_ptr<BenchDatabase> d = [] {
        auto made = std::make_unique<BenchDatabase>();
        AppState::CurrentUser.Username = QStringLiteral("bench");
        buildData();
        return made;
    }();
    return *d;
}

// A new shipment of every line of the order, one unit each, as the window hands it over.
ShipmentSave::Draft draftFor(qint32 order)
{
    const auto header = Shipments::order(order);
    ShipmentSave::Draft d;
    d.orderId = order;
    d.customer = header->customer;
    d.shipDate = QDate(2026, 3, 10);
    d.location = QStringLiteral("L2");
    d.freight = header->freight;
    d.terms = header->terms;
    for (const Shipments::Line &l : Shipments::orderLines(order))
        d.lines.push_back({l.lineNumber, l.item, l.itemName, 1, 0, l.costEach});
    return d;
}
} // namespace

static void BM_SaveThreeLineShipment(benchmark::State &state)
{
    database();
    const QString lines = QStringLiteral("SELECT COUNT(*) FROM ShipmentItems");
    const double before = db::scalar(lines).toDouble();
    qint32 order = 7;
    for (auto _ : state) {
        state.PauseTiming();
        const ShipmentSave::Draft d = draftFor(order);
        order = order % kOrders + 13;
        state.ResumeTiming();
        ShipmentSave::save(d);
    }
    sizeAsBuilt(state, "lines_saved", db::scalar(lines).toDouble() - before, 3.0 * double(state.iterations()));
}
BENCHMARK(BM_SaveThreeLineShipment)->Unit(benchmark::kMillisecond)->Iterations(200);

// A new shipment of all 1,000 lines of an order, beside its floor: the statements the save ran,
// replayed through SQLite's C interface; the database restored after each.
static void BM_SaveThousandLineShipment(benchmark::State &state)
{
    if (benchOnServer()) {
        skipHere(state, "its floor replays on SQLite; on a server BM_ServerThousandLineShipment");
        return;
    }
    database();
    const ShipmentSave::Draft d = draftFor(kBigOrder);
    SaveReplay floor([&] { ShipmentSave::save(d); });
    measureSaveBesideFloor(
        state, [&] { ShipmentSave::save(d); }, floor, 1.3);
    sizeAsBuilt(state, "lines", linesOf(ShipmentSave::save(d).shipmentId), 1000);
    floor.restore();
}
BENCHMARK(BM_SaveThousandLineShipment)->Unit(benchmark::kMillisecond)->Iterations(20)->Apply(reportedAgainstFloor);

// What FillOrder reads: the order, the amounts already billed and the lines.
static void BM_FillOrderThousandLines(benchmark::State &state)
{
    database();
    size_t lines = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Shipments::order(kBigOrder));
        benchmark::DoNotOptimize(Shipments::billed(kBigOrder));
        lines = Shipments::orderLines(kBigOrder).size();
    }
    sizeAsBuilt(state, "lines", double(lines), 1000);
}
BENCHMARK(BM_FillOrderThousandLines)->Unit(benchmark::kMillisecond)->Iterations(50);

// ---- On the server: the round trips of a 1,000-line shipment's save and its wall time against its
// batched floor, over the Unix socket (tcp:0) and TCP on 127.0.0.1 (tcp:1). A database of its own:
// the items and their stock as above and the one 1,000-line order (the stored orders the
// benchmarks above write a row a statement would take the server many minutes).
#include "ServerSave.h"

namespace {
void buildServerData(BenchDatabase &database)
{
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 10, 2)"));
    db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES (?, 0)"), {customer(1)});
    {
        BulkInsert locations("INSERT INTO Location (Name) VALUES", "(?)");
        BulkInsert items("INSERT INTO Item (ID, Name) VALUES", "(?, ?)");
        BulkInsert stock("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES", "(?, ?, 1000, 500, 0)");
        for (const char *l : kLocations)
            locations.add({QString::fromLatin1(l)});
        for (int i = 1; i <= kItems; ++i) {
            items.add({i, QStringLiteral("Item %1").arg(i)});
            for (const char *l : kLocations)
                stock.add({i, QString::fromLatin1(l)});
        }
    }
    db::exec(QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, Location, Terms, Total, Freight) "
                            "VALUES (?, 'Open', ?, 'PO-1', '2026-01-01', 'L1', 'Net 30', 600, 10)"),
        {kBigOrder, customer(1)});
    {
        BulkInsert lines("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, CostEach, "
                         "CubesEach, WeightEach) VALUES",
            "(?, ?, ?, ?, 1000000, 0, 10, 4, 1.5, 2.5)");
        for (int line = 1; line <= 1000; ++line) {
            const int item = 1 + (kBigOrder * 3 + line) % kItems;
            lines.add({kBigOrder, line, item, QStringLiteral("Item %1").arg(item)});
        }
    }
    tx.commit();
    database.loaded();
}
} // namespace

static void BM_ServerThousandLineShipment(benchmark::State &state)
{
    const auto transport = serverTransportFor(state);
    if (!transport)
        return;
    BenchDatabase database;
    AppState::CurrentUser.Username = QStringLiteral("bench");
    buildServerData(database);
    const ShipmentSave::Draft d = draftFor(kBigOrder);
    qint32 captured = 0, last = 0;
    int moved = 0;
    measureServerSave(
        state, database.filePath(), 30,
        [&] {
            last = ShipmentSave::save(d).shipmentId;
            if (!captured)
                captured = last;
        },
        // The replayed lines go to a shipment number of their own, as in the floor on SQLite.
        [&](BatchedFloor &floor) { moveAside(floor, {"ShipmentItems"}, "ShipmentID", captured, moved); });
    sizeAsBuilt(state, "lines", linesOf(last), 1000);
}
BENCHMARK(BM_ServerThousandLineShipment)
    ->ArgName("tcp")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
