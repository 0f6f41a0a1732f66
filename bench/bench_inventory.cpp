// The inventory windows' big grids: the item navigator's search with no criteria over
// 20,000 items at 5 locations, and the adjustment grid of one location with 20,000 items.
#include "BenchSupport.h"
#include "db/Database.h"
#include "inventory/frmInventoryAdjustment.h"
#include "inventory/frmItemNavigator.h"
#include "platform/Grid.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 20000;
constexpr int kLocations = 5;

void fillDatabase()
{
    db::Transaction tx;
    for (int l = 0; l < kLocations; ++l)
        db::execCached(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {QStringLiteral("Location %1").arg(l + 1)});
    for (int i = 0; i < kItems; ++i) {
        db::execCached(
            QStringLiteral("INSERT INTO Item (ID, Name, Description, Category, Vendor, FactoryCost, LandedCost, FOBPrice, "
                           "WarehousePrice, Cubes, Weight, Inactive) VALUES (?, ?, ?, 'Seating', ?, ?, ?, ?, ?, 2.5, 14, 0)"),
            {i + 1, QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Description of item %1").arg(i),
                QStringLiteral("Vendor %1").arg(i % 97), 10.5 + i % 100, 12.25 + i % 100, 20 + i % 50, 30.75 + i % 70});
        for (int l = 0; l < kLocations; ++l)
            db::execCached(
                QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (?, ?, ?, ?, ?)"),
                {i + 1, QStringLiteral("Location %1").arg(l + 1), 1 + (i + l) % 40, (i * 7 + l) % 9, (i + l) % 3});
    }
    tx.commit();
}

struct Database {
    BenchDatabase file;
    Database() { fillDatabase(); }
};

Database &database()
{
    static Database d;
    return d;
}

// The floor: the search's two statements with no criteria (as ItemSearch::search runs them)
// through SQLite itself.
struct ItemSearchFloor {
    RawQuery items{database().file.filePath(),
        "SELECT ID, Name, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Description, Cubes, Weight "
        "FROM Item WHERE 1 = 1"};
    RawQuery stock{database().file.filePath(),
        "SELECT ItemLocation.Item, ItemLocation.Location, ItemLocation.Quantity, ItemLocation.SpokenFor, "
        "ItemLocation.OnOrder FROM Item CROSS JOIN ItemLocation WHERE Item.ID = ItemLocation.Item "
        "AND (COALESCE(ItemLocation.Quantity, 0) <> 0 OR COALESCE(ItemLocation.SpokenFor, 0) <> 0 "
        "OR COALESCE(ItemLocation.OnOrder, 0) <> 0) ORDER BY Item.Name, Item.ID, ItemLocation.Location"};
    long long run()
    {
        items.run();
        return stock.run();
    }
};

// Find with no criteria beside its floor, run before each Find (CPU times: "x_floor" is Find's
// over the floor's).
void BM_ItemNavigatorFindAll(benchmark::State &state)
{
    database();
    ItemSearchFloor floor;
    frmItemNavigator w;
    w.resize(900, 700);
    w.loadActions();
    w.show();
    w.btnFind->click();
    QCoreApplication::processEvents();
    double findCpu = 0, floorCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double start = threadCpuSeconds();
        floor.run();
        floorCpu += threadCpuSeconds() - start;
        start = threadCpuSeconds();
        state.ResumeTiming();
        w.btnFind->click();
        QCoreApplication::processEvents();
        state.PauseTiming();
        findCpu += threadCpuSeconds() - start;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(w.vsfgItems->rows() - 1);
    state.counters["floor_ms"] = floorCpu * 1000.0 / double(state.iterations());
    state.counters["x_floor"] = findCpu / floorCpu;
}
BENCHMARK(BM_ItemNavigatorFindAll)->Unit(benchmark::kMillisecond)->Iterations(20);

// The floor alone.
void BM_ItemNavigatorRawQuery(benchmark::State &state)
{
    ItemSearchFloor floor;
    long long rows = 0;
    for (auto _ : state)
        rows = floor.run();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ItemNavigatorRawQuery)->Unit(benchmark::kMillisecond);

void BM_AdjustmentGridOneLocation(benchmark::State &state)
{
    database();
    frmInventoryAdjustment w;
    w.loadActions();
    w.show();
    int i = 0;
    for (auto _ : state) {
        w.cmbLocation->setCurrentIndex(i++ % 2); // each choice rebuilds the grid
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(w.vsfgItems->rows() - 1);
}
BENCHMARK(BM_AdjustmentGridOneLocation)->Unit(benchmark::kMillisecond);

} // namespace
