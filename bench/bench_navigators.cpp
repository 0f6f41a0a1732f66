// The sales order and requisition navigators over 2,000 customers and 100,000 and 400,000
// orders (VARNOCK_BENCH_ORDERS=n,m for others) of 3 lines with their shipments, invoices and
// payments, and 20,000 requisitions: Find with no criteria beside its floor (the same statement
// through SQLite itself) with the process's memory, Find with the paid amounts and with two
// statuses and one month, the search again after an order is saved (order entry closing), and
// one order's lines.
#include "BenchSupport.h"
#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "orders/frmOrderNavigator.h"
#include "orders/frmOrderReqNavigator.h"
#include "platform/Grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {
const int kCustomers = benchCount(2000);
const int kRequisitions = benchCount(20000);
const char *kStatuses[] = {"Open", "Partially Shipped", "Fully Shipped", "Partially Paid", "Paid", "Void"};

// About 100 orders a day over almost three years (the smoke run's as many days).
QDate orderDay(int o, int orders)
{
    return QDate(2024, 1, 1).addDays(qint64(o) * 1000 / orders);
}

QString customer(int n)
{
    return QStringLiteral("Customer %1").arg(n, 4, 10, QLatin1Char('0'));
}

void fillDatabase(int orders)
{
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main'), ('Back')"));
    {
        BulkInsert customers("INSERT INTO Customer (Name, Inactive, Zone, ShipState) VALUES", "(?, 0, ?, ?)");
        for (int c = 1; c <= kCustomers; ++c)
            customers.add({customer(c), c % 2 ? QStringLiteral("North") : QStringLiteral("South"), QStringLiteral("CA")});
        BulkInsert items("INSERT INTO Item (ID, Name, VendorPartNumber) VALUES", "(?, ?, ?)");
        for (int i = 1; i <= 3000; ++i)
            items.add({i, QStringLiteral("Item %1").arg(i), QStringLiteral("VP-%1").arg(i)});
    }
    const QDate start(2024, 1, 1);
    BulkInsert orderRows("INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, ShipDate, Location, Total, ShipTo, "
                         "ShipToAddress1, ShipToCity, ShipToState, ShipToZip, ShipToPhone, DateAdded, SalesRep) VALUES",
        "(?, ?, ?, ?, ?, 'soon', 'Main', 630.5, ?, '1 Main St', 'Springfield', 'IL', '62701', '(555) 111-2222', ?, 3)");
    BulkInsert lines("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemDescription, Quantity, Shipped, PriceEach, "
                     "PriceExt, CubesEach, CubesExt, WeightEach, WeightExt) VALUES",
        "(?, ?, ?, 'An item', 10, 1, 21, 210, 1.5, 15, 2.5, 25)");
    BulkInsert shipments("INSERT INTO Shipment (ID, OrderID, Customer) VALUES", "(?, ?, ?)");
    BulkInsert invoices("INSERT INTO Invoice (ID, Shipment, OrderID, Customer, Total) VALUES", "(?, ?, ?, ?, 63)");
    BulkInsert payments("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES", "(?, ?, 60.5, 2.5)");
    for (int o = 1; o <= orders; ++o) {
        const QString cust = customer(1 + o % kCustomers);
        const QString day = orderDay(o, orders).toString(Qt::ISODate);
        orderRows.add({o, QString::fromLatin1(kStatuses[o % 6]), cust, QStringLiteral("PO-%1").arg(o), day, cust, day});
        for (int line = 1; line <= 3; ++line)
            lines.add({o, line, 1 + (o * 3 + line) % 3000});
        if (o % 5 == 0)
            continue;
        shipments.add({o, o, cust});
        invoices.add({o, o, o, cust});
        if (o % 5 >= 2)
            payments.add({o, cust});
    }
    BulkInsert requisitions("INSERT INTO OrderReqs (ID, OrderNumber, Customer, ReqDate, ReqDelDate, Status, Total, SalesType, "
                            "Terms, EnteredBy) VALUES",
        "(?, ?, ?, ?, 'next week', 'Requisition', 99.5, 'Regular', 'Net 30', 'web')");
    for (int r = 1; r <= kRequisitions; ++r)
        requisitions.add(
            {r, QStringLiteral("R-%1").arg(r), customer(1 + r % kCustomers), start.addDays(r / 20).toString(Qt::ISODate)});
    for (BulkInsert *b : {&orderRows, &lines, &shipments, &invoices, &payments, &requisitions})
        b->flush();
    tx.commit();
}

