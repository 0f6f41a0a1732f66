// The stock reports, listings, search printouts, box labels and showroom tags over 20,000
// items at 5 locations (each with a 150-wide PNG thumbnail), 2,000 customers and 100,000
// orders of 3 lines with their shipments: each report from its procedure to its page breaks
// and its first page painted, with the peak memory of its run. The long printout of all
// orders runs at 100,000 and at 400,000 orders, beside its statement alone through SQLite
// (the CPU time of both and their ratio); the showroom tags beside the statements they ran.
#include "BenchSupport.h"
#include "StatementReplay.h"
#include "db/Database.h"
#include "platform/core/AppState.h"
#include "platform/report/ReportDocument.h"
#include "reports/BCMod.h"
#include "reports/ReportRun.h"
#include "reports/Reports.h"
#include "reports/core/SearchQueries.h"
#include "reports/layouts/Layouts.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

const int kItems = benchCount(20000);
const int kOrders = benchCount(100000);
const int kCustomers = benchCount(2000);
const int kMovements = benchCount(10000);
constexpr int kInactiveEvery = 25; // every 25th item is inactive
constexpr qint32 kHistoryItem = 77;
const qint32 kLabelOrder = kOrders + 1;
constexpr int kLabelUnits = 2000;

QByteArray thumbnail(int item)
{
    QImage img(150, 100, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(item % 360, 90, 230));
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(item));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The orders' dates run over three years, however many there are (the smoke run's too).
const QDate kFirstDay(2024, 1, 1);
QDate orderDate(int order, int orders)
{
    return kFirstDay.addDays(qint64(order) * 1096 / orders);
}

// The lines of the orders dated within from..to, of `orders` orders of 3 lines.
int linesWithin(const QDate &from, const QDate &to, int orders)
{
    int lines = 0;
    for (int o = 1; o <= orders; ++o)
        if (orderDate(o, orders) >= from && orderDate(o, orders) <= to)
            lines += 3;
    return lines;
}

