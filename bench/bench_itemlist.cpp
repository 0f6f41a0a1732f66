// The item list of the Item Entry window over 20,000 items stocked at 5 locations.
#include "BenchSupport.h"
#include "StatementReplay.h"
#include "db/Database.h"
#include "inventory/frmItemEntry.h"
#include "platform/Grid.h"

#include <QCheckBox>
#include <benchmark/benchmark.h>

namespace {

const int kItems = benchCount(20000);
constexpr int kInactiveEvery = 9; // every ninth item is inactive

// The rows of the list: the active items (0), or every item (1).
int listed(qint64 which)
{
    return which == 1 ? kItems : kItems - kItems / kInactiveEvery;
}

void buildData()
{
    db::Transaction tx;
    for (const char *c : {"Chairs", "Tables", "Lamps"})
        db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES (?)"), {QString::fromLatin1(c)});
    for (int v = 0; v < 40; ++v)
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES (?)"), {QStringLiteral("Vendor %1").arg(v)});
    BulkInsert items("INSERT INTO Item (Name, Category, Vendor, Description, VendorPartNumber, FactoryCost, LandedCost, "
                     "LandedCostPrev, FOBPrice, WarehousePrice, Weight, Cubes, ReorderPoint, Inactive, BinLocation) VALUES",
        "(?, 'Chairs', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    BulkInsert stock("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES", "(?, ?, ?, ?, ?)");
    for (int i = 1; i <= kItems; ++i) {
        items.add({QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Vendor %1").arg(i % 40),
            QStringLiteral("Description of item %1, a piece of furniture").arg(i), QStringLiteral("VP-%1").arg(i), 10.0 + i % 100,
            12.5 + i % 100, 12.25, 20.0 + i % 50, 25.99, 1500.5, 3.25, i % 10, i % kInactiveEvery == 0 ? 1 : 0,
            QStringLiteral("A-%1").arg(i % 300)});
        for (int l = 0; l < 5; ++l)
            stock.add({i, QStringLiteral("Location %1").arg(l), i % 50, i % 7, i % 3});
    }
    items.flush();
    stock.flush();
    tx.commit();
}

BenchDatabase &database()
{
    static BenchDatabase database;
    static const bool built = (buildData(), database.loaded(), true);
    Q_UNUSED(built);
    return database;
}

// Argument 0: the active items by name (the list as the window opens); 1: "Show Inactives",
// every item. On SQLite beside its floor: the statements the fill ran, replayed.
void BM_FillItemList(benchmark::State &state)
{
    database();
    frmItemEntry w;
    w.loadActions();
    w.chkShowInactives->setChecked(state.range(0) == 1);
    if (benchOnServer()) {
        for (auto _ : state) {
            w.UpdateItemGrid();
            benchmark::DoNotOptimize(w.vsfgItems->rows());
        }
    } else {
        StatementReplay floor(database().filePath(), [&] { w.UpdateItemGrid(); });
        measureBesideFloor(state, [&] { w.UpdateItemGrid(); }, floor, 1.5);
    }
    sizeAsBuilt(state, "rows", w.vsfgItems->rows() - 1, listed(state.range(0)));
}
BENCHMARK(BM_FillItemList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(reportedAgainstFloor);

// The item list's statement alone (as Items::list runs it), through the engine's own interface:
// on a server, the floor of the fill.
void BM_ItemListRawQuery(benchmark::State &state)
{
    const char *columns = "SELECT ID, Name, Description, Inactive, Category, Vendor, VendorPartNumber, FactoryCost, "
                          "LandedCost, LandedCostPrev, FOBPrice, WarehousePrice, Weight, Cubes, ReorderPoint FROM Item";
    const std::string sql = std::string(columns) + (state.range(0) == 1 ? "" : " WHERE Inactive <> 1 ORDER BY Name");
    RawQuery query(database().filePath(), sql.c_str());
    long long rows = 0;
    for (auto _ : state)
        rows = query.run();
    sizeAsBuilt(state, "rows", double(rows), listed(state.range(0)));
}
BENCHMARK(BM_ItemListRawQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
