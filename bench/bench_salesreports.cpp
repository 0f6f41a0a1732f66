// The receivables and sales analyses over 2,000 customers, 20,000 items at 5 locations and
// 100,000 orders of 3 lines over three years (the sales by customer also over 25,000), with
// their shipments, invoices and payments: each report from its procedure to its page breaks and
// its first page painted, with the peak memory of its run.
#include "BenchSupport.h"
#include "StatementReplay.h"
#include "db/Database.h"
#include "platform/report/ReportDocument.h"
#include "reports/ReportRun.h"
#include "reports/SalesReports.h"
#include "reports/layouts/Layouts.h"

#include <QSet>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

FirstPageOutput &output()
{
    static FirstPageOutput out;
    static const bool ready = [] {
        registerReportLayouts();
        ReportRun::setOutput(&out);
        return true;
    }();
    Q_UNUSED(ready);
    return out;
}

const int kItemCount = benchCount(20000);
const QDate kFirstDay(2024, 1, 1);
const QStringList kLocations{"Main", "North", "South", "East", "West"};

// The day of order o of `orders`: a smaller set of orders (the smoke run) still reaches every
// month. Its invoice is of that day too, and its payment (every order but each fifth) twenty
// days later; it ships from kLocations[o % 5], three lines of items 1 + (o * 3 + line) % items.
QDate orderDay(int o, int orders)
{
    const int stride = orders < 1096 * 5 ? 7 : 1;
    return kFirstDay.addDays(o * stride % 1096);
}
bool paid(int o)
{
    return o % 5 != 0;
}

// The orders of the database of `orders` (full size) that `counts` counts, summed.
template <class Counts> int countOrders(int orders, Counts &&counts)
{
    orders = benchCount(orders);
    int n = 0;
    for (int o = 1; o <= orders; ++o)
        n += counts(o, orderDay(o, orders));
    return n;
}

bool within(const QDate &d, const QDate &from, const QDate &to)
{
    return d >= from && d <= to;
}

