// Writers of one SQLite file, each a process of its own, waiting for its write lock: one that
// has waited long marks itself in the side file and goes before the writers that came later,
// a writer that dies leaves no mark behind, and a mark that stands still (a stopped writer, a
// lock of another program) holds nobody up for more than a step. The side file is made only
// beside a database kept, as the database is, and never through a link or as something else.
#include "ChildProcess.h"
#include "Fixture.h"

#include "db/Database.h"
#include "db/FairWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

// The side file of the database at `file`, as every workstation names it.
QString sideFileOf(const QString &file)
{
    return QFileInfo(file).canonicalFilePath() + QStringLiteral("-turn");
}

// A save of one row on this process's connection; how long it took, in milliseconds.
qint64 timedSave(const QString &name)
{
    QElapsedTimer timer;
    timer.start();
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES (?)"), {QStringLiteral("writer ") + name});
    tx.commit();
    return timer.elapsed();
}

// True when this process has a descriptor open on `path` (by the name it was opened with).
bool processHasOpen(const QString &path)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            return true;
    return false;
}

// Saves that waited out a mark or lock standing still took this long at least (see the tests);
// those that pass it over take a small part of it, however busy the machine.
constexpr qint64 kSavesWaitedOutMs = 15000;

// Waits until `done`, up to a watchdog far beyond a healthy run.
bool waitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(30000);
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

    // A long waiter stopped (SIGSTOP, a suspended session) while it is marked: its mark stays,
    // but stands still, and another writer's save no longer waits until it has waited as long.
    // Once it goes on, its mark moves again and its save goes in.
    void aStoppedWaiterHoldsOthersUpOneStepAtMost()
    {
        if (fx::onServer())
            QSKIP("the write lock of the file engine");
        fx::TestDb testDb(false);
        Writer h(testDb.file()), a(testDb.file());
        QVERIFY2(h.ask(QStringLiteral("hold")).isEmpty(), qPrintable(h.output()));
        a.send(QStringLiteral("save"), QStringLiteral("A"));
        // Three seconds of waiting: sixty steps.
        QVERIFY2(waitUntil([] { return db::fairwait::marks().value(0) >= 60; }), qPrintable(a.output()));
        a.sendSignal(SIGSTOP);
        const QList<int> stopped = db::fairwait::marks();
        QVERIFY2(h.ask(QStringLiteral("commit")).isEmpty(), qPrintable(h.output()));

        // Ten saves go in while it stays stopped. A save that waited such a mark out waited as
        // long as the mark had (three seconds each, thirty for the ten); the watchdog is half of
        // that, and far beyond a healthy run on a busy machine. How long one save is held up
        // (a step at most) is measured in bench/bench_filewatch.
        QStringList expected{QStringLiteral("writer held")};
        qint64 took = 0;
        for (int i = 1; i <= 10; ++i) {
            took += timedSave(QStringLiteral("here %1").arg(i));
            expected << QStringLiteral("writer here %1").arg(i);
        }
        QVERIFY2(took < kSavesWaitedOutMs, qPrintable(QStringLiteral("the saves took %1 ms").arg(took)));
        QCOMPARE(db::fairwait::marks(), stopped);

        a.sendSignal(SIGCONT);
        const QJsonObject ofA = a.answer();
        QVERIFY2(!ofA.contains(QStringLiteral("error")), qPrintable(ofA.value(QStringLiteral("error")).toString()));
        expected << QStringLiteral("writer A");
        QCOMPARE(db::column(QStringLiteral("SELECT Name FROM UserType WHERE Name LIKE 'writer %' ORDER BY rowid")), expected);
        QVERIFY(db::fairwait::marks().isEmpty());
        QVERIFY2(h.quit(), qPrintable(h.output()));
        QVERIFY2(a.quit(), qPrintable(a.output()));
    }

    // Locks on the side file that no waiting writer holds, standing still: another program's
    // (or another user's) shared lock, which needs only read access and is not looked at, and
    // exclusive ones, which are passed over after a step. Saves go on without waiting them out.
    void aLockThatStandsStillHoldsSavesUpOneStepAtMost_data()
    {
        QTest::addColumn<int>("openFor");
        QTest::addColumn<int>("command"); // a lock of an open file, or of the process (naming it)
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("a reader's shared lock on the last byte") << O_RDONLY << F_OFD_SETLK << int(F_RDLCK) << 256 << 1;
        QTest::newRow("an exclusive lock on the last byte") << O_RDWR << F_OFD_SETLK << int(F_WRLCK) << 256 << 1;
        QTest::newRow("an exclusive lock on every byte") << O_RDWR << F_OFD_SETLK << int(F_WRLCK) << 1 << 256;
        QTest::newRow("a process's exclusive lock on the last byte") << O_RDWR << F_SETLK << int(F_WRLCK) << 256 << 1;
    }
    void aLockThatStandsStillHoldsSavesUpOneStepAtMost()
    {
        QFETCH(int, openFor);
        QFETCH(int, command);
        QFETCH(int, type);
        QFETCH(int, start);
        QFETCH(int, length);
        if (fx::onServer())
            QSKIP("the write lock of the file engine");
        fx::TestDb testDb(false);
        // An open file of its own: to the connection's, its locks are another holder's.
        const int fd = ::open(QFile::encodeName(sideFileOf(testDb.file())).constData(), openFor | O_CLOEXEC);
        QVERIFY(fd >= 0);
        struct flock fl = {};
        fl.l_type = short(type);
        fl.l_whence = SEEK_SET;
        fl.l_start = start;
        fl.l_len = length;
        QVERIFY(::fcntl(fd, command, &fl) == 0);

        // Each save waited the whole busy timeout (10 s) for such a lock, thirty seconds for the
        // three; the watchdog is half of that, and far beyond a healthy run on a busy machine.
        qint64 took = 0;
        for (const char *name : {"one", "two", "three"})
            took += timedSave(QLatin1String(name));
        ::close(fd);
        QVERIFY2(took < kSavesWaitedOutMs, qPrintable(QStringLiteral("three saves took %1 ms").arg(took)));
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name LIKE 'writer %'")).toInt(), 3);
    }

    // The side file is made with the database's own permissions (the umask does not narrow
    // them); a name that is a link (followed by nothing), a pipe or the database itself under
    // another name is not opened, and left as it was. Saves go on either way.
    void theSideFileIsAFileOfItsOwn_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<int>("databaseMode");
        QTest::addColumn<bool>("opened");
        QTest::newRow("nothing, database 0600") << "nothing" << 0600 << true;
        QTest::newRow("nothing, database 0660") << "nothing" << 0660 << true;
        QTest::newRow("a dangling link") << "dangling link" << 0644 << false;
        QTest::newRow("a link to a file") << "link to a file" << 0644 << false;
        QTest::newRow("a pipe") << "pipe" << 0644 << false;
        QTest::newRow("the database by another name") << "hard link" << 0644 << false;
    }
    void theSideFileIsAFileOfItsOwn()
    {
        QFETCH(QString, there);
        QFETCH(int, databaseMode);
        QFETCH(bool, opened);
        if (fx::onServer())
            QSKIP("the side file of the file engine");
        fx::TestDb testDb(false);
        db::close();
        const QString side = sideFileOf(testDb.file());
        const QByteArray sideName = QFile::encodeName(side);
        const QString target = testDb.dir() + QStringLiteral("/elsewhere");
        QVERIFY(QFile::remove(side));
        if (there == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(target, side));
        } else if (there == QLatin1String("link to a file")) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
            f.close();
            QVERIFY(QFile::link(target, side));
        } else if (there == QLatin1String("pipe")) {
            QVERIFY(::mkfifo(sideName.constData(), 0644) == 0);
        } else if (there == QLatin1String("hard link")) {
            QVERIFY(::link(QFile::encodeName(testDb.file()).constData(), sideName.constData()) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(testDb.file()).constData(), mode_t(databaseMode)) == 0);
        struct stat before = {};
        ::lstat(sideName.constData(), &before);

        const mode_t savedMask = ::umask(022);
        testDb.reopen();
        ::umask(savedMask);
        QCOMPARE(processHasOpen(side), opened);
        struct stat after = {};
        QVERIFY(::lstat(sideName.constData(), &after) == 0);
        if (opened) {
            QVERIFY(S_ISREG(after.st_mode));
            QCOMPARE(int(after.st_mode & 0777), databaseMode);
        } else {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mode, before.st_mode);
        }
        if (there == QLatin1String("dangling link"))
            QVERIFY(!QFileInfo::exists(target));
        if (there == QLatin1String("link to a file")) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("kept"));
        }
        timedSave(QStringLiteral("after"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = 'writer after'")).toInt(), 1);
    }

    // A file that is refused as a database gets no side file beside it.
    void noSideFileBesideARefusedFile_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("not a database") << QStringList() << "is not a database";
        QTest::newRow("another program's database")
            << QStringList{QStringLiteral("CREATE TABLE invoice (id integer PRIMARY KEY)")} << "holds tables of another program";
        QTest::newRow("a newer Varnock's database")
            << QStringList{QStringLiteral("CREATE TABLE Company (ID integer)"), QStringLiteral("PRAGMA user_version = 999")}
            << "was made by a newer Varnock";
    }
    void noSideFileBesideARefusedFile()
    {
        QFETCH(QStringList, made);
        QFETCH(QString, refusal);
        if (fx::onServer())
            QSKIP("the side file of the file engine");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("other.db"));
        if (made.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else {
            {
                QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                raw.setDatabaseName(file);
                QVERIFY(raw.open());
                QSqlQuery q(raw);
                for (const QString &sql : made)
                    QVERIFY2(q.exec(sql), qPrintable(sql));
                q.finish();
                raw.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }
        try {
            db::open(file);
            QFAIL("the file was taken as a database");
        } catch (const db::Error &e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-turn")));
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

    // The files' turn (one workstation at a time sets its stale files aside or opens the file):
    // made again where the turn file has gone, when the caller had the database open; past a
    // holder that stands still on its byte, taken on the byte after it, so that those who pass
    // still take turns among themselves; gone ahead without, past both.
    void theFilesTurn_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("mayMake");
        QTest::addColumn<QList<int>>("heldBefore"); // bytes from the turn's, held by another open file
        QTest::addColumn<QList<int>>("takenOn");    // the bytes the turn holds
        QTest::newRow("the turn file there") << true << false << QList<int>{} << QList<int>{0};
        QTest::newRow("no turn file at a start") << false << false << QList<int>{} << QList<int>{};
        QTest::newRow("no turn file at a reopen") << false << true << QList<int>{} << QList<int>{0};
        QTest::newRow("a holder that stands still") << true << false << QList<int>{0} << QList<int>{1};
        QTest::newRow("both bytes held") << true << false << QList<int>{0, 1} << QList<int>{};
    }
    void theFilesTurn()
    {
        QFETCH(bool, fileThere);
        QFETCH(bool, mayMake);
        QFETCH(QList<int>, heldBefore);
        QFETCH(QList<int>, takenOn);
        if (fx::onServer())
            QSKIP("the side file of the file engine");
        fx::TestDb testDb(false);
        const QString database = QFileInfo(testDb.file()).canonicalFilePath();
        const QString side = sideFileOf(testDb.file());
        db::close();
        if (!fileThere)
            QVERIFY(QFile::remove(side));
        const off_t turnByte = off_t(1) << 30; // FairWait.cpp's
        auto lockOn = [&](int fd, short type, off_t byte, int command) {
            struct flock fl = {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            fl.l_start = byte;
            fl.l_len = 1;
            const bool done = ::fcntl(fd, command, &fl) == 0;
            return command == F_OFD_GETLK ? done && fl.l_type != F_UNLCK : done;
        };
        // Another workstation's hold, standing still.
        const int other = fileThere ? ::open(QFile::encodeName(side).constData(), O_RDWR | O_CLOEXEC) : -1;
        for (int byte : heldBefore)
            QVERIFY(lockOn(other, F_WRLCK, turnByte + byte, F_OFD_SETLK));
        {
            // The wait is short here: what is under test is where the turn is taken, not how soon.
            db::fairwait::FilesTurn turn(database, 100,
                mayMake ? db::fairwait::FilesTurn::MakeFile::Yes : db::fairwait::FilesTurn::MakeFile::No);
            QCOMPARE(QFileInfo::exists(side), fileThere || mayMake);
            if (QFileInfo::exists(side)) {
                const int look = ::open(QFile::encodeName(side).constData(), O_RDWR | O_CLOEXEC);
                QVERIFY(look >= 0);
                for (int byte : {0, 1})
                    QCOMPARE(lockOn(look, F_RDLCK, turnByte + byte, F_OFD_GETLK), heldBefore.contains(byte) || takenOn.contains(byte));
                ::close(look);
            }
        }
        if (other >= 0)
            ::close(other);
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
