// The order of a save's locks on the server: a save waiting for a stock row holds no other stock
// row above it. The test's own connection stands for another save that locked the lowest of the
// rows first; a second process saves and waits for it; the test then takes the save's other
// stock row without waiting. A save that locked one of its rows early (where it ships from) and
// the others later (where the order committed) holds it there, and two such saves deadlock.
// On the file the write transaction holds the whole database: nothing to order.
#include "ChildProcess.h"
#include "Drafts.h"
#include "Fixture.h"
#include "ShippingData.h"

#include "db/Database.h"
#include "db/RowLocks.h"
#include "orders/core/OrderSave.h"
#include "orders/core/SalesOrders.h"
#include "platform/core/Clock.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "shell/core/DbMaintenance.h"
#include "shell/core/MainMod.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

const char *kConnectVar = "VARNOCK_ROWLOCKS_DB";
const QByteArray kReply = QByteArrayLiteral("@saver ");

class Saver : public fx::ChildProcess {
public:
    Saver(const QString &connectText, const QString &scratch)
        : ChildProcess(QStringLiteral("a saver"), QStringLiteral("saver"), kReply,
            {{QLatin1String(kConnectVar), connectText}, {QStringLiteral("TMPDIR"), scratch}})
    {
    }
};

qint32 chair()
{
    return qint32(shipping::itemId(QStringLiteral("Chair")));
}

// A line of `quantity` of the item at 10 each.
OrderLine lineOf(qint32 item, const QString &name, double quantity)
{
    OrderLine l;
    l.itemId = item;
    l.item = name;
    l.quantity = quantity;
    l.priceEach = Money::fromDouble(10);
    l.computeExtensions();
    return l;
}

// A new order of these lines committed at A; with `directSale`, a direct sale paid in full.
qint32 orderAtA(std::vector<OrderLine> lines, bool directSale = false)
{
    OrderSave::Draft d;
    d.customer = QStringLiteral("Acme");
    d.location = QStringLiteral("A");
    d.orderDate = Clock::today();
    d.terms = QStringLiteral("Net 30");
    d.freight = Money();
    d.lines = std::move(lines);
    for (size_t i = 0; i < d.lines.size(); ++i)
        d.lines[i].number = int(i + 1);
    drafts::computeTotals(d);
    if (directSale) {
        d.directSale = true;
        d.paymentType = QStringLiteral("Check");
        d.payment = d.total.toPlainText();
    }
    return OrderSave::save(d).orderId;
}

// A new order of 10 chairs committed at A.
qint32 orderAtA()
{
    return orderAtA({lineOf(chair(), QStringLiteral("Chair"), 10)});
}

// A purchase order of 30 chairs for A, 10 received.
qint32 purchaseOrderAtA()
{
    PurchaseOrderLine l;
    l.number = 1;
    l.itemId = chair();
    l.itemName = QStringLiteral("Chair");
    l.quantity = 30;
    l.received = 10;
    return drafts::saveNewPurchaseOrder(QStringLiteral("Vend"), QStringLiteral("A"), {l});
}

// The saves the second process runs: each posts to the chair's stock at A and at B.
void runSave(const QString &save, qint32 id)
{
    if (save == QLatin1String("ship-from-B")) {
        // The order committed at A; the shipment leaves B.
        const auto h = Shipments::order(id);
        ShipmentSave::Draft d;
        d.orderId = id;
        d.customer = h->customer;
        d.shipDate = Clock::today();
        d.location = QStringLiteral("B");
        d.terms = h->terms;
        for (const Shipments::Line &l : Shipments::orderLines(id))
            d.lines.push_back({l.lineNumber, l.item, l.itemName, l.ordered, 0, l.costEach, l.ordered, l.priceEach});
        ShipmentSave::save(d);
    } else if (save == QLatin1String("order-to-B")) {
        const auto h = SalesOrders::find(id);
        OrderSave::Draft d;
        d.id = id;
        d.openedEditNumber = h->editNumber;
        d.statusShown = h->status;
        d.customer = h->customer;
        d.storedLocation = h->location;
        d.location = QStringLiteral("B");
        d.terms = h->terms;
        d.orderDate = h->orderDate;
        d.freight = h->freight;
        d.lines = d.snapshot = SalesOrders::lines(id);
        d.subTotal = d.total = d.lines.front().priceExt;
        OrderSave::save(d);
    } else if (save == QLatin1String("purchase-order-to-B")) {
        const auto stored = PurchaseOrders::load(id);
        PurchaseOrderLines lines;
        lines.load(stored->lines, true);
        PurchaseOrderSave::Draft r;
        r.header = stored->header;
        r.originalLocation = stored->header.location;
        r.header.location = QStringLiteral("B");
        r.openedChangeNumber = stored->changeNumber;
        r.lines = &lines;
        PurchaseOrderSave::save(r);
    } else if (save == QLatin1String("rebuild-spoken-for")) {
        DbMaintenance::rebuildSpokenFor();
    } else if (save.startsWith(QLatin1String("make-stock-rows:"))) {
        // The chair's stock rows at the locations listed, made and locked as every save does.
        QList<db::StockRow> rows;
        for (const QString &location : save.section(QLatin1Char(':'), 1).split(QLatin1Char(',')))
            rows.append({chair(), location});
        db::Transaction t;
        db::lockStock(rows);
        t.commit();
    }
}

} // namespace

