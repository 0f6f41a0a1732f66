// Writers of one SQLite file take turns in the order they came: three program processes, the
// first holding its write transaction while the other two line up behind it, one after the
// other. Once the first commits, the two write in the order they lined up (SQLite's own busy
// handler would let whichever happened to look first go).
#include "Fixture.h"

#include "db/Database.h"
#include "shell/core/MainMod.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Carries the connect text to each writer process; writer() runs only when it is set.
const char *kConnectVar = "VARNOCK_WRITERQUEUE_DB";
// Lines a writer prints with this prefix carry its JSON reply; any other output is kept for
// failure messages.
const QByteArray kReply = QByteArrayLiteral("@writer ");

// Runs this same test program as a child process whose writer() test reads steps from stdin and
// answers one JSON line per step.
class Writer {
public:
    Writer(const QString &connectText, const QString &scratch)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kConnectVar), connectText);
        // All three writers share one scratch directory as their temporary directory.
        env.insert(QStringLiteral("TMPDIR"), scratch);
        env.remove(QStringLiteral("VARNOCK_TEST_LOG_DIR"));
        m_process.setProcessEnvironment(env);
        // QtTest runs only the test function named on the command line, here writer().
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("writer")});
    }
    ~Writer()
    {
        // A writer still running when the test ends is killed rather than left behind.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    void send(const QString &step, const QString &arg = {})
    {
        // One step per line, e.g. "hold first\n"; a step without an argument is sent as "ready
        // \n".
        m_process.write((step + QLatin1Char(' ') + arg + QLatin1Char('\n')).toUtf8());
        // On its way now: the test may next wait on something else than this process.
        m_process.waitForBytesWritten(30000);
    }
    QJsonObject answer()
    {
        // Waits up to 60 s, polling every 200 ms, and skips lines that are not replies.
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                m_output += line;
                if (line.startsWith(kReply))
                    return QJsonDocument::fromJson(line.mid(kReply.size())).object();
            }
            if (m_process.state() == QProcess::NotRunning)
                break;
            m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
        }
        m_output += m_process.readAll();
        // Records the failure with everything the writer printed; the empty object returned makes
        // the caller's lookups read false.
        QTest::qFail(qPrintable(QStringLiteral("a writer did not answer:\n%1").arg(output())), __FILE__, __LINE__);
        return {};
    }
    bool quit()
    {
        // Closing stdin ends the writer's read loop, so it closes the database and exits; quit
        // succeeds only on a normal exit with code 0.
        m_process.closeWriteChannel();
        const bool ended = m_process.waitForFinished(30000);
        m_output += m_process.readAll();
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    QString output() { return QString::fromUtf8(m_output) + QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The tickets drawn so far, from the turns file beside the database.
quint64 ticketsDrawn(const QString &databaseFile)
{
    // The count is the first 8 bytes of "<database>.turns", read as a native-endian integer; a
    // missing or short file reads as 0.
    QFile f(databaseFile + QStringLiteral(".turns"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    quint64 n = 0;
    if (f.read(reinterpret_cast<char *>(&n), sizeof n) != qint64(sizeof n))
        return 0;
    return n;
}

bool waitForTicket(const QString &databaseFile, quint64 count)
{
    const QDeadlineTimer deadline(30000);
    // Polls every 5 ms for up to 30 s.
    while (ticketsDrawn(databaseFile) < count)
        if (deadline.hasExpired())
            return false;
        else
            QThread::msleep(5);
    return true;
}

} // namespace

class tst_writerqueue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    void writersGoInTheOrderTheyCame()
    {
        // Skipped on a server, where writers wait on rows rather than on the file's turns.
        if (fx::onServer())
            QSKIP("the turns are the file's; a server's writers wait on rows");
        fx::TestDb testDb;
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        Writer first(testDb.connectText(), scratch.path()), second(testDb.connectText(), scratch.path()),
            third(testDb.connectText(), scratch.path());
        // Each writer must answer "ready" before the holding starts, so all three are running
        // first.
        for (Writer *w : {&first, &second, &third}) {
            w->send(QStringLiteral("ready"));
            QVERIFY(w->answer()[QStringLiteral("ready")].toBool());
        }
        // The first opens a write transaction, inserts "first", and keeps it open.
        first.send(QStringLiteral("hold"), QStringLiteral("first"));
        QVERIFY(first.answer()[QStringLiteral("holding")].toBool());
        const quint64 drawn = ticketsDrawn(testDb.file());
        // Holding the write drew at least one ticket.
        QVERIFY(drawn > 0);
        // The second lines up, then the third behind it.
        second.send(QStringLiteral("write"), QStringLiteral("second"));
        // Waiting for the second's ticket before sending the third fixes the order they line up
        // in; without it the two could draw tickets in either order.
        QVERIFY(waitForTicket(testDb.file(), drawn + 1));
        third.send(QStringLiteral("write"), QStringLiteral("third"));
        QVERIFY(waitForTicket(testDb.file(), drawn + 2));
        first.send(QStringLiteral("commit"));
        QVERIFY(first.answer()[QStringLiteral("committed")].toBool());
        QVERIFY2(second.answer()[QStringLiteral("written")].toBool(), qPrintable(second.output()));
        QVERIFY2(third.answer()[QStringLiteral("written")].toBool(), qPrintable(third.output()));
        // Rows in ID order show the order the three writes went in.
        QCOMPARE(db::column(QStringLiteral("SELECT Customer FROM Orders ORDER BY ID")),
            (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
        for (Writer *w : {&first, &second, &third})
            QVERIFY2(w->quit(), qPrintable(w->output()));
    }

    // A writer, run by the test above in a process of its own.
    void writer()
    {
        // Skipped in ordinary runs.
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by writersGoInTheOrderTheyCame as a writer");
        MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
        MainMod::OpenDatabase(QDir::currentPath());
        {
            // The held transaction lives across lines; the block ends it before db::close.
            std::unique_ptr<db::Transaction> held;
            for (std::string line; std::getline(std::cin, line);) {
                const QString text = QString::fromStdString(line);
                // The step is the first word and the argument everything after the first space, so
                // "ready " gives an empty argument.
                const QString step = text.section(QLatin1Char(' '), 0, 0), arg = text.section(QLatin1Char(' '), 1);
                QJsonObject out;
                try {
                    if (step == QLatin1String("ready")) {
                        out[QStringLiteral("ready")] = true;
                    } else if (step == QLatin1String("hold")) {
                        held = std::make_unique<db::Transaction>();
                        db::insert(QStringLiteral("Orders"), QStringLiteral("INSERT INTO Orders (Customer) VALUES (?)"), {arg});
                        out[QStringLiteral("holding")] = true;
                    } else if (step == QLatin1String("commit")) {
                        held->commit();
                        held.reset();
                        out[QStringLiteral("committed")] = true;
                    } else if (step == QLatin1String("write")) {
                        // Its answer comes only once this commits, so the test reads the second's
                        // and third's answers after the first's commit.
                        db::Transaction tx;
                        db::insert(QStringLiteral("Orders"), QStringLiteral("INSERT INTO Orders (Customer) VALUES (?)"), {arg});
                        tx.commit();
                        out[QStringLiteral("written")] = true;
                    }
                } catch (const db::Error &e) {
                    // A failing step still answers, with an "error" field, so the test reads a
                    // reply without "written" rather than waiting until it times out.
                    out[QStringLiteral("error")] = e.message();
                }
                std::fprintf(stdout, "%s%s\n", kReply.constData(), QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
                // Flushed so the parent sees each reply as soon as it is written, not when the
                // process ends.
                std::fflush(stdout);
            }
        }
        // Reached once stdin closes.
        db::close();
    }
};

QTEST_MAIN(tst_writerqueue)
#include "tst_writerqueue.moc"