// Customers, items and `orders` orders of 3 lines with a shipment each; the items' thumbnails,
// the stock, the movements and the big order of the box labels only when `everything`.
void fill(int orders, bool everything)
{
    db::Transaction tx;
    const QStringList locations{"Main", "North", "South", "East", "West"};
    for (const QString &l : locations)
        db::execCached(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {l});
    for (int c = 0; c < kCustomers; ++c)
        db::execCached(QStringLiteral("INSERT INTO Customer (Name, Address1, City, State, Zip, Phone, BillTo, BillCity, "
                                      "ShipTo, ShipCity, Zone, ShipState, InActive) "
                                      "VALUES (?, '1 Main St', 'Dayton', 'OH', '45402', '937-555-0100', ?, 'Dayton', "
                                      "?, 'Dayton', 'East', 'OH', ?)"),
            {QStringLiteral("Customer %1").arg(c, 4, 10, QLatin1Char('0')), QStringLiteral("Billing %1").arg(c),
                QStringLiteral("Dock %1").arg(c), c % 10 == 0 ? 1 : 0});
    for (int i = 1; i <= kItems; ++i) {
        db::execCached(QStringLiteral("INSERT INTO Item (ID, Name, Category, Description, Vendor, VendorPartNumber, "
                                      "FOBPrice, WarehousePrice, Weight, Cubes, ReorderPoint, Inactive, Height, Width, "
                                      "Depth, ImageBlob) VALUES (?, ?, ?, 'Solid oak, hand finished', 'Maker', ?, 80, "
                                      "120.5, 42.5, 12.25, 4, ?, '36 in', '20 in', '18 in', ?)"),
            {i, QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Category %1").arg(i % 40),
                QStringLiteral("VP-%1").arg(i), i % kInactiveEvery == 0 ? 1 : 0, everything ? QVariant(thumbnail(i)) : QVariant()});
        if (everything)
            for (int l = 0; l < locations.size(); ++l)
                db::execCached(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) "
                                              "VALUES (?, ?, ?, ?, ?)"),
                    {i, locations[l], (i + l) % 12, (i + 2 * l) % 5, (i + l) % 3});
    }
    if (everything)
        for (int m = 0; m < kMovements; ++m)
            db::execCached(QStringLiteral("INSERT INTO Adjustments (EntryDate, Item, Location, AdjQty, AdjAcFor, AdjOrder, "
                                          "Notes, AdjBy) VALUES (?, ?, 'Main', ?, 0, 0, 'Count', 'admin')"),
                {QDate(2020, 1, 1).addDays(m / 5).toString(Qt::ISODate), QString::number(kHistoryItem), m % 2 ? 3 : -2});
    for (int o = 1; o <= orders; ++o) {
        const QString date = orderDate(o, orders).toString(Qt::ISODate);
        const QString customer = QStringLiteral("Customer %1").arg(o % kCustomers, 4, 10, QLatin1Char('0'));
        db::execCached(QStringLiteral("INSERT INTO Orders (ID, Customer, OrderNumber, OrderDate, Status, SalesRep, "
                                      "ShipTo, ShipToCity, ShipToState, Subtotal, Total) "
                                      "VALUES (?, ?, ?, ?, 'Closed', 0, 'Dock', 'Dayton', 'OH', 90, 100)"),
            {o, customer, QStringLiteral("PO-%1").arg(o), date});
        db::execCached(QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer, ShipDate, Location, ShipTo, ShipToCity) "
                                      "VALUES (?, ?, ?, ?, ?, 'Dock', 'Dayton')"),
            {o, o, customer, date, locations[o % 5]});
        for (int line = 1; line <= 3; ++line) {
            const int item = 1 + (o * 3 + line) % kItems;
            const QString name = QStringLiteral("Item %1").arg(item, 5, 10, QLatin1Char('0'));
            db::execCached(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, ItemDescription, "
                                          "Category, Quantity, Shipped, PriceEach, PriceExt, WeightEach, WeightExt, "
                                          "CubesEach, CubesExt) VALUES (?, ?, ?, ?, 'Solid oak', 'Tables', 2, 2, 15, 30, "
                                          "42.5, 85, 12.25, 24.5)"),
                {o, line, item, name});
            db::execCached(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, "
                                          "PriceEach, PriceExt) VALUES (?, ?, ?, ?, ?, 2, 5, 10)"),
                {o, o, line, item, name});
        }
    }
    if (everything) {
        // The order whose one line still waits for 2,000 units.
        db::execCached(QStringLiteral("INSERT INTO Orders (ID, Customer, OrderNumber, OrderDate, Status, ShipTo, ShipToCity) "
                                      "VALUES (?, 'Customer 0001', 'PO-BIG', '2026-12-01', 'Open', 'Dock', 'Dayton')"),
            {kLabelOrder});
        db::execCached(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped) "
                                      "VALUES (?, 1, 12, 'Item 00012', ?, 0)"),
            {kLabelOrder, kLabelUnits});
    }
    tx.commit();
}

FirstPageOutput &output()
{
    static FirstPageOutput out;
    static const bool ready = [] {
        registerReportLayouts();
        ReportRun::setOutput(&out);
        AppState::CurrentUser = {1, QStringLiteral("admin"), QStringLiteral("Admin")};
        AppState::CompanySettings.Name = QStringLiteral("Varnock Furniture");
        return true;
    }();
    Q_UNUSED(ready);
    return out;
}

// The database of that many orders (kOrders or 4 * kOrders), open as the process's
// connection: the full one at 100,000 orders, the orders alone at 400,000. Each is built the
// first time it is asked for. (Function statics, made after the SQL layer's own, so that
// they close before it goes.)
BenchDatabase &database(int orders = kOrders)
{
    static BenchDatabase *open = nullptr;
    output();
    auto use = [](BenchDatabase &d, int size) -> BenchDatabase & {
        static bool filled[2] = {false, false};
        bool &done = filled[size == kOrders ? 0 : 1];
        if (!done) {
            fill(size, size == kOrders);
            done = true;
        } else if (open != &d) {
            d.reopen();
        }
        open = &d;
        return d;
    };
    if (orders == kOrders) {
        static BenchDatabase full;
        return use(full, orders);
    }
    static BenchDatabase large;
    return use(large, 4 * kOrders);
}

