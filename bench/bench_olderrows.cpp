// Schema step 18 (the rows older builds left, read by the rule that wrote them) over 100,000
// orders of 10 lines (a million lines; VARNOCK_BENCH_ORDERS=1000 for a quick look) as the build
// before the cents rule stored them: each line's extension and the order's figures from its
// price each and quantity unrounded, the subtotal and total then rounded to cents. Every other
// order has a shipment with its invoice, every fourth a payment on it; half of the shipments
// were stored under no customer, their invoices naming one.
//
//   BM_OlderRows/2              2 % of the lines at prices of four decimals
//   BM_OlderRows/100            every line at a price of four decimals
//
// Each opens the database left at step 17, as a workstation of this build does: the update runs
// the step (and those after it) and gathers the planner's statistics. "again_ms" is the same
// database opened again from step 17, with nothing left to change. "peak_MB_above_start" is the
// most the resident size rose during the first open (on the server the rows read are held here).
//
//   build/bench/bench_olderrows
//   VARNOCK_TEST_ENGINE=postgresql build/bench/bench_olderrows
//
// Each checks what it measured against what it built: every line and order in cents, every
// shipment under its customer.
#include "BenchSupport.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "db/Schema.h"
#include "platform/core/CentsRule.h"
#include "platform/core/Money.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kLines = 10;
constexpr int kItems = 200;
const char *const kCustomers[] = {"Acme", "Zed's"};

// Lines at prices of four decimals: one in `every` lines.
bool fourDecimals(int order, int line, int every)
{
    return (order * kLines + line) % every == 0;
}

void buildData(int orders, int every)
{
    db::Transaction tx;
    for (const char *c : kCustomers)
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Terms, Inactive) VALUES (?, 'Net 30', 0)"), {QLatin1String(c)});
    {
        BulkInsert item("INSERT INTO Item (ID, Name, WarehousePrice) VALUES", "(?, ?, 10)");
        for (int i = 1; i <= kItems; ++i)
            item.add({i, QStringLiteral("Item %1").arg(i)});
    }
    BulkInsert order("INSERT INTO Orders (ID, Status, Customer, OrderDate, Location, SalesType, Freight, TaxPercent, "
                     "SubTotal, Total) VALUES",
        "(?, 'Open', ?, '2026-11-30', 'Main', 'Regular', 10, 8, ?, ?)");
    BulkInsert line("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, PriceExt) VALUES",
        "(?, ?, ?, 'Item', ?, 0, ?, ?)");
    BulkInsert shipment("INSERT INTO Shipment (ID, OrderID, Customer, ShipDate, Location, SubTotal, Total) VALUES",
        "(?, ?, ?, '2026-12-01', 'Main', 0, 0)");
    BulkInsert invoice("INSERT INTO Invoice (ID, Shipment, OrderID, Customer, Subtotal, Total) VALUES", "(?, ?, ?, ?, 0, 0)");
    BulkInsert payment("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES", "(?, ?, 1, 0)");
    for (int o = 1; o <= orders; ++o) {
        const QString customer = QLatin1String(kCustomers[o % 2]);
        Money sum;
        for (int l = 1; l <= kLines; ++l) {
            const int qty = 1 + (o + l) % 7;
            const Money each = fourDecimals(o, l, every) ? Money::fromText(QStringLiteral("1.0050")) * (1 + l % 5)
                                                         : Money::fromCents(1000 + 25 * l);
            const Money ext = each * qty;
            sum += ext;
            line.add({o, l, 1 + (o * kLines + l) % kItems, qty, each.toVariant(), ext.toVariant()});
        }
        const Money total = (sum + Money::fromCents(1000)).times(1.08).roundedToCents();
        order.add({o, customer, sum.roundedToCents().toVariant(), total.toVariant()});
        if (o % 2 != 0)
            continue;
        shipment.add({o, o, o % 4 == 0 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(customer)});
        invoice.add({o, o, o, customer});
        if (o % 4 == 2)
            payment.add({o, customer});
    }
    shipment.flush();
    invoice.flush();
    payment.flush();
    tx.commit();
}

// The database as a build of step 17 left it.
void atStep17()
{
    if (benchOnServer()) {
        // The saves' marks came later: a database of step 17 has none.
        db::exec(QStringLiteral("DROP TABLE IF EXISTS SaveMarks, SaveMarksPruned"));
        db::exec(QStringLiteral("UPDATE SchemaVersion SET Version = 17"));
    } else {
        db::exec(QStringLiteral("PRAGMA user_version = 17"));
    }
}

qint64 count(const QString &sql)
{
    return db::scalar(sql).toLongLong();
}

void BM_OlderRows(benchmark::State &state)
{
    const int orders = benchSizes("VARNOCK_BENCH_ORDERS", {benchCount(100000)}).value(0);
    const int every = int(100 / state.range(0));
    double peak = 0, again = 0;
    std::unique_ptr<BenchDatabase> database;
    for (auto _ : state) {
        state.PauseTiming();
        database.reset();
        database = std::make_unique<BenchDatabase>();
        buildData(orders, every);
        database->loaded();
        atStep17();
        db::close();
        resetPeakResident();
        const double before = peakResidentMb();
        state.ResumeTiming();
        database->reopen();
        state.PauseTiming();
        peak = std::max(peak, peakResidentMb() - before);
        atStep17();
        db::close();
        const double start = wallSeconds();
        database->reopen();
        again += wallSeconds() - start;
        state.ResumeTiming();
    }
    state.counters["peak_MB_above_start"] = peak;
    state.counters["again_ms"] = again * 1000.0 / double(state.iterations());
    state.SetLabel(benchEngineName());
    // What it measured: every line and order in cents as the cents rule gives them, every
    // shipment under a customer.
    qint64 lines = 0, ordersInCents = 0;
    {
        db::RowReader r(QStringLiteral("SELECT PriceEach, Quantity, PriceExt FROM OrderItems ORDER BY OrderID, ItemNumber"));
        while (r.next())
            lines += Money::fromVariant(r.value(2)) == priceExtension(Money::fromVariant(r.value(0)), r.real(1)) ? 1 : 0;
    }
    {
        db::RowReader r(QStringLiteral("SELECT o.SubTotal, o.Total, SUM(i.PriceExt) FROM Orders o JOIN OrderItems i ON "
                                       "i.OrderID = o.ID GROUP BY o.ID, o.SubTotal, o.Total ORDER BY o.ID"));
        while (r.next()) {
            const Money sub = Money::fromVariant(r.value(0));
            ordersInCents += sub == Money::fromVariant(r.value(2))
                                     && Money::fromVariant(r.value(1)) == orderTotal(sub, Money::fromCents(1000), Money(), 0, 8)
                                 ? 1
                                 : 0;
        }
    }
    sizeAsBuilt(state, "lines_in_cents", double(lines), orders * kLines);
    sizeAsBuilt(state, "orders_in_cents", double(ordersInCents), orders);
    sizeAsBuilt(state, "shipments_under_a_customer",
        double(count(QStringLiteral("SELECT COUNT(*) FROM Shipment WHERE COALESCE(Customer, '') <> ''"))), orders / 2);
    database.reset();
}
BENCHMARK(BM_OlderRows)->Arg(2)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
