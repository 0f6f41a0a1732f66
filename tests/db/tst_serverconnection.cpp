// On a database server: a connection lost in the middle of a save, the server stopped and
// started again under a workstation (in the middle of its commit too), the connection made
// again, and the report work tables that are each workstation's own.
#include "Fixture.h"

#include "admin/core/ReferenceLists.h"
#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "db/RowsWriter.h"
#include "db/Schema.h"
#include "orders/frmOrderNavigator.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "purchasing/frmVendorEntry.h"
#include "reports/BCMod.h"
#include "reports/core/BoxLabels.h"
#include "shell/core/DbMaintenance.h"
#include "admin/frmListEntry.h"
#include "ReportRecorder.h"
#include "shell/MDI.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <dlfcn.h>
#include <sys/socket.h>
#include <thread>

using Msg::Answer;

namespace {
const char *kWorkstation = "--label-workstation";
const char *kPruner = "--prune-workstation";

// The program runs on a server of its own: a test stops that server and starts it again, which
// would cut off every test program beside it on the suite's server. Made with the suite's own
// script, before the application (whose end still reaches the server) and removed after it.
class OwnServer {
public:
    OwnServer()
    {
        if (!fx::onServer())
            return;
        QByteArray out;
        if (FILE *start = popen(qPrintable(script() + QStringLiteral(" start")), "r")) {
            char line[4096];
            while (std::fgets(line, sizeof line, start))
                out += line;
            pclose(start);
        }
        // export NAME='value'
        for (const QByteArray &line : out.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (!line.startsWith("export ") || eq < 0)
                continue;
            QByteArray value = line.mid(eq + 1).trimmed();
            if (value.startsWith('\'') && value.endsWith('\''))
                value = value.mid(1, value.size() - 2);
            qputenv(line.mid(7, eq - 7).constData(), value);
        }
        m_dir = qEnvironmentVariable("VARNOCK_TEST_PG_DIR");
        if (m_dir.isEmpty() || !m_dir.contains(QLatin1String("varnock-pg."))) {
            std::fprintf(stderr, "the test's own server could not be started:\n%s\n", out.constData());
            std::exit(1);
        }
        // A trigger stops the server under a statement with the server's own pg_ctl, as the
        // server's user: the test's role may run a program there.
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_USER");
        if (user != QLatin1String("postgres"))
            std::system(qPrintable(
                QStringLiteral("psql -X -q -h '%1' -U postgres -d postgres -c 'GRANT pg_execute_server_program TO \"%2\"'")
                    .arg(m_dir, user)));
        if (FILE *config = popen("pg_config --bindir", "r")) {
            char line[4096];
            if (std::fgets(line, sizeof line, config))
                m_bindir = QString::fromLocal8Bit(line).trimmed();
            pclose(config);
        }
        // A session that asks for synchronous_commit waits at each commit for a standby that
        // never comes (a test holds a commit so); the server's default, off, waits for none.
        // Every process of the server reads it as it starts.
        std::system(qPrintable(QStringLiteral("%1 -c \"ALTER SYSTEM SET synchronous_standby_names = 'nobody'\"").arg(psql())));
        if (std::system(qPrintable(QStringLiteral("%1 resume '%2'").arg(script(), m_dir))) != 0) {
            std::fprintf(stderr, "the test's own server could not be started again\n");
            std::exit(1);
        }
    }
    ~OwnServer()
    {
        if (!m_dir.isEmpty())
            std::system(qPrintable(QStringLiteral("%1 stop '%2'").arg(script(), m_dir)));
    }
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    // Stopped at once, as a crash or a pulled cable would (pg_ctl's immediate mode): the
    // sessions end without a word to their programs.
    bool halt() const { return QProcess::execute(script(), {QStringLiteral("halt"), m_dir}) == 0; }
    // Started again as it was.
    bool resume() const { return QProcess::execute(script(), {QStringLiteral("resume"), m_dir}) == 0; }
    // The command that halts the server, for the server itself to run.
    QString haltCommand() const
    {
        return QStringLiteral("%1/pg_ctl -D %2/data -m immediate stop >/dev/null 2>&1").arg(m_bindir, m_dir);
    }
    // What the stopper does once the server is stopped. StartAgainAndPrune: another workstation
    // (this program run again, as the server's administrator) connects first and prunes every
    // mark of a transaction that has ended, then the test's own user may log in again (the test
    // bars it before the save, letIn(false)).
    enum class Then { StayDown, StartAgain, StartAgainAndGiveItsIdAway, StartAgainAndPrune };
    // A shell's command, run beside a workstation: once a session's commit waits (`waitEvent`:
    // for the standby, stored by the server and its answer not yet sent; or in a deferred
    // trigger that sleeps, before its record is written), the server is stopped at once and, as
    // `then` says, started again; and the id of that session's transaction taken by transactions
    // of its own until one has it (an id that never reached the server's disk is given again),
    // as another workstation's saves would take it. It looks for a minute at most (a watchdog),
    // then stops it anyway and ends with 3.
    QString stopOnceACommitWaits(const QString &waitEvent, Then then) const
    {
        QString after;
        if (then != Then::StayDown)
            after = QStringLiteral("%1 resume '%2' >/dev/null 2>&1 || exit 1; ").arg(script(), m_dir);
        if (then == Then::StartAgainAndGiveItsIdAway)
            after += QStringLiteral("[ -z \"$id\" ] || %1 -c \"DO \\$\\$ BEGIN WHILE CAST(CAST(pg_current_xact_id() AS text) AS "
                                    "bigint) < $id LOOP COMMIT; END LOOP; END \\$\\$\" || exit 1; ")
                         .arg(psql());
        if (then == Then::StartAgainAndPrune)
            after += QStringLiteral("'%1' %2 || exit 4; %3 -c \"%4\" || exit 1; ")
                         .arg(QCoreApplication::applicationFilePath(), QLatin1String(kPruner), psql(), letIn(true));
        return QStringLiteral("seen=3; id=; for i in $(seq 1200); do id=\"$(%1 -At -c \"SELECT backend_xid FROM pg_stat_activity "
                              "WHERE wait_event = '%2'\" 2>/dev/null)\"; [ -n \"$id\" ] && { seen=0; break; }; sleep 0.05; "
                              "done; %3 halt '%4' >/dev/null 2>&1 || exit 1; %5exit $seen")
            .arg(psql(), waitEvent, script(), m_dir, after);
    }

    // A shell's command, run beside a workstation: once the session `backend` waits for a lock,
    // the server ends it (and waits until it has gone). A minute at most, then it ends with 3.
    QString endOnceItWaitsForALock(qint64 backend) const
    {
        return QStringLiteral("for i in $(seq 1200); do [ \"$(%1 -At -c \"SELECT pg_terminate_backend(pid, 60000) FROM "
                              "pg_stat_activity WHERE pid = %2 AND wait_event_type = 'Lock'\" 2>/dev/null)\" = t ] && exit 0; "
                              "sleep 0.05; done; exit 3")
            .arg(psql())
            .arg(backend);
    }

    // The test's own user let in (true) or barred: its sessions go on, new ones are refused.
    static QString letIn(bool in)
    {
        return QStringLiteral("ALTER ROLE \\\"%1\\\" %2")
            .arg(qEnvironmentVariable("VARNOCK_TEST_PG_USER"), in ? QStringLiteral("LOGIN") : QStringLiteral("NOLOGIN"));
    }

