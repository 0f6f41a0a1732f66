// Purchase orders over 20,000 items at 5 locations and 20,000 stored purchase orders of 10 lines
// and two receipts each: saving a new 1,000-line purchase order with something received on
// every line (beside its floor), re-saving it after one more unit received on every line,
// opening it in the entry window, choosing a vendor of 2,000 items, the navigator's Find, the
// receipt reprint's list and renaming a vendor of 2,000 items and 2,000 purchase orders.
#include "BenchSupport.h"
#include "StatementReplay.h"
#include "db/Database.h"
#include "platform/Grid.h"
#include "platform/core/Clock.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "purchasing/core/Vendors.h"
#include "purchasing/frmPurchaseOrderEntry.h"
#include "purchasing/frmPurchaseOrderNavigator.h"
#include "purchasing/frmPurchaseOrderReceiptPrint.h"
#include "shell/core/MainMod.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

// Item IDs run from 1 to kItems, and item index i goes to vendor i % kVendors, so each vendor gets
// kItems / kVendors items.
const int kItems = benchCount(20000);
constexpr int kLocations = 5;
constexpr int kVendors = 10; // 2,000 items each
constexpr int kLines = 1000;
const int kStoredOrders = benchCount(20000);
// Each stored purchase order gets this many lines, and each line gets two receipt rows.
constexpr int kStoredLines = 10;

// Writes every row with its own cached statement, inside one transaction that is committed at the
// end.
void fillDatabase()
{
    db::Transaction tx;
    for (int l = 0; l < kLocations; ++l)
        db::execCached(QStringLiteral("INSERT INTO Location (Name, Address1, City) VALUES (?, '1 Dock Rd', 'Port')"),
            {QStringLiteral("Location %1").arg(l + 1)});
    for (int v = 0; v < kVendors; ++v)
        db::execCached(QStringLiteral("INSERT INTO Vendor (Name) VALUES (?)"), {QStringLiteral("Vendor %1").arg(v)});
    // Item index i gets ID i + 1 and the zero-padded name of i. For example, i = 42 becomes ID 43,
    // "Item 00042", "Vendor 2", factory cost 52.5 and part "P-42". The stock of item 42 at l = 3
    // is Quantity 1 + 45 % 40 = 6, SpokenFor 297 % 9 = 0 and OnOrder 45 % 3 = 0.
    for (int i = 0; i < kItems; ++i) {
        db::execCached(
            QStringLiteral("INSERT INTO Item (ID, Name, Vendor, FactoryCost, LandedCost, Cubes, Weight, VendorPartNumber, "
                           "Inactive) VALUES (?, ?, ?, ?, ?, 2.5, 14, ?, 0)"),
            {i + 1, QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Vendor %1").arg(i % kVendors),
                10.5 + i % 100, 12.25 + i % 100, QStringLiteral("P-%1").arg(i)});
        for (int l = 0; l < kLocations; ++l)
            db::execCached(
                QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (?, ?, ?, ?, ?)"),
                {i + 1, QStringLiteral("Location %1").arg(l + 1), 1 + (i + l) % 40, (i * 7 + l) % 9, (i + l) % 3});
    }
    // Stored purchase orders 1 to 20,000, 2,000 per vendor, each received twice (10 lines a receipt).
    const char *statuses[] = {"Open", "Closed", "Void"};
    const QDate first(2025, 1, 1);
    // A purchase order's status cycles through Open, Closed and Void by po % 3, and its vendor is
    // po % kVendors. Its date steps one day per number and wraps every 700.
    for (int po = 1; po <= kStoredOrders; ++po) {
        const QString date = first.addDays(po % 700).toString(Qt::ISODate);
        db::execCached(
            QStringLiteral("INSERT INTO PurchaseOrder (PO, Vendor, Status, PODate, ShipDate, ETA, TrackNumber, "
                           "ShipToLocation, SubTotal, Total, TotalCubes, TotalWeight) VALUES (?, ?, ?, ?, ?, 'March', ?, "
                           "'Location 1', 1275, 1275, 250, 1400)"),
            {po, QStringLiteral("Vendor %1").arg(po % kVendors), QString::fromLatin1(statuses[po % 3]), date, date,
                QStringLiteral("T%1").arg(po)});
        for (int n = 1; n <= kStoredLines; ++n) {
            // Lines spread over the items in order. For example, po = 1, n = 1 gives item 11 %
            // kItems + 1 = 12. The names and part numbers use item - 1, so they match that Item
            // row's name, which holds its zero-based index.
            const int item = (po * kStoredLines + n) % kItems + 1;
            db::execCached(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, VendorPartNumber, "
                                          "Quantity, Received, PriceEach, PriceExt, CubesEach, CubesExt, WeightEach, WeightExt) "
                                          "VALUES (?, ?, ?, ?, ?, 10, 6, 12.75, 127.5, 2.5, 25, 14, 140)"),
                {po, n, item, QStringLiteral("Item %1").arg(item - 1, 5, 10, QLatin1Char('0')),
                    QStringLiteral("P-%1").arg(item - 1)});
            // Both receipts share the order's date and are told apart only by PODateCount 1 and 2.
            // BM_ReceiptList relies on this when it expects two entries per stored order.
            for (int receipt = 1; receipt <= 2; ++receipt)
                db::execCached(
                    QStringLiteral("INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, "
                                   "ItemName, Item, Received, PriceEach, PriceExt) VALUES (?, ?, ?, ?, ?, ?, 3, 12.75, 38.25)"),
                    {po, date, receipt, n, QStringLiteral("Item %1").arg(item - 1, 5, 10, QLatin1Char('0')), item});
        }
    }
    tx.commit();
}

