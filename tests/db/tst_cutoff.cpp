// A workstation, a process of its own, whose database files another program (this process)
// removes, moves or replaces under it, or whose locks it drops itself: every save it reports
// done is in the file the other program reads, no transaction stays open, and a file put in
// the database's place keeps its own rows.
#include "ChildProcess.h"
#include "Fixture.h"
#include "OutsideProgram.h"

#include "db/Database.h"
#include "db/FileWatch.h"
#include "platform/MessageBox.h"
#include "platform/TransactionWatch.h"
#include "platform/Ui.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

const char *kFileVar = "VARNOCK_CUTOFF_FILE";
const QByteArray kReply = QByteArrayLiteral("@workstation ");

class WorkstationProcess : public fx::ChildProcess {
public:
    explicit WorkstationProcess(const QString &file)
        : ChildProcess(QStringLiteral("the workstation"), QStringLiteral("workstation"), kReply, {{QLatin1String(kFileVar), file}})
    {
    }
};

// One write transaction adding a row of that name; true when it reported itself done.
bool save(const QString &name, QString *error = nullptr)
{
    try {
        db::Transaction tx;
        db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES (?)"), {name});
        tx.commit();
        return true;
    } catch (const db::Error &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

// How long a workstation's step may take to get its work done before the test gives up on it:
// far beyond a healthy run on a busy machine, and within the test function's own watchdog.
constexpr int kWatchdogMs = 40000;

// Saves named "ws <kind> <i>" until `count` are reported done (or the watchdog is up), `before`
// run ahead of each; the names of the saves reported done and how many were refused. Where the
// file could not be opened again (another program's files came and went as it opened), the
// program would end: it is started again, as its user would.
QJsonObject savesUntil(const QString &kind, int count, const std::function<void(int)> &before = {})
{
    QJsonArray done;
    int refused = 0, restarted = 0;
    const QDeadlineTimer watchdog(kWatchdogMs);
    for (int i = 0; done.size() < count && !watchdog.hasExpired(); ++i) {
        if (!db::isOpen()) {
            try {
                db::open(qEnvironmentVariable(kFileVar));
                ++restarted;
            } catch (const db::Error &) {
                ++refused;
                continue;
            }
        }
        if (before)
            before(i);
        const QString name = QStringLiteral("ws %1 %2").arg(kind).arg(i);
        if (save(name))
            done << name;
        else
            ++refused;
    }
    return {{QStringLiteral("saved"), done}, {QStringLiteral("refused"), refused}, {QStringLiteral("restarted"), restarted}};
}

// Saves made as a window makes them (guarded, its box taken down) until `count` are reported
// done and the file `until` is there, or the watchdog is up; where the program would close (the
// file cannot be opened again) it is started again. Gives the saves reported done, those whose
// box said nothing was saved, the words of every refusal, and how many times it started again.
QJsonObject windowSavesUntil(const QString &kind, int count, const QString &until, const QString &file)
{
    QJsonArray done, saidNotSaved;
    QMap<QString, int> said;
    int refused = 0, restarted = 0;
    QString box;
    Msg::setHandler([&](const Msg::Request &r) {
        box += r.text + QLatin1Char('\n');
        return Msg::Answer::OK;
    });
    const QDeadlineTimer watchdog(kWatchdogMs);
    for (int i = 0; (done.size() < count || !QFileInfo::exists(until)) && !watchdog.hasExpired(); ++i) {
        if (!db::isOpen()) {
            TransactionWatch::reset();
            try {
                db::open(file);
                ++restarted;
            } catch (const db::Error &e) {
                ++said[e.message().section(QLatin1Char('\n'), -1)];
                continue;
            }
        }
        const QString name = QStringLiteral("ws %1 %2").arg(kind).arg(i);
        box.clear();
        if (guarded([&] {
                db::Transaction tx;
                db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES (?)"), {name});
                tx.commit();
            })) {
            done << name;
            continue;
        }
        ++refused;
        // Counted by their words, the file's name left out.
        QString words = box;
        words.replace(QDir::toNativeSeparators(file), QStringLiteral("<file>"));
        ++said[words.simplified().left(400)];
        if (box.contains(QLatin1String("nothing was saved")) || box.contains(QLatin1String("not saved")))
            saidNotSaved << name;
    }
    Msg::setHandler({});
    QJsonObject words;
    for (auto it = said.cbegin(); it != said.cend(); ++it)
        words[it.key()] = it.value();
    return {{QStringLiteral("saved"), done}, {QStringLiteral("saidNotSaved"), saidNotSaved}, {QStringLiteral("refused"), refused},
        {QStringLiteral("said"), words}, {QStringLiteral("restarted"), restarted}};
}

// What the workstation does with a step. "save <name>" is a save; "look" is the idle beat's
// look at the files (and the cause it would say), "mend" its opening of the file again, "drop"
// a close of the file elsewhere in the process, which drops its locks; "churn <n>" saves until n are
// reported done, opening and closing the database file itself every few saves, and answers the
// saves done; "thread <n>" saves as a window does until n are reported done, beside a thread
// that opens and closes the database file every 2 ms.
QJsonObject workstationStep(const QString &step, const QString &arg)
{
    QJsonObject out;
    if (step == QLatin1String("save")) {
        QString error;
        out[QStringLiteral("done")] = save(arg, &error);
        out[QStringLiteral("error")] = error;
    } else if (step == QLatin1String("look")) {
        out[QStringLiteral("inPlace")] = db::filesInPlace();
        out[QStringLiteral("cause")] = db::cutOffCause();
    } else if (step == QLatin1String("drop")) {
        // A descriptor of the database file opened and closed elsewhere in the process.
        QFile stray(db::fileName());
        stray.open(QIODevice::ReadOnly);
        stray.close();
    } else if (step == QLatin1String("mend")) {
        // "mend <suffix> <log>": stopped (as a suspended session is) right before and right after
        // its rename of the file of that suffix, a line added to the log before each stop.
        if (!arg.isEmpty())
            db::filewatch::setRenameHookForTests(
                [suffix = arg.section(QLatin1Char(' '), 0, 0), log = arg.section(QLatin1Char(' '), 1)](
                    db::filewatch::RenameStep, const QString &file) {
                    if (!file.endsWith(suffix))
                        return;
                    QFile stops(log);
                    if (stops.open(QIODevice::Append))
                        stops.write("stopped\n");
                    stops.close();
                    ::raise(SIGSTOP);
                });
        out[QStringLiteral("reopened")] = db::reopenAfterCutOff();
        db::filewatch::setRenameHookForTests({});
        out[QStringLiteral("note")] = db::reopenNote();
    } else if (step == QLatin1String("thread")) {
        // A thread of the process opens and closes the database file every 2 ms while this one
        // saves as a window does until `arg` ("<saves> <file>") saves are reported done and the
        // file is there.
        std::atomic<bool> stop = false;
        const QString file = db::fileName();
        const QByteArray path = QFile::encodeName(file);
        std::thread closer([&] {
            while (!stop) {
                const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        out = windowSavesUntil(QStringLiteral("thread"), arg.section(QLatin1Char(' '), 0, 0).toInt(),
            arg.section(QLatin1Char(' '), 1), file);
        stop = true;
        closer.join();
    } else if (step == QLatin1String("write")) {
        // Another writer: saves until it is killed.
        for (int i = 0;; ++i)
            save(QStringLiteral("writer %1 %2").arg(::getpid()).arg(i));
    } else if (step == QLatin1String("churn")) {
        out = savesUntil(QStringLiteral("churn"), arg.toInt(), [](int i) {
            if (i % 5 == 4) {
                QFile stray(db::fileName());
                stray.open(QIODevice::ReadOnly);
                stray.close();
            }
        });
    }
    out[QStringLiteral("inTransaction")] = db::inTransaction();
    return out;
}

// Another program's look at the workstation's rows: opened through SQLite, read, closed again.
QStringList rowsOutside(const QString &file, const char *sql = "SELECT Name FROM UserType WHERE Name LIKE 'ws %' OR Name "
                                                               "LIKE 'copy %' ORDER BY rowid")
{
    return fx::rowsOutside(file, sql);
}

// The saves a workstation reported done that another program does not find in the file.
QStringList savesLost(const QJsonObject &reply, const QString &file, qsizetype *reported)
{
    const QStringList stored = rowsOutside(file);
    const QJsonArray saved = reply[QStringLiteral("saved")].toArray();
    *reported = saved.size();
    QStringList missing;
    for (const QJsonValue &v : saved)
        if (!stored.contains(v.toString()))
            missing << v.toString();
    return missing;
}

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The inodes of the files set aside beside the database whose name ends with `suffix`.
QList<ino_t> setAside(const QDir &dir, const QString &suffix)
{
    QList<ino_t> out;
    for (const QString &name : dir.entryList({QStringLiteral("varnock.db%1-set-aside-*").arg(suffix)}))
        out << inodeOf(dir.filePath(name));
    return out;
}

// Waits, as the machine takes its time, until `done`; false once the watchdog is up. The event
// loop does not run meanwhile: this process's own idle look at the files waits for the test.
bool waitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer watchdog(kWatchdogMs);
    while (!done()) {
        if (watchdog.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool moveFiles(const QString &from, const QString &to)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        if (QFile::exists(from + QLatin1String(suffix))
            && !QFile::rename(from + QLatin1String(suffix), to + QLatin1String(suffix)))
            return false;
    return true;
}

} // namespace

class tst_cutoff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    void everySaveReportedDoneIsInTheFile_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("byTheIdleCheck");   // mended by the idle beat, or by the next save alone
        QTest::addColumn<bool>("keepsEarlierSave"); // the save before the event is still the file's
        QTest::addColumn<QString>("cause");         // as the refusal or the look says it
        const QString moved = QStringLiteral("removed, replaced or moved");
        for (const bool idle : {true, false}) {
            const char *mend = idle ? "mended by the idle check" : "mended by the next save";
            QTest::newRow(qPrintable(QStringLiteral("WAL removed, %1").arg(QLatin1String(mend))))
                << "wal removed" << idle << false << moved;
            QTest::newRow(qPrintable(QStringLiteral("index removed, %1").arg(QLatin1String(mend))))
                << "shm removed" << idle << true << moved;
            QTest::newRow(qPrintable(QStringLiteral("moved away and back, %1").arg(QLatin1String(mend))))
                << "moved" << idle << true << moved;
            QTest::newRow(qPrintable(QStringLiteral("replaced by rename, %1").arg(QLatin1String(mend))))
                << "replaced" << idle << false << moved;
            // The other program, the last user once the locks went, took the WAL and index away.
            QTest::newRow(qPrintable(QStringLiteral("locks lost and the files beside it gone, %1").arg(QLatin1String(mend))))
                << "locks lost" << idle << true << "lost its locks on the database file";
        }
    }

    // The workstation saves; the event; the workstation notices (its idle look, or a save that
    // is refused); a file moved away comes back; it mends (idle) or just saves again. Another
    // program then reads every save reported done, and, for a replacement, the copy's own rows.
    void everySaveReportedDoneIsInTheFile()
    {
        if (fx::onServer())
            QSKIP("the embedded file only: a server's files are the server's");
        QFETCH(QString, event);
        QFETCH(bool, byTheIdleCheck);
        QFETCH(bool, keepsEarlierSave);
        QFETCH(QString, cause);
        fx::TestDb made(false);
        db::close();
        const QString file = made.file();
        const QString away = QDir(made.dir()).filePath(QStringLiteral("away.db"));
        QStringList expected;
        if (event == QLatin1String("replaced")) {
            // A copy with rows of its own, and so of another page layout.
            QVERIFY(QFile::copy(file, away));
            const QString error = fx::execOutside(away,
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO UserType (Name) SELECT 'copy ' || i || ' ' || printf('%.200c', 'x') FROM n");
            QVERIFY2(error.isEmpty(), qPrintable(error));
            expected = rowsOutside(away);
            QCOMPARE(expected.size(), 300);
        }

        WorkstationProcess w(file);
        QJsonObject reply;
        // Each step answers whether a transaction is open after it.
        auto ask = [&](const QString &step, const QString &arg = {}) {
            reply = w.ask(step, arg);
            return !reply[QStringLiteral("inTransaction")].toBool(true);
        };
        auto said = [&] { return reply[QStringLiteral("error")].toString() + reply[QStringLiteral("note")].toString(); };
        QVERIFY(ask(QStringLiteral("save"), QStringLiteral("ws before")));
        QVERIFY2(reply[QStringLiteral("done")].toBool(), qPrintable(said()));
        if (keepsEarlierSave)
            expected << QStringLiteral("ws before");

        if (event == QLatin1String("wal removed"))
            QVERIFY(QFile::remove(file + QLatin1String("-wal")));
        else if (event == QLatin1String("shm removed"))
            QVERIFY(QFile::remove(file + QLatin1String("-shm")));
        else if (event == QLatin1String("moved"))
            QVERIFY(moveFiles(file, away));
        else if (event == QLatin1String("locks lost")) {
            QVERIFY(ask(QStringLiteral("drop")));
            QCOMPARE(rowsOutside(file), expected);
            QVERIFY(!QFileInfo::exists(file + QLatin1String("-wal")));
        } else
            QVERIFY(::rename(QFile::encodeName(away).constData(), QFile::encodeName(file).constData()) == 0);

        if (byTheIdleCheck) {
            QVERIFY(ask(QStringLiteral("look")));
            QCOMPARE(reply[QStringLiteral("inPlace")].toBool(), false);
            QVERIFY2(reply[QStringLiteral("cause")].toString().contains(cause), qPrintable(reply[QStringLiteral("cause")].toString()));
        } else {
            QVERIFY(ask(QStringLiteral("save"), QStringLiteral("ws refused")));
            QCOMPARE(reply[QStringLiteral("done")].toBool(), false);
            QVERIFY2(said().contains(cause), qPrintable(said()));
        }
        if (event == QLatin1String("moved"))
            QVERIFY(moveFiles(away, file));
        if (byTheIdleCheck) {
            QVERIFY(ask(QStringLiteral("mend")));
            QVERIFY2(reply[QStringLiteral("reopened")].toBool(), qPrintable(said()));
        }
        for (const QString &name : {QStringLiteral("ws after"), QStringLiteral("ws after, again")}) {
            QVERIFY2(ask(QStringLiteral("save"), name), qPrintable(name));
            QVERIFY2(reply[QStringLiteral("done")].toBool(), qPrintable(name + QStringLiteral(": ") + said()));
            expected << name;
        }

        QCOMPARE(rowsOutside(file), expected);
        QVERIFY2(w.quit(), qPrintable(w.output()));
        QCOMPARE(rowsOutside(file), expected);
        QCOMPARE(rowsOutside(file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        if (event == QLatin1String("replaced"))
            QCOMPARE(QDir(made.dir()).entryList({QStringLiteral("varnock.db-wal-set-aside-*")}).size(), 1);
    }

    void aMendStoppedInItsSetAsideMovesNoFileInUse_data()
    {
        QTest::addColumn<QString>("stoppedAt");
        QTest::newRow("the WAL's rename") << "-wal";
        QTest::newRow("the index's rename") << "-shm";
    }
    // A copy renamed in. The workstation, mending, has looked at its files under the turn and is
    // stopped (a suspended session) right before its rename of a stale one; this process, a
    // second workstation, passes it once the turn's wait is up, sets the replaced file's WAL and
    // index aside, opens the copy and saves. The first goes on and is stopped again right after
    // its rename while the second saves, then goes on. Nothing the copy's workstations use is
    // moved: the second is never cut off, and every save reported done is in the copy, or, made
    // before the copy came, in the replaced file with the WAL set aside beside it.
    void aMendStoppedInItsSetAsideMovesNoFileInUse()
    {
        if (fx::onServer())
            QSKIP("the embedded file only: a server's files are the server's");
        QFETCH(QString, stoppedAt);
        fx::TestDb made(false);
        db::close();
        const QString file = made.file();
        const QDir dir(made.dir());
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        const QString replaced = dir.filePath(QStringLiteral("replaced.db"));
        const QString stops = dir.filePath(QStringLiteral("stops"));
        QVERIFY(QFile::copy(file, copy));

        WorkstationProcess w(file);
        QVERIFY2(w.ask(QStringLiteral("save"), QStringLiteral("ws before"))[QStringLiteral("done")].toBool(), qPrintable(w.output()));
        db::open(file);
        QVERIFY(save(QStringLiteral("ws second before")));
        const ino_t replacedWal = inodeOf(file + QStringLiteral("-wal"));
        const ino_t replacedIndex = inodeOf(file + QStringLiteral("-shm"));
        // The replaced file stays reachable, to read what was saved into it.
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(replaced).constData()) == 0);
        QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0);
        QCOMPARE(w.ask(QStringLiteral("look"))[QStringLiteral("inPlace")].toBool(true), false);

        auto stoppedTimes = [&](int times) {
            return waitUntil([&] {
                QFile log(stops);
                return log.open(QIODevice::ReadOnly) && log.readAll().count('\n') == times && w.stopped();
            });
        };
        w.send(QStringLiteral("mend"), stoppedAt + QLatin1Char(' ') + stops);
        QVERIFY2(stoppedTimes(1), qPrintable(w.output()));
        QCOMPARE(db::filesInPlace(), false);
        QVERIFY2(db::reopenAfterCutOff(), qPrintable(db::reopenNote()));
        QString error;
        QVERIFY2(save(QStringLiteral("ws second after 1"), &error), qPrintable(error));
        const ino_t copyWal = inodeOf(file + QStringLiteral("-wal"));
        const ino_t copyIndex = inodeOf(file + QStringLiteral("-shm"));

        w.sendSignal(SIGCONT);
        QVERIFY2(stoppedTimes(2), qPrintable(w.output()));
        QVERIFY(db::filesInPlace());
        QVERIFY2(save(QStringLiteral("ws second after 2"), &error), qPrintable(error));
        w.sendSignal(SIGCONT);
        const QJsonObject mended = w.answer();
        QVERIFY2(mended[QStringLiteral("reopened")].toBool(), qPrintable(mended[QStringLiteral("note")].toString()));
        QVERIFY(!mended[QStringLiteral("inTransaction")].toBool(true));
        const QJsonObject saved = w.ask(QStringLiteral("save"), QStringLiteral("ws after"));
        QVERIFY2(saved[QStringLiteral("done")].toBool(), qPrintable(saved[QStringLiteral("error")].toString()));
        // The next look leaves the copy's files in place.
        QVERIFY(w.ask(QStringLiteral("look"))[QStringLiteral("inPlace")].toBool());
        QVERIFY(db::filesInPlace());
        QVERIFY2(save(QStringLiteral("ws second after 3"), &error), qPrintable(error));
        QCOMPARE(inodeOf(file + QStringLiteral("-wal")), copyWal);
        QCOMPARE(inodeOf(file + QStringLiteral("-shm")), copyIndex);
        QVERIFY2(w.quit(), qPrintable(w.output()));
        db::close();

        QCOMPARE(setAside(dir, QStringLiteral("-wal")), QList<ino_t>{replacedWal});
        QCOMPARE(setAside(dir, QStringLiteral("-shm")), QList<ino_t>{replacedIndex});
        QCOMPARE(rowsOutside(file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        QCOMPARE(rowsOutside(file),
            (QStringList{QStringLiteral("ws second after 1"), QStringLiteral("ws second after 2"), QStringLiteral("ws after"),
                QStringLiteral("ws second after 3")}));
        // The replaced file read as the README says: its WAL set aside renamed back beside it.
        const QString read = dir.filePath(QStringLiteral("read.db"));
        QVERIFY(QFile::copy(replaced, read));
        QVERIFY(QFile::copy(dir.filePath(dir.entryList({QStringLiteral("varnock.db-wal-set-aside-*")}).value(0)),
            read + QStringLiteral("-wal")));
        QCOMPARE(rowsOutside(read), (QStringList{QStringLiteral("ws before"), QStringLiteral("ws second before")}));
    }

    // The workstation drops its own locks every few saves (a descriptor of the database file
    // opened and closed elsewhere in the process) while another program opens and closes the
    // file as fast as it can, and so takes itself for the last user whenever it may.
    void noSaveReportedDoneIsLostWhenTheLocksGo()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        fx::TestDb made(false);
        db::close();
        const QString file = made.file();
        WorkstationProcess w(file);
        // Open before the other program starts: its opens and closes make and remove the files
        // beside the database, and a start among them may be refused, which is not under test.
        QVERIFY2(w.ask(QStringLiteral("look"))[QStringLiteral("inPlace")].toBool(), qPrintable(w.output()));
        std::atomic<bool> stop = false;
        std::thread other([&] {
            while (!stop)
                rowsOutside(file, "SELECT COUNT(*) FROM UserType");
        });
        // Ten losses of the locks, one every fifth save, however long the machine takes.
        const int saves = 50;
        const QJsonObject reply = w.ask(QStringLiteral("churn"), QString::number(saves));
        stop = true;
        other.join();
        QVERIFY(!reply[QStringLiteral("inTransaction")].toBool(true));
        QVERIFY2(w.quit(), qPrintable(w.output()));
        qsizetype saved = 0;
        const QStringList missing = savesLost(reply, file, &saved);
        QVERIFY2(saved == saves, qPrintable(QStringLiteral("%1 saves reported done within the watchdog, %2 refused, %3 started again")
                                                .arg(saved)
                                                .arg(reply[QStringLiteral("refused")].toInt())
                                                .arg(reply[QStringLiteral("restarted")].toInt())));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 saves reported done are not in the file (%3 refused)")
                                                   .arg(missing.size())
                                                   .arg(saved)
                                                   .arg(reply[QStringLiteral("refused")].toInt())));
    }

    // The guarantee under a thread of the workstation that opens and closes the database file
    // every 2 ms, beside a second writer that is killed again and again (at any point of its
    // saves, its locks and WAL frames left as they fall), the workstation saving as a window
    // does (and started again where it would close): no save reported done is missing, none a
    // box said was not saved is in the file, and every refusal names the lost locks.
    void noSaveReportedDoneIsLostUnderAClosingThread()
    {
        if (fx::onServer())
            QSKIP("the embedded file only");
        fx::TestDb made(false);
        db::close();
        const QString file = made.file();
        WorkstationProcess w(file);
        // Twenty saves reported done, beside ten writers killed, however long the machine takes.
        const int saves = 20, writers = 10;
        const QString enough = QDir(made.dir()).filePath(QStringLiteral("enough"));
        w.send(QStringLiteral("thread"), QStringLiteral("%1 %2").arg(saves).arg(enough));
        int killed = 0;
        while (!w.answered(0)) {
            WorkstationProcess writer(file);
            writer.send(QStringLiteral("write"));
            QTest::qWait(100 + QRandomGenerator::global()->bounded(400));
            writer.killNow();
            if (++killed == writers) {
                QFile made(enough);
                QVERIFY(made.open(QIODevice::WriteOnly));
            }
        }
        const QJsonObject reply = w.answer();
        QVERIFY(!reply[QStringLiteral("inTransaction")].toBool(true));
        QVERIFY2(w.quit(), qPrintable(w.output()));
        QCOMPARE(rowsOutside(file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
        qsizetype saved = 0;
        const QStringList missing = savesLost(reply, file, &saved);
        const QJsonObject said = reply[QStringLiteral("said")].toObject();
        QString words;
        for (auto it = said.begin(); it != said.end(); ++it)
            words += QStringLiteral("%1 x %2\n").arg(it.value().toInt()).arg(it.key());
        QVERIFY2(saved >= saves, qPrintable(QStringLiteral("%1 saves reported done within the watchdog; refused:\n%2")
                                                .arg(saved)
                                                .arg(words)));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 saves reported done are not in the file (%3 refused, "
                                                              "%4 writers killed)")
                                                   .arg(missing.size())
                                                   .arg(saved)
                                                   .arg(reply[QStringLiteral("refused")].toInt())
                                                   .arg(killed)));
        const QStringList stored = rowsOutside(file);
        for (const QJsonValue &v : reply[QStringLiteral("saidNotSaved")].toArray())
            QVERIFY2(!stored.contains(v.toString()), qPrintable(v.toString() + QStringLiteral(" was said not saved, and is stored")));
        // Nothing was moved: no refusal says so.
        for (const QString &text : said.keys())
            QVERIFY2(!text.contains(QLatin1String("removed, replaced or moved")) && !text.contains(QLatin1String("no longer the one")),
                qPrintable(words));
        qInfo("%lld saves reported done, all in the file; %d refused; %d started again; %d writers killed", qlonglong(saved),
            reply[QStringLiteral("refused")].toInt(), reply[QStringLiteral("restarted")].toInt(), killed);
    }

    // The workstation, run by the tests above in a process of its own.
    void workstation()
    {
        if (!qEnvironmentVariableIsSet(kFileVar))
            QSKIP("run by the tests above as the workstation");
        db::open(qEnvironmentVariable(kFileVar));
        fx::answerSteps(kReply, workstationStep);
        db::close();
    }
};

QTEST_MAIN(tst_cutoff)
#include "tst_cutoff.moc"
