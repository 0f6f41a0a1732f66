// The shipment navigator's Find, the invoice navigator's load and Find, payment receipt's
// invoice list and its save, on 2,000 customers and 100,000 orders of 3 lines, each shipped, invoiced and paid.
#include "BenchSupport.h"
#include "db/Database.h"
#include "platform/Grid.h"
#include "shipping/frmInvoiceNavigator.h"
#include "shipping/frmReceivePayment.h"
#include "shipping/frmShipmentNavigator.h"
#include "shipping/core/Receivables.h"

#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {
constexpr int kCustomers = 2000;
constexpr int kOrders = 100000;
constexpr int kBigCustomerOrders = 450; // the first orders belong to customer 1: 500 with its share of the rest

QString customer(int n)
{
    return QStringLiteral("Customer %1").arg(n, 4, 10, QLatin1Char('0'));
}

void buildData()
{
    db::Transaction tx;
    for (int c = 1; c <= kCustomers; ++c)
        db::execCached(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES (?, 0)"), {customer(c)});
    for (int o = 1; o <= kOrders; ++o) {
        const QString cust = customer(o <= kBigCustomerOrders ? 1 : 1 + o % kCustomers);
        db::execCached(QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, Location, Total) "
                                      "VALUES (?, 'Paid', ?, ?, '2026-01-01', 'L1', 35)"),
            {o, cust, QStringLiteral("PO-%1").arg(o)});
        for (int line = 1; line <= 3; ++line)
            db::execCached(
                QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, ItemDescription, Quantity, "
                               "Shipped, PriceEach, CubesEach, WeightEach) VALUES (?, ?, ?, ?, 'A piece', 1, 1, 10, 1.5, 2.5)"),
                {o, line, line, QStringLiteral("Item %1").arg(line)});
        db::execCached(
            QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer, ShipDate, TrackNumber, ShipTo, ShipToAddress1, "
                           "ShipToCity, ShipToState, ShipToZip, Invoiced) "
                           "VALUES (?, ?, ?, '2026-01-02', ?, 'Dock', '1 Main St', 'Fresno', 'CA', '93650', 1)"),
            {o, o, cust, QStringLiteral("1Z%1").arg(o)});
        for (int line = 1; line <= 3; ++line)
            db::execCached(
                QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, Qty, PriceEach, PriceExt) "
                               "VALUES (?, ?, ?, ?, 1, 5, 5)"),
                {o, o, line, line});
        db::execCached(
            QStringLiteral("INSERT INTO Invoice (ID, Shipment, OrderID, Customer, InvoiceDate, DueDate, Subtotal, Freight, "
                           "Miscellaneous, Discount, Tax, Total, TermName, MemoField) "
                           "VALUES (?, ?, ?, ?, '2026-01-02', '2026-02-01', 30, 5, 0, 0, 7, 35, 'Net 30', '')"),
            {o, o, o, cust});
        db::execCached(QStringLiteral("INSERT INTO Payments (Invoice, Customer, EntryDate, Amount, Adjustment, Method) "
                                      "VALUES (?, ?, '2026-01-10', 35, 0, 'Check')"),
            {o, cust});
    }
    tx.commit();
}

BenchDatabase &database()
{
    static BenchDatabase database;
    static const bool built = (buildData(), true);
    Q_UNUSED(built);
    return database;
}

// Argument 0: no criterion; 1: "12" in the order number box.
void BM_ShipmentNavigatorFind(benchmark::State &state)
{
    database();
    frmShipmentNavigator w;
    w.loadActions();
    if (state.range(0) == 1)
        w.txtOrderNumber->setText(QStringLiteral("12"));
    for (auto _ : state) {
        w.UpdateGrids();
        benchmark::DoNotOptimize(w.vsfgShipments->rows());
    }
    state.counters["rows"] = w.vsfgShipments->rows() - 1;
}
BENCHMARK(BM_ShipmentNavigatorFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window's load: every customer and every invoice number in the lists.
void BM_InvoiceNavigatorLoad(benchmark::State &state)
{
    database();
    for (auto _ : state) {
        frmInvoiceNavigator w;
        w.loadActions();
        benchmark::DoNotOptimize(w.cmbInvoice->count());
    }
}
BENCHMARK(BM_InvoiceNavigatorLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Find with no criteria beside its floor, the search's statement through SQLite itself, run
// before each Find (CPU times; "x_floor" is Find's over the floor's).
void BM_InvoiceNavigatorFind(benchmark::State &state)
{
    RawQuery floor(database().filePath(),
        "SELECT ID, Customer, InvoiceDate, DueDate, Subtotal, Freight, Miscellaneous, Discount, Tax, Total, TermName, "
        "Shipment, OrderID, MemoField FROM Invoice ORDER BY Customer, ID");
    frmInvoiceNavigator w;
    w.loadActions();
    w.UpdateGrids();
    runMeasuringPeak(
        state, [&w] { w.UpdateGrids(); }, &floor);
    state.counters["rows"] = w.vsfgInvoices->rows() - 1;
}
BENCHMARK(BM_InvoiceNavigatorFind)->Unit(benchmark::kMillisecond)->Iterations(5);

// Choosing the customer with 500 invoices fills the invoice list.
void BM_ReceivePaymentCustomer(benchmark::State &state)
{
    database();
    frmReceivePayment w;
    w.loadActions();
    w.cmbCustomer->setCurrentIndex(0);
    for (auto _ : state) {
        w.cmbCustomer_Click();
        benchmark::DoNotOptimize(w.cmbInvoice->count());
    }
    state.counters["invoices"] = w.cmbInvoice->count();
}
BENCHMARK(BM_ReceivePaymentCustomer)->Unit(benchmark::kMillisecond)->Iterations(20);

// Receive Payment's save: a payment of a cent on an invoice and its refund in turn, each with
// its invoice's order status recomputed.
void BM_SavePayment(benchmark::State &state)
{
    database();
    bool refund = false;
    for (auto _ : state) {
        Receivables::receivePayment({7, customer(1), QDate(2026, 3, 10),
            Money::fromCents(refund ? -1 : 1), Money(), QStringLiteral("Check"), {}, QStringLiteral("bench")});
        refund = !refund;
    }
}
BENCHMARK(BM_SavePayment)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

namespace {
// The baseline: the shipment search's statement without criteria through SQLite itself.
void BM_ShipmentSearchRawQuery(benchmark::State &state)
{
    RawQuery q(database().filePath(),
        "SELECT Shipment.ID, Invoice.ID, Orders.ID, Orders.Customer, Orders.OrderNumber, Shipment.ShipDate, "
        "Shipment.ShipTo, Shipment.ShipToAddress1, Shipment.ShipToAddress2, Shipment.ShipToCity, Shipment.ShipToState, "
        "Shipment.ShipToZip, Shipment.TrackNumber, Shipment.Invoiced "
        "FROM (Shipment LEFT JOIN Orders ON Shipment.OrderID = Orders.ID) "
        "LEFT JOIN Invoice ON Shipment.ID = Invoice.Shipment ORDER BY Orders.Customer, Orders.OrderNumber, Shipment.ID, Invoice.ID");
    for (auto _ : state)
        benchmark::DoNotOptimize(q.run());
}
BENCHMARK(BM_ShipmentSearchRawQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