    // The first line psql gives for `sql`, as the server's administrator.
    QString ask(const QString &sql) const
    {
        QString out;
        if (FILE *p = popen(qPrintable(QStringLiteral("%1 -At -c \"%2\" 2>/dev/null").arg(psql(), sql)), "r")) {
            char line[256];
            if (std::fgets(line, sizeof line, p))
                out = QString::fromLocal8Bit(line).trimmed();
            pclose(p);
        }
        return out;
    }

    // Everything committed so far written to the server's disk, as its administrator (with
    // synchronous_commit off a commit does not wait for it, and a halt loses what it left).
    bool checkpoint() const { return ask(QStringLiteral("CHECKPOINT; SELECT 1")) == QLatin1String("1"); }

private:
    // psql as the server's administrator, on its own database.
    QString psql() const { return QStringLiteral("psql -X -q -h '%1' -U postgres -d postgres").arg(m_dir); }
    static QString script() { return QStringLiteral(VARNOCK_SOURCE_DIR "/scripts/pg-test-server.sh"); }
    QString m_dir;
    QString m_bindir;
};
OwnServer *g_server = nullptr;

// A second workstation: fills its box labels for one item, says so, waits for a line on
// standard input, then prints the item numbers its label table holds.
int labelWorkstation(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const fx::ServerSetting s = fx::testServer();
    db::Server server;
    server.host = s.host;
    server.port = s.port;
    server.database = s.database;
    server.user = s.user;
    try {
        db::open(server);
        BoxLabels::fillItemsShip({qint32(QString::fromLatin1(argv[2]).toInt())}, QStringLiteral("2"));
        std::printf("filled\n");
        std::fflush(stdout);
        QTextStream in(stdin);
        in.readLine();
        QSqlQuery q = BoxLabels::shipLabels();
        QStringList items;
        while (q.next())
            items << q.value(10).toString();
        std::printf("%s\n", qPrintable(items.join(QLatin1Char(','))));
        std::fflush(stdout);
    } catch (const db::Error &e) {
        std::printf("error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

// Another workstation, logged in as the server's administrator, whose connect prunes every mark
// of a transaction that has ended (as a mark aged past the prune would be).
int pruneWorkstation(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const fx::ServerSetting s = fx::testServer();
    db::Server server;
    server.host = s.host;
    server.port = s.port;
    server.database = s.database;
    server.user = QStringLiteral("postgres");
    db::setMarksKeptForTests(0);
    try {
        db::open(server);
        db::close();
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
// What a user the owner let save in the schema is given.
void grantTheTables(const QString &schema, const QString &user)
{
    for (const char *grant :
        {"GRANT USAGE ON SCHEMA \"%1\" TO %2", "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA \"%1\" TO %2",
            "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA \"%1\" TO %2"})
        db::exec(QString::fromLatin1(grant).arg(schema, user));
}

// The test server's database opened as the user with a password.
void openAs(const QString &user)
{
    const fx::ServerSetting s = fx::testServer();
    db::Server server;
    server.host = s.host;
    server.port = s.port;
    server.database = s.database;
    server.user = user;
    server.password = QStringLiteral("KRW");
    db::open(server);
}

} // namespace

class tst_serverconnection : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    bool m_halted = false; // the test stopped the server and has not started it again
    bool m_barred = false; // the test barred its own user from logging in
    int m_connectTimeout = 0;

    // Where the server stops under the workstation.
    enum class Cut { Idle, InsideStatement, InsideManyRowInsert, BeforeStatement, BeforeCommit };

    void resume()
    {
        m_halted = false;
        QVERIFY(g_server->resume());
        fx::forgetServerConnections();
    }

    static qint64 otherCount(const QString &sql) { return fx::otherConnectionScalar(sql).toLongLong(); }

    // Vendor Entry with a new vendor typed, of that city.
    QPointer<frmVendorEntry> vendorTyped(const QString &city)
    {
        QPointer<frmVendorEntry> w = qobject_cast<frmVendorEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmVendorEntry")));
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("Zenith Supply"));
        w->txtCity->setText(city);
        return w;
    }

    // A save whose outcome cannot be told: to look before making it again, never that nothing
    // was saved.
    static void checkCannotTell(const QString &text)
    {
        QVERIFY2(text.contains(QLatin1String("cannot tell whether the server stored it"))
                     && text.contains(QLatin1String("Look at it before making it again"))
                     && !text.contains(QLatin1String("nothing was saved")) && !text.contains(QLatin1String("not saved")),
            qPrintable(text));
    }

    // A read's failure: it could not finish, changed nothing, and Varnock connects again by
    // itself; no word of a save or a commit.
    static void checkReadWords(const QString &text)
    {
        QVERIFY2(text.startsWith(QLatin1String("The search or report could not finish; nothing was changed by it."))
                     && text.contains(QLatin1String("Varnock connects again by itself"))
                     && !text.contains(QLatin1String("save"), Qt::CaseInsensitive)
                     && !text.contains(QLatin1String("commit"), Qt::CaseInsensitive),
            qPrintable(text));
    }

    // The command run with the server stopped once its commit waits for a standby that never
    // comes, then left down or started again; the words of the one error box it showed.
    void cutAtItsCommit(OwnServer::Then then, const std::function<void()> &command, QString *said)
    {
        QProcess stopper;
        stopper.start(
            QStringLiteral("sh"), {QStringLiteral("-c"), g_server->stopOnceACommitWaits(QStringLiteral("SyncRep"), then)});
        QVERIFY(stopper.waitForStarted());
        m_halted = true;
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        QVERIFY(!guarded(command));
        QVERIFY(stopper.waitForFinished(300000));
        QCOMPARE(stopper.exitCode(), 0);
        *said = msgs.seen().value(0).text;
    }

private slots:
    void initTestCase()
    {
        fx::initTestCase();
        if (!fx::onServer())
            QSKIP("an SQLite file has no connection to a server that could be lost, and its work tables are one for all");
        m_connectTimeout = db::connectTimeoutSeconds();
    }
    void init() { m_db = std::make_unique<fx::TestDb>(); }
    void cleanup()
    {
        // A test that failed while its server was down leaves it up for the next.
        if (m_halted)
            resume();
        if (m_barred) {
            m_barred = false;
            g_server->ask(OwnServer::letIn(true));
        }
        db::setConnectTimeoutSeconds(m_connectTimeout);
        m_db.reset();
    }

    // The server goes away while a save writes: "Database Error", nothing stored, the window
    // keeps what was typed; the next command connects again and saves.
    void lostInTheMiddleOfASave()
    {
        fx::loginAs(QStringLiteral("Admin"));
        // The server ends the session as the vendor row is written, before the commit.
        db::exec(QStringLiteral("CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$"));
        db::exec(QStringLiteral("CREATE TRIGGER cut AFTER INSERT ON Vendor FOR EACH ROW EXECUTE FUNCTION cut()"));
        QPointer<frmVendorEntry> w = vendorTyped(QStringLiteral("Albany"));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY2(msgs.seen().first().text.contains(QLatin1String("connection to the database server was lost")),
            qPrintable(msgs.seen().first().text));
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM Vendor")), 0);
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Zenith Supply"));

        fx::otherConnectionScalar(QStringLiteral("DROP TRIGGER cut ON Vendor"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM Vendor WHERE City = 'Albany'")), 1);
    }

    // The server stops (immediately) with the workstation idle, inside a statement (one the
    // driver sends, or a many-row insert the program sends itself), or with a transaction open
    // between its statements. The cut-off work stores nothing and is said once as a lost
    // connection; a save while the server is down says so too; once the server is back the
    // same window saves, on a new connection, without a restart.
    void serverStopped_data()
    {
        QTest::addColumn<int>("cut");
        QTest::newRow("idle") << int(Cut::Idle);
        QTest::newRow("inside a statement") << int(Cut::InsideStatement);
        QTest::newRow("inside a many-row insert") << int(Cut::InsideManyRowInsert);
        QTest::newRow("between statements, then a statement") << int(Cut::BeforeStatement);
        QTest::newRow("between statements, then the commit") << int(Cut::BeforeCommit);
    }
    void serverStopped()
    {
        QFETCH(int, cut);
        fx::loginAs(QStringLiteral("Admin"));
        // The server stops under the write of a vendor of Troy, by its own pg_ctl.
        db::exec(QStringLiteral("CREATE FUNCTION halt() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN EXECUTE "
                                "format('COPY (SELECT 1) TO PROGRAM %L', '%1'); RETURN NEW; END $$")
                     .arg(g_server->haltCommand()));
        db::exec(QStringLiteral(
            "CREATE TRIGGER halt AFTER INSERT ON Vendor FOR EACH ROW WHEN (NEW.City = 'Troy') EXECUTE FUNCTION halt()"));
        QPointer<frmVendorEntry> w = vendorTyped(QStringLiteral("Troy"));

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        m_halted = true;
        switch (Cut(cut)) {
        case Cut::Idle:
            QVERIFY(g_server->halt());
            w->txtCity->setText(QStringLiteral("Albany"));
            w->btnSave->click();
            break;
        case Cut::InsideStatement: w->btnSave->click(); break;
        case Cut::InsideManyRowInsert:
            guarded([] {
                db::Transaction t;
                db::RowsWriter rows = db::RowsWriter::insert(
                    QStringLiteral("Vendor"), {QStringLiteral("Name"), QStringLiteral("City")});
                for (const char *name : {"Acme", "Birch", "Cedar"})
                    rows.add({QString::fromLatin1(name), QStringLiteral("Troy")});
                rows.flush();
                t.commit();
            });
            break;
        case Cut::BeforeStatement:
        case Cut::BeforeCommit:
            guarded([cut] {
                db::Transaction t;
                db::exec(QStringLiteral("INSERT INTO Vendor (Name, City) VALUES ('Cut Off', 'Utica')"));
                QVERIFY(g_server->halt());
                if (Cut(cut) == Cut::BeforeStatement)
                    db::exec(QStringLiteral("UPDATE Vendor SET City = 'Rome' WHERE Name = 'Cut Off'"));
                t.commit();
            });
            break;
        }
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), 1);
        QVERIFY2(msgs.seen().first().text.contains(QLatin1String("connection to the database server was lost")),
            qPrintable(msgs.seen().first().text));

        // Saved again while the server is still down: said, and nothing given up.
        w->txtCity->setText(QStringLiteral("Albany"));
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY2(msgs.seen().last().text.contains(QLatin1String("connection to the database server was lost")),
            qPrintable(msgs.seen().last().text));

        resume();
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 2);
        QCOMPARE(fx::otherConnectionColumn(QStringLiteral("SELECT Name || ' of ' || City FROM Vendor ORDER BY Name")),
            QStringList{QStringLiteral("Zenith Supply of Albany")});
    }

    // The commit is held on the server (it waits for a standby that never comes: stored, its
    // answer not sent) until the server is stopped at once, so that the answer never reaches the
    // workstation. Started again, the server is asked: the save is done as any other, stored
    // once. Left down, it cannot be asked: the words say that it cannot be told whether the save
    // was stored, and to look before making it again, never that nothing was saved. Started
    // again, with another workstation's prune deleting the save's mark before this one can ask
    // (as when the server's clock jumps, or the mark is aged past the prune): it cannot be told
    // either, never that nothing was saved.
    void aCommitWhoseAnswerWasLost_data()
    {
        QTest::addColumn<int>("then");
        QTest::newRow("the server started again") << int(OwnServer::Then::StartAgain);
        QTest::newRow("the server left down") << int(OwnServer::Then::StayDown);
        QTest::newRow("its mark pruned before it is asked after") << int(OwnServer::Then::StartAgainAndPrune);
    }
    void aCommitWhoseAnswerWasLost()
    {
        QFETCH(int, then);
        const bool startedAgain = OwnServer::Then(then) != OwnServer::Then::StayDown;
        const bool pruned = OwnServer::Then(then) == OwnServer::Then::StartAgainAndPrune;
        if (pruned && qEnvironmentVariable("VARNOCK_TEST_PG_USER") == QLatin1String("postgres"))
            QSKIP("the test's user is the server's administrator, whom the other workstation logs in as");
        fx::loginAs(QStringLiteral("Admin"));
        QPointer<frmVendorEntry> w = vendorTyped(QStringLiteral("Albany"));
        db::exec(QStringLiteral("SET synchronous_commit TO on"));
        // How long the workstation tries to reach the server again: a far-off watchdog where it
        // comes back, a moment where it stays down.
        db::setConnectTimeoutSeconds(startedAgain ? 300 : 1);
        if (pruned) {
            // On the server's disk with the save's commit, which comes after it.
            m_barred = true;
            g_server->ask(OwnServer::letIn(false));
        }
        QProcess stopper;
        stopper.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), g_server->stopOnceACommitWaits(QStringLiteral("SyncRep"), OwnServer::Then(then))});
        QVERIFY(stopper.waitForStarted());
        m_halted = true;

