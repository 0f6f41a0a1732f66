// Writers of one SQLite file, each a process of its own, waiting for its write lock: one that
// has waited long marks itself in the side file and goes before the writers that came later,
// and a writer that dies leaves no mark behind.
#include "ChildProcess.h"
#include "Fixture.h"

#include "db/Database.h"
#include "db/FairWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

const char *kFileVar = "VARNOCK_FAIRWAIT_FILE";
const QByteArray kReply = QByteArrayLiteral("@writer ");

class Writer : public fx::ChildProcess {
public:
    explicit Writer(const QString &file)
        : ChildProcess(QStringLiteral("a writer"), QStringLiteral("writer"), kReply, {{QLatin1String(kFileVar), file}})
    {
    }
};

// What a writer process does with a step: "hold" begins a write transaction and keeps it open
// until "commit"; "save <name>" is a whole write transaction that answers where its row came
// among the rows written so far.
class WriterSteps {
public:
    QJsonObject run(const QString &step, const QString &arg)
    {
        QJsonObject out;
        try {
            if (step == QLatin1String("hold")) {
                m_tx = std::make_unique<db::Transaction>();
                add(QStringLiteral("held"));
            } else if (step == QLatin1String("commit")) {
                m_tx->commit();
                m_tx.reset();
            } else if (step == QLatin1String("save")) {
                db::Transaction tx;
                out[QStringLiteral("place")] = add(arg);
                tx.commit();
            }
        } catch (const db::Error &e) {
            out[QStringLiteral("error")] = e.message();
        }
        return out;
    }

private:
    static int add(const QString &name)
    {
        const int place = db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name LIKE 'writer %'")).toInt();
        db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES (?)"), {QStringLiteral("writer ") + name});
        return place;
    }

    std::unique_ptr<db::Transaction> m_tx;
};

// Waits (generously) until `done`.
bool waitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(8000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

class tst_fairwait : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    // H holds the write lock; A waits for it and marks itself once it has waited long; B comes
    // after and lets A in first, marking itself below A as its own wait grows. When H commits,
    // A's save goes before B's, whichever of them looks first.
    void aLongWaiterGoesBeforeLaterWriters()
    {
        if (fx::onServer())
            QSKIP("the write lock of the file engine");
        fx::TestDb testDb(false);
        Writer h(testDb.file()), a(testDb.file()), b(testDb.file());
        QVERIFY2(h.ask(QStringLiteral("hold")).isEmpty(), qPrintable(h.output()));
        a.send(QStringLiteral("save"), QStringLiteral("A"));
        QVERIFY2(waitUntil([] { return !db::fairwait::marks().isEmpty(); }), qPrintable(a.output()));
        b.send(QStringLiteral("save"), QStringLiteral("B"));
        QVERIFY2(waitUntil([] { return db::fairwait::marks().size() == 2; }), qPrintable(b.output()));
        QVERIFY2(h.ask(QStringLiteral("commit")).isEmpty(), qPrintable(h.output()));

        const QJsonObject ofA = a.answer(), ofB = b.answer();
        QVERIFY2(!ofA.contains(QStringLiteral("error")), qPrintable(ofA.value(QStringLiteral("error")).toString()));
        QVERIFY2(!ofB.contains(QStringLiteral("error")), qPrintable(ofB.value(QStringLiteral("error")).toString()));
        QCOMPARE(ofA.value(QStringLiteral("place")).toInt(), 1);
        QCOMPARE(ofB.value(QStringLiteral("place")).toInt(), 2);
        QCOMPARE(db::column(QStringLiteral("SELECT Name FROM UserType WHERE Name LIKE 'writer %' ORDER BY rowid")),
            (QStringList{QStringLiteral("writer held"), QStringLiteral("writer A"), QStringLiteral("writer B")}));
        // Each dropped its mark once it was in.
        QVERIFY(db::fairwait::marks().isEmpty());
        QVERIFY2(h.quit(), qPrintable(h.output()));
        QVERIFY2(a.quit(), qPrintable(a.output()));
        QVERIFY2(b.quit(), qPrintable(b.output()));
    }

    // A long waiter killed while B lets it in first: the kernel drops its mark with its
    // descriptor, and B goes when H commits.
    void aWaiterThatDiesLeavesNoMark()
    {
        if (fx::onServer())
            QSKIP("the write lock of the file engine");
        fx::TestDb testDb(false);
        Writer h(testDb.file()), b(testDb.file());
        auto a = std::make_unique<Writer>(testDb.file());
        QVERIFY2(h.ask(QStringLiteral("hold")).isEmpty(), qPrintable(h.output()));
        a->send(QStringLiteral("save"), QStringLiteral("A"));
        QVERIFY2(waitUntil([] { return !db::fairwait::marks().isEmpty(); }), qPrintable(a->output()));
        b.send(QStringLiteral("save"), QStringLiteral("B"));
        QVERIFY2(waitUntil([] { return db::fairwait::marks().size() == 2; }), qPrintable(b.output()));
        a->killNow();
        a.reset();
        QVERIFY(waitUntil([] { return db::fairwait::marks().size() == 1; }));
        QVERIFY2(h.ask(QStringLiteral("commit")).isEmpty(), qPrintable(h.output()));
        const QJsonObject ofB = b.answer();
        QVERIFY2(!ofB.contains(QStringLiteral("error")), qPrintable(ofB.value(QStringLiteral("error")).toString()));
        QCOMPARE(ofB.value(QStringLiteral("place")).toInt(), 1);
        QVERIFY(db::fairwait::marks().isEmpty());
        QVERIFY2(h.quit(), qPrintable(h.output()));
        QVERIFY2(b.quit(), qPrintable(b.output()));
    }

    // Where the side file cannot be made, writers wait as SQLite lets them: a save waits out
    // another workstation's open write and stores.
    void withoutTheSideFileWritersStillWait()
    {
        if (fx::onServer())
            QSKIP("the write lock of the file engine");
        fx::TestDb testDb(false);
        db::close();
        const QString side = testDb.file() + QStringLiteral("-turn");
        QVERIFY(QFile::remove(side));
        QVERIFY(QDir().mkdir(side)); // a folder by its name: it cannot be opened as a file
        testDb.reopen();
        Writer h(testDb.file());
        QVERIFY2(h.ask(QStringLiteral("hold")).isEmpty(), qPrintable(h.output()));
        h.send(QStringLiteral("commit"));
        db::Transaction tx; // waits for H's commit
        db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('writer here')"));
        tx.commit();
        QVERIFY(h.answer().isEmpty());
        QCOMPARE(db::column(QStringLiteral("SELECT Name FROM UserType WHERE Name LIKE 'writer %' ORDER BY rowid")),
            (QStringList{QStringLiteral("writer held"), QStringLiteral("writer here")}));
        QVERIFY(db::fairwait::marks().isEmpty());
        QVERIFY2(h.quit(), qPrintable(h.output()));
    }

    // A writer, run by the tests above in a process of its own.
    void writer()
    {
        if (!qEnvironmentVariableIsSet(kFileVar))
            QSKIP("run by the tests above as a writer");
        db::open(qEnvironmentVariable(kFileVar));
        {
            WriterSteps steps;
            fx::answerSteps(kReply, [&](const QString &step, const QString &arg) { return steps.run(step, arg); });
        }
        db::close();
    }
};

QTEST_MAIN(tst_fairwait)
#include "tst_fairwait.moc"