class tst_rowlocks : public QObject {
    Q_OBJECT

    // The chair's stock row at a location, locked by this connection; false when another
    // transaction holds it (with `wait` false the lock is not waited for).
    static bool lockChairAt(const QString &location, bool wait)
    {
        try {
            db::exec(QStringLiteral("SELECT Item FROM ItemLocation WHERE Item = ? AND Location = ? FOR UPDATE")
                         + (wait ? QString() : QStringLiteral(" NOWAIT")),
                {chair(), location});
            return true;
        } catch (const db::Error &) {
            return false;
        }
    }
    // True once another connection waits for a lock this one (or the server process `holder`)
    // holds.
    static bool someoneWaitsForMe(qint64 holder = 0)
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (db::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted "
                                          "AND COALESCE(NULLIF(?, 0), pg_backend_pid()) = ANY (pg_blocking_pids(pid))"),
                    {holder})
                    .toLongLong()
                > 0)
                return true;
            QThread::msleep(10);
        }
        return false;
    }
    // Each stock row whose SpokenFor is not what its item's lines leave at its location (summed
    // exactly by the server, every digit of each quantity, and rounded once, half away from zero,
    // by its own ROUND of a numeric), and each figure the lines want with no row: "item at
    // location: stored S, the lines leave L".
    static QStringList wrongFigures()
    {
        std::map<std::pair<qint64, QString>, qint64> units;
        for (const QSqlRecord &r : db::rows(QStringLiteral(
                 "SELECT oi.Item, lower(CAST(o.Location AS text)), ROUND(SUM(COALESCE(oi.Quantity, 0) - COALESCE(oi.Shipped, 0))) "
                 "FROM OrderItems oi INNER JOIN Orders o ON o.ID = oi.OrderID WHERE o.Location <> '' "
                 "GROUP BY oi.Item, lower(CAST(o.Location AS text)) ORDER BY oi.Item, lower(CAST(o.Location AS text))")))
            units[{r.value(0).toLongLong(), r.value(1).toString()}] = r.value(2).toLongLong();
        QStringList wrong;
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Item, Location, SpokenFor FROM ItemLocation ORDER BY Item, Location"))) {
            const auto it = units.find({r.value(0).toLongLong(), r.value(1).toString().toLower()});
            const qint64 due = it == units.end() ? 0 : it->second;
            if (r.value(2).toLongLong() != due)
                wrong << QStringLiteral("%1 at %2: stored %3, the lines leave %4")
                             .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString())
                             .arg(due);
            if (it != units.end())
                units.erase(it);
        }
        for (const auto &[key, u] : units)
            if (u != 0)
                wrong << QStringLiteral("%1 at %2: no row, the lines leave %3").arg(key.first).arg(key.second).arg(u);
        return wrong;
    }
    // "item:location:LineTicks" of the stock rows of these items.
    static QStringList lineTicks(const QList<qint32> &items)
    {
        QStringList out;
        for (const qint32 item : items)
            out += db::column(QStringLiteral("SELECT Item || ':' || Location || ':' || LineTicks FROM ItemLocation "
                                             "WHERE Item = ? ORDER BY Location"),
                {item});
        return out;
    }
    // Rebuild Spoken For run by another workstation and held after its read (a third holds the
    // lowest stock row, which its first batch locks first) while `edits` are saved here; then let
    // go and awaited.
    static void rebuildHeldAcross(fx::TestDb &testDb, const std::function<void()> &edits)
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        Saver rebuilder(testDb.connectText(), scratch.path());
        Saver holder(testDb.connectText(), scratch.path());
        QVERIFY2(rebuilder.ask(QStringLiteral("ready")).value(QStringLiteral("ready")).toBool(), qPrintable(rebuilder.output()));
        const QJsonObject held = holder.ask(QStringLiteral("hold-lowest-stock-row"));
        QVERIFY2(held.value(QStringLiteral("held")).toBool(), qPrintable(holder.output()));
        rebuilder.send(QStringLiteral("rebuild-spoken-for"), QStringLiteral("0"));
        QVERIFY2(someoneWaitsForMe(held.value(QStringLiteral("backend")).toInteger()),
            "the rebuild did not wait for the stock row held");
        edits();
        QVERIFY2(holder.ask(QStringLiteral("release")).value(QStringLiteral("released")).toBool(), qPrintable(holder.output()));
        QVERIFY2(rebuilder.answer().value(QStringLiteral("saved")).toBool(), qPrintable(rebuilder.output()));
        QVERIFY2(rebuilder.quit(), qPrintable(rebuilder.output()));
        QVERIFY2(holder.quit(), qPrintable(holder.output()));
    }
    // The chair's Quantity, SpokenFor and OnOrder at A, then at B.
    static QList<qint64> figures()
    {
        QList<qint64> out;
        for (const QString &location : {QStringLiteral("A"), QStringLiteral("B")}) {
            const QSqlRecord r = db::firstRow(
                QStringLiteral("SELECT Quantity, SpokenFor, OnOrder FROM ItemLocation WHERE Item = ? AND Location = ?"),
                {chair(), location});
            out << r.value(0).toLongLong() << r.value(1).toLongLong() << r.value(2).toLongLong();
        }
        return out;
    }

    // The order saved again with its first line at another quantity, its figures worked again.
    static void savedWithFirstLineAt(qint32 order, double quantity)
    {
        OrderSave::Draft d = *drafts::openOrder(order);
        d.lines.front().quantity = quantity;
        d.lines.front().computeExtensions();
        drafts::computeTotals(d);
        OrderSave::save(d);
    }