// The report's rows as the output last got them, against the rows it was built for, and its
// pages.
void reportedAsBuilt(benchmark::State &state, int rows)
{
    state.counters["pages"] = output().pages;
    sizeAsBuilt(state, "rows", output().rows, rows);
}

template <class F> void measure(benchmark::State &state, int rows, F run)
{
    database();
    output().pages = output().rows = -1;
    runMeasuringPeak(state, run);
    reportedAsBuilt(state, rows);
}

void BM_AvailableInventoryFiveLocations(benchmark::State &state)
{
    // A row an item.
    measure(state, kItems, [] { Reports::PrintAvailableInventory({"East", "Main", "North", "South", "West"}, false, true); });
}
BENCHMARK(BM_AvailableInventoryFiveLocations)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Reorder(benchmark::State &state)
{
    measure(state, kItems, [] { Reports::PrintReorder(QStringLiteral("Main")); });
}
BENCHMARK(BM_Reorder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItemHistory10000Movements(benchmark::State &state)
{
    measure(state, kMovements, [] { Reports::PrintItemHistory(kHistoryItem, QStringLiteral("Item 00077"), QStringLiteral("Main")); });
}
BENCHMARK(BM_ItemHistory10000Movements)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CustomerListing(benchmark::State &state)
{
    measure(state, kCustomers, [] { Reports::PrintCustomerListing(true); });
}
BENCHMARK(BM_CustomerListing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OrderPrintoutLongOneMonth(benchmark::State &state)
{
    OrderSearchCriteria c;
    c.dateFlag = 1;
    c.from = QDate(2026, 11, 1);
    c.to = QDate(2026, 11, 30);
    measure(state, linesWithin(c.from, c.to, kOrders), [&] { Reports::PrintOrderSearchLong(c); });
}
BENCHMARK(BM_OrderPrintoutLongOneMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument: the number of orders. Beside it, its floor: the printout's statement alone,
// through SQLite itself.
void BM_OrderPrintoutLongAllOrders(benchmark::State &state)
{
    const QByteArray sql = SearchQueries::orderSearchLongStatement({}).sql.toUtf8();
    const int orders = int(state.range(0));
    RawQuery floor(database(orders).filePath(), sql.constData());
    output().pages = output().rows = -1;
    runMeasuringPeak(state, [] { Reports::PrintOrderSearchLong({}); }, &floor);
    // Every line, the box labels' order's too where it is built.
    reportedAsBuilt(state, 3 * orders + (orders == kOrders ? 1 : 0));
    state.counters["rows"] = output().rows;
}
BENCHMARK(BM_OrderPrintoutLongAllOrders)->Arg(kOrders)->Arg(4 * kOrders)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OrderLineLabels2000Units(benchmark::State &state)
{
    database();
    output().pages = output().rows = -1;
    runMeasuringPeak(state, [] { BCMod::PrintOrderBoxLabels(kLabelOrder); });
    // A label a unit, a page a label.
    sizeAsBuilt(state, "pages", output().pages, kLabelUnits);
}
BENCHMARK(BM_OrderLineLabels2000Units)->Unit(benchmark::kMillisecond)->Iterations(3);

// Beside its floor: the statements the tags ran, replayed.
void BM_ShowroomTags20000Items(benchmark::State &state)
{
    if (benchOnServer()) {
        skipHere(state, "its floor replays SQLite's statement trace");
        return;
    }
    auto tags = [] { BCMod::PrintInventoryTags(); };
    StatementReplay floor(database().filePath(), tags);
    output().pages = output().rows = -1;
    measureBesideFloor(state, tags, floor, 1.5);
    // A tag a page, of every active item.
    sizeAsBuilt(state, "pages", output().pages, kItems - kItems / kInactiveEvery);
    state.counters["rows"] = output().rows;
}
BENCHMARK(BM_ShowroomTags20000Items)->Unit(benchmark::kMillisecond)->Iterations(20)->Apply(reportedAgainstFloor);

} // namespace
