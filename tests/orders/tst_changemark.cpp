// The order navigator's mark with writers whose transactions overlap, each a process of its own
// on one database: writer A begins a change of an order first and commits it last, writer B
// saves a new order meanwhile (on a server while A is open; on the file it waits for A). A search
// again from any mark taken on the way finds both: no save is ever stamped at or below a mark
// while it is still open.
#include "ChildProcess.h"
#include "Fixture.h"

#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "orders/core/OrderSave.h"
#include "orders/core/OrderSearch.h"
#include "shell/core/MainMod.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Where a writer finds the database (config.txt's connection text), and the mark of its
// answers among the test's own output.
const char *kConnectVar = "VARNOCK_CHANGEMARK_DB";
const QByteArray kReply = QByteArrayLiteral("@writer ");

// A writer, run by the test as a process of its own.
class Writer : public fx::ChildProcess {
public:
    Writer(const QString &connectText, const QString &scratch)
        : ChildProcess(QStringLiteral("a writer"), QStringLiteral("writer"), kReply,
            {{QLatin1String(kConnectVar), connectText}, {QStringLiteral("TMPDIR"), scratch}})
    {
    }
};

// What the writer process does with a step.
class WriterSteps {
public:
    QJsonObject run(const QString &step, const QString &arg)
    {
        QJsonObject out;
        if (step == QLatin1String("begin")) {
            // A change of a stored order, left open: its number drawn, its row written.
            m_tx = std::make_unique<db::Transaction>();
            const qint64 n = db::nextChangeNumber();
            db::exec(QStringLiteral("UPDATE Orders SET Memo = 'changed by A', ChangeNumber = ?, EditNumber = ? WHERE ID = ?"),
                {n, n, arg.toInt()});
            out[QStringLiteral("number")] = n;
        } else if (step == QLatin1String("commitafter")) {
            QThread::msleep(arg.toULong());
            m_tx->commit();
            m_tx.reset();
            out[QStringLiteral("committed")] = true;
        } else if (step == QLatin1String("save")) {
            OrderSave::Draft d;
            d.customer = QStringLiteral("Bolt");
            d.location = QStringLiteral("Main");
            d.orderDate = QDate(2026, 12, 1);
            OrderLine l;
            l.number = 1;
            l.itemId = arg.toInt();
            l.item = QStringLiteral("Chair");
            l.quantity = 2;
            l.priceEach = Money::fromDouble(10);
            l.computeExtensions();
            d.subTotal = d.total = l.priceExt;
            d.lines.push_back(l);
            out[QStringLiteral("order")] = OrderSave::save(d).orderId;
        }
        return out;
    }

private:
    std::unique_ptr<db::Transaction> m_tx;
};

} // namespace

class tst_changemark : public QObject {
    Q_OBJECT

    // The orders the caller holds rows of, as a navigator does, and those a search again
    // reported changed.
    QSet<qint32> m_held, m_changed;

    OrderSearch::Mark searchAll()
    {
        m_held.clear();
        return OrderSearch::search({}, [this](const OrderSearch::OrderRow &r) { m_held.insert(r.id); });
    }
    std::optional<OrderSearch::Mark> searchAgain(const OrderSearch::Mark &since)
    {
        return OrderSearch::reSearch(
            {}, since, 1000,
            [this](const OrderSearch::OrderRow &r) {
                m_held.insert(r.id);
                m_changed.insert(r.id);
            },
            [this](qint32 id) { return m_held.contains(id); });
    }

private slots:
    void initTestCase() { fx::initTestCase(); }

    void overlappingWritersAreFoundBySearchingAgain()
    {
        fx::TestDb testDb;
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice) VALUES ('Acme', 0, 0)"));
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice) VALUES ('Bolt', 0, 0)"));
        const qint32 chair = qint32(db::insert(QStringLiteral("Item"),
            QStringLiteral("INSERT INTO Item (Name, WarehousePrice, LandedCost, Inactive) VALUES ('Chair', 10, 2, 0)")));
        const qint32 stored = qint32(db::insert(
            QStringLiteral("Orders"), QStringLiteral("INSERT INTO Orders (Status, Customer, OrderDate, Location, SalesType) "
                                                     "VALUES ('Open', 'Acme', '2026-12-01', 'Main', 'Regular')")));
        const OrderSearch::Mark start = searchAll();
        QCOMPARE(m_held, QSet<qint32>{stored});

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        Writer a(testDb.connectText(), scratch.path()), b(testDb.connectText(), scratch.path());
        a.send(QStringLiteral("begin"), QString::number(stored));
        const qint64 numberOfA = a.answer()[QStringLiteral("number")].toInteger();
        QVERIFY2(numberOfA > start.changeNumber, qPrintable(a.output()));
        // B saves while A is open; A commits a moment later by itself (a search may wait for it).
        b.send(QStringLiteral("save"), QString::number(chair));
        qint32 orderOfB = 0;
        if (fx::onServer()) {
            // B commits while A is open; A commits half a second later, by itself: the search
            // below begins before that and may wait for it.
            orderOfB = b.answer()[QStringLiteral("order")].toInt();
            a.send(QStringLiteral("commitafter"), QStringLiteral("500"));
        } else {
            // On the file B's transaction waits for A's.
            a.send(QStringLiteral("commitafter"), QStringLiteral("0"));
            orderOfB = b.answer()[QStringLiteral("order")].toInt();
        }
        QVERIFY2(orderOfB > 0, qPrintable(b.output()));

        // Searched again once B is stored, whether or not A has committed yet, then again
        // once A has: between them they report both.
        const std::optional<OrderSearch::Mark> afterB = searchAgain(start);
        QVERIFY(afterB);
        QVERIFY(m_changed.contains(orderOfB));
        QVERIFY(a.answer()[QStringLiteral("committed")].toBool());
        const std::optional<OrderSearch::Mark> afterA = searchAgain(*afterB);
        QVERIFY(afterA);
        QCOMPARE(m_changed, (QSet<qint32>{stored, orderOfB}));
        QCOMPARE(db::scalar(QStringLiteral("SELECT Memo FROM Orders WHERE ID = ?"), {stored}).toString(),
            QStringLiteral("changed by A"));

        // A drew the lower number (and on a server committed after B): the case a mark must
        // not pass over.
        const qint64 numberOfB = db::scalar(QStringLiteral("SELECT ChangeNumber FROM Orders WHERE ID = ?"), {orderOfB})
                                     .toLongLong();
        QVERIFY(numberOfA < numberOfB);
        QVERIFY2(a.quit(), qPrintable(a.output()));
        QVERIFY2(b.quit(), qPrintable(b.output()));
    }

    // A writer, run by the test above in a process of its own.
    void writer()
    {
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by overlappingWritersAreFoundBySearchingAgain as a writer");
        MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
        MainMod::OpenDatabase(QDir::currentPath());
        {
            WriterSteps steps;
            fx::answerSteps(kReply, [&](const QString &step, const QString &arg) { return steps.run(step, arg); });
        }
        db::close();
    }
};

QTEST_MAIN(tst_changemark)
#include "tst_changemark.moc"