// One database at a time (the process has one connection), made anew for another size.
BenchDatabase &database(int orders)
{
    // Made before the holder is complete, so the holder is destroyed at exit before Qt's SQL
    // registry that the database's connection lives in.
    static std::unique_ptr<BenchDatabase> current = std::make_unique<BenchDatabase>();
    static int size = 0;
    if (size != orders) {
        if (size != 0) {
            current.reset();
            current = std::make_unique<BenchDatabase>();
        }
        fillDatabase(orders);
        current->loaded();
        size = orders;
    }
    return *current;
}

struct Navigator {
    frmOrderNavigator w;
    Navigator()
    {
        w.resize(1000, 800);
        w.loadActions();
        w.show();
    }
};

void find(benchmark::State &state, frmOrderNavigator &w, int rows)
{
    // Once untimed: the first fill of the process also loads the fonts the widths are measured in.
    w.btnFind->click();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.btnFind->click();
        QCoreApplication::processEvents();
    }
    sizeAsBuilt(state, "rows", w.vsfgOrders->rows() - 1, rows);
}

const char *const
    kSearchAll = "SELECT Orders.ID, Orders.OrderNumber, Orders.Customer, Orders.OrderDate, Orders.ShipDate, "
                 "Orders.RequestedDeliveryDate, Orders.ProductCategory, Orders.Status, Orders.Total, Customer.Zone, Orders.ShipTo, "
                 "Orders.ShipToAddress1, Orders.ShipToAddress2, Orders.ShipToCity, Orders.ShipToState, Orders.ShipToZip, "
                 "Orders.ShipToPhone, Orders.ShipToFax, Orders.DateAdded FROM Orders LEFT JOIN Customer "
                 "ON Orders.Customer = Customer.Name ORDER BY Orders.Customer, Orders.OrderNumber, Orders.ID";

// Find with no criteria beside its floor, the same statement through SQLite itself, run before
// each Find (CPU times: "x_floor" is Find's over the floor's), with the process's memory: before
// the window opens, at its highest over the last Find ("peakMB"), and how far a Find raised it.
void findAll(benchmark::State &state, int orders)
{
    RawQuery floor(database(orders).filePath(), kSearchAll);
    const double before = residentMb();
    {
        Navigator n;
        n.w.btnFind->click();
        QCoreApplication::processEvents();
        runMeasuringPeak(
            state,
            [&n] {
                n.w.btnFind->click();
                QCoreApplication::processEvents();
            },
            &floor);
        sizeAsBuilt(state, "rows", n.w.vsfgOrders->rows() - 1, orders);
        state.counters["peakMB"] = peakResidentMb();
    }
    state.counters["baseMB"] = before;
}

// The floor alone.
void rawQuery(benchmark::State &state, int orders)
{
    RawQuery q(database(orders).filePath(), kSearchAll);
    long long rows = 0;
    for (auto _ : state)
        rows = q.run();
    sizeAsBuilt(state, "rows", double(rows), orders);
}

void findAllWithPaid(benchmark::State &state, int orders)
{
    database(orders);
    Navigator n;
    n.w.chkShowPaid->setChecked(true);
    find(state, n.w, orders);
}

