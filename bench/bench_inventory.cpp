// The inventory windows' big grids: the item navigator's search with no criteria over
// 20,000 items at 5 locations (100,000 stock rows and 20,000 item totals), and the adjustment
// grid of one location with 20,000 items.
#include "BenchSupport.h"
#include "StatementReplay.h"
#include "db/Database.h"
#include "inventory/frmInventoryAdjustment.h"
#include "inventory/frmItemNavigator.h"
#include "platform/Grid.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

const int kItems = benchCount(20000);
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

// Find with no criteria (the Find button, as a user clicks it) beside its floor: the
// statements Find ran, replayed.
void BM_ItemNavigatorFindAll(benchmark::State &state)
{
    if (benchOnServer()) {
        skipHere(state, "its floor replays SQLite's statement trace");
        return;
    }
    database();
    frmItemNavigator w;
    w.resize(900, 700);
    w.loadActions();
    w.show();
    auto find = [&] {
        w.btnFind->click();
        QCoreApplication::processEvents();
    };
    find();
    StatementReplay floor(database().file.filePath(), find);
    measureBesideFloor(state, find, floor, 1.5);
    // Every stock row and every item's total.
    sizeAsBuilt(state, "rows", w.vsfgItems->rows() - 1, kItems * (kLocations + 1));
}
BENCHMARK(BM_ItemNavigatorFindAll)->Unit(benchmark::kMillisecond)->Iterations(20)->Apply(reportedAgainstFloor);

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
    sizeAsBuilt(state, "rows", w.vsfgItems->rows() - 1, kItems);
}
BENCHMARK(BM_AdjustmentGridOneLocation)->Unit(benchmark::kMillisecond);

} // namespace
