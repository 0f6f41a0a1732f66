// The update's trim of names stored with blanks around them (the step's statements and its work,
// as the update at start makes them, in one transaction rolled back after each run) over 10,000
// customers, each with 5 orders, 2 shipments with their invoices and payments, 2 prices, and a
// requisition, a web user's customer and a scanned shipment row for every tenth: every customer's
// name stored with blanks around it (" Customer 00001 "), or none. The time is what the update
// holds the tables for; the indexes by the names without their blanks, which the step makes, are
// dropped before each run.
#include "BenchSupport.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/UniqueNames.h"

#include <benchmark/benchmark.h>

namespace {
QString customerName(int c, bool padded)
{
    const QString name = QStringLiteral("Customer %1").arg(c, 5, 10, QLatin1Char('0'));
    return padded ? QLatin1Char(' ') + name + QLatin1Char(' ') : name;
}

void buildData(int customers, bool padded)
{
    db::Transaction tx;
    {
        BulkInsert rows("INSERT INTO Customer (ID, Name, Inactive) VALUES", "(?, ?, 0)");
        for (int c = 1; c <= customers; ++c)
            rows.add({c, customerName(c, padded)});
    }
    {
        BulkInsert items("INSERT INTO Item (ID, Name) VALUES", "(?, ?)");
        for (int i = 1; i <= 100; ++i)
            items.add({i, QStringLiteral("Item %1").arg(i)});
    }
    {
        BulkInsert orders("INSERT INTO Orders (ID, Status, Customer, Location) VALUES", "(?, 'Open', ?, 'Main')");
        BulkInsert shipments("INSERT INTO Shipment (ID, OrderID, Customer) VALUES", "(?, ?, ?)");
        BulkInsert invoices("INSERT INTO Invoice (ID, Shipment, OrderID, Customer) VALUES", "(?, ?, ?, ?)");
        BulkInsert payments("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES", "(?, ?, 10, 0)");
        BulkInsert prices("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice) VALUES", "(?, ?, 9)");
        BulkInsert requisitions("INSERT INTO OrderReqs (OrderNumber, Customer, Status) VALUES", "(?, ?, 'New')");
        BulkInsert webUsers("INSERT INTO WebUserCustomers (UserID, CustomerName) VALUES", "(?, ?)");
        BulkInsert scans("INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, OrderItemNumber, Shipped) VALUES",
            "(?, ?, '12/13/2026', 1, 1)");
        int order = 0;
        for (int c = 1; c <= customers; ++c) {
            const QString name = customerName(c, padded);
            for (int o = 0; o < 5; ++o) {
                ++order;
                orders.add({order, name});
                if (o < 2) {
                    shipments.add({order, order, name});
                    invoices.add({order, order, order, name});
                    payments.add({order, name});
                }
            }
            for (int i = 0; i < 2; ++i)
                prices.add({name, 1 + (c + i * 37) % 100});
            if (c % 10 != 0)
                continue;
            requisitions.add({QStringLiteral("R-%1").arg(c), name});
            webUsers.add({c, name});
            scans.add({order, name});
        }
    }
    tx.commit();
}

void trimStep(benchmark::State &state, bool padded)
{
    const int customers = benchCount(10000, 10);
    BenchDatabase database;
    buildData(customers, padded);
    database.loaded();
    const db::SchemaStep step = [] {
        for (const db::SchemaStep &s : db::schemaSteps())
            if (s.fill == db::uniquenames::trimStoredNames)
                return s;
        return db::SchemaStep{};
    }();
    const bool server = db::engine() == db::Engine::PostgreSQL;
    double trimmed = 0;
    // The indexes the step makes, as a database before the step holds none.
    const QStringList indexes = db::column(server ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                                                   "current_schema() AND indexname LIKE '%assaved'")
                                                  : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                                   "AND name LIKE '%AsSaved'"));
    for (auto _ : state) {
        state.PauseTiming();
        db::Transaction tx;
        for (const QString &index : indexes)
            db::exec(QStringLiteral("DROP INDEX %1").arg(db::ident(index)));
        state.ResumeTiming();
        for (const QString &sql : server && !step.postgres.isEmpty() ? step.postgres : step.statements)
            db::exec(sql);
        step.fill();
        state.PauseTiming();
        trimmed = db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE Customer LIKE 'Customer %'")).toDouble();
        state.ResumeTiming();
        // Rolled back: the next run finds the names as built.
    }
    // Every order carried along where the names were padded; none touched where they were not.
    sizeAsBuilt(state, "orders_under_trimmed_names", trimmed, 5.0 * customers);
    // One index a name column, each made again by every run.
    sizeAsBuilt(state, "indexes_made", double(indexes.size()), 15);
    state.counters["customers"] = customers;
}
} // namespace

static void BM_TrimStepPaddedNames(benchmark::State &state)
{
    trimStep(state, true);
}
BENCHMARK(BM_TrimStepPaddedNames)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_TrimStepNoPaddedNames(benchmark::State &state)
{
    trimStep(state, false);
}
BENCHMARK(BM_TrimStepNoPaddedNames)->Unit(benchmark::kMillisecond)->Iterations(2);