void twoStatusesOneMonth(benchmark::State &state, int orders)
{
    database(orders);
    Navigator n;
    n.w.cmbStatus->item(0)->setCheckState(Qt::Checked);
    n.w.cmbStatus->item(1)->setCheckState(Qt::Checked);
    n.w.chkOrderDate->setChecked(true);
    n.w.dtStartDate->setDate(QDate(2025, 6, 1));
    n.w.dtEndDate->setDate(QDate(2025, 6, 30));
    const QStringList two{n.w.cmbStatus->item(0)->text(), n.w.cmbStatus->item(1)->text()};
    int rows = 0;
    for (int o = 1; o <= orders; ++o)
        rows += two.contains(QLatin1String(kStatuses[o % 6])) && orderDay(o, orders) >= n.w.dtStartDate->date()
                        && orderDay(o, orders) <= n.w.dtEndDate->date()
                    ? 1
                    : 0;
    find(state, n.w, rows);
}

// Order entry closing after a save while the navigator shows every order: one order has a new
// reference and status (as a save and the status rule write them), then the navigator searches
// again with its criteria.
void reSearchAfterSave(benchmark::State &state, int orders)
{
    database(orders);
    Navigator n;
    n.w.btnFind->click();
    QCoreApplication::processEvents();
    int saved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            db::Transaction tx;
            const qint64 change = db::nextChangeNumber();
            const int order = 1 + (saved * 7919) % orders;
            db::exec(QStringLiteral("UPDATE Orders SET OrderNumber = ?, Status = 'Partially Shipped', ChangeNumber = ?, "
                                    "EditNumber = ? WHERE ID = ?"),
                {QStringLiteral("PO-%1-%2").arg(order).arg(++saved), change, change, order});
            tx.commit();
        }
        state.ResumeTiming();
        n.w.UpdateGrids();
        QCoreApplication::processEvents();
    }
    sizeAsBuilt(state, "rows", n.w.vsfgOrders->rows() - 1, orders);
    // The one order saved since the search before.
    sizeAsBuilt(state, "read", double(n.w.rowsReadAtLastSearch()), 1);
}

// A move of the current row: the lines grid of that order.
void linesOfOneOrder(benchmark::State &state, int orders)
{
    database(orders);
    Navigator n;
    n.w.btnFind->click();
    QCoreApplication::processEvents();
    int row = 1;
    for (auto _ : state) {
        row = row % 50000 + 997;
        n.w.vsfgOrders->setRow(row);
    }
    sizeAsBuilt(state, "lines", n.w.vsfgItems->rows() - 1, 3);
}

void requisitionNavigatorFindAll(benchmark::State &state, int orders)
{
    database(orders);
    frmOrderReqNavigator w;
    w.resize(1000, 800);
    w.loadActions();
    w.show();
    for (auto _ : state) {
        w.btnFind->click();
        QCoreApplication::processEvents();
    }
    sizeAsBuilt(state, "rows", w.vsfgOrders->rows() - 1, kRequisitions);
}

// Registered size by size, so each database is made once.
const bool registered = [] {
    using Fn = void (*)(benchmark::State &, int);
    const struct {
        const char *name;
        Fn fn;
        int iterations;
    } benchmarks[] = {
        {"BM_OrderNavigatorFindAll", findAll, 5},
        {"BM_OrderNavigatorRawQuery", rawQuery, 5},
        {"BM_OrderNavigatorFindAllWithPaid", findAllWithPaid, 5},
        {"BM_OrderNavigatorTwoStatusesOneMonth", twoStatusesOneMonth, 20},
        {"BM_OrderNavigatorReSearchAfterSave", reSearchAfterSave, 20},
        {"BM_OrderNavigatorLinesOfOneOrder", linesOfOneOrder, 200},
    };
    const QList<int> sizes = benchSizes("VARNOCK_BENCH_ORDERS", {100000, 400000});
    for (int orders : sizes)
        for (const auto &b : benchmarks)
            benchmark::RegisterBenchmark((std::string(b.name) + "/orders:" + std::to_string(orders)).c_str(), b.fn, orders)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(b.iterations);
    benchmark::RegisterBenchmark("BM_RequisitionNavigatorFindAll", requisitionNavigatorFindAll, sizes.last())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    return true;
}();
} // namespace
