// The order navigator's mark with saves whose transactions overlap, each workstation a process
// of its own on one database, in an order the test sets: a save that has begun waits inside its
// transaction until the test tells it to commit. Searching again from each mark reports every
// save exactly once, after it has committed; on a server nobody waits for a save that is held
// open (on the file a second save waits for the write lock, and searches go on).
#include "ChildProcess.h"
#include "Fixture.h"

#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "orders/core/OrderSave.h"
#include "orders/core/OrderSearch.h"
#include "platform/core/Refusal.h"
#include "shell/core/MainMod.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

namespace {

// Where a workstation finds the database (config.txt's connection text), and the mark of its
// answers among the test's own output.
const char *kConnectVar = "VARNOCK_CHANGEMARK_DB";
const QByteArray kReply = QByteArrayLiteral("@workstation ");

// A workstation, run by the test as a process of its own.
class Workstation : public fx::ChildProcess {
public:
    Workstation(const QString &connectText, const QString &scratch)
        : ChildProcess(QStringLiteral("a workstation"), QStringLiteral("workstation"), kReply,
            {{QLatin1String(kConnectVar), connectText}, {QStringLiteral("TMPDIR"), scratch}})
    {
    }
};

// A new order of one line of the item for the customer, or that line added to a stored order.
OrderSave::Draft orderOf(const QString &customer, qint32 item, std::optional<qint32> stored = {})
{
    OrderSave::Draft d;
    d.id = stored;
    d.customer = customer;
    d.location = QStringLiteral("Main");
    d.storedLocation = stored ? QStringLiteral("Main") : QString();
    d.orderDate = QDate(2026, 12, 1);
    d.shipTo.name = QStringLiteral("Yard of %1").arg(customer);
    OrderLine l;
    l.number = 1;
    l.itemId = item;
    l.item = QStringLiteral("Item %1").arg(item);
    l.quantity = 2;
    l.priceEach = Money::fromDouble(10);
    l.computeExtensions();
    d.subTotal = d.total = l.priceExt;
    d.lines.push_back(l);
    return d;
}

// The orders a searching workstation holds rows of, as a navigator does, and how often a
// search again reported each of them.
class Navigator {
public:
    void search()
    {
        m_held.clear();
        m_mark = OrderSearch::search({}, [this](const OrderSearch::OrderRow &r) { hold(r); });
    }
    // The orders reported changed this time; false when the rows could not be known that way.
    bool searchAgain(QList<qint32> &changed)
    {
        const std::optional<OrderSearch::Mark> now = OrderSearch::reSearch(
            {}, m_mark, 1000,
            [&](const OrderSearch::OrderRow &r) {
                hold(r);
                changed << r.id;
                ++m_reported[r.id];
            },
            [this](qint32 id) { return m_held.contains(id); });
        if (now)
            m_mark = *now;
        return now.has_value();
    }
    QSet<qint32> held() const { return QSet<qint32>(m_held.keyBegin(), m_held.keyEnd()); }
    QString shipToOf(qint32 id) const { return m_held.value(id); }
    int timesReported(qint32 id) const { return m_reported.value(id); }

private:
    void hold(const OrderSearch::OrderRow &r) { m_held.insert(r.id, r.shipTo.toString()); }
    QHash<qint32, QString> m_held; // order: its ship-to as last read
    QHash<qint32, int> m_reported;
    OrderSearch::Mark m_mark;
};

QJsonArray toJson(const QList<qint32> &ids)
{
    QJsonArray a;
    for (const qint32 id : ids)
        a.append(id);
    return a;
}

// The orders an answer lists under `key`.
QSet<qint32> idsOf(const QJsonObject &answer, const QString &key = QStringLiteral("changed"))
{
    QSet<qint32> out;
    for (const QJsonValue v : answer[key].toArray())
        out.insert(v.toInt());
    return out;
}

// What a workstation process does with a step. A failure is answered with its message.
class WorkstationSteps {
public:
    QJsonObject run(const QString &step, const QString &arg)
    {
        QJsonObject out;
        try {
            if (step == QLatin1String("begin")) {
                // A change of a stored order, left open: its number drawn, its row written.
                m_tx = std::make_unique<db::Transaction>();
                const qint64 n = db::nextChangeNumber();
                db::exec(QStringLiteral("UPDATE Orders SET Memo = 'changed by A', ChangeNumber = ?, EditNumber = ? WHERE ID = ?"),
                    {n, n, arg.toInt()});
                out[QStringLiteral("number")] = n;
            } else if (step == QLatin1String("hold")) {
                // The real save of a line added to a stored order, its transaction left open
                // until "commit": a save held up on its way (a slow one, a workstation stopped).
                m_tx = std::make_unique<db::Transaction>();
                out[QStringLiteral("order")] = OrderSave::save(orderOf(QStringLiteral("Held"), 1, arg.toInt())).orderId;
            } else if (step == QLatin1String("commit")) {
                m_tx->commit();
                m_tx.reset();
                out[QStringLiteral("committed")] = true;
            } else if (step == QLatin1String("save")) {
                out[QStringLiteral("order")] = OrderSave::save(orderOf(QStringLiteral("Bolt"), arg.toInt())).orderId;
            } else if (step == QLatin1String("search")) {
                m_navigator.search();
                out[QStringLiteral("held")] = toJson(m_navigator.held().values());
            } else if (step == QLatin1String("again")) {
                QList<qint32> changed;
                out[QStringLiteral("known")] = m_navigator.searchAgain(changed);
                out[QStringLiteral("changed")] = toJson(changed);
            } else if (step == QLatin1String("row")) {
                // The ship-to the workstation holds for the order, and how often a search
                // again reported it.
                out[QStringLiteral("shipTo")] = m_navigator.shipToOf(arg.toInt());
                out[QStringLiteral("reported")] = m_navigator.timesReported(arg.toInt());
            }
        } catch (const db::Error &e) {
            out[QStringLiteral("error")] = e.message();
        } catch (const Refusal &e) {
            out[QStringLiteral("error")] = e.text();
        }
        return out;
    }

private:
    std::unique_ptr<db::Transaction> m_tx;
    Navigator m_navigator;
};

// The answer to the step sent before (or to `step`, sent now), failing the test with the
// workstation's own error when it gave one.
QJsonObject answered(Workstation &w, const QString &step = {}, const QString &arg = {})
{
    if (!step.isEmpty())
        w.send(step, arg);
    const QJsonObject a = w.answer();
    if (a.contains(QStringLiteral("error")))
        QTest::qFail(qPrintable(QStringLiteral("a workstation failed: %1").arg(a[QStringLiteral("error")].toString())),
            __FILE__, __LINE__);
    return a;
}

} // namespace

