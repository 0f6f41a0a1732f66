// The stock reports, listings, search printouts, box labels and showroom tags over 20,000
// items at 5 locations (each with a 150-wide PNG thumbnail), 2,000 customers and 100,000
// orders of 3 lines with their shipments: each report from its procedure to its page breaks
// and its first page painted. The all-orders printout and the tags also report the
// peak memory of their run.
#include "BenchSupport.h"
#include "db/Database.h"
#include "platform/core/AppState.h"
#include "platform/report/ReportDocument.h"
#include "reports/BCMod.h"
#include "reports/ReportRun.h"
#include "reports/Reports.h"
#include "reports/layouts/Layouts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 20000;
constexpr int kOrders = 100000;
constexpr qint32 kHistoryItem = 77;
constexpr qint32 kLabelOrder = kOrders + 1;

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

FirstPageOutput &output()
{
    static BenchDatabase d;
    static FirstPageOutput out;
    static const bool built = [] {
        registerReportLayouts();
        ReportRun::setOutput(&out);
        MainMod::CurrentUser = {1, QStringLiteral("admin"), QStringLiteral("Admin")};
        MainMod::CompanySettings.Name = QStringLiteral("Varnock Furniture");
        db::Transaction tx;
        const QStringList locations{"Main", "North", "South", "East", "West"};
        for (const QString &l : locations)
            db::execCached(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {l});
        for (int c = 0; c < 2000; ++c)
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
                    QStringLiteral("VP-%1").arg(i), i % 25 == 0 ? 1 : 0, thumbnail(i)});
            for (int l = 0; l < locations.size(); ++l)
                db::execCached(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) "
                                              "VALUES (?, ?, ?, ?, ?)"),
                    {i, locations[l], (i + l) % 12, (i + 2 * l) % 5, (i + l) % 3});
        }
        for (int m = 0; m < 10000; ++m)
            db::execCached(QStringLiteral("INSERT INTO Adjustments (EntryDate, Item, Location, AdjQty, AdjAcFor, AdjOrder, "
                                          "Notes, AdjBy) VALUES (?, ?, 'Main', ?, 0, 0, 'Count', 'admin')"),
                {QDate(2020, 1, 1).addDays(m / 5).toString(Qt::ISODate), QString::number(kHistoryItem), m % 2 ? 3 : -2});
        const QDate first(2024, 1, 1);
        for (int o = 1; o <= kOrders; ++o) {
            const QString date = first.addDays(o % 1096).toString(Qt::ISODate);
            const QString customer = QStringLiteral("Customer %1").arg(o % 2000, 4, 10, QLatin1Char('0'));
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
                db::execCached(
                    QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty) "
                                   "VALUES (?, ?, ?, ?, ?, 2)"),
                    {o, o, line, item, name});
            }
        }
        // The order whose one line still waits for 2,000 units.
        db::execCached(QStringLiteral("INSERT INTO Orders (ID, Customer, OrderNumber, OrderDate, Status, ShipTo, ShipToCity) "
                                      "VALUES (?, 'Customer 0001', 'PO-BIG', '2026-12-01', 'Open', 'Dock', 'Dayton')"),
            {kLabelOrder});
        db::execCached(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped) "
                                      "VALUES (?, 1, 12, 'Item 00012', 2000, 0)"),
            {kLabelOrder});
        tx.commit();
        return true;
    }();
    Q_UNUSED(built);
    return out;
}

template <class F> void measure(benchmark::State &state, F run)
{
    FirstPageOutput &out = output();
    for (auto _ : state)
        run();
    state.counters["pages"] = out.pages;
}

// The largest resident size since the last reset, in MB (Linux).
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_AvailableInventoryFiveLocations(benchmark::State &state)
{
    measure(state, [] { Reports::PrintAvailableInventory({"East", "Main", "North", "South", "West"}, false, true); });
}
BENCHMARK(BM_AvailableInventoryFiveLocations)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Reorder(benchmark::State &state)
{
    measure(state, [] { Reports::PrintReorder(QStringLiteral("Main")); });
}
BENCHMARK(BM_Reorder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItemHistory10000Movements(benchmark::State &state)
{
    measure(state, [] { Reports::PrintItemHistory(kHistoryItem, QStringLiteral("Item 00077"), QStringLiteral("Main")); });
}
BENCHMARK(BM_ItemHistory10000Movements)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CustomerListing(benchmark::State &state)
{
    measure(state, [] { Reports::PrintCustomerListing(true); });
}
BENCHMARK(BM_CustomerListing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OrderPrintoutLongOneMonth(benchmark::State &state)
{
    OrderSearchCriteria c;
    c.dateFlag = 1;
    c.from = QDate(2026, 11, 1);
    c.to = QDate(2026, 11, 30);
    measure(state, [&] { Reports::PrintOrderSearchLong(c); });
}
BENCHMARK(BM_OrderPrintoutLongOneMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

double peakResidentMb();
void resetPeakResident();

void BM_OrderPrintoutLongAllOrders(benchmark::State &state)
{
    output();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const double before = peakResidentMb();
        state.ResumeTiming();
        Reports::PrintOrderSearchLong({});
        state.PauseTiming();
        peak = std::max(peak, peakResidentMb() - before);
        state.ResumeTiming();
    }
    state.counters["pages"] = output().pages;
    state.counters["peak_MB_above_start"] = peak;
}
BENCHMARK(BM_OrderPrintoutLongAllOrders)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OrderLineLabels2000Units(benchmark::State &state)
{
    measure(state, [] { BCMod::PrintOrderBoxLabels(kLabelOrder); });
}
BENCHMARK(BM_OrderLineLabels2000Units)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShowroomTags20000Items(benchmark::State &state)
{
    output();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const double before = peakResidentMb();
        state.ResumeTiming();
        BCMod::PrintInventoryTags();
        state.PauseTiming();
        peak = std::max(peak, peakResidentMb() - before);
        state.ResumeTiming();
    }
    state.counters["pages"] = output().pages;
    state.counters["peak_MB_above_start"] = peak;
    state.counters["peak_MB"] = peakResidentMb();
}
BENCHMARK(BM_ShowroomTags20000Items)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
