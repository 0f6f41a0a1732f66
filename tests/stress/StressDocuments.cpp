/*
 * Helpers the operations share: a worker's pause, picking a random id from a query's rows, and
 * saving a new sales order or purchase order filled with random lines. Every choice is drawn from
 * the worker's own generator, so a worker seeded alike repeats the same picks, quantities and
 * items.
 */
#include "StressDocuments.h"

#include "db/Database.h"
#include "orders/core/SalesOrders.h"
#include "platform/core/Clock.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "shipping/core/Shipments.h"

#include <QThread>

namespace stress {

void Worker::pause()
{
    // bounded(21) yields 0 to 20, the milliseconds slept.
    QThread::msleep(rng.bounded(21u));
}

std::optional<qint32> pick(Worker &w, const QString &sql)
{
    // Ids come back as text and are chosen uniformly, so four rows give an index from 0 to 3. No
    // rows gives nullopt.
    const QStringList ids = db::column(sql);
    if (ids.isEmpty())
        return std::nullopt;
    return ids.at(int(w.rng.bounded(quint32(ids.size())))).toInt();
}

// One to four lines, each 1 to 12 units of a random item priced for the regular sales type. Totals
// are computed before the save. A direct sale pays the whole total, rounded to cents, in cash.
qint32 saveNewOrder(Worker &w, bool directSale)
{
    OrderSave::Draft d;
    d.customer = kCustomers.at(w.bounded(0, 1));
    d.location = kLocations.at(w.bounded(0, 1));
    d.orderDate = Clock::today();
    d.salesType = QLatin1String(SalesOrders::kRegular);
    d.terms = QStringLiteral("Net 30");
    d.freight = Money::fromDouble(w.bounded(0, 20));
    const int count = w.bounded(1, 4);
    for (int n = 1; n <= count; ++n) {
        const auto item = SalesOrders::itemForLine(QStringLiteral("Item %1").arg(w.bounded(1, kItems)), d.salesType);
        OrderLine l;
        l.number = n;
        l.item = item->name;
        l.itemId = item->id;
        l.quantity = w.bounded(1, 12);
        l.priceEach = item->price;
        l.costEach = item->cost;
        l.cubesEach = item->cubes;
        l.weightEach = item->weight;
        l.computeExtensions();
        d.lines.push_back(l);
    }
    computeTotals(d);
    if (directSale) {
        d.directSale = true;
        d.payment = d.total.roundedToCents().toPlainText();
        d.paymentType = QStringLiteral("Cash");
    }
    return OrderSave::save(d).orderId;
}

// Always three lines of 10 to 40 units, each priced at the item's factory cost.
qint32 saveNewPurchaseOrder(Worker &w)
{
    std::vector<PurchaseOrderLine> rows;
    for (int n = 1; n <= 3; ++n) {
        const auto item = PurchaseOrders::lookupItem(QStringLiteral("Item %1").arg(w.bounded(1, kItems)));
        PurchaseOrderLine l;
        l.number = n;
        l.itemId = item->id;
        l.itemName = item->name;
        l.quantity = w.bounded(10, 40);
        l.priceEach = item->factoryCost;
        l.cubesEach = item->cubes;
        l.weightEach = item->weight;
        rows.push_back(l);
    }
    PurchaseOrderLines lines;
    lines.load(rows, false);
    PurchaseOrderSave::Draft r;
    r.header.vendor = QStringLiteral("Vend");
    r.header.location = kLocations.at(w.bounded(0, 1));
    r.header.poDate = r.header.shipDate = Clock::today();
    // This points at the local lines, so it stays valid only while this function runs, through the
    // save.
    r.lines = &lines;
    return PurchaseOrderSave::save(r).po;
}

} // namespace stress
