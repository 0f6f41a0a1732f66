// "Update Order Status" of database maintenance over 100,000 orders of 3 lines each,
// with their shipments, invoices and payments.
#include "BenchSupport.h"
#include "db/Database.h"
#include "orders/core/OrderStatus.h"
#include "shell/core/DbMaintenance.h"

#include <benchmark/benchmark.h>

namespace {
const int kOrders = benchCount(100000);

// Orders in every state: open, partly shipped, shipped, paid, partly paid.
void buildData()
{
    db::Transaction tx;
    for (int o = 1; o <= kOrders; ++o) {
        const int kind = o % 5;
        db::execCached(QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderDate, Location, SalesType, Total) "
                                      "VALUES (?, 'Open', 'Acme', '2026-01-01', 'Main', 'Regular', 60.3)"),
            {o});
        for (int line = 1; line <= 3; ++line)
            db::execCached(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, Quantity, Shipped) "
                                          "VALUES (?, ?, ?, 2, 0)"),
                {o, line, line});
        if (kind == 0)
            continue;
        db::execCached(QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer) VALUES (?, ?, 'Acme')"), {o, o});
        for (int line = 1; line <= 3; ++line)
            db::execCached(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, Qty, PriceEach, "
                                          "PriceExt) VALUES (?, ?, ?, ?, ?, 5, 5)"),
                {o, o, line, line, kind == 1 && line == 3 ? 1 : 2});
        db::execCached(
            QStringLiteral("INSERT INTO Invoice (ID, Shipment, OrderID, Customer) VALUES (?, ?, ?, 'Acme')"), {o, o, o});
        if (kind >= 3) {
            db::execCached(QStringLiteral("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES (?, 'Acme', ?, 0)"),
                {o, kind == 3 ? 60.3 : 20.1});
        }
    }
    tx.commit();
}
} // namespace

static void BM_UpdateOrderStatus100k(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    for (auto _ : state)
        DbMaintenance::updateOrderStatus({});
    // Every order moved on from "Open" but the fifth left unshipped.
    sizeAsBuilt(state, "orders_moved",
        db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE Status <> 'Open'")).toDouble(), kOrders - kOrders / 5);
    state.counters["per_order_us"] = benchmark::Counter(
        double(kOrders) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateOrderStatus100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// One call of the shared rule, as a save makes it, on the same data.
static void BM_UpdateOneOrder(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    int o = 0;
    for (auto _ : state) {
        QString id = QString::number(1 + (o++ % kOrders));
        OrderStatus::UpdateOrderStatus(id, QString());
    }
    // The orders it reached moved on from "Open", but every fifth, left unshipped.
    int reached = 0;
    for (int n = 1; n <= std::min(o, kOrders); ++n)
        reached += n % 5 != 0 ? 1 : 0;
    sizeAsBuilt(state, "orders_moved",
        db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE Status <> 'Open'")).toDouble(), reached);
}
BENCHMARK(BM_UpdateOneOrder)->Unit(benchmark::kMicrosecond);