// The BenchDatabase member is built before the constructor body runs, so the file exists before
// fillDatabase writes to it. The current user is set here for every benchmark that follows.
struct Database {
    BenchDatabase file;
    Database()
    {
        fillDatabase();
        AppState::CurrentUser.ID = 1;
        AppState::CurrentUser.Username = QStringLiteral("bench");
        AppState::CurrentUser.Type = QStringLiteral("Admin");
    }
};

// A function-local static, built on the first call and shared by every benchmark in this
// namespace. Rows that one benchmark saves stay visible to the ones after it.
Database &database()
{
    static Database d;
    return d;
}

// Vendor 0's first 1,000 items, 10 ordered and 3 received each.
std::vector<PurchaseOrderLine> newLines()
{
    std::vector<PurchaseOrderLine> lines;
    // Line n takes item index n * kVendors, which always falls to vendor 0, the vendor request
    // names. For example, n = 2 gives item ID 21, "Item 00020" and "P-20".
    for (int n = 0; n < kLines; ++n) {
        PurchaseOrderLine l;
        l.number = n + 1;
        l.itemId = n * kVendors + 1;
        l.itemName = QStringLiteral("Item %1").arg(n * kVendors, 5, 10, QLatin1Char('0'));
        l.vendorPartNumber = QStringLiteral("P-%1").arg(n * kVendors);
        l.quantity = 10;
        l.received = 3;
        l.priceEach = Money::fromText(QStringLiteral("12.75"));
        l.cubesEach = 2.5;
        l.weightEach = 14;
        lines.push_back(l);
    }
    return lines;
}

// A po of 0 leaves the status empty, and each save of such a draft yields a new purchase order. A
// nonzero po is saved with status Open. The draft keeps only a pointer to lines, so lines must
// outlive it.
PurchaseOrderSave::Draft request(const PurchaseOrderLines &lines, qint32 po)
{
    PurchaseOrderSave::Draft r;
    r.header.po = po;
    r.header.vendor = QStringLiteral("Vendor 0");
    r.header.status = po ? QStringLiteral("Open") : QString();
    r.header.poDate = r.header.shipDate = Clock::today();
    r.header.location = QStringLiteral("Location 1");
    r.originalLocation = QStringLiteral("Location 1");
    r.lines = &lines;
    return r;
}

double linesOf(qint32 po)
{
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItems WHERE PO = ?"), {po}).toDouble();
}

// Saves one new purchase order on the first call only and returns its number on each later call.
// Resave, open, Find and the receipt list all work on that same order.
qint32 storedPurchaseOrder()
{
    static qint32 po = 0;
    if (!po) {
        PurchaseOrderLines lines;
        lines.load(newLines(), false);
        po = PurchaseOrderSave::save(request(lines, 0)).po;
    }
    return po;
}

// Beside its floor: the statements the save ran, replayed through SQLite's C interface; the
// database restored after each.
void BM_SaveNewPurchaseOrder(benchmark::State &state)
{
    // The floor replays through SQLite's C interface, so on a server this benchmark stops before
    // touching the database.
    if (benchOnServer()) {
        skipHere(state, "its floor replays on SQLite; on a server BM_ServerSaveNewPurchaseOrder");
        return;
    }
    database();
    PurchaseOrderLines lines;
    lines.load(newLines(), false);
    const auto save = [&] { benchmark::DoNotOptimize(PurchaseOrderSave::save(request(lines, 0))); };
    // The floor is built from the same save lambda, so it replays exactly the statements that save
    // runs.
    SaveReplay floor(save);
    measureSaveBesideFloor(state, save, floor, 1.3);
    // One more save, outside the measurement, whose lines are counted against kLines. Each save
    // with po 0 adds a new purchase order.
    sizeAsBuilt(state, "lines", linesOf(PurchaseOrderSave::save(request(lines, 0)).po), kLines);
    floor.restore();
}
BENCHMARK(BM_SaveNewPurchaseOrder)->Unit(benchmark::kMillisecond)->Iterations(20)->Apply(reportedAgainstFloor);

