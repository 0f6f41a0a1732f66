// The sales order and requisition navigators over 2,000 customers and 100,000 orders of 3
// lines with their shipments, invoices and payments, and 20,000 requisitions: Find with no
// criteria, with the paid amounts, with two statuses and one month; one order's lines.
#include "BenchSupport.h"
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

namespace {
constexpr int kCustomers = 2000;
constexpr int kOrders = 100000;
constexpr int kRequisitions = 20000;
const char *kStatuses[] = {"Open", "Partially Shipped", "Fully Shipped", "Partially Paid", "Paid", "Void"};

QString customer(int n)
{
    return QStringLiteral("Customer %1").arg(n, 4, 10, QLatin1Char('0'));
}

void fillDatabase()
{
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main'), ('Back')"));
    for (int c = 1; c <= kCustomers; ++c)
        db::execCached(QStringLiteral("INSERT INTO Customer (Name, Inactive, Zone, ShipState) VALUES (?, 0, ?, ?)"),
            {customer(c), c % 2 ? QStringLiteral("North") : QStringLiteral("South"), QStringLiteral("CA")});
    for (int i = 1; i <= 3000; ++i)
        db::execCached(QStringLiteral("INSERT INTO Item (ID, Name, VendorPartNumber) VALUES (?, ?, ?)"),
            {i, QStringLiteral("Item %1").arg(i), QStringLiteral("VP-%1").arg(i)});
    const QDate start(2024, 1, 1);
    for (int o = 1; o <= kOrders; ++o) {
        const QString cust = customer(1 + o % kCustomers);
        // About 100 orders a day over almost three years.
        db::execCached(
            QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, ShipDate, Location, Total, "
                           "ShipTo, ShipToAddress1, ShipToCity, ShipToState, ShipToZip, ShipToPhone, DateAdded, SalesRep) "
                           "VALUES (?, ?, ?, ?, ?, 'soon', 'Main', 630.5, ?, '1 Main St', 'Springfield', 'IL', '62701', "
                           "'(555) 111-2222', ?, 3)"),
            {o, QString::fromLatin1(kStatuses[o % 6]), cust, QStringLiteral("PO-%1").arg(o),
                start.addDays(o / 100).toString(Qt::ISODate), cust, start.addDays(o / 100).toString(Qt::ISODate)});
        for (int line = 1; line <= 3; ++line)
            db::execCached(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemDescription, Quantity, Shipped, "
                                          "PriceEach, PriceExt, CubesEach, CubesExt, WeightEach, WeightExt) "
                                          "VALUES (?, ?, ?, 'An item', 10, 1, 21, 210, 1.5, 15, 2.5, 25)"),
                {o, line, 1 + (o * 3 + line) % 3000});
        if (o % 5 == 0)
            continue;
        db::execCached(QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer) VALUES (?, ?, ?)"), {o, o, cust});
        db::execCached(QStringLiteral("INSERT INTO Invoice (ID, Shipment, OrderID, Customer, Total) VALUES (?, ?, ?, ?, 63)"),
            {o, o, o, cust});
        if (o % 5 >= 2)
            db::execCached(QStringLiteral("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES (?, ?, 60.5, 2.5)"),
                {o, cust});
    }
    for (int r = 1; r <= kRequisitions; ++r)
        db::execCached(QStringLiteral("INSERT INTO OrderReqs (ID, OrderNumber, Customer, ReqDate, ReqDelDate, Status, Total, "
                                      "SalesType, Terms, EnteredBy) VALUES (?, ?, ?, ?, 'next week', 'Requisition', 99.5, "
                                      "'Regular', 'Net 30', 'web')"),
            {r, QStringLiteral("R-%1").arg(r), customer(1 + r % kCustomers), start.addDays(r / 20).toString(Qt::ISODate)});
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

struct Navigator {
    frmOrderNavigator w;
    Navigator()
    {
        database();
        w.resize(1000, 800);
        w.loadActions();
        w.show();
    }
};

void find(benchmark::State &state, frmOrderNavigator &w)
{
    // Once untimed: the first fill of the process also loads the fonts the widths are measured in.
    w.btnFind->click();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.btnFind->click();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(w.vsfgOrders->rows() - 1);
}

void BM_OrderNavigatorFindAll(benchmark::State &state)
{
    Navigator n;
    find(state, n.w);
}
BENCHMARK(BM_OrderNavigatorFindAll)->Unit(benchmark::kMillisecond)->Iterations(5);

// The baseline: the search's statement with no criteria through SQLite itself.
void BM_OrderNavigatorRawQuery(benchmark::State &state)
{
    RawQuery q(database().file.filePath(),
        "SELECT Orders.ID, Orders.OrderNumber, Orders.Customer, Orders.OrderDate, Orders.ShipDate, "
        "Orders.RequestedDeliveryDate, Orders.ProductCategory, Orders.Status, Orders.Total, Customer.Zone, Orders.ShipTo, "
        "Orders.ShipToAddress1, Orders.ShipToAddress2, Orders.ShipToCity, Orders.ShipToState, Orders.ShipToZip, "
        "Orders.ShipToPhone, Orders.ShipToFax, Orders.DateAdded FROM Orders LEFT JOIN Customer "
        "ON Orders.Customer = Customer.Name ORDER BY Orders.Customer, Orders.OrderNumber, Orders.ID");
    long long rows = 0;
    for (auto _ : state)
        rows = q.run();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_OrderNavigatorRawQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OrderNavigatorFindAllWithPaid(benchmark::State &state)
{
    Navigator n;
    n.w.chkShowPaid->setChecked(true);
    find(state, n.w);
}
BENCHMARK(BM_OrderNavigatorFindAllWithPaid)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OrderNavigatorTwoStatusesOneMonth(benchmark::State &state)
{
    Navigator n;
    n.w.cmbStatus->item(0)->setCheckState(Qt::Checked);
    n.w.cmbStatus->item(1)->setCheckState(Qt::Checked);
    n.w.chkOrderDate->setChecked(true);
    n.w.dtStartDate->setDate(QDate(2025, 6, 1));
    n.w.dtEndDate->setDate(QDate(2025, 6, 30));
    find(state, n.w);
}
BENCHMARK(BM_OrderNavigatorTwoStatusesOneMonth)->Unit(benchmark::kMillisecond)->Iterations(20);

// A move of the current row: the lines grid of that order.
void BM_OrderNavigatorLinesOfOneOrder(benchmark::State &state)
{
    Navigator n;
    n.w.btnFind->click();
    QCoreApplication::processEvents();
    int row = 1;
    for (auto _ : state) {
        row = row % 50000 + 997;
        n.w.vsfgOrders->setRow(row);
    }
    state.counters["lines"] = double(n.w.vsfgItems->rows() - 1);
}
BENCHMARK(BM_OrderNavigatorLinesOfOneOrder)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_RequisitionNavigatorFindAll(benchmark::State &state)
{
    database();
    frmOrderReqNavigator w;
    w.resize(1000, 800);
    w.loadActions();
    w.show();
    for (auto _ : state) {
        w.btnFind->click();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(w.vsfgOrders->rows() - 1);
}
BENCHMARK(BM_RequisitionNavigatorFindAll)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