        fx::ScriptedMessages msgs;
        if (!startedAgain || pruned)
            msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(stopper.waitForFinished(300000));
        QCOMPARE(stopper.exitCode(), 0);
        const auto stored = [] { return otherCount(QStringLiteral("SELECT COUNT(*) FROM Vendor WHERE Name = 'Zenith Supply'")); };
        if (startedAgain) {
            m_halted = false;
            m_barred = false;
            fx::forgetServerConnections();
        }
        if (startedAgain && !pruned) {
            QCOMPARE(msgs.texts(), QStringList());
            // Closed, as after any save.
            QApplication::processEvents();
            QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")));
            QCOMPARE(stored(), 1);
            return;
        }
        if (msgs.pendingExpectations())
            QFAIL(qPrintable(QStringLiteral("no word: the save was taken as done, %1 stored").arg(startedAgain ? stored() : -1)));
        const QString text = msgs.seen().first().text;
        if (pruned) {
            // Stored, and its mark gone with every other.
            QCOMPARE(stored(), 1);
            QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM SaveMarks")), 0);
        }
        checkCannotTell(text);
        QApplication::processEvents();
        QVERIFY(w && m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")) == w.data());
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Zenith Supply"));
        if (!startedAgain)
            resume();
        QVERIFY(stored() <= 1);
    }