void BM_ResaveOneMoreReceived(benchmark::State &state)
{
    database();
    const qint32 po = storedPurchaseOrder();
    for (auto _ : state) {
        // Loading the stored order and raising every line's received count is kept out of the
        // timing, so only the save is measured. Each iteration adds one more received unit per
        // line on top of the last save.
        state.PauseTiming();
        const std::optional<PurchaseOrders::Stored> stored = PurchaseOrders::load(po);
        PurchaseOrderLines lines;
        lines.load(stored->lines, true);
        for (int r = 1; r <= lines.count(); ++r)
            lines.setReceived(r, lines.line(r)->received + 1, true);
        PurchaseOrderSave::Draft r = request(lines, po);
        // Passes the change number read at load time, which the save is given alongside the lines.
        r.openedChangeNumber = stored->changeNumber;
        state.ResumeTiming();
        benchmark::DoNotOptimize(PurchaseOrderSave::save(r));
    }
    sizeAsBuilt(state, "lines", linesOf(po), kLines);
}
BENCHMARK(BM_ResaveOneMoreReceived)->Unit(benchmark::kMillisecond);

void BM_OpenPurchaseOrder(benchmark::State &state)
{
    database();
    const qint32 po = storedPurchaseOrder();
    frmPurchaseOrderEntry w;
    w.loadActions();
    w.show();
    for (auto _ : state) {
        w.OpenPurchaseOrder(po);
        // Runs pending events so work queued by the open is counted in the iteration.
        QCoreApplication::processEvents();
    }
    // The grid is expected to hold one row more than the order's lines.
    sizeAsBuilt(state, "rows", w.vsfgItems->rows() - 1, kLines);
}
BENCHMARK(BM_OpenPurchaseOrder)->Unit(benchmark::kMillisecond);

void BM_ChooseVendor(benchmark::State &state)
{
    database();
    frmPurchaseOrderEntry w;
    w.loadActions();
    w.show();
    int i = 0;
    for (auto _ : state) {
        // Alternates between vendors 0 and 1, so every iteration is a real change of vendor.
        w.chooseVendor(QStringLiteral("Vendor %1").arg(i++ % 2));
        QCoreApplication::processEvents();
    }
    // The vendor's items, and "(Add New Item)".
    sizeAsBuilt(state, "items", w.cmbItem->count(), kItems / kVendors + 1);
}
BENCHMARK(BM_ChooseVendor)->Unit(benchmark::kMillisecond);

void BM_NavigatorFind(benchmark::State &state)
{
    database();
    // The stored purchase orders and the one the benchmarks save.
    const qint32 last = storedPurchaseOrder();
    int found = 0;
    for (qint32 po = 1; po <= last; ++po)
        found += po <= kStoredOrders || po == last ? !state.range(0) || QString::number(po).contains(QLatin1String("12")) : 0;
    frmPurchaseOrderNavigator w;
    w.loadActions();
    w.show();
    // The criterion is set once, and each click repeats the same Find.
    if (state.range(0))
        w.txtPONumber->setText(QStringLiteral("12"));
    for (auto _ : state) {
        w.btnFind->click();
        QCoreApplication::processEvents();
    }
    sizeAsBuilt(state, "rows", w.vsfgOrders->rows() - 1, found);
}
BENCHMARK(BM_NavigatorFind)->ArgName("number12")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReceiptList(benchmark::State &state)
{
    database();
    frmPurchaseOrderReceiptPrint w;
    w.show();
    for (auto _ : state) {
        // The receipt list is refilled by loadActions itself, so that call is what each iteration
        // measures.
        w.loadActions();
        QCoreApplication::processEvents();
    }
    // Two of each stored purchase order, and those of the one the benchmarks save.
    sizeAsBuilt(state, "receipts", w.cmbOrder->count(),
        2.0 * kStoredOrders
            + db::scalar(QStringLiteral("SELECT COUNT(DISTINCT PODateCount) FROM PurchaseOrderReceiptHistory WHERE PO = ?"),
                  {storedPurchaseOrder()})
                  .toDouble());
}
BENCHMARK(BM_ReceiptList)->Unit(benchmark::kMillisecond);

