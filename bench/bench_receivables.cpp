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
const int kCustomers = benchCount(2000);
const int kOrders = benchCount(100000);
const int kBigCustomerOrders = benchCount(450); // the first orders belong to customer 1: 500 with its share of the rest

QString customer(int n)
{
    return QStringLiteral("Customer %1").arg(n, 4, 10, QLatin1Char('0'));
}

// The customer number of order o.
int customerOf(int o)
{
    return o <= kBigCustomerOrders ? 1 : 1 + o % kCustomers;
}

// The orders (each with its shipment, invoice and payment) that `counts` takes.
template <class Counts> int countOrders(Counts &&counts)
{
    int n = 0;
    for (int o = 1; o <= kOrders; ++o)
        n += counts(o) ? 1 : 0;
    return n;
}

void buildData(int orders = kOrders)
{
    db::Transaction tx;
    for (int c = 1; c <= kCustomers; ++c)
        db::execCached(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES (?, 0)"), {customer(c)});
    for (int o = 1; o <= orders; ++o) {
        const QString cust = customer(customerOf(o));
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
    // Every shipment, or those whose order number holds "12".
    sizeAsBuilt(state, "rows", w.vsfgShipments->rows() - 1,
        countOrders([&](int o) { return state.range(0) == 0 || QString::number(o).contains(QLatin1String("12")); }));
}
BENCHMARK(BM_ShipmentNavigatorFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window's load: every customer and every invoice number in the lists.
void BM_InvoiceNavigatorLoad(benchmark::State &state)
{
    database();
    int invoices = 0;
    for (auto _ : state) {
        frmInvoiceNavigator w;
        w.loadActions();
        invoices = w.cmbInvoice->count();
    }
    sizeAsBuilt(state, "invoices", invoices, kOrders);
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
    sizeAsBuilt(state, "rows", w.vsfgInvoices->rows() - 1, kOrders);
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
    sizeAsBuilt(state, "invoices", w.cmbInvoice->count(), countOrders([](int o) { return customerOf(o) == 1; }));
}
BENCHMARK(BM_ReceivePaymentCustomer)->Unit(benchmark::kMillisecond)->Iterations(20);

// Receive Payment's save: a payment of a cent on an invoice and its refund in turn, each with
// its invoice's order status recomputed.
void BM_SavePayment(benchmark::State &state)
{
    database();
    const QString payments = QStringLiteral("SELECT COUNT(*) FROM Payments WHERE Invoice = 7");
    const double before = db::scalar(payments).toDouble();
    bool refund = false;
    for (auto _ : state) {
        Receivables::receivePayment({7, customer(1), QDate(2026, 3, 10),
            Money::fromCents(refund ? -1 : 1), Money(), QStringLiteral("Check"), {}, QStringLiteral("bench")});
        refund = !refund;
    }
    sizeAsBuilt(state, "payments_saved", db::scalar(payments).toDouble() - before, double(state.iterations()));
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
    long long rows = 0;
    for (auto _ : state)
        rows = q.run();
    sizeAsBuilt(state, "rows", double(rows), kOrders);
}
BENCHMARK(BM_ShipmentSearchRawQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

// ---- On the server: the round trips of a payment's save (its invoice's customer held, its order's
// status moved) and its wall time against its batched floor, over the Unix socket (tcp:0) and TCP
// on 127.0.0.1 (tcp:1). A database of its own: the customers and one invoiced order.
#include "ServerSave.h"
#include "shipping/core/Receivables.h"

static void BM_ServerPayment(benchmark::State &state)
{
    const auto transport = serverTransportFor(state);
    if (!transport)
        return;
    BenchDatabase database;
    buildData(1);
    database.loaded();
    Receivables::PaymentEntry p;
    p.invoice = 1;
    p.customer = customer(1);
    p.entryDate = QDate(2026, 1, 20);
    p.amount = Money::fromCents(1);
    p.method = QStringLiteral("Check");
    p.enteredBy = QStringLiteral("bench");
    // Each payment a new row: the floor's replays need no moving aside.
    int saved = 0;
    measureServerSave(
        state, database.filePath(), 14,
        [&] {
            Receivables::receivePayment(p);
            ++saved;
        },
        [](BatchedFloor &) {});
    // Each the program saved, and each its floor replayed.
    sizeAsBuilt(state, "payments",
        db::scalar(QStringLiteral("SELECT COUNT(*) FROM Payments WHERE Invoice = 1 AND Amount = 0.01")).toDouble(),
        double(saved) + double(state.iterations()));
}
BENCHMARK(BM_ServerPayment)->ArgName("tcp")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
