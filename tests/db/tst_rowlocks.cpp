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
#include <exception>
#include <memory>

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

// A new order of 10 chairs committed at A.
qint32 orderAtA()
{
    OrderSave::Draft d;
    d.customer = QStringLiteral("Acme");
    d.location = QStringLiteral("A");
    d.orderDate = Clock::today();
    d.terms = QStringLiteral("Net 30");
    d.freight = Money();
    OrderLine l;
    l.number = 1;
    l.itemId = chair();
    l.item = QStringLiteral("Chair");
    l.quantity = 10;
    l.priceEach = Money::fromDouble(10);
    l.computeExtensions();
    d.subTotal = d.total = l.priceExt;
    d.lines.push_back(l);
    return OrderSave::save(d).orderId;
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
    // True once another connection waits for a lock this one holds.
    static bool someoneWaitsForMe()
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (db::scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted "
                                          "AND pg_backend_pid() = ANY (pg_blocking_pids(pid))"))
                    .toLongLong()
                > 0)
                return true;
            QThread::msleep(10);
        }
        return false;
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