// 2,000 customers, 20,000 items and that many orders over three years.
void fill(int orderCount)
{
    orderCount = benchCount(orderCount);
    const int customerCount = benchCount(2000), itemCount = kItemCount;
    db::Transaction tx;
    const QStringList &locations = kLocations;
    for (const QString &l : locations)
        db::execCached(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {l});
    BulkInsert customers("INSERT INTO Customer (Name, BillTo, BillCity) VALUES", "(?, ?, 'Dayton')");
    for (int c = 0; c < customerCount; ++c)
        customers.add({QStringLiteral("Customer %1").arg(c, 4, 10, QLatin1Char('0')), QStringLiteral("Billing %1").arg(c)});
    BulkInsert items("INSERT INTO Item (ID, Name, Description) VALUES", "(?, ?, 'Oak')");
    for (int i = 1; i <= itemCount; ++i)
        items.add({i, QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0'))});
    for (int r = 1; r <= 20; ++r)
        db::execCached(QStringLiteral("INSERT INTO \"User\" (ID, Name, Username, Type) VALUES (?, ?, ?, 'Sales Rep')"),
            {1000 + r, QStringLiteral("Rep %1").arg(r), QStringLiteral("rep%1").arg(r)});
    BulkInsert orders("INSERT INTO Orders (ID, Customer, OrderDate, Status, SalesRep, Subtotal, Total) VALUES",
        "(?, ?, ?, 'Closed', ?, 90, 100)");
    BulkInsert shipments("INSERT INTO Shipment (ID, OrderID, Customer, ShipDate, Location) VALUES", "(?, ?, ?, ?, ?)");
    BulkInsert lines("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, PriceExt, "
                     "CostEach, CostExt) VALUES",
        "(?, ?, ?, ?, 2, 2, 15, 30, 6, 12)");
    BulkInsert shipped("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, PriceEach, "
                       "PriceExt) VALUES",
        "(?, ?, ?, ?, ?, 2, 5, 10)");
    BulkInsert invoices("INSERT INTO Invoice (ID, Shipment, OrderID, Customer, InvoiceDate, DueDate, Subtotal, Total, "
                        "TotalCost, TermName) VALUES",
        "(?, ?, ?, ?, ?, ?, 90, 100, 36, 'Net 30')");
    BulkInsert payments("INSERT INTO Payments (Invoice, Customer, EntryDate, Amount, Adjustment, Method, CheckNum) VALUES",
        "(?, ?, ?, 100, 0, 'Check', '1001')");
    for (int o = 1; o <= orderCount; ++o) {
        const QDate day = orderDay(o, orderCount);
        const QString date = day.toString(Qt::ISODate);
        const QString customer = QStringLiteral("Customer %1").arg(o % customerCount, 4, 10, QLatin1Char('0'));
        orders.add({o, customer, date, 1001 + o % 20});
        shipments.add({o, o, customer, date, locations[o % 5]});
        for (int line = 1; line <= 3; ++line) {
            const int item = 1 + (o * 3 + line) % itemCount;
            const QString name = QStringLiteral("Item %1").arg(item, 5, 10, QLatin1Char('0'));
            lines.add({o, line, item, name});
            shipped.add({o, o, line, item, name});
        }
        invoices.add({o, o, o, customer, date, date});
        if (paid(o))
            payments.add({o, customer, day.addDays(20).toString(Qt::ISODate)});
    }
    for (BulkInsert *b : {&customers, &items, &orders, &shipments, &lines, &shipped, &invoices, &payments})
        b->flush();
    tx.commit();
}

// The database of that many orders, open as the process's connection, built the first time it
// is asked for.
BenchDatabase &database(int orders = 100000)
{
    output();
    // Qt's SQL registry, which the connections live in, made before the holder below, so that
    // at exit the holder closes them before the registry goes.
    db::isOpen();
    static std::map<int, std::unique_ptr<BenchDatabase>> built;
    static BenchDatabase *open = nullptr;
    auto it = built.find(orders);
    if (it == built.end()) {
        it = built.emplace(orders, std::make_unique<BenchDatabase>()).first;
        fill(orders);
        it->second->loaded();
    } else if (open != it->second.get()) {
        it->second->reopen();
    }
    open = it->second.get();
    return *open;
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

void BM_StatementsAllCustomersOneMonth(benchmark::State &state)
{
    const QDate from(2026, 11, 1), to(2026, 11, 30);
    // A row an invoice of the month and a payment of the month.
    const int rows = countOrders(100000, [&](int o, const QDate &day) {
        return (within(day, from, to) ? 1 : 0) + (paid(o) && within(day.addDays(20), from, to) ? 1 : 0);
    });
    measure(state, rows, [&] { Reports::PrintCustomerStatements(std::nullopt, from, to, false); });
}
BENCHMARK(BM_StatementsAllCustomersOneMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument: the number of orders in the database (a third of them in the year). On SQLite
// beside its floor: the statements the report ran, replayed.
void BM_SalesByCustomerWithLinesOneYear(benchmark::State &state)
{
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    auto report = [&] { Reports::PrintSalesByCustomerDetail(std::nullopt, std::nullopt, from, to); };
    // A row each line of an invoice of the year.
    const int rows = countOrders(int(state.range(0)), [&](int, const QDate &day) { return within(day, from, to) ? 3 : 0; });
    if (benchOnServer()) {
        if (state.range(0) != 100000) {
            skipHere(state, "one database size on a server");
            return;
        }
        measure(state, rows, report);
        return;
    }
    const BenchDatabase &d = database(int(state.range(0)));
    StatementReplay floor(d.filePath(), report);
    output().pages = output().rows = -1;
    measureBesideFloor(state, report, floor, 1.5);
    reportedAsBuilt(state, rows);
}
BENCHMARK(BM_SalesByCustomerWithLinesOneYear)
    ->ArgName("orders")
    ->Arg(25000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Apply(reportedAgainstFloor);

void BM_OpenInvoicesToday(benchmark::State &state)
{
    const QDate today(2026, 12, 13);
    // Every invoice up to today.
    measure(state, countOrders(100000, [&](int, const QDate &day) { return day <= today ? 1 : 0; }),
        [&] { Reports::PrintOpenInvoices(today); });
}
BENCHMARK(BM_OpenInvoicesToday)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SalesByRepCashOneYear(benchmark::State &state)
{
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    // The invoices paid within the year.
    measure(state, countOrders(100000, [&](int o, const QDate &day) { return paid(o) && within(day.addDays(20), from, to) ? 1 : 0; }),
        [&] { Reports::PrintSalesByRep(0, from, to, true); });
}
BENCHMARK(BM_SalesByRepCashOneYear)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SalesByItemOneMonth(benchmark::State &state)
{
    const QDate from(2026, 11, 1), to(2026, 11, 30);
    // A row each line shipped on an invoice of the month.
    measure(state, countOrders(100000, [&](int, const QDate &day) { return within(day, from, to) ? 3 : 0; }),
        [&] { Reports::PrintSalesByItem(std::nullopt, std::nullopt, from, to); });
}
BENCHMARK(BM_SalesByItemOneMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItemMonths500ItemsTwelveMonths(benchmark::State &state)
{
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    QList<qint32> items;
    for (int i = 1; i <= 500; ++i)
        items << i;
    // A row each of those items shipped from Main within the year.
    QSet<int> shipped;
    countOrders(100000, [&](int o, const QDate &day) {
        if (kLocations.at(o % 5) == QLatin1String("Main") && within(day, from, to))
            for (int line = 1; line <= 3; ++line)
                if (const int item = 1 + (o * 3 + line) % kItemCount; item <= 500)
                    shipped.insert(item);
        return 0;
    });
    measure(state, int(shipped.size()),
        [&] { Reports::PrintSalesByItemMonth(items, QStringLiteral("Main"), from, to); });
}
BENCHMARK(BM_ItemMonths500ItemsTwelveMonths)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