void BM_RenameVendor(benchmark::State &state)
{
    database();
    // Vendor 3 back and forth: 2,000 items and 2,000 purchase orders each time.
    bool renamed = Vendors::find(QStringLiteral("Vendor 3b")).has_value();
    for (auto _ : state) {
        const QString from = renamed ? QStringLiteral("Vendor 3b") : QStringLiteral("Vendor 3");
        const QString to = renamed ? QStringLiteral("Vendor 3") : QStringLiteral("Vendor 3b");
        // Each rename must move both the items and the purchase orders, which the two counts after
        // the loop check under the final name.
        benchmark::DoNotOptimize(Vendors::rename(from, to));
        renamed = !renamed;
    }
    const QString name = renamed ? QStringLiteral("Vendor 3b") : QStringLiteral("Vendor 3");
    sizeAsBuilt(state, "items", db::scalar(QStringLiteral("SELECT COUNT(*) FROM Item WHERE Vendor = ?"), {name}).toDouble(),
        kItems / kVendors);
    sizeAsBuilt(state, "purchase_orders",
        db::scalar(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrder WHERE Vendor = ?"), {name}).toDouble(),
        kStoredOrders / kVendors);
}
BENCHMARK(BM_RenameVendor)->Unit(benchmark::kMillisecond);

} // namespace

// ---- On the server: the round trips of a new 1,000-line purchase order's save (something
// received on every line) and its wall time against its batched floor, over the Unix socket
// (tcp:0) and TCP on 127.0.0.1 (tcp:1). A database of its own: the locations, vendors and items
// with their stock as above, without the stored purchase orders (written a row a statement, they
// would take the server many minutes).
#include "ServerSave.h"

namespace {
// Holds the same locations, vendors, items and stock as fillDatabase, without the stored purchase
// orders, written through batched multi-row inserts.
void buildServerData(BenchDatabase &database)
{
    db::Transaction tx;
    BulkInsert locations("INSERT INTO Location (Name, Address1, City) VALUES", "(?, '1 Dock Rd', 'Port')");
    BulkInsert vendors("INSERT INTO Vendor (Name) VALUES", "(?)");
    BulkInsert items(
        "INSERT INTO Item (ID, Name, Vendor, FactoryCost, LandedCost, Cubes, Weight, VendorPartNumber, Inactive) VALUES",
        "(?, ?, ?, ?, ?, 2.5, 14, ?, 0)");
    BulkInsert stock("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES", "(?, ?, ?, ?, ?)");
    for (int l = 0; l < kLocations; ++l)
        locations.add({QStringLiteral("Location %1").arg(l + 1)});
    for (int v = 0; v < kVendors; ++v)
        vendors.add({QStringLiteral("Vendor %1").arg(v)});
    for (int i = 0; i < kItems; ++i) {
        items.add({i + 1, QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')),
            QStringLiteral("Vendor %1").arg(i % kVendors), 10.5 + i % 100, 12.25 + i % 100, QStringLiteral("P-%1").arg(i)});
        for (int l = 0; l < kLocations; ++l)
            stock.add({i + 1, QStringLiteral("Location %1").arg(l + 1), 1 + (i + l) % 40, (i * 7 + l) % 9, (i + l) % 3});
    }
    // Each batch is flushed before the commit, so its remaining rows are written inside the
    // transaction. loaded is called only after the commit.
    for (BulkInsert *b : {&locations, &vendors, &items, &stock})
        b->flush();
    tx.commit();
    database.loaded();
}

void BM_ServerSaveNewPurchaseOrder(benchmark::State &state)
{
    const auto transport = serverTransportFor(state);
    // An empty transport ends the benchmark without building anything.
    if (!transport)
        return;
    // A database of its own, fresh for each run of the benchmark.
    BenchDatabase database;
    AppState::CurrentUser.Username = QStringLiteral("bench");
    buildServerData(database);
    PurchaseOrderLines lines;
    lines.load(newLines(), false);
    // captured keeps the number of the first save, which moveAside uses. last keeps the most
    // recent save, whose lines are counted at the end.
    qint32 captured = 0, last = 0;
    int moved = 0;
    measureServerSave(
        state, database.filePath(), 13,
        [&] {
            last = PurchaseOrderSave::save(request(lines, 0)).po;
            if (!captured)
                captured = last;
        },
        // The replayed lines and receipt rows go to a purchase order number of their own, so the
        // next replay writes them as a new purchase order's.
        [&](BatchedFloor &floor) {
            moveAside(floor, {"PurchaseOrderItems", "PurchaseOrderReceiptHistory"}, "PO", captured, moved);
        });
    // Counts the lines of the last program save, not those of the replays moved aside.
    sizeAsBuilt(state, "lines", linesOf(last), kLines);
}
// Real time is reported because the socket and TCP round trips wait outside the process's CPU
// time.
BENCHMARK(BM_ServerSaveNewPurchaseOrder)
    ->ArgName("tcp")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

} // namespace