private slots:
    void initTestCase() { fx::initTestCase(); }

    // The saves whose stock rows lie at two locations, each waiting for the lower row.
    void waitingSaveHoldsNoOtherStockRow_data()
    {
        QTest::addColumn<QString>("save");
        // What the save changes of the chair's Quantity, SpokenFor and OnOrder at A, then at B.
        QTest::addColumn<QList<qint64>>("change");
        QTest::newRow("shipment from another location than the order's")
            << QStringLiteral("ship-from-B") << QList<qint64>{0, -10, 0, -10, 0, 0};
        QTest::newRow("order moved to another location") << QStringLiteral("order-to-B") << QList<qint64>{0, -10, 0, 0, 10, 0};
        QTest::newRow("purchase order moved to another location")
            << QStringLiteral("purchase-order-to-B") << QList<qint64>{-10, 0, -20, 10, 0, 20};
    }
    void waitingSaveHoldsNoOtherStockRow()
    {
        QFETCH(QString, save);
        QFETCH(QList<qint64>, change);
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("the file engine locks the whole database for a save");
        shipping::addBasics();
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Vend')"));
        const qint32 id = save.startsWith(QLatin1String("purchase")) ? purchaseOrderAtA() : orderAtA();
        const QList<qint64> before = figures();

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        Saver saver(testDb.connectText(), scratch.path());
        QVERIFY2(saver.ask(QStringLiteral("ready")).value(QStringLiteral("ready")).toBool(), qPrintable(saver.output()));
        {
            // Another save has the chair's row at A, the lowest of the rows, and goes on.
            db::Transaction other;
            QVERIFY(lockChairAt(QStringLiteral("A"), true));
            saver.send(save, QString::number(id));
            QVERIFY2(someoneWaitsForMe(), "the save did not wait for the stock row held");
            // The waiting save holds no other stock row: the other save takes the one at B.
            QVERIFY2(lockChairAt(QStringLiteral("B"), false), "the waiting save holds the stock row at B");
            other.commit();
        }
        const QJsonObject done = saver.answer();
        QVERIFY2(done.value(QStringLiteral("saved")).toBool(), qPrintable(saver.output()));
        QCOMPARE(done.value(QStringLiteral("retries")).toInteger(), 0);
        QVERIFY2(saver.quit(), qPrintable(saver.output()));

        QList<qint64> changed = figures();
        for (qsizetype i = 0; i < changed.size(); ++i)
            changed[i] -= before.at(i);
        QCOMPARE(changed, change);
    }

    // Two saves making stock rows the database holds as one pair ("B", "a" and "A", "b": one row
    // each for "a" and "b" as the server compares locations) make them in one order: the one
    // waiting for the row this connection is making holds none of the others, and this connection
    // makes the other row without waiting, where in the order of the spellings the two would wait
    // for each other.
    void stockRowsMadeInTheOrderTheDatabaseComparesThem()
    {
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("the file engine locks the whole database for a save");
        shipping::addBasics();
        db::exec(QStringLiteral("DELETE FROM ItemLocation WHERE Item = ?"), {chair()}); // none made yet
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        Saver saver(testDb.connectText(), scratch.path());
        QVERIFY2(saver.ask(QStringLiteral("ready")).value(QStringLiteral("ready")).toBool(), qPrintable(saver.output()));
        QString failed;
        {
            db::Transaction other;
            db::lockStock({{chair(), QStringLiteral("A")}});
            saver.send(QStringLiteral("make-stock-rows:B,a"), QStringLiteral("0"));
            QVERIFY2(someoneWaitsForMe(), "the other save did not wait for the stock row being made");
            try {
                db::lockStock({{chair(), QStringLiteral("b")}});
                other.commit();
            } catch (const db::Error &e) {
                failed = e.message();
            }
        }
        const QJsonObject done = saver.answer();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(done.value(QStringLiteral("saved")).toBool(), qPrintable(saver.output()));
        QVERIFY2(saver.quit(), qPrintable(saver.output()));
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ItemLocation WHERE Item = ?"), {chair()}).toInt(), 2);
    }

    // The rebuild sets each stock row's SpokenFor from the order lines it reads: an order saved
    // while it runs must be in what it reads, not overwritten by a figure read before (the
    // figures it read at its start among them).
    void rebuildOfSpokenForWaitsForASaveUnderWay_data()
    {
        QTest::addColumn<QString>("save");
        // The chair's SpokenFor at A and at B once both are done.
        QTest::addColumn<QList<qint64>>("spokenFor");
        QTest::newRow("a new order") << QStringLiteral("new order") << QList<qint64>{20, 0};
        // Its stock row at B made by the save, after the rebuild read the rows it found.
        QTest::newRow("an order moved to another location") << QStringLiteral("order-to-B") << QList<qint64>{0, 10};
    }
    void rebuildOfSpokenForWaitsForASaveUnderWay()
    {
        QFETCH(QString, save);
        QFETCH(QList<qint64>, spokenFor);
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("the file engine locks the whole database for a save");
        shipping::addBasics();
        const qint32 order = orderAtA();
        db::exec(QStringLiteral("DELETE FROM ItemLocation WHERE Item = ? AND Location = 'B'"), {chair()});

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        Saver saver(testDb.connectText(), scratch.path());
        QVERIFY2(saver.ask(QStringLiteral("ready")).value(QStringLiteral("ready")).toBool(), qPrintable(saver.output()));
        {
            // Another workstation's order save, written and not yet committed.
            db::Transaction other;
            if (save == QLatin1String("new order"))
                orderAtA();
            else
                runSave(save, order);
            saver.send(QStringLiteral("rebuild-spoken-for"), QStringLiteral("0"));
            QVERIFY2(someoneWaitsForMe(), "the rebuild did not wait for the save under way");
            other.commit();
        }
        const QJsonObject done = saver.answer();
        QVERIFY2(done.value(QStringLiteral("saved")).toBool(), qPrintable(saver.output()));
        QVERIFY2(saver.quit(), qPrintable(saver.output()));
        const QList<qint64> after = figures();
        QCOMPARE((QList<qint64>{after.at(1), after.at(4)}), spokenFor);
    }

    // A rebuild that has read every figure and waits for a stock row another workstation holds
    // while every kind of save changes lines, fractional ones given to another item or moved to
    // another location among them: each figure it writes is what the lines leave once it is
    // done. Each save changes the rounded figures of items of its own, at A (and B); a purchase
    // order and a receipt change no line, and add nothing to the rows' LineTicks.
    void rebuildHeldAfterItsReadMissesNoEdit()
    {
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("the file's rebuild reads its lines under the file's lock");
        shipping::addBasics();
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Vend')"));
        // Below every item's stock row: the first row a batch locks.
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (0, 'A')"));
        std::map<QString, qint32> items;
        for (const char *name : {"Given", "Taker", "Eased", "Moved", "Dropped", "Added", "Sold", "Shipped", "Reshipped",
                 "Reversed"}) {
            const QString n = QString::fromLatin1(name);
            items[n] = qint32(db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES (?)"), {n})));
            db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (?, 'A'), (?, 'B')"), {items[n], items[n]});
        }
        const auto line = [&](const QString &item, double quantity) {
            return lineOf(item == QLatin1String("Chair") ? chair() : items.at(item), item, quantity);
        };
        const auto ship = [](qint32 order, qint64 qty) {
            ShipmentSave::Draft d = *drafts::newShipment(order);
            d.lines.front().qty = qty;
            return ShipmentSave::save(d).shipmentId;
        };
        // 1.2 of every item at A besides what the saves change.
        std::vector<OrderLine> base;
        for (const auto &[name, id] : items)
            if (name != QLatin1String("Taker"))
                base.push_back(line(name, 1.2));
        base.push_back(line(QStringLiteral("Taker"), 2.3));
        orderAtA(base);
        const qint32 given = orderAtA({line(QStringLiteral("Given"), 0.4)});
        const qint32 eased = orderAtA({line(QStringLiteral("Eased"), 1.3)});
        const qint32 moved = orderAtA({line(QStringLiteral("Moved"), 1.6)});
        const qint32 dropped = orderAtA({line(QStringLiteral("Chair"), 1), line(QStringLiteral("Dropped"), 0.4)});
        const qint32 shipped = orderAtA({line(QStringLiteral("Shipped"), 3.4)});
        const qint32 reshipped = ship(orderAtA({line(QStringLiteral("Reshipped"), 3.4)}), 1);
        const qint32 reversed = ship(orderAtA({line(QStringLiteral("Reversed"), 3.4)}), 3);
        PurchaseOrderLine ordered;
        ordered.number = 1;
        ordered.itemId = qint32(shipping::itemId(QStringLiteral("Desk")));
        ordered.itemName = QStringLiteral("Desk");
        ordered.quantity = 30;
        const qint32 po = drafts::saveNewPurchaseOrder(QStringLiteral("Vend"), QStringLiteral("A"), {ordered});
        // Every figure wrong, so that the run writes each, from its read or from the lines.
        db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = -1"));
        const QStringList untouched = lineTicks({chair(), qint32(shipping::itemId(QStringLiteral("Desk")))});

        // The edits, each committed while the rebuild waits with every figure read.
        rebuildHeldAcross(testDb, [&] {
            OrderSave::Draft d = *drafts::openOrder(given); // under half a unit given to another item
            d.lines.front().item = QStringLiteral("Taker");
            d.lines.front().itemId = items.at(QStringLiteral("Taker"));
            OrderSave::save(d);
            savedWithFirstLineAt(eased, 1.6); // 1.3 to 1.6
            d = *drafts::openOrder(moved); // to B
            d.location = QStringLiteral("B");
            OrderSave::save(d);
            d = *drafts::openOrder(dropped); // its line of 0.4 removed
            d.removed = {d.lines.back()};
            d.lines.pop_back();
            drafts::computeTotals(d);
            OrderSave::save(d);
            orderAtA({line(QStringLiteral("Added"), 0.4)});
            orderAtA({line(QStringLiteral("Sold"), 2.4)}, true); // ships 2, leaves 0.4
            ship(shipped, 3);
            ShipmentSave::Draft s = *drafts::editShipment(reshipped); // 1 to 3
            s.lines.front().qty = 3;
            ShipmentSave::save(s);
            s = *drafts::editShipment(reversed);
            drafts::turnIntoReversal(s);
            ShipmentSave::save(s);
            PurchaseOrderLine chairs = ordered;
            chairs.itemId = chair();
            chairs.itemName = QStringLiteral("Chair");
            drafts::saveNewPurchaseOrder(QStringLiteral("Vend"), QStringLiteral("A"), {chairs});
            PurchaseOrderSave::save(drafts::receipt(po, 1, 10)->draft);
        });
        if (QTest::currentTestFailed())
            return;
        const QStringList wrong = wrongFigures();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        // Each item's lines changed, as the saves changed their rounded figures.
        QCOMPARE(db::column(QStringLiteral("SELECT i.Name || ':' || s.Location || ':' || s.SpokenFor FROM ItemLocation s "
                                           "INNER JOIN Item i ON i.ID = s.Item WHERE s.Item IN (?, ?, ?) ORDER BY s.Item, s.Location"),
                     {items.at(QStringLiteral("Given")), items.at(QStringLiteral("Taker")), items.at(QStringLiteral("Moved"))}),
            (QStringList{"Given:A:1", "Given:B:0", "Taker:A:3", "Taker:B:0", "Moved:A:1", "Moved:B:2"}));
        QCOMPARE(lineTicks({chair(), qint32(shipping::itemId(QStringLiteral("Desk")))}), untouched);
    }

    // An order an older program left at no location commits nothing anywhere; shipping it
    // (from A) beside a rebuild held after its read leaves what the lines leave at A as it is.
    void rebuildHeldBesideAShipmentOfAnOrderAtNoLocation()
    {
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("the file's rebuild reads its lines under the file's lock");
        shipping::addBasics();
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (0, 'A')"));
        orderAtA({lineOf(chair(), QStringLiteral("Chair"), 2)});
        const qint32 nowhere = orderAtA({lineOf(chair(), QStringLiteral("Chair"), 3)});
        db::exec(QStringLiteral("UPDATE Orders SET Location = NULL WHERE ID = ?"), {nowhere});
        db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = -1"));

        rebuildHeldAcross(testDb, [&] {
            ShipmentSave::Draft d = *drafts::newShipment(nowhere);
            d.location = QStringLiteral("A");
            d.lines.front().qty = 3;
            ShipmentSave::save(d);
        });
        if (QTest::currentTestFailed())
            return;
        const QStringList wrong = wrongFigures();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // Quantities with more decimals than four, beside a rebuild held after its read: an order
    // another program stored with more digits than a double keeps (0.12344999999999999999, with
    // 0.37655 just under a half) written again with only its memo changed keeps the quantity as
    // stored; and a line of 0.24998 (beside another, just under a half) changed to 0.25002, a
    // change below a ten-thousandth that makes a half. Every figure is what the lines leave.
    void rebuildHeldBesideAnEditOfAQuantityOfManyDigits()
    {
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("the file's rebuild reads its lines under the file's lock");
        shipping::addBasics();
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (0, 'A')"));
        const qint32 stored = orderAtA({lineOf(chair(), QStringLiteral("Chair"), 1)});
        db::exec(QStringLiteral("UPDATE OrderItems SET Quantity = CAST('0.12344999999999999999' AS numeric) WHERE OrderID = ?"),
            {stored});
        orderAtA({lineOf(chair(), QStringLiteral("Chair"), 0.37655)});
        const qint32 desk = qint32(shipping::itemId(QStringLiteral("Desk")));
        const qint32 changed = orderAtA({lineOf(desk, QStringLiteral("Desk"), 0.24998)});
        orderAtA({lineOf(desk, QStringLiteral("Desk"), 0.24998)});
        db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = -1"));

        rebuildHeldAcross(testDb, [&] {
            OrderSave::Draft d = *drafts::openOrder(stored);
            d.memo = QStringLiteral("Called");
            OrderSave::save(d);
            savedWithFirstLineAt(changed, 0.25002);
        });
        if (QTest::currentTestFailed())
            return;
        const QStringList wrong = wrongFigures();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QCOMPARE(db::scalar(QStringLiteral("SELECT CAST(Quantity AS text) FROM OrderItems WHERE OrderID = ?"), {stored}).toString(),
            QStringLiteral("0.12344999999999999999"));
        // The desks' half reached, the chairs' not.
        QCOMPARE(db::column(QStringLiteral("SELECT Item || ':' || SpokenFor FROM ItemLocation WHERE Item IN (?, ?) AND Location = 'A' "
                                           "ORDER BY Item"),
                     {chair(), desk}),
            (QStringList{QStringLiteral("%1:0").arg(chair()), QStringLiteral("%1:1").arg(desk)}));
    }

    // A line an older build stored beyond what a figure holds (3,000,000,000 units, which a sum
    // still holds), corrected to 0 beside a rebuild held after its read: the correction posts
    // nothing to the stock row that line stands on, nor to its LineTicks, so the batch reads the
    // item's lines again, and the figure is what they leave then, not the figure as stored.
    void rebuildHeldBesideACorrectionOfALineBeyondWhatAFigureHolds()
    {
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("the file's rebuild reads its lines under the file's lock");
        shipping::addBasics();
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (0, 'A')"));
        const qint32 desk = qint32(shipping::itemId(QStringLiteral("Desk")));
        orderAtA({lineOf(desk, QStringLiteral("Desk"), 8)});
        const qint32 older = orderAtA({lineOf(desk, QStringLiteral("Desk"), 1)});
        db::exec(QStringLiteral("UPDATE OrderItems SET Quantity = 3000000000 WHERE OrderID = ?"), {older});
        db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = 15 WHERE Item = ?"), {desk});

        rebuildHeldAcross(testDb, [&] {
            savedWithFirstLineAt(older, 0);
        });
        if (QTest::currentTestFailed())
            return;
        const QStringList wrong = wrongFigures();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QCOMPARE(db::scalar(QStringLiteral("SELECT SpokenFor FROM ItemLocation WHERE Item = ? AND Location = 'A'"), {desk}).toInt(),
            8);
    }

    // A save beside a rebuild held after its read that makes an item's stock row at a location
    // (the item's first lines there): two lines of 0.4, which the save posts as 0 each, leave 1.
    // The figure the run leaves there is what the lines leave, as for a row that was stored.
    void rebuildHeldBesideASaveThatMakesAStockRow_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("a new order of an item with no stock row") << false;
        QTest::newRow("an order moved to where its item has no stock row") << true;
    }
    void rebuildHeldBesideASaveThatMakesAStockRow()
    {
        QFETCH(bool, moved);
        fx::TestDb testDb(false);
        if (!fx::onServer())
            QSKIP("the file's rebuild reads its lines under the file's lock");
        shipping::addBasics();
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (0, 'A')"));
        const qint32 desk = qint32(shipping::itemId(QStringLiteral("Desk")));
        const std::vector<OrderLine> lines{lineOf(desk, QStringLiteral("Desk"), 0.4), lineOf(desk, QStringLiteral("Desk"), 0.4)};
        const qint32 order = moved ? orderAtA(lines) : 0;
        db::exec(QStringLiteral("DELETE FROM ItemLocation WHERE Item = ? AND Location <> 'A'"), {desk});
        if (!moved)
            db::exec(QStringLiteral("DELETE FROM ItemLocation WHERE Item = ?"), {desk});
        db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = -1"));

        rebuildHeldAcross(testDb, [&] {
            if (!moved) {
                orderAtA(lines);
                return;
            }
            OrderSave::Draft d = *drafts::openOrder(order);
            d.location = QStringLiteral("B");
            OrderSave::save(d);
        });
        if (QTest::currentTestFailed())
            return;
        const QStringList wrong = wrongFigures();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // The second process of the tests above.
    void saver()
    {
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by the tests above as the other workstation");
        MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
        MainMod::OpenDatabase(QDir::currentPath());
        fx::answerSteps(kReply, [](const QString &step, const QString &arg) {
            QJsonObject out;
            if (step == QLatin1String("ready")) {
                out[QStringLiteral("ready")] = true;
                return out;
            }
            // Another workstation's save that has locked the lowest stock row and goes on.
            static std::optional<db::Transaction> holding;
            if (step == QLatin1String("hold-lowest-stock-row")) {
                holding.emplace();
                db::exec(QStringLiteral("SELECT Item FROM ItemLocation ORDER BY Item, Location LIMIT 1 FOR UPDATE"));
                out[QStringLiteral("backend")] = db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
                out[QStringLiteral("held")] = true;
                return out;
            }
            if (step == QLatin1String("release")) {
                holding->commit();
                holding.reset();
                out[QStringLiteral("released")] = true;
                return out;
            }
            try {
                runSave(step, arg.toInt());
                out[QStringLiteral("saved")] = true;
            } catch (const std::exception &e) {
                std::fprintf(stdout, "%s\n", e.what());
            }
            out[QStringLiteral("retries")] = db::retriesTaken();
            return out;
        });
        db::close();
    }
};

QTEST_MAIN(tst_rowlocks)
#include "tst_rowlocks.moc"