    // The commit is held before its record is written (a deferred trigger that sleeps as the
    // COMMIT runs it), with the session's synchronous_commit on, and the server is stopped at
    // once, then started again: the save never reached the server's disk, and its id is given
    // again after the restart, to the workstation's own reconnect or to another workstation's
    // transactions. Vendor Entry says it was not saved, never that it was, and keeps what was
    // typed; its next save stores the vendor once.
    void aCommitLostBeforeItsRecord_data()
    {
        QTest::addColumn<bool>("idGivenAway");
        QTest::newRow("the server started again") << false;
        QTest::newRow("its id then taken by other work") << true;
    }
    void aCommitLostBeforeItsRecord()
    {
        QFETCH(bool, idGivenAway);
        fx::loginAs(QStringLiteral("Admin"));
        db::exec(QStringLiteral("CREATE FUNCTION hold() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(600); "
                                "RETURN NULL; END $$"));
        db::exec(QStringLiteral("CREATE CONSTRAINT TRIGGER hold AFTER INSERT ON Vendor DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                                "WHEN (NEW.City = 'Troy') EXECUTE FUNCTION hold()"));
        QPointer<frmVendorEntry> w = vendorTyped(QStringLiteral("Troy"));
        // What came before is on the server's disk (its commits do not wait for it here).
        QVERIFY(g_server->checkpoint());
        db::exec(QStringLiteral("SET synchronous_commit TO on"));
        db::setConnectTimeoutSeconds(300); // a watchdog: the server comes back
        QProcess stopper;
        stopper.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), g_server->stopOnceACommitWaits(QStringLiteral("PgSleep"),
                                       idGivenAway ? OwnServer::Then::StartAgainAndGiveItsIdAway : OwnServer::Then::StartAgain)});
        QVERIFY(stopper.waitForStarted());
        m_halted = true;

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(stopper.waitForFinished(300000));
        QCOMPARE(stopper.exitCode(), 0);
        m_halted = false;
        fx::forgetServerConnections();
        QVERIFY2(
            !msgs.pendingExpectations(), qPrintable(QStringLiteral("no word: the save was taken as done, with %1 vendors stored")
                                                        .arg(otherCount(QStringLiteral("SELECT COUNT(*) FROM Vendor")))));
        const QString text = msgs.seen().first().text;
        QVERIFY2(text.contains(QLatin1String("The server says it stored nothing of it")), qPrintable(text));
        QApplication::processEvents();
        QVERIFY(w && m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")) == w.data());
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Zenith Supply"));
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM Vendor")), 0);

        w->txtCity->setText(QStringLiteral("Albany"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(fx::otherConnectionColumn(QStringLiteral("SELECT Name || ' of ' || City FROM Vendor")),
            QStringList{QStringLiteral("Zenith Supply of Albany")});
    }

    // The workstation loses its own end of the connection during the commit while the server's
    // session goes on with it (held in a deferred trigger that waits for a lock another session
    // holds): the server runs a transaction of that id, so the save is never said not saved.
    // Let go within the wait, the session commits and the save is found done; still held when
    // the wait is up, it cannot be told, and the session commits afterwards: stored once.
    void aCommitWhoseSessionGoesOn_data()
    {
        QTest::addColumn<bool>("withinTheWait");
        QTest::newRow("it commits within the wait") << true;
        QTest::newRow("it commits after the wait") << false;
    }
    void aCommitWhoseSessionGoesOn()
    {
        QFETCH(bool, withinTheWait);
        fx::loginAs(QStringLiteral("Admin"));
        db::exec(QStringLiteral("CREATE FUNCTION gate() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                "PERFORM pg_advisory_xact_lock(77); RETURN NULL; END $$"));
        db::exec(QStringLiteral("CREATE CONSTRAINT TRIGGER gate AFTER INSERT ON Vendor DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                                "EXECUTE FUNCTION gate()"));
        QPointer<frmVendorEntry> w = vendorTyped(QStringLiteral("Albany"));
        const qint64 gate = fx::otherConnectionScalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        fx::otherConnectionScalar(QStringLiteral("SELECT pg_advisory_lock(77)"));
        const qint64 backend = db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        // The workstation's end of its connection, through libpq itself (loaded by Qt's driver).
        using SocketOf = int (*)(const void *);
        const auto socketOf = reinterpret_cast<SocketOf>(dlsym(dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD), "PQsocket"));
        QVERIFY(socketOf);
        const int socket = socketOf(*static_cast<void *const *>(db::connection().driver()->handle().data()));
        QVERIFY(socket >= 0);
        db::setConnectTimeoutSeconds(withinTheWait ? 300 : 2); // a watchdog; a moment

        // Once the session waits at the gate: its client's end shut, then (within the wait) the
        // gate opened by ending the session that holds it.
        bool cut = false;
        std::thread cutter([&] {
            const auto waitsAtTheGate = [&] {
                return g_server->ask(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = %1 AND NOT granted AND "
                                                    "locktype = 'advisory'")
                                         .arg(backend))
                       == QLatin1String("1");
            };
            for (const auto watchdog = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                 !waitsAtTheGate() && std::chrono::steady_clock::now() < watchdog;)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            cut = ::shutdown(socket, SHUT_RDWR) == 0;
            if (withinTheWait)
                g_server->ask(QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(gate));
        });
        fx::ScriptedMessages msgs;
        if (!withinTheWait)
            msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        cutter.join();
        QVERIFY(cut);
        fx::forgetServerConnections();
        const auto stored = [] { return otherCount(QStringLiteral("SELECT COUNT(*) FROM Vendor WHERE Name = 'Zenith Supply'")); };
        QApplication::processEvents();
        if (withinTheWait) {
            QCOMPARE(msgs.texts(), QStringList());
            QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")));
            QCOMPARE(stored(), 1);
            return;
        }
        QVERIFY(!msgs.pendingExpectations());
        const QString text = msgs.seen().first().text;
        checkCannotTell(text);
        QVERIFY(w && m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")) == w.data());
        g_server->ask(QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(gate));
        const QDeadlineTimer watchdog(60000);
        while (stored() == 0 && !watchdog.hasExpired())
            QTest::qWait(20);
        QCOMPARE(stored(), 1);
    }

    // A read whose connection is ended: Order Navigator's Find, its session ended as its read
    // waits for the orders another session holds; a read-only transaction whose session was
    // ended before its commit. Each says in a read's words that it could not finish, that nothing
    // was changed and that Varnock connects again by itself; the next Find finds.
    void aReadWhoseConnectionIsEnded_data()
    {
        QTest::addColumn<bool>("find");
        QTest::newRow("Order Navigator's Find, inside its read") << true;
        QTest::newRow("a read-only transaction, before its commit") << false;
    }
    void aReadWhoseConnectionIsEnded()
    {
        QFETCH(bool, find);
        fx::loginAs(QStringLiteral("Admin"));
        db::exec(QStringLiteral("INSERT INTO Orders (OrderNumber, Customer, Status, OrderDate) VALUES ('A1', 'Acme', 'Open', ?)"),
            {Clock::today().toString(Qt::ISODate)});
        m_db->mdi()->runCommand(QStringLiteral("OrderNavigator"));
        auto *w = qobject_cast<frmOrderNavigator *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderNavigator")));
        QVERIFY(w);
        const qint64 backend = db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        if (find) {
            fx::otherConnectionScalar(QStringLiteral("BEGIN"));
            fx::otherConnectionScalar(QStringLiteral("LOCK TABLE Orders IN ACCESS EXCLUSIVE MODE"));
            QProcess ender;
            ender.start(QStringLiteral("sh"), {QStringLiteral("-c"), g_server->endOnceItWaitsForALock(backend)});
            QVERIFY(ender.waitForStarted());
            w->btnFind->click();
            QVERIFY(ender.waitForFinished(300000));
            QCOMPARE(ender.exitCode(), 0);
            fx::otherConnectionScalar(QStringLiteral("COMMIT"));
        } else {
            guarded([backend] {
                db::MarkedRead read;
                db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders"));
                QVERIFY(fx::otherConnectionScalar(QStringLiteral("SELECT pg_terminate_backend(?, 60000)"), {backend}).toBool());
                read.commit();
            });
        }
        QVERIFY(!msgs.pendingExpectations());
        checkReadWords(msgs.seen().first().text);

        w->btnFind->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(w->vsfgOrders->rows(), 2); // its heading and the order
    }

    // Box labels fill the workstation's own work tables in a transaction of their own: their
    // commit's answer lost with the session (ended as the commit runs a deferred trigger on the
    // work table, the connection's own), the report says in a read's words that it could not be
    // produced and changed nothing; never that a save could not be committed or stored nothing.
    void aReportWhoseCommitIsCut()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = db::insert(QStringLiteral("Item"), QStringLiteral("INSERT INTO Item (Name) VALUES ('Chair')"));
        db::exec(QStringLiteral("CREATE FUNCTION hold() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(600); "
                                "RETURN NULL; END $$"));
        db::exec(QStringLiteral("CREATE CONSTRAINT TRIGGER hold AFTER INSERT ON tmpItemBoxLabelRptShip DEFERRABLE "
                                "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION hold()"));
        const qint64 marks = otherCount(QStringLiteral("SELECT COUNT(*) FROM SaveMarks"));
        const qint64 backend = db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        std::thread ender([backend] {
            for (const auto watchdog = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                 std::chrono::steady_clock::now() < watchdog;) {
                if (g_server->ask(QStringLiteral("SELECT pg_terminate_backend(pid, 60000) FROM pg_stat_activity WHERE pid = %1 "
                                                 "AND wait_event = 'PgSleep'")
                                      .arg(backend))
                    == QLatin1String("t"))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        fx::ScriptedMessages msgs;
        fx::ReportRecorder rec;
        msgs.expect(Answer::OK, {}, QStringLiteral("Report Error"));
        BCMod::PrintItemBoxLabelsShip({qint32(chair)}, QStringLiteral("2"));
        ender.join();
        fx::forgetServerConnections();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(rec.runs.isEmpty());
        // It saved nothing, so it left no mark either.
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM SaveMarks")), marks);
        const QString text = msgs.seen().first().text;
        QVERIFY2(text.startsWith(QLatin1String("The report could not be produced. Nothing was changed by it."))
                     && !text.contains(QLatin1String("save"), Qt::CaseInsensitive)
                     && !text.contains(QLatin1String("commit"), Qt::CaseInsensitive)
                     && !text.contains(QLatin1String("stored"), Qt::CaseInsensitive),
            qPrintable(text));
    }

    // List Entry's Save adds a category in a transaction of its own, then reads the list again.
    // The add is committed; the server stops as that read waits for the table another session
    // has taken meanwhile, and cannot be reached again. The category is stored: the box never
    // says that nothing was changed or saved.
    void aReadAfterACommitWhoseServerStops()
    {
        fx::loginAs(QStringLiteral("Admin"));
        auto *w = m_db->mdi()->child<frmCategoryEntry>();
        QVERIFY(w);
        QTest::keyClicks(w->cmbCategory->lineEdit(), QStringLiteral("Chairs"));
        // The add's commit waits until another session has asked for the whole table (behind the
        // add's own lock), so that the list's read after the commit waits for that session.
        db::exec(QStringLiteral("CREATE FUNCTION hold() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN WHILE NOT EXISTS "
                                "(SELECT 1 FROM pg_locks WHERE relation = 'category'::regclass AND mode = "
                                "'AccessExclusiveLock' AND NOT granted) LOOP PERFORM pg_sleep(0.02); END LOOP; RETURN NULL; "
                                "END $$"));
        db::exec(QStringLiteral("CREATE CONSTRAINT TRIGGER hold AFTER INSERT ON Category DEFERRABLE INITIALLY DEFERRED "
                                "FOR EACH ROW EXECUTE FUNCTION hold()"));
        // What is committed is on the server's disk before it stops.
        db::exec(QStringLiteral("SET synchronous_commit TO local"));
        const qint64 backend = db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        const fx::ServerSetting s = fx::testServer();
        const QString psql = QStringLiteral("psql -X -q -h '%1' -U '%2' -d '%3'").arg(s.host, s.user, s.database);
        const QString admin = QStringLiteral("psql -X -q -h '%1' -U postgres -d postgres").arg(s.host);
        db::setConnectTimeoutSeconds(1);
        QProcess taker;
        taker.start(QStringLiteral("sh"),
            {QStringLiteral("-c"),
                QStringLiteral("for i in $(seq 1200); do [ \"$(%1 -At -c \"SELECT wait_event FROM pg_stat_activity WHERE pid = "
                               "%2\")\" = PgSleep ] && break; sleep 0.05; done; "
                               "%3 -c 'LOCK TABLE Category IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(600)' >/dev/null 2>&1 & "
                               "for i in $(seq 1200); do [ \"$(%1 -At -c \"SELECT wait_event FROM pg_stat_activity WHERE pid = "
                               "%2\")\" = relation ] && { %4 halt '%5' >/dev/null 2>&1; exit $?; }; sleep 0.05; done; exit 3")
                    .arg(admin)
                    .arg(backend)
                    .arg(psql, QStringLiteral(VARNOCK_SOURCE_DIR "/scripts/pg-test-server.sh"),
                        qEnvironmentVariable("VARNOCK_TEST_PG_DIR"))});
        QVERIFY(taker.waitForStarted());
        m_halted = true;
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(taker.waitForFinished(300000));
        QCOMPARE(taker.exitCode(), 0);
        resume();
        fx::otherConnectionScalar(QStringLiteral("DROP TRIGGER hold ON Category"));
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM Category WHERE Name = 'Chairs'")), 1);
        QVERIFY(!msgs.pendingExpectations());
        const QString text = msgs.seen().first().text;
        QVERIFY2(text.startsWith(QLatin1String("The change was saved"))
                     && !text.contains(QLatin1String("nothing was changed"), Qt::CaseInsensitive)
                     && !text.contains(QLatin1String("nothing was saved"), Qt::CaseInsensitive),
            qPrintable(text));
    }

    // A workstation logs in as a database user other than the tables' owner, granted every table
    // and sequence as the start's words ask, while the database was at the step before; then the
    // owner's workstation brings the database up to date. That user's saves go on as before:
    // the update gives it the marks' rights, and its saves leave their marks; where that right is
    // taken away again by hand, it saves unmarked.
    void aUserGrantedTheTablesBeforeAnUpdate_data()
    {
        QTest::addColumn<bool>("revoked");
        QTest::newRow("granted by the update") << false;
        QTest::newRow("the marks' right taken away") << true;
    }
    void aUserGrantedTheTablesBeforeAnUpdate()
    {
        QFETCH(bool, revoked);
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_PASSWORD_USER");
        QVERIFY(!user.isEmpty());
        fx::setSchemaStep(db::schema::latestVersion() - 1);
        const QString schema = db::scalar(QStringLiteral("SELECT current_schema()")).toString();
        const QString schemaNamed = db::scalar(QStringLiteral("SELECT quote_ident(current_schema())")).toString();
        grantTheTables(schema, user);
        db::close();
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        const QString rights = QStringLiteral("SELECT has_table_privilege('%1', 'savemarks', 'INSERT') AND "
                                              "has_table_privilege('%1', 'savemarks', 'SELECT') AND "
                                              "has_table_privilege('%1', 'savemarks', 'DELETE') AND "
                                              "has_table_privilege('%1', 'savemarkspruned', 'UPDATE')")
                                   .arg(user);
        if (revoked)
            db::exec(QStringLiteral("REVOKE ALL ON SaveMarks FROM %1").arg(user));
        QCOMPARE(db::scalar(rights).toBool(), !revoked);
        const qint64 marks = db::scalar(QStringLiteral("SELECT COUNT(*) FROM SaveMarks")).toLongLong();
        db::close();

        openAs(user);
        // Said at the start, where it may not mark its saves: which user, and how it is granted.
        const QString notice = db::unmarkedSavesNotice();
        if (revoked)
            QVERIFY2(notice.contains(QStringLiteral("The database user %1 may not write the marks").arg(user))
                         && notice.contains(
                             QStringLiteral("GRANT SELECT, INSERT, DELETE ON %2.SaveMarks TO %1;").arg(user, schemaNamed)),
                qPrintable(notice));
        else
            QCOMPARE(notice, QString());
        fx::ScriptedMessages msgs;
        const bool saved = guarded([] { ReferenceLists::add(ReferenceLists::List::Category, QStringLiteral("Chairs")); });
        db::close();
        m_db->reopen();
        QVERIFY2(saved, qPrintable(msgs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM Category WHERE Name = 'Chairs'")), 1);
        // Its save's mark, where it may write one.
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM SaveMarks")), marks + (revoked ? 0 : 1));
    }

    // A workstation logged in as a database user granted every table, the marks among them; the
    // tables' owner takes the right to write the marks away while it runs. Its saves are still
    // stored, and it is told once that they go unmarked, not left to find out at a lost answer;
    // given the right back, its saves mark themselves again on the next connection it makes (the
    // server ended its session, as a restart would).
    void aUserWhoseMarksRightIsTakenAwayWhileItRuns_data()
    {
        QTest::addColumn<bool>("givenBack");
        QTest::newRow("told once") << false;
        QTest::newRow("marked again once given back") << true;
    }
    void aUserWhoseMarksRightIsTakenAwayWhileItRuns()
    {
        QFETCH(bool, givenBack);
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_PASSWORD_USER");
        QVERIFY(!user.isEmpty());
        const QString schema = db::scalar(QStringLiteral("SELECT current_schema()")).toString();
        grantTheTables(schema, user);
        db::close();
        const auto reopened = qScopeGuard([this] {
            db::close();
            m_db->reopen();
        });
        openAs(user);
        QCOMPARE(db::unmarkedSavesNotice(), QString());
        const auto marks = [] { return otherCount(QStringLiteral("SELECT COUNT(*) FROM SaveMarks")); };
        const auto add = [](const char *name) {
            return guarded([name] { ReferenceLists::add(ReferenceLists::List::Category, QString::fromLatin1(name)); });
        };
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        QVERIFY(add("Chairs"));
        const qint64 before = marks();

        fx::otherConnectionScalar(QStringLiteral("REVOKE INSERT ON SaveMarks FROM %1").arg(user));
        QVERIFY2(add("Tables"), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
        QVERIFY2(add("Desks"), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM Category WHERE Name IN ('Tables', 'Desks')")), 2);
        QCOMPARE(marks(), before);
        if (!givenBack) {
            const qint64 told = msgs.texts().filter(QStringLiteral("may not write the marks")).size();
            QVERIFY2(told == 1, qPrintable(QStringLiteral("told %1 times that its saves go unmarked; it said: %2")
                                               .arg(told)
                                               .arg(msgs.texts().join(QStringLiteral(" | ")))));
            return;
        }
        fx::otherConnectionScalar(QStringLiteral("GRANT INSERT ON SaveMarks TO %1").arg(user));
        fx::otherConnectionScalar(
            QStringLiteral("SELECT pg_terminate_backend(pid, 60000) FROM pg_stat_activity WHERE usename = '%1'").arg(user));
        QVERIFY2(add("Lamps"), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM Category WHERE Name = 'Lamps'")), 1);
        QVERIFY2(marks() == before + 1, "the save on the new connection, the right given back, left no mark");
    }

    // A workstation logged in as a database user granted the tables but not the marks is told at
    // its start how the right is given. The tables' owner runs those statements as they stand, in
    // a session of its own (the server's default search path, not the workstation's): the next
    // start is told nothing, and its saves leave their marks.
    void theUnmarkedNoticesGrantsGiveTheRight()
    {
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_PASSWORD_USER");
        QVERIFY(!user.isEmpty());
        const QString schema = db::scalar(QStringLiteral("SELECT current_schema()")).toString();
        grantTheTables(schema, user);
        for (const char *revoke : {"REVOKE ALL ON \"%1\".SaveMarks FROM %2", "REVOKE ALL ON \"%1\".SaveMarksPruned FROM %2"})
            db::exec(QString::fromLatin1(revoke).arg(schema, user));
        db::close();
        const auto reopened = qScopeGuard([this] {
            db::close();
            m_db->reopen();
        });
        openAs(user);
        const QString notice = db::unmarkedSavesNotice();
        db::close();
        QStringList grants;
        for (const QString &line : notice.split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("GRANT ")))
                grants << line.trimmed();
        QVERIFY2(!grants.isEmpty(), qPrintable(notice));

        const fx::ServerSetting s = fx::testServer();
        {
            // The owner's own session, as psql gives it.
            QSqlDatabase owner = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("tables-owner"));
            const auto removed = qScopeGuard([&owner] {
                owner.close();
                owner = QSqlDatabase();
                QSqlDatabase::removeDatabase(QStringLiteral("tables-owner"));
            });
            owner.setHostName(s.host);
            if (s.port > 0)
                owner.setPort(s.port);
            owner.setDatabaseName(s.database);
            owner.setUserName(s.user);
            QVERIFY(owner.open());
            QSqlQuery q(owner);
            QVERIFY(q.exec(QStringLiteral("SET search_path TO \"$user\", public")));
            for (const QString &grant : grants)
                QVERIFY2(q.exec(grant), qPrintable(QStringLiteral("%1: %2").arg(grant, q.lastError().text())));
        }
        openAs(user);
        QCOMPARE(db::unmarkedSavesNotice(), QString());
        const qint64 before = otherCount(QStringLiteral("SELECT COUNT(*) FROM SaveMarks"));
        fx::ScriptedMessages msgs;
        QVERIFY(guarded([] { ReferenceLists::add(ReferenceLists::List::Category, QStringLiteral("Chairs")); }));
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM SaveMarks")), before + 1);
    }

    // The update run by another database user than the tables' owner (the server's
    // administrator): the owner's next save leaves its mark, as does that of a user who saves
    // with the owner's rights as a member of its role; neither is told it cannot mark.
    void anUpdateRunByAnotherUser_data()
    {
        QTest::addColumn<bool>("member");
        QTest::newRow("the tables' owner") << false;
        QTest::newRow("a member of the owner's role") << true;
    }
    void anUpdateRunByAnotherUser()
    {
        QFETCH(bool, member);
        const QString owner = qEnvironmentVariable("VARNOCK_TEST_PG_USER");
        if (owner == QLatin1String("postgres"))
            QSKIP("the test's user is the server's administrator, who runs the update here");
        const QString memberRole = QStringLiteral("varnock_member");
        fx::setSchemaStep(db::schema::latestVersion() - 1);
        db::close();
        const fx::ServerSetting s = fx::testServer();
        db::Server server;
        server.host = s.host;
        server.port = s.port;
        server.database = s.database;
        db::Server administrator = server;
        administrator.user = QStringLiteral("postgres");
        // The marks given back to the owner at the end, as the next test's emptied tables expect.
        const auto restored = qScopeGuard([&] {
            try {
                db::close();
                db::open(administrator);
                for (const char *table : {"SaveMarks", "SaveMarksPruned"})
                    db::exec(QStringLiteral("ALTER TABLE %1 OWNER TO \"%2\"").arg(QLatin1String(table), owner));
                db::close();
                m_db->reopen();
            } catch (const db::Error &e) {
                QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
            }
            if (member)
                g_server->ask(QStringLiteral("DROP ROLE IF EXISTS %1").arg(memberRole));
        });
        const auto marks = [&] {
            db::open(administrator);
            const qint64 n = db::scalar(QStringLiteral("SELECT COUNT(*) FROM SaveMarks")).toLongLong();
            db::close();
            return n;
        };
        db::open(administrator);
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(db::scalar(QStringLiteral("SELECT CAST(tableowner AS text) FROM pg_tables WHERE schemaname = current_schema() "
                                           "AND tablename = 'savemarks'"))
                     .toString(),
            administrator.user);
        db::close();
        const qint64 before = marks();
        if (member)
            g_server->ask(
                QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN; GRANT \\\"%2\\\" TO %1").arg(memberRole, owner));

        server.user = member ? memberRole : owner;
        db::open(server);
        const QString notice = db::unmarkedSavesNotice();
        fx::ScriptedMessages msgs;
        const bool saved = guarded([] { ReferenceLists::add(ReferenceLists::List::Category, QStringLiteral("Chairs")); });
        db::close();
        QVERIFY2(saved, qPrintable(msgs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(marks(), before + 1);
        QCOMPARE(notice, QString());
    }

    // The user's right to read the marks is taken away while it runs (it still writes them); a
    // save's answer is lost as its commit waits, stored, and the server is started again. The
    // server answers the question after it with a refusal: it cannot be told, said as it is,
    // not as a server that did not answer.
    void aQuestionTheServerRefuses()
    {
        fx::loginAs(QStringLiteral("Admin"));
        db::exec(QStringLiteral("SET synchronous_commit TO on"));
        // A far-off watchdog for the server's restart: the question is refused the moment it comes.
        db::setConnectTimeoutSeconds(20);
        fx::otherConnectionScalar(QStringLiteral("REVOKE SELECT ON SaveMarks FROM CURRENT_USER"));
        const auto given = qScopeGuard([] {
            fx::forgetServerConnections();
            fx::otherConnectionScalar(QStringLiteral("GRANT SELECT ON SaveMarks TO CURRENT_USER"));
        });
        QString text;
        cutAtItsCommit(
            OwnServer::Then::StartAgain, [] { ReferenceLists::add(ReferenceLists::List::Category, QStringLiteral("Chairs")); },
            &text);
        if (QTest::currentTestFailed())
            return;
        m_halted = false;
        fx::forgetServerConnections();
        QCOMPARE(otherCount(QStringLiteral("SELECT COUNT(*) FROM Category WHERE Name = 'Chairs'")), 1);
        checkCannotTell(text);
        QVERIFY2(!text.contains(QLatin1String("did not answer")), qPrintable(text));
    }

    // Rebuild Spoken For in two batches, the last one's commit answer lost with a server that
    // stays down: the box says that the earlier batch is saved and that running the command again
    // is safe and finishes it, besides that Varnock cannot tell whether the last was stored.
    void aRebuildWhoseLastCommitAnswerWasLost()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES ('Chair')")));
        const qint64 lamp = db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES ('Lamp')")));
        const qint64 order = db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Orders (Status, Location) VALUES ('Open', 'Main')")));
        // 6,000 lines of each item, a unit of each left to ship: two batches, the lamp's first.
        db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                                "INSERT INTO OrderItems (OrderID, ItemNumber, Item, Quantity, Shipped) SELECT %1, i, "
                                "CASE i % 2 WHEN 0 THEN %2 ELSE %3 END, 2, 1 FROM n")
                     .arg(order)
                     .arg(chair)
                     .arg(lamp));
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 9), (?, 'Main', 9)"),
            {chair, lamp});
        // The chair's batch, the last, waits at its commit for a standby that never comes.
        db::exec(QStringLiteral("CREATE FUNCTION waitforstandby() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                "PERFORM set_config('synchronous_commit', 'on', true); RETURN NEW; END $$"));
        db::exec(QStringLiteral("CREATE TRIGGER waitforstandby BEFORE UPDATE ON ItemLocation FOR EACH ROW WHEN (NEW.Item = %1) "
                                "EXECUTE FUNCTION waitforstandby()")
                     .arg(chair));
        db::setConnectTimeoutSeconds(1);
        QString text;
        cutAtItsCommit(
            OwnServer::Then::StayDown, [] { DbMaintenance::rebuildSpokenFor(); }, &text);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(text.startsWith(QLatin1String("Part of the work was done and is saved"))
                     && text.contains(QLatin1String("Running the command again is safe and finishes it"))
                     && text.contains(QLatin1String("cannot tell whether the server stored it")),
            qPrintable(text));
        resume();
        QCOMPARE(otherCount(QStringLiteral("SELECT SpokenFor FROM ItemLocation WHERE Item = %1").arg(lamp)), 6000);
    }

    // A write outside any transaction (List Entry's Delete) is its own commit: its answer lost
    // with the server, nothing claims it was not saved.
    void aWriteOnItsOwnWhoseAnswerWasLost()
    {
        QVERIFY(ReferenceLists::add(ReferenceLists::List::Category, QStringLiteral("Chairs")));
        db::exec(QStringLiteral("SET synchronous_commit TO on"));
        db::setConnectTimeoutSeconds(1);
        QString text;
        cutAtItsCommit(
            OwnServer::Then::StayDown, [] { ReferenceLists::remove(ReferenceLists::List::Category, QStringLiteral("Chairs")); },
            &text);
        if (QTest::currentTestFailed())
            return;
        checkCannotTell(text);
        resume();
    }

    // The server stopped and started again while the workstation sat idle: its next save goes
    // through on a new connection without a word, as nothing of it was lost.
    void idleAcrossARestart()
    {
        fx::loginAs(QStringLiteral("Admin"));
        QPointer<frmVendorEntry> w = vendorTyped(QStringLiteral("Albany"));
        m_halted = true;
        QVERIFY(g_server->halt());
        resume();
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(fx::otherConnectionColumn(QStringLiteral("SELECT Name || ' of ' || City FROM Vendor")),
            QStringList{QStringLiteral("Zenith Supply of Albany")});
    }

    // "Net 30" (or the kit "Chair Set") shown, the server stops, the name box is set to another
    // name in one change (a paste) and its look-up fails; the server is back. Terms Entry's Save
    // stores "Net 45" as a new term and leaves Net 30 as it was; Kit Entry's Delete, asked about
    // "Lamp Set", which the window never opened, deletes neither kit and says why.
    void aLookUpThatFailedLeavesNoRecordLoaded_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("Terms Entry, Save") << "frmTermsEntry";
        QTest::newRow("Kit Entry, Delete") << "frmKitEntry";
    }
    void aLookUpThatFailedLeavesNoRecordLoaded()
    {
        QFETCH(QString, window);
        fx::loginAs(QStringLiteral("Admin"));
        const bool terms = window == QLatin1String("frmTermsEntry");
        db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 0, 0)"));
        const QVariant item = db::insert(QStringLiteral("Item"), QStringLiteral("INSERT INTO Item (Name) VALUES ('Lamp')"));
        for (const char *kit : {"Chair Set", "Lamp Set"}) {
            db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES (?, 'Active')"), {QLatin1String(kit)});
            db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES (?, ?)"), {QLatin1String(kit), item});
        }
        // What came before is on the server's disk before it stops (its commits do not wait for it here).
        QVERIFY(g_server->checkpoint());
        QPointer<ChildForm> w = m_db->mdi()->openWindow(window);
        QVERIFY(w);
        auto *name = w->findChild<QComboBox *>(terms ? QStringLiteral("cmbName") : QStringLiteral("cmbKitName"));
        QVERIFY(fx::chooseEntry(name, terms ? QStringLiteral("Net 30") : QStringLiteral("Chair Set")));

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        m_halted = true;
        QVERIFY(g_server->halt());
        name->setEditText(terms ? QStringLiteral("Net 45") : QStringLiteral("Lamp Set"));
        QVERIFY(!msgs.pendingExpectations());
        resume();

        if (terms) {
            w->findChild<QLineEdit *>(QStringLiteral("txtDueDays"))->setText(QStringLiteral("45"));
            w->findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
            QCOMPARE(fx::otherConnectionColumn(QStringLiteral("SELECT Name || ': ' || DueDays FROM Term ORDER BY Name"))
                         .join(QStringLiteral(", ")),
                QStringLiteral("Net 30: 30, Net 45: 45"));
            QCOMPARE(msgs.seen().size(), 1);
            return;
        }
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete the 'Lamp Set' Kit?"),
            QStringLiteral("Delete Confirmation"));
        msgs.expect(Answer::OK, {}, QStringLiteral("Kit Changed"));
        w->findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        QCOMPARE(fx::otherConnectionColumn(QStringLiteral("SELECT Kit.KitName || ': ' || COUNT(KitItems.ItemID) FROM Kit "
                                                          "LEFT JOIN KitItems ON KitItems.KitName = Kit.KitName "
                                                          "GROUP BY Kit.KitName ORDER BY Kit.KitName"))
                     .join(QStringLiteral(", ")),
            QStringLiteral("Chair Set: 1, Lamp Set: 1"));
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY2(msgs.seen().last().text.startsWith(QLatin1String("\"Lamp Set\" does not name the kit this window shows")),
            qPrintable(msgs.seen().last().text));
    }

    // A stored record's name pasted in another letter case while the server is stopped: its
    // look-up fails ("Database Error"); the server is back; a box is filled and Save pressed.
    // Nothing is written, and the refusal does not say another workstation changed the record:
    // nobody did, the window only could not look it up.
    void aLookUpThatFailedOnAStoredName_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::newRow("Location Entry") << "frmLocationEntry"
                                        << "INSERT INTO Location (Name, City) VALUES ('Lager', 'Troy')"
                                        << "LAGER"
                                        << "txtCity";
        QTest::newRow("Terms Entry") << "frmTermsEntry"
                                     << "INSERT INTO Term (Name, DueDays) VALUES ('Net 30', 30)"
                                     << "NET 30"
                                     << "txtDueDays";
        QTest::newRow("Vendor Entry") << "frmVendorEntry"
                                      << "INSERT INTO Vendor (Name, City) VALUES ('Acme', 'Troy')"
                                      << "ACME"
                                      << "txtCity";
    }
    void aLookUpThatFailedOnAStoredName()
    {
        QFETCH(QString, window);
        QFETCH(QString, insert);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        fx::loginAs(QStringLiteral("Admin"));
        db::exec(QStringLiteral("INSERT INTO State (State) VALUES ('NY')"));
        db::exec(insert);
        // What came before is on the server's disk before it stops.
        QVERIFY(g_server->checkpoint());
        const QString table = insert.section(QLatin1Char(' '), 2, 2);
        const QStringList before = fx::otherConnectionColumn(QStringLiteral("SELECT CAST(%1.* AS text) FROM %1").arg(table));
        QPointer<ChildForm> w = m_db->mdi()->openWindow(window);
        QVERIFY(w);

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        m_halted = true;
        QVERIFY(g_server->halt());
        w->findChild<QComboBox *>(QStringLiteral("cmbName"))->setEditText(typed);
        QVERIFY(!msgs.pendingExpectations());
        resume();

        msgs.answerAll(Answer::OK);
        w->findChild<QLineEdit *>(box)->setText(QStringLiteral("45"));
        w->findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QCOMPARE(fx::otherConnectionColumn(QStringLiteral("SELECT CAST(%1.* AS text) FROM %1").arg(table)), before);
        QCOMPARE(msgs.seen().size(), 2);
        QVERIFY2(!msgs.seen().last().text.contains(QLatin1String("changed at another workstation")),
            qPrintable(msgs.seen().last().text));
    }

    // A server that cannot be reached again: the next command (a read) tries once and says so
    // in a read's words; the program goes on.
    void connectionThatCannotBeMadeAgain()
    {
        const QString name = QStringLiteral("lost_%1").arg(QCoreApplication::applicationPid());
        fx::serverAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        fx::serverAdminExec(QStringLiteral("CREATE DATABASE %1").arg(name));
        const fx::ServerSetting s = fx::testServer();
        db::Server server;
        server.host = s.host;
        server.port = s.port;
        server.database = name;
        server.user = s.user;
        db::open(server, true);
        QVERIFY(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt() > 0);
        // Gone, with the session on it.
        fx::serverAdminExec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));

        for (int command = 0; command < 2; ++command) {
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
            QVERIFY(!guarded([] { db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")); }));
            const QString text = msgs.seen().value(0).text;
            QVERIFY2(text.contains(QLatin1String("Varnock cannot connect again just now"))
                         && text.contains(QStringLiteral("\"%1\" does not exist").arg(name)),
                qPrintable(text));
            checkReadWords(text);
        }
    }

    // Two workstations print box labels at once: each reads only the rows it wrote.
    void workTablesAreEachWorkstationsOwn()
    {
        const qint64 chair = db::insert(QStringLiteral("Item"), QStringLiteral("INSERT INTO Item (Name) VALUES ('Chair')"));
        const qint64 desk = db::insert(QStringLiteral("Item"), QStringLiteral("INSERT INTO Item (Name) VALUES ('Desk')"));
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QLatin1String(kWorkstation), QString::number(chair)});
        QVERIFY(other.waitForStarted());
        QVERIFY(other.waitForReadyRead(30000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("filled"));

        // This workstation's run, while the other's rows stand in its table.
        QCOMPARE(BoxLabels::fillItemsShip({qint32(desk)}, QStringLiteral("3")), 3);
        QSqlQuery mine = BoxLabels::shipLabels();
        QStringList items;
        while (mine.next())
            items << mine.value(10).toString();
        QCOMPARE(items, QStringList(3, QString::number(desk)));

        other.write("read\n");
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(other.readAll()).trimmed(), QStringLiteral("%1,%1").arg(chair));
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], kWorkstation) == 0)
        return labelWorkstation(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kPruner) == 0)
        return pruneWorkstation(argc, argv);
    OwnServer server;
    g_server = &server;
    QApplication app(argc, argv);
    tst_serverconnection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverconnection.moc"
