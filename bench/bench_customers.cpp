// Customers on a full-size database: 2,000 customers, 20,000 items, 100,000 orders of 3 lines
// (a third with a shipment, invoice and payment). One keystroke's load in Customer Entry, the
// rename of a customer that holds 2,000 orders and 500 retained prices, a 1,000-row price save.
#include "BenchSupport.h"
#include "customers/core/Customers.h"
#include "customers/core/RetainedPrices.h"
#include "customers/frmCustomerEntry.h"
#include "db/Database.h"

#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {
const int kCustomers = benchCount(2000);
const int kItems = benchCount(20000);
const int kOrders = benchCount(100000);
const int kBigOrders = benchCount(2000); // the orders of "Big Co"

QString customerName(int c)
{
    return c == 0 ? QStringLiteral("Big Co") : QStringLiteral("Customer %1").arg(c, 4, 10, QLatin1Char('0'));
}

void buildData()
{
    db::Transaction tx;
    for (int u = 1; u <= 20; ++u)
        db::execCached(QStringLiteral("INSERT INTO \"User\" (ID, Name, Type, Inactive) VALUES (?, ?, 'Sales Rep', 0)"),
            {u, QStringLiteral("Rep %1").arg(u)});
    for (int c = 0; c < kCustomers; ++c)
        db::execCached(QStringLiteral("INSERT INTO Customer (Name, Address1, City, State, Zip, Phone, TaxRate, Terms, "
                                      "Discounts, SalesRep, Zone, RetainItemPrice, Inactive, BillTo, BillAddress1, "
                                      "ShipTo, ShipAddress1) VALUES (?, '1 Main St', 'Albany', 'NY', '12207', "
                                      "'555-0100', 8, 'Net 30', 2, ?, 'East', -1, 0, ?, '1 Main St', ?, '1 Main St')"),
            {customerName(c), 1 + c % 20, customerName(c), customerName(c)});
    for (int i = 1; i <= kItems; ++i)
        db::execCached(QStringLiteral("INSERT INTO Item (ID, Name, WarehousePrice, FOBPrice, Inactive) VALUES (?, ?, 10, 8, 0)"),
            {i, QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0'))});
    for (int o = 1; o <= kOrders; ++o) {
        const QString customer = o <= kBigOrders ? customerName(0) : customerName(1 + o % (kCustomers - 1));
        db::execCached(QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderDate, Location, SalesType, Total) "
                                      "VALUES (?, 'Open', ?, '2026-01-01', 'Main', 'Regular', 60)"),
            {o, customer});
        for (int line = 1; line <= 3; ++line)
            db::execCached(
                QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, Quantity, Shipped) VALUES (?, ?, ?, 2, 0)"),
                {o, line, 1 + (o * 3 + line) % kItems});
        if (o % 3 != 0)
            continue;
        db::execCached(QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer) VALUES (?, ?, ?)"), {o, o, customer});
        db::execCached(
            QStringLiteral("INSERT INTO Invoice (ID, Shipment, OrderID, Customer) VALUES (?, ?, ?, ?)"), {o, o, o, customer});
        db::execCached(
            QStringLiteral("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES (?, ?, 60, 0)"), {o, customer});
    }
    for (int i = 1; i <= 500; ++i)
        db::execCached(
            QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice) VALUES (?, ?, 9, 7)"),
            {customerName(0), i});
    tx.commit();
}
} // namespace

// The name box set to a stored name and then to one that matches nothing, as typing does.
static void BM_CustomerEntryKeystrokeLoad(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    frmCustomerEntry window;
    window.loadActions();
    int c = 0, loaded = 0;
    for (auto _ : state) {
        const QString name = c % 2 ? customerName(c % kCustomers) : customerName(c % kCustomers) + QLatin1Char('x');
        window.cmbCustomer->setEditText(name);
        loaded += window.txtCustomerID->text().isEmpty() ? 0 : 1;
        ++c;
    }
    // Every stored name typed loaded its customer, and no other.
    sizeAsBuilt(state, "customers_loaded", loaded, c / 2);
}
BENCHMARK(BM_CustomerEntryKeystrokeLoad)->Unit(benchmark::kMicrosecond);

// The read alone, as order entry's customer choice makes it.
static void BM_CustomerFind(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    int c = 0, found = 0;
    for (auto _ : state)
        found += Customers::find(customerName(c++ % kCustomers)) ? 1 : 0;
    sizeAsBuilt(state, "customers_found", found, c);
}
BENCHMARK(BM_CustomerFind)->Unit(benchmark::kMicrosecond);

// Renames the customer with 2,000 orders (and their shipments, invoices, payments) and 500
// retained prices, back and forth.
static void BM_RenameBigCustomer(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    bool renamed = false;
    for (auto _ : state) {
        if (renamed)
            Customers::rename(QStringLiteral("Big Co Renamed"), QStringLiteral("Big Co"));
        else
            Customers::rename(QStringLiteral("Big Co"), QStringLiteral("Big Co Renamed"));
        renamed = !renamed;
    }
    const QString name = renamed ? QStringLiteral("Big Co Renamed") : QStringLiteral("Big Co");
    sizeAsBuilt(state, "orders_renamed",
        db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE Customer = ?"), {name}).toDouble(), kBigOrders);
}
BENCHMARK(BM_RenameBigCustomer)->Unit(benchmark::kMillisecond);

// A price list of 1,000 rows stored at once, every price changed since it was loaded.
static void BM_SavePriceList1000(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<RetainedPrices::PriceRow> loaded = RetainedPrices::list(customerName(5));
        std::vector<RetainedPrices::PriceInput> rows;
        ++round;
        for (int i = 1; i <= 1000; ++i)
            rows.push_back({i, Money::fromCents(1000 + i + round % 2), Money::fromCents(800 + i)});
        state.ResumeTiming();
        RetainedPrices::save(customerName(5), loaded, rows);
    }
    sizeAsBuilt(state, "prices", double(RetainedPrices::list(customerName(5)).size()), 1000);
}
BENCHMARK(BM_SavePriceList1000)->Unit(benchmark::kMillisecond);

// Order entry's lookup of one retained price.
static void BM_RetainedPriceLookup(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    int i = 0, found = 0;
    for (auto _ : state)
        found += RetainedPrices::lookup(customerName(0), 1 + i++ % 500, QStringLiteral("Regular")) ? 1 : 0;
    sizeAsBuilt(state, "prices_found", found, i);
}
BENCHMARK(BM_RetainedPriceLookup)->Unit(benchmark::kMicrosecond);
