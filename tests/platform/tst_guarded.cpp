// The one way a window shows what a handler threw: a refusal as a warning under its own
// title, a failure as "Database Error"; the program goes on either way. And no command leaves
// a transaction open: the tests stop at once, a release build rolls it back.
#include "Fixture.h"

#include "db/Database.h"
#include "platform/MessageBox.h"
#include "platform/TransactionWatch.h"
#include "platform/Ui.h"
#include "platform/core/Refusal.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QTimer>
#include <new>

using Msg::Answer;

namespace {
const QString kRolledBack = QStringLiteral("The operation failed and nothing was saved.\n\nA database transaction was still "
                                           "open after %1; it has been rolled back.");

// Vendors another workstation sees: only what was committed.
QStringList committedVendors()
{
    return fx::otherConnectionColumn(QStringLiteral("SELECT Name FROM Vendor ORDER BY Name"));
}

void addVendor(const QString &name)
{
    db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES (?)"), {name});
}

// Where a transaction is left open: at the end of a guarded handler, or with nothing
// running as the event loop waits for input.
void leaveOpen(const QString &where)
{
    if (where == QLatin1String("command")) {
        guarded([] {
            new db::Transaction; // never ended
            addVendor(QStringLiteral("Lost"));
        });
    } else {
        new db::Transaction;
        addVendor(QStringLiteral("Lost"));
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void leftOpenPlaces()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("after");
    QTest::newRow("command") << "command"
                             << "a command";
    QTest::newRow("waiting for input") << "waiting"
                                       << "the program went back to waiting for input";
}

struct ModeGuard {
    explicit ModeGuard(TransactionWatch::Mode m) { TransactionWatch::setMode(m); }
    ~ModeGuard() { TransactionWatch::setMode(TransactionWatch::Mode::Fail); }
};
} // namespace

class tst_guarded : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fx::initTestCase(); }

    void shows_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        const QString failed = QStringLiteral("The operation failed and nothing was saved.\n\n");
        QTest::newRow("nothing") << 0 << QString() << QString() << -1;
        QTest::newRow("refusal") << 1 << "Print quantity must be greater than 0."
                                 << "Invalid Entry" << int(Msg::Icon::Exclamation);
        QTest::newRow("database error") << 2 << failed + "no such table: Nowhere"
                                        << "Database Error" << int(Msg::Icon::Critical);
        QTest::newRow("other failure") << 3 << failed + "std::bad_alloc"
                                       << "Database Error" << int(Msg::Icon::Critical);
        QTest::newRow("a read's failure") << 4
                                          << "The search or report could not finish; nothing was changed by it.\n\n"
                                             "no such table: Nowhere"
                                          << "Database Error" << int(Msg::Icon::Critical);
    }
    void shows()
    {
        QFETCH(int, thrown);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        fx::ScriptedMessages msgs;
        if (thrown)
            msgs.expect(Answer::OK, text, title);
        bool after = false;
        const bool ok = guarded([&] {
            switch (thrown) {
            case 1: throw Refusal(QStringLiteral("Print quantity must be greater than 0."), QStringLiteral("Invalid Entry"));
            case 2: throw db::Error(QStringLiteral("no such table: Nowhere"));
            case 3: throw std::bad_alloc();
            case 4: throw db::Error::readFailed(QStringLiteral("no such table: Nowhere"));
            }
            after = true;
        });
        QCOMPARE(ok, thrown == 0);
        QCOMPARE(after, thrown == 0);
        QCOMPARE(msgs.seen().size(), thrown ? 1 : 0);
        if (thrown) {
            QCOMPARE(int(msgs.seen().first().icon), icon);
            QCOMPARE(int(msgs.seen().first().buttons), int(Msg::Buttons::OK));
        }
    }

    // A command that had saved before it failed (its list read again after the save, say) is
    // told that the change was saved and what followed failed, never that nothing was saved or
    // changed; work that saved nothing keeps its words.
    void failureAfterASave_data()
    {
        QTest::addColumn<QString>("before"); // what the command did first
        QTest::addColumn<bool>("read");      // then a read failed (else something else did)
        QTest::addColumn<QString>("said");   // how the box begins
        const QString saved = QString::fromLatin1(Msg::kSavedBeforeFailure);
        QTest::newRow("a save, then a read") << "save" << true << saved;
        QTest::newRow("a save, then another failure") << "save" << false << saved;
        QTest::newRow("a write on its own, then a read") << "write" << true << saved;
        QTest::newRow("a read-only transaction, then a read")
            << "read" << true << "The search or report could not finish; nothing was changed by it.";
        QTest::newRow("nothing, then another failure") << "nothing" << false << "The operation failed and nothing was saved.";
    }
    void failureAfterASave()
    {
        QFETCH(QString, before);
        QFETCH(bool, read);
        QFETCH(QString, said);
        fx::TestDb database(false);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        const bool ok = guarded([&] {
            if (before == QLatin1String("save")) {
                db::Transaction tx;
                addVendor(QStringLiteral("Kept"));
                tx.commit();
            } else if (before == QLatin1String("write")) {
                addVendor(QStringLiteral("Kept"));
            } else if (before == QLatin1String("read")) {
                db::Transaction tx(db::Transaction::Access::ReadOnly);
                db::scalar(QStringLiteral("SELECT COUNT(*) FROM Vendor"));
                tx.commit();
            }
            if (read)
                db::exec(QStringLiteral("SELECT * FROM Nowhere"));
            throw std::bad_alloc();
        });
        QVERIFY(!ok);
        QVERIFY(!msgs.pendingExpectations());
        const QString text = msgs.seen().first().text;
        QVERIFY2(text.startsWith(said), qPrintable(text));
        QCOMPARE(committedVendors(), before == QLatin1String("save") || before == QLatin1String("write")
                                         ? QStringList{QStringLiteral("Kept")}
                                         : QStringList{});
    }

    void leftOpenStopsTheTests_data() { leftOpenPlaces(); }

    // The tests (like a debug build) stop at once, naming where.
    void leftOpenStopsTheTests()
    {
        QFETCH(QString, where);
        QFETCH(QString, after);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARNOCK_LEAVE_OPEN"), where);
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1")); // no debugger on the crash
        // The child stops before it can remove its database: it makes it in here.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        env.insert(QStringLiteral("TMPDIR"), scratch.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("leaveOpenInChild")});
        QVERIFY(child.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(output.contains(QStringLiteral("A database transaction was left open after %1.").arg(after)), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("reached the end")), qPrintable(output));
    }
    // Run by leftOpenStopsTheTests in a process of its own.
    void leaveOpenInChild()
    {
        const QString where = qEnvironmentVariable("VARNOCK_LEAVE_OPEN");
        if (where.isEmpty())
            QSKIP("run by leftOpenStopsTheTests");
        fx::TestDb database(false);
        leaveOpen(where);
        qInfo("reached the end");
    }

    // A release build rolls the transaction back, says so, and later saves commit; the
    // abandoned guard can neither commit nor end anything afterwards.
    void leftOpenIsRolledBackInRelease_data() { leftOpenPlaces(); }
    void leftOpenIsRolledBackInRelease()
    {
        QFETCH(QString, where);
        QFETCH(QString, after);
        fx::TestDb database(false);
        ModeGuard mode(TransactionWatch::Mode::RollBack);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, kRolledBack.arg(after), QStringLiteral("Database Error"));
        leaveOpen(where);
        QCoreApplication::processEvents();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(!db::inTransaction());

        {
            db::Transaction tx;
            addVendor(QStringLiteral("Kept"));
            tx.commit();
        }
        QCOMPARE(committedVendors(), QStringList{QStringLiteral("Kept")});
        QCOMPARE(msgs.seen().size(), 1);
    }

    void abandonedGuardIsOutOfLaterTransactions()
    {
        fx::TestDb database(false);
        auto stale = std::make_unique<db::Transaction>();
        addVendor(QStringLiteral("Lost"));
        db::abandonTransaction();
        QVERIFY(!db::inTransaction());
        db::Transaction tx;
        addVendor(QStringLiteral("Kept"));
        QVERIFY_THROWS_EXCEPTION(db::Error, stale->commit());
        stale.reset(); // ends nothing of the transaction open now
        QVERIFY(db::inTransaction());
        tx.commit();
        QCOMPARE(committedVendors(), QStringList{QStringLiteral("Kept")});
    }
};

QTEST_MAIN(tst_guarded)
#include "tst_guarded.moc"