class tst_changemark : public QObject {
    Q_OBJECT

    std::unique_ptr<fx::TestDb> m_db;
    std::unique_ptr<QTemporaryDir> m_scratch;
    qint32 m_stored = 0; // an order of "Held", without lines

    std::unique_ptr<Workstation> start() { return std::make_unique<Workstation>(m_db->connectText(), m_scratch->path()); }
    // The test's own search again: a failure fails the test with its message.
    static bool searchAgain(Navigator &nav, QList<qint32> &changed)
    {
        try {
            return nav.searchAgain(changed);
        } catch (const db::Error &e) {
            QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
            return false;
        }
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        if (qstrcmp(QTest::currentTestFunction(), "workstation") == 0)
            return;
        m_db = std::make_unique<fx::TestDb>();
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
        for (const char *name : {"Acme", "Bolt", "Held"})
            db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice) VALUES (?, 0, 0)"),
                {QLatin1String(name)});
        for (int item = 1; item <= 2; ++item)
            db::exec(QStringLiteral("INSERT INTO Item (ID, Name, WarehousePrice, LandedCost, Inactive) VALUES (?, ?, 10, 2, 0)"),
                {item, QStringLiteral("Item %1").arg(item)});
        m_stored = qint32(db::insert(
            QStringLiteral("Orders"), QStringLiteral("INSERT INTO Orders (Status, Customer, OrderDate, Location, SalesType) "
                                                     "VALUES ('Open', 'Held', '2026-12-01', 'Main', 'Regular')")));
    }
    void cleanup()
    {
        m_scratch.reset();
        m_db.reset();
    }

    // Writer A draws its number and writes first; B saves a new order while A is open (on the
    // file B's save waits for A's); A commits last, when the test says. Searching again after
    // each commit reports each save once, and only once it has committed.
    void overlappingWritersAreFoundBySearchingAgain()
    {
        Navigator nav;
        nav.search();
        QCOMPARE(nav.held(), QSet<qint32>{m_stored});
        const std::unique_ptr<Workstation> a = start(), b = start();
        const qint64 numberOfA = answered(*a, QStringLiteral("begin"), QString::number(m_stored))[QStringLiteral("number")]
                                     .toInteger();
        QVERIFY(numberOfA > 0);
        b->send(QStringLiteral("save"), QStringLiteral("2"));
        qint32 orderOfB = 0;
        QList<qint32> changed;
        if (fx::onServer()) {
            // B commits while A is open: a search again finds B, not A, and waits for nobody.
            orderOfB = answered(*b)[QStringLiteral("order")].toInt();
            QVERIFY(searchAgain(nav, changed));
            QCOMPARE(changed, QList<qint32>{orderOfB});
            answered(*a, QStringLiteral("commit"));
            changed.clear();
            QVERIFY(searchAgain(nav, changed));
            QCOMPARE(changed, QList<qint32>{m_stored});
        } else {
            answered(*a, QStringLiteral("commit"));
            orderOfB = answered(*b)[QStringLiteral("order")].toInt();
            QVERIFY(searchAgain(nav, changed));
            QCOMPARE(changed, (QList<qint32>{m_stored, orderOfB}));
        }
        QVERIFY(orderOfB > 0);
        changed.clear();
        QVERIFY(searchAgain(nav, changed));
        QVERIFY(changed.isEmpty());
        QCOMPARE(nav.timesReported(m_stored), 1);
        QCOMPARE(nav.timesReported(orderOfB), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT Memo FROM Orders WHERE ID = ?"), {m_stored}).toString(),
            QStringLiteral("changed by A"));

        // A drew the lower number (and on a server committed after B): the case a mark must
        // not pass over.
        const qint64 numberOfB =
            db::scalar(QStringLiteral("SELECT ChangeNumber FROM Orders WHERE ID = ?"), {orderOfB}).toLongLong();
        QVERIFY(numberOfA < numberOfB);
        QVERIFY2(a->quit(), qPrintable(a->output()));
        QVERIFY2(b->quit(), qPrintable(b->output()));
    }

    // Three workstations: A's save of a stored order is held inside its transaction until the
    // test lets it commit. Meanwhile B searches again and C saves an order of other rows; on a
    // server both finish while A waits (B's search is sent first: a search queued behind A
    // would hold up C's save behind itself). Once A commits, B's next search again reads its
    // order, and no search reports an order twice.
    void heldSaveHoldsUpOnlyItsOwnRows()
    {
        const std::unique_ptr<Workstation> a = start(), b = start(), c = start();
        QCOMPARE(idsOf(answered(*b, QStringLiteral("search")), QStringLiteral("held")), QSet<qint32>{m_stored});
        QCOMPARE(answered(*a, QStringLiteral("hold"), QString::number(m_stored))[QStringLiteral("order")].toInt(), m_stored);

        QSet<qint32> whileHeld;
        qint32 orderOfC = 0;
        if (fx::onServer()) {
            b->send(QStringLiteral("again"));
            orderOfC = answered(*c, QStringLiteral("save"), QStringLiteral("2"))[QStringLiteral("order")].toInt();
            const QJsonObject first = answered(*b);
            QVERIFY(first[QStringLiteral("known")].toBool());
            whileHeld = idsOf(first);
            // Searched again once C has committed.
            const QJsonObject second = answered(*b, QStringLiteral("again"));
            QVERIFY(second[QStringLiteral("known")].toBool());
            whileHeld += idsOf(second);
            QCOMPARE(whileHeld, QSet<qint32>{orderOfC});
            answered(*a, QStringLiteral("commit"));
        } else {
            // On the file A holds the write lock: B's search goes on, C's save waits for A.
            const QJsonObject first = answered(*b, QStringLiteral("again"));
            QVERIFY(first[QStringLiteral("known")].toBool());
            QCOMPARE(idsOf(first), QSet<qint32>{});
            c->send(QStringLiteral("save"), QStringLiteral("2"));
            answered(*a, QStringLiteral("commit"));
            orderOfC = answered(*c)[QStringLiteral("order")].toInt();
        }
        QVERIFY(orderOfC > 0);

        const QJsonObject afterA = answered(*b, QStringLiteral("again"));
        QVERIFY(afterA[QStringLiteral("known")].toBool());
        QVERIFY(idsOf(afterA).contains(m_stored));
        QCOMPARE(idsOf(afterA) + whileHeld, (QSet<qint32>{m_stored, orderOfC}));
        const QJsonObject after = answered(*b, QStringLiteral("again"));
        QVERIFY(after[QStringLiteral("known")].toBool());
        QCOMPARE(idsOf(after), QSet<qint32>{});
        for (const qint32 order : {m_stored, orderOfC}) {
            const QJsonObject row = answered(*b, QStringLiteral("row"), QString::number(order));
            QCOMPARE(row[QStringLiteral("reported")].toInt(), 1);
            QCOMPARE(row[QStringLiteral("shipTo")].toString(),
                order == m_stored ? QStringLiteral("Yard of Held") : QStringLiteral("Yard of Bolt"));
        }
        for (Workstation *w : {a.get(), b.get(), c.get()})
            QVERIFY2(w->quit(), qPrintable(w->output()));
    }

    // A workstation, run by the tests above in a process of its own.
    void workstation()
    {
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by the tests above as a workstation");
        MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
        MainMod::OpenDatabase(QDir::currentPath());
        {
            WorkstationSteps steps;
            fx::answerSteps(kReply, [&](const QString &step, const QString &arg) { return steps.run(step, arg); });
        }
        db::close();
    }
};

QTEST_MAIN(tst_changemark)
#include "tst_changemark.moc"
