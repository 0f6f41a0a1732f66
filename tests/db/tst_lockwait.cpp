// A wait for what another workstation holds that runs out: a save behind a workstation stopped
// in the middle of its own save, and the update of the database at start beside it. Each says
// so in the program's words first (what waited, that nothing was saved, what to do), the
// engine's own text below. The other workstation is a process of its own, stopped while it
// holds the file's write lock, or on the server the vendor's row it is saving; on the server the
// words name what holds it (another start's update, a program other than Varnock). Then the
// update at start stopped in the middle of its steps on the server, an older workstation's save
// beside it: the save waits for the update and is then refused; the update beside the scanner
// stations' and the web application's open writes, which it never waits for while they may wait
// for it; and a start beside a newer build's update, refused as a newer database is.
#include "AppMain.h"
#include "ChildProcess.h"
#include "Fixture.h"
#include "OutsideProgram.h"

#include "db/ConnectText.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "purchasing/frmVendorEntry.h"
#include "shell/MDI.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <csignal>
#include <sqlite3.h>

using Msg::Answer;

namespace {
const char *kFileVar = "VARNOCK_LOCKWAIT_FILE";
const char *kConnectVar = "VARNOCK_LOCKWAIT_CONNECT";
const char *kNewerVar = "VARNOCK_LOCKWAIT_NEWER";
const char *kProgramVar = "VARNOCK_LOCKWAIT_PROGRAM"; // the name the scanner station connects under, where not its own
const QByteArray kReply = QByteArrayLiteral("@holder ");
// The tables of the programs that tell no step.
const char *const kOtherProgramsTables[] = {
    "ShipmentItemsBC", "OrderItemBC", "PurchaseOrderItemsBC", "InventoryCountBC", "OrderReqs", "OrderReqItems"};

// A connection of the other workstation's own to the test server (the test's schema comes with
// PGOPTIONS), under the program's name as it connects (Varnock's own, a scanner station's);
// `error` says why it could not be made.
QSqlDatabase serverConnection(const QString &name, QString &error, const QString &program = QLatin1String(db::kApplicationName))
{
    const fx::ServerSetting s = fx::testServer();
    QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    server.setHostName(s.host);
    if (s.port > 0)
        server.setPort(s.port);
    server.setDatabaseName(s.database);
    server.setUserName(s.user);
    server.setConnectOptions(QStringLiteral("application_name='%1'").arg(program));
    if (!server.open())
        error = server.lastError().text();
    return server;
}

// The engine's own words for a wait it gave up.
QString engineWords()
{
    return fx::onServer() ? QStringLiteral("canceling statement due to lock timeout") : QStringLiteral("database is locked");
}

// The program's words come first, the engine's below them.
void checkWordsFirst(const QString &text, const QString &words)
{
    QVERIFY2(text.startsWith(words), qPrintable(text));
    QVERIFY2(text.indexOf(engineWords()) > text.indexOf(QLatin1String("\n\n"), words.size() - 1), qPrintable(text));
}
// The older workstation saves while the update is stopped at its step, then the update goes on:
// the save must wait for the update and be refused as an older build's. Says what went wrong.
QString olderSaveRefusedAfterTheUpdate(fx::ChildProcess &older, fx::ChildProcess &updating, qint64 backend)
{
    older.send(QStringLiteral("save"));
    const bool waited = fx::waitsToWrite(backend, QString(), [&] { return older.answered(0); });
    updating.sendSignal(SIGCONT);
    const QString failed = updating.answer()[QStringLiteral("error")].toString();
    if (!failed.isEmpty())
        return QStringLiteral("the update failed: ") + failed;
    const QString said = older.answer()[QStringLiteral("error")].toString();
    if (!waited)
        return QStringLiteral("the older save did not wait for the update: ") + said;
    if (!said.contains(db::schema::olderBuildWords()))
        return QStringLiteral("the older save was not refused as an older build's: ") + said;
    return {};
}

} // namespace

class tst_lockwait : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    QString m_suiteDatabase, m_ownDatabase; // on the server

    // Another workstation in the middle of saving the vendor Acme, stopped there (a suspended
    // session): on the file it holds the write lock, on the server the vendor's row. With
    // "update", on the server, another start stopped in its update instead: it holds the update's
    // lock and the vendors' table.
    std::unique_ptr<fx::ChildProcess> stoppedInASave(const QString &what = {})
    {
        auto holder = std::make_unique<fx::ChildProcess>(QStringLiteral("the other workstation"), QStringLiteral("holder"),
            kReply, fx::ChildProcess::Environment{{QLatin1String(kFileVar), fx::onServer() ? QStringLiteral("-") : m_db->file()}});
        const QJsonObject held = holder->ask(QStringLiteral("hold"), what);
        if (!held[QStringLiteral("error")].toString().isEmpty())
            QTest::qFail(qPrintable(held[QStringLiteral("error")].toString()), __FILE__, __LINE__);
        holder->send(QStringLiteral("stop"));
        QDeadlineTimer watchdog(60000);
        while (!holder->stopped() && !watchdog.hasExpired())
            QTest::qWait(10);
        return holder;
    }

    static QString cityOfAcme() { return db::scalar(QStringLiteral("SELECT City FROM Vendor WHERE Name = 'Acme'")).toString(); }

    // What another program reads of the database: its step, then every row of each of its tables.
    QStringList storedAsItIs() const
    {
        QStringList out;
        if (fx::onServer()) {
            out << fx::otherConnectionScalar(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion")).toString();
            for (const QString &table :
                fx::otherConnectionColumn(QStringLiteral(
                    "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() ORDER BY table_name")))
                out << table + QStringLiteral(": ")
                           + fx::otherConnectionScalar(
                               QStringLiteral("SELECT string_agg(CAST(t AS text), '|' ORDER BY CAST(t AS text)) FROM %1 t")
                                   .arg(table))
                                 .toString();
            return out;
        }
        const QString file = m_db->file();
        out << fx::rowsOutside(file, "PRAGMA user_version");
        for (const QString &table : fx::rowsOutside(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            QStringList values{QStringLiteral("rowid")};
            for (const QString &c :
                fx::rowsOutside(file, qPrintable(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))))
                values << QStringLiteral("quote(\"%1\")").arg(c);
            out << table + QStringLiteral(": ")
                       + fx::rowsOutside(file, qPrintable(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                                                              .arg(values.join(QStringLiteral(" || ',' || ")), table)))
                             .join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        fx::initTestCase();
        // The update at start below waits holding the server's lock on updates, which is one for a
        // whole database: in a database of its own, it holds up no other test program's start.
        if (!fx::onServer() || qEnvironmentVariableIsSet(kFileVar) || qEnvironmentVariableIsSet(kConnectVar)
            || qEnvironmentVariableIsSet(kNewerVar))
            return;
        m_suiteDatabase = fx::testServer().database;
        m_ownDatabase = QStringLiteral("lockwait_%1").arg(QCoreApplication::applicationPid());
        fx::serverAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_ownDatabase));
        fx::serverAdminExec(QStringLiteral("CREATE DATABASE %1").arg(m_ownDatabase));
        qputenv("VARNOCK_TEST_PG_DATABASE", m_ownDatabase.toUtf8());
        fx::forgetServerConnections();
        fx::serverAdminExec(QStringLiteral("CREATE EXTENSION citext SCHEMA public"));
    }
    void cleanupTestCase()
    {
        if (m_ownDatabase.isEmpty())
            return;
        fx::forgetServerConnections();
        qputenv("VARNOCK_TEST_PG_DATABASE", m_suiteDatabase.toUtf8());
        fx::serverAdminExec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_ownDatabase));
    }
    void init()
    {
        // The other workstation uses the test's database.
        if (qEnvironmentVariableIsSet(kFileVar) || qEnvironmentVariableIsSet(kConnectVar) || qEnvironmentVariableIsSet(kNewerVar))
            return;
        m_db = std::make_unique<fx::TestDb>();
        db::exec(QStringLiteral("INSERT INTO Vendor (Name, City) VALUES ('Acme', 'Newark')"));
    }
    void cleanup() { m_db.reset(); }

    // The save waits its time behind the stopped workstation, then says why in the program's
    // words, naming what holds what it needs; nothing is stored and the window keeps what was
    // typed. Once the other workstation is gone, the same save goes through.
    void aSaveBehindAStoppedWorkstation_data()
    {
        QTest::addColumn<QString>("holding"); // what the other workstation is stopped in
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("scanning"); // a table a scanner station has a write of its own open in, meanwhile
        const QString behindASave = QStringLiteral("Another workstation holds what this needs (it is in the middle of a save, or "
                                                   "was stopped in one), and Varnock waited 10 seconds for it. Try again in a "
                                                   "moment; if this comes again, finish or close the save");
        QTest::newRow("a save") << QString() << behindASave << QString();
        if (fx::onServer()) {
            QTest::newRow("its start's update")
                << "update"
                << "What this needs is held by another workstation's start, which is bringing the database up to date, and "
                   "Varnock waited 10 seconds for it. Try again in a moment; if this comes again, let that start end."
                << QString();
            // The scanner holds nothing the save needs: the words are those of the save alone.
            QTest::newRow("a save, a scanner station at work") << QString() << behindASave << QStringLiteral("InventoryCountBC");
        }
    }
    void aSaveBehindAStoppedWorkstation()
    {
        QFETCH(QString, holding);
        QFETCH(QString, words);
        QFETCH(QString, scanning);
        std::unique_ptr<fx::ChildProcess> scanner;
        if (!scanning.isEmpty()) {
            scanner = std::make_unique<fx::ChildProcess>(QStringLiteral("the scanner station"), QStringLiteral("holder"), kReply,
                fx::ChildProcess::Environment{{QLatin1String(kFileVar), QStringLiteral("scanner")}});
            const QJsonObject began = scanner->ask(QStringLiteral("write"), scanning);
            QVERIFY2(began[QStringLiteral("error")].toString().isEmpty(), qPrintable(began[QStringLiteral("error")].toString()));
        }
        fx::loginAs(QStringLiteral("Admin"));
        auto *w = qobject_cast<frmVendorEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmVendorEntry")));
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("Acme"));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Newark"));
        w->txtCity->setText(QStringLiteral("Albany"));
        std::unique_ptr<fx::ChildProcess> holder = stoppedInASave(holding);

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        checkWordsFirst(msgs.seen().first().text, QStringLiteral("The operation failed and nothing was saved.\n\n") + words);
        QCOMPARE(w->txtCity->text(), QStringLiteral("Albany"));

        holder.reset();
        QCOMPARE(cityOfAcme(), QStringLiteral("Newark"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(cityOfAcme(), QStringLiteral("Albany"));
    }

    // A start that must bring the database up to date beside the stopped workstation waits its
    // time, then says so in its own words (start again) and stores nothing of the update: the
    // step and every row as they were. Once the other workstation is gone, the next start brings
    // it up to date.
    void theUpdateAtStartBesideAStoppedWorkstation()
    {
        // Before step 14, whose update puts a guard on every table a save writes, the vendors'
        // among them.
        fx::setSchemaStep(13);
        db::close();
        const QStringList before = storedAsItIs();
        QCOMPARE(before.first(), QStringLiteral("13"));
        std::unique_ptr<fx::ChildProcess> holder = stoppedInASave();

        QString text;
        try {
            m_db->reopen();
        } catch (const db::Error &e) {
            text = e.message();
        }
        // On the file nothing tells who holds its write lock.
        checkWordsFirst(text, fx::onServer()
                                  ? QStringLiteral("Varnock cannot bring the database up to date now: another workstation holds "
                                                   "what the update must change (it is in the middle of a save, or was stopped "
                                                   "in one), and Varnock waited 10 seconds for it. Nothing was changed. Start "
                                                   "Varnock again in a moment")
                                  : QStringLiteral("Varnock cannot bring the database up to date now: another workstation or "
                                                   "program is writing to the database file (a save under way or stopped in "
                                                   "one, another start bringing the database up to date, or a scanner "
                                                   "station), and Varnock waited 10 seconds for it. Nothing was changed."));
        QVERIFY(!db::isOpen());
        QCOMPARE(storedAsItIs(), before);

        holder.reset();
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(cityOfAcme(), QStringLiteral("Newark"));
    }

    // The same start on the server while a scanner station (or the web application) has a write
    // of its own open in its own tables, which the update never waits for: the words name what
    // held the update up, the stopped workstation's save, and send no one to the other program.
    void theUpdateAtStartBesideAStoppedWorkstationAndAScannerAtWork_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("a count being scanned") << QStringLiteral("InventoryCountBC");
        QTest::newRow("a requisition being entered on the web") << QStringLiteral("OrderReqs");
    }
    void theUpdateAtStartBesideAStoppedWorkstationAndAScannerAtWork()
    {
        QFETCH(QString, table);
        if (!fx::onServer())
            QSKIP("on the file nothing tells who holds its write lock");
        fx::setSchemaStep(15);
        db::close();
        fx::ChildProcess scanner(QStringLiteral("the scanner station"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kFileVar), QStringLiteral("scanner")}});
        const QJsonObject began = scanner.ask(QStringLiteral("write"), table);
        QVERIFY2(began[QStringLiteral("error")].toString().isEmpty(), qPrintable(began[QStringLiteral("error")].toString()));
        std::unique_ptr<fx::ChildProcess> holder = stoppedInASave();

        QString text;
        try {
            m_db->reopen();
        } catch (const db::Error &e) {
            text = e.message();
        }
        checkWordsFirst(text,
            QStringLiteral("Varnock cannot bring the database up to date now: another workstation holds what the update must "
                           "change (it is in the middle of a save, or was stopped in one), and Varnock waited 10 seconds for "
                           "it. Nothing was changed. Start Varnock again in a moment; if this comes again, finish or close "
                           "the save that is open at the other workstations first."));
        QVERIFY2(!text.contains(QLatin1String("scanner station")), qPrintable(text));
        QVERIFY(!db::isOpen());
        QCOMPARE(scanner.ask(QStringLiteral("commit"))[QStringLiteral("error")].toString(), QString());
        QVERIFY(scanner.quit());
    }

    // On the server, a save behind another program that is neither a scanner station nor the web
    // application (a person's psql session, a tool), with the vendor's row changed and its write
    // left open: the words name that program as it connected and guess nothing of what it is.
    void aSaveBehindAnotherProgram()
    {
        if (!fx::onServer())
            QSKIP("on the file nothing tells who holds its write lock");
        fx::loginAs(QStringLiteral("Admin"));
        auto *w = qobject_cast<frmVendorEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmVendorEntry")));
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("Acme"));
        w->txtCity->setText(QStringLiteral("Albany"));
        fx::ChildProcess psql(QStringLiteral("a psql session"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{
                {QLatin1String(kFileVar), QStringLiteral("scanner")}, {QLatin1String(kProgramVar), QStringLiteral("psql")}});
        const QJsonObject began = psql.ask(QStringLiteral("vendor"));
        QVERIFY2(began[QStringLiteral("error")].toString().isEmpty(), qPrintable(began[QStringLiteral("error")].toString()));

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        const QString text = msgs.seen().first().text;
        QVERIFY2(text.contains(QLatin1String("\"psql\"")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("scanner station")) && !text.contains(QLatin1String("web application")),
            qPrintable(text));
        QCOMPARE(psql.ask(QStringLiteral("commit"))[QStringLiteral("error")].toString(), QString());
        QVERIFY(psql.quit());
    }

    // The update at start on the server, stopped before step 15's keys as it makes the steps, and
    // beside it a workstation of the build before, saving a purchase order whose lines that step
    // keys: it removes a line and adds one. Its save waits for the update, which holds the tables
    // it rewrites before any step reads them, and is then refused as an older build's; no line
    // key is held twice, and each receipt names a line of its item or none.
    void theUpdateHoldsWhatItRewritesBesideAnOlderSave()
    {
        if (!fx::onServer())
            QSKIP("on the file the update's write transaction holds the whole file from its start: an older workstation's "
                  "save waits for it and is then refused (the update above waits for the file the same way)");
        // Chair keyed, Table added by a build before the line keys; Chair received 4.
        db::exec(QStringLiteral("INSERT INTO PurchaseOrder (PO, Vendor, Status) VALUES (7, 'Acme', 'Open')"));
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, Quantity, Received, LineKey) "
                                "VALUES (7, 1, 1, 'Chair', 10, 4, 1), (7, 2, 2, 'Table', 5, 0, NULL)"));
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, Item, "
                                "Received, LineKey) VALUES (7, '2026-12-01', 1, 1, 1, 4, 1)"));
        fx::setSchemaStep(14);

        fx::ChildProcess older(QStringLiteral("the older workstation"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kFileVar), QStringLiteral("older")}});
        const QJsonObject connected = older.ask(QStringLiteral("connect"));
        QVERIFY2(connected[QStringLiteral("error")].toString().isEmpty(), qPrintable(connected[QStringLiteral("error")].toString()));
        const qint64 backend = qint64(connected[QStringLiteral("backend")].toDouble());

        fx::ChildProcess updating(QStringLiteral("the updating workstation"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kConnectVar), m_db->connectText()}});
        updating.send(QStringLiteral("open"), QStringLiteral("15"));
        QDeadlineTimer watchdog(60000);
        while (!updating.stopped() && !watchdog.hasExpired())
            QTest::qWait(10);
        QVERIFY(updating.stopped());

        // Remove Chair, Table on line 1 with a key of its own, Lamp added as line 2.
        const QString wrong = olderSaveRefusedAfterTheUpdate(older, updating, backend);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(db::column(QStringLiteral("SELECT ItemNumber || ':' || ItemName || ':' || LineKey FROM PurchaseOrderItems "
                                           "WHERE PO = 7 ORDER BY ItemNumber")),
            (QStringList{"1:Chair:1", "2:Table:2"}));
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItems a JOIN PurchaseOrderItems b ON b.PO = a.PO "
                                           "AND b.LineKey = a.LineKey AND b.ItemNumber <> a.ItemNumber"))
                     .toInt(),
            0);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderReceiptHistory r LEFT JOIN PurchaseOrderItems l "
                                           "ON l.PO = r.PO AND l.LineKey = r.LineKey WHERE r.LineKey IS NOT NULL "
                                           "AND (l.Item IS NULL OR l.Item <> r.Item)"))
                     .toInt(),
            0);
        QVERIFY(older.quit());
        QVERIFY(updating.quit());
    }

    // The same beside a workstation of a build that marks its begin (a write transaction writes
    // its commit mark in the message that begins it), started before the update: it holds the
    // marks' table before it locks anything the update holds. No step rewrites the marks, so the
    // update never waits for that save while holding what the save then waits for: the save
    // waits for the update, and is refused as an older build's.
    void theUpdateBesideASaveThatMarkedItsBegin()
    {
        if (!fx::onServer())
            QSKIP("the marks are the server's; on the file the update's write transaction holds the whole file");
        db::exec(QStringLiteral("INSERT INTO PurchaseOrder (PO, Vendor, Status) VALUES (7, 'Acme', 'Open')"));
        const int latest = db::schema::latestVersion();
        fx::setSchemaStep(latest - 1);

        fx::ChildProcess older(QStringLiteral("the older workstation"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kFileVar), QStringLiteral("older")}});
        const QJsonObject connected = older.ask(QStringLiteral("connect"), QString::number(latest - 1));
        QVERIFY2(connected[QStringLiteral("error")].toString().isEmpty(), qPrintable(connected[QStringLiteral("error")].toString()));
        const qint64 backend = qint64(connected[QStringLiteral("backend")].toDouble());
        const QJsonObject begun = older.ask(QStringLiteral("begin"));
        QVERIFY2(begun[QStringLiteral("error")].toString().isEmpty(), qPrintable(begun[QStringLiteral("error")].toString()));

        fx::ChildProcess updating(QStringLiteral("the updating workstation"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kConnectVar), m_db->connectText()}});
        updating.send(QStringLiteral("open"), QString::number(latest));
        QDeadlineTimer watchdog(60000);
        while (!updating.stopped() && !updating.answered(0) && !watchdog.hasExpired())
            QTest::qWait(10);
        QVERIFY2(updating.stopped(), "the update did not reach its step: it waited for the marked transaction");

        const QString wrong = olderSaveRefusedAfterTheUpdate(older, updating, backend);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(db::schema::currentVersion(), latest);
        QVERIFY(older.quit());
        QVERIFY(updating.quit());
    }

    // The update at start on the server beside the programs that tell no step, each with a write
    // of its own tables open: a scanner station's scans and counts, the web application's
    // requisition. No step rewrites their tables, so the update goes on without waiting for
    // them, and their writes are stored once they commit.
    void theUpdateBesideTheScannerStationsAndTheWebApplication()
    {
        if (!fx::onServer())
            QSKIP("on the file their open write holds the whole file: the update waits for it as for any writer's");
        fx::setSchemaStep(db::schema::latestVersion() - 1);
        db::close();
        fx::ChildProcess scanner(QStringLiteral("the scanner station"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kFileVar), QStringLiteral("scanner")}});
        const QJsonObject written = scanner.ask(QStringLiteral("write"));
        QVERIFY2(written[QStringLiteral("error")].toString().isEmpty(), qPrintable(written[QStringLiteral("error")].toString()));

        QString text;
        try {
            m_db->reopen();
        } catch (const db::Error &e) {
            text = e.message();
        }
        QVERIFY2(text.isEmpty(), qPrintable(text));
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        const QJsonObject committed = scanner.ask(QStringLiteral("commit"));
        QVERIFY2(committed[QStringLiteral("error")].toString().isEmpty(), qPrintable(committed[QStringLiteral("error")].toString()));
        QVERIFY(scanner.quit());
        for (const char *table : kOtherProgramsTables)
            QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 1);
    }

    // The update from before the names were trimmed, on the server, beside a scanner station
    // (or the web application) with a write of its own open, which goes on writing its other
    // tables while the update runs, as one transaction that writes a scanned shipment and then a
    // scanned order does. Names stored with blanks around them are held in their rows too, which
    // the update moves to the trimmed names. The update never waits for their tables: beside a
    // row of a padded name the scanner holds, or its open write in a table the update moves names
    // in (a row it cannot see may hold a name as it was), it tries for its time, holding nothing
    // of theirs, then gives up in words naming that program, the scanner's writes neither waiting
    // for it nor ended by the server; once the scanner is done, the next start brings the
    // database up to date. Every row the scanner wrote is kept.
    void theUpdateFromBeforeTheTrimBesideTheScannerStations_data()
    {
        QTest::addColumn<QString>("first"); // what the scanner's open write does before the update starts
        for (const char *table : kOtherProgramsTables)
            QTest::addRow("a row written into %s", table) << QString::fromLatin1(table);
        QTest::newRow("a scanned row of a padded name held") << QString();
    }
    void theUpdateFromBeforeTheTrimBesideTheScannerStations()
    {
        QFETCH(QString, first);
        if (!fx::onServer())
            QSKIP("on the file their open write holds the whole file: the update waits for it as for any writer's");
        const bool holdsAName = first.isEmpty();
        db::exec(QStringLiteral("INSERT INTO Customer (Name) VALUES (' Acme ')"));
        db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES ('Chair ')"));
        db::exec(QStringLiteral("INSERT INTO Term (Name) VALUES ('Net 30 ')"));
        db::exec(QStringLiteral("INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, OrderItemNumber, Shipped) "
                                "VALUES (9, ' Acme ', '12/12/2026', 1, 1)"));
        db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                "VALUES ('PO-9', '12/12/2026', 'Regular', 'Chair ', 1)"));
        db::exec(QStringLiteral(
            "INSERT INTO OrderReqs (OrderNumber, Customer, Terms, Status) VALUES ('R-9', ' Acme ', 'Net 30 ', 'New')"));
        fx::setSchemaStep(15);
        db::close();

        fx::ChildProcess scanner(QStringLiteral("the scanner station"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kFileVar), QStringLiteral("scanner")}});
        const QJsonObject began = holdsAName ? scanner.ask(QStringLiteral("hold")) : scanner.ask(QStringLiteral("write"), first);
        QVERIFY2(began[QStringLiteral("error")].toString().isEmpty(), qPrintable(began[QStringLiteral("error")].toString()));

        fx::ChildProcess updating(QStringLiteral("the updating workstation"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kConnectVar), m_db->connectText()}});
        // The update stops itself before its last step, every step before made and what it holds
        // held; or it waits for a lock the scanner holds, past the server's check for a deadlock
        // (so that a crosswise wait is then found by the scanner's, as beside a scanner at work).
        updating.send(QStringLiteral("open"), QString::number(db::schema::latestVersion()));
        const QDeadlineTimer watchdog(60000);
        while (!updating.stopped() && !updating.answered(0) && !watchdog.hasExpired()
               && fx::otherConnectionScalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                           "current_database() AND wait_event_type = 'Lock' AND "
                                                           "clock_timestamp() - query_start > "
                                                           "CAST(current_setting('deadlock_timeout') AS interval)"))
                          .toLongLong()
                      == 0)
            QTest::qWait(10);
        QVERIFY(!watchdog.hasExpired());
        const bool underWay = updating.stopped();
        // Then the scanner writes on, a scanned shipment and then a scanned order among the rest,
        // with the update under way; then the update goes on.
        QStringList scannerSaid;
        for (const char *table : kOtherProgramsTables)
            if (QLatin1String(table) != first)
                scannerSaid << scanner.ask(QStringLiteral("write"), QLatin1String(table))[QStringLiteral("error")].toString();
        if (updating.stopped())
            updating.sendSignal(SIGCONT);
        const QString updateSaid = updating.answer()[QStringLiteral("error")].toString();
        scannerSaid << scanner.ask(QStringLiteral("commit"))[QStringLiteral("error")].toString();
        scannerSaid.removeAll(QString());
        QVERIFY2(scannerSaid.isEmpty(), qPrintable(scannerSaid.join(QLatin1Char('\n'))));
        QVERIFY2(underWay, qPrintable(QStringLiteral("the update waited for the scanner station's write: ") + updateSaid));
        QVERIFY(scanner.quit());
        QVERIFY(updating.quit());

        // It waited for the scanner without waiting on it (each try took the rows and then the
        // tables without waiting).
        QVERIFY2(updateSaid.startsWith(QStringLiteral(
                     "Varnock cannot bring the database up to date now: what the update must change is held by another "
                     "program with a write of its own open (connected as \"scanner station\"), and Varnock waited 10 "
                     "seconds for it. Nothing was changed.")),
            qPrintable(updateSaid));
        QVERIFY2(updateSaid.contains(holdsAName ? QLatin1String("could not obtain lock on row in relation \"shipmentitemsbc\"")
                                                : QLatin1String("could not obtain lock on relation \"")),
            qPrintable(updateSaid));
        QCOMPARE(fx::otherConnectionScalar(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion")).toInt(), 15);
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        // Each table holds the scanner's row, besides the one stored before where there was one.
        const QStringList storedBefore{
            QStringLiteral("ShipmentItemsBC"), QStringLiteral("OrderItemBC"), QStringLiteral("OrderReqs")};
        for (const char *table : kOtherProgramsTables) {
            const int rows = storedBefore.contains(QLatin1String(table)) ? 2 : 1;
            QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), rows);
        }
        // The rows stored before the update hold the trimmed names; the scanned shipment row the
        // scanner changed keeps its change.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Customer || '|' || Shipped FROM ShipmentItemsBC WHERE OrderID = 9")).toString(),
            holdsAName ? QStringLiteral("Acme|2") : QStringLiteral("Acme|1"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT ItemName FROM OrderItemBC WHERE OrderNumber = 'PO-9'")).toString(),
            QStringLiteral("Chair"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT Customer || '|' || Terms FROM OrderReqs WHERE OrderNumber = 'R-9'")).toString(),
            QStringLiteral("Acme|Net 30"));
    }

    // The update from before the names were trimmed, on the server, beside a scanner station
    // (or the web application) whose open write holds a new row under a padded name as it read
    // it before the update: once both have committed, in whichever order, every row the scanner
    // wrote holds the name its record is stored under (the update moved it, or gave up and the
    // next start did).
    void theUpdateBesideAScanOfAPaddedName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("unmatched"); // the scanner's rows that hold no stored name
        QTest::newRow("a scanned shipment of the customer")
            << QStringLiteral("ShipmentItemsBC")
            << QStringLiteral("SELECT COUNT(*) FROM ShipmentItemsBC s WHERE NOT EXISTS (SELECT 1 FROM Customer c "
                              "WHERE CAST(c.Name AS text) = CAST(s.Customer AS text))");
        QTest::newRow("a scanned order of the item")
            << QStringLiteral("OrderItemBC")
            << QStringLiteral("SELECT COUNT(*) FROM OrderItemBC s WHERE NOT EXISTS (SELECT 1 FROM Item i "
                              "WHERE CAST(i.Name AS text) = CAST(s.ItemName AS text))");
        QTest::newRow("a web requisition of the customer")
            << QStringLiteral("OrderReqs")
            << QStringLiteral("SELECT COUNT(*) FROM OrderReqs s WHERE NOT EXISTS (SELECT 1 FROM Customer c "
                              "WHERE CAST(c.Name AS text) = CAST(s.Customer AS text))");
    }
    void theUpdateBesideAScanOfAPaddedName()
    {
        QFETCH(QString, table);
        QFETCH(QString, unmatched);
        if (!fx::onServer())
            QSKIP("on the file their open write holds the whole file: the update waits for it as for any writer's");
        db::exec(QStringLiteral("INSERT INTO Customer (Name) VALUES (' Acme ')"));
        db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES ('Chair ')"));
        fx::setSchemaStep(15);
        db::close();

        fx::ChildProcess scanner(QStringLiteral("the scanner station"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kFileVar), QStringLiteral("scanner")}});
        const QJsonObject began = scanner.ask(QStringLiteral("scan"), table);
        QVERIFY2(began[QStringLiteral("error")].toString().isEmpty(), qPrintable(began[QStringLiteral("error")].toString()));

        // The update runs to its end, or waits for the scanner's write (past the server's check
        // for a deadlock); the scanner then commits.
        fx::ChildProcess updating(QStringLiteral("the updating workstation"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kConnectVar), m_db->connectText()}});
        updating.send(QStringLiteral("open"), QString::number(db::schema::latestVersion() + 1));
        const QDeadlineTimer watchdog(60000);
        while (!updating.answered(0) && !watchdog.hasExpired()
               && fx::otherConnectionScalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                           "current_database() AND wait_event_type = 'Lock' AND "
                                                           "clock_timestamp() - query_start > "
                                                           "CAST(current_setting('deadlock_timeout') AS interval)"))
                          .toLongLong()
                      == 0)
            QTest::qWait(10);
        QVERIFY(!watchdog.hasExpired());
        const QString committed = scanner.ask(QStringLiteral("commit"))[QStringLiteral("error")].toString();
        QVERIFY2(committed.isEmpty(), qPrintable(committed));
        const QString updateSaid = updating.answer()[QStringLiteral("error")].toString();
        QVERIFY(scanner.quit());
        QVERIFY(updating.quit());
        // Where the update gave up (updateSaid), this start brings the database up to date.
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
        QVERIFY2(db::scalar(unmatched).toInt() == 0,
            qPrintable(
                QStringLiteral("a row of the scanner's holds the name as it was; the update said: \"%1\"").arg(updateSaid)));
    }

    // A start of this build beside a newer build's update of the same database: ended before
    // the start, which refuses the database as a newer one; or running as it starts, which then
    // waits for it and refuses it in the words a workstation of an older build gets at its save,
    // on either engine. Nothing is written; the step stays the newer build's.
    void aStartBesideANewerBuildsUpdate_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("ended before the start") << false;
        QTest::newRow("running as it starts") << true;
    }
    void aStartBesideANewerBuildsUpdate()
    {
        QFETCH(bool, running);
        const int newer = db::schema::latestVersion() + 1;
        fx::setSchemaStep(db::schema::latestVersion() - 1);
        db::close();
        fx::ChildProcess newerBuild(QStringLiteral("the newer build's start"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kNewerVar), fx::onServer() ? QStringLiteral("-") : m_db->file()}});
        QCOMPARE(newerBuild.ask(QStringLiteral("begin"))[QStringLiteral("error")].toString(), QString());
        if (!running)
            QCOMPARE(newerBuild.ask(QStringLiteral("commit"))[QStringLiteral("error")].toString(), QString());

        fx::ChildProcess starting(QStringLiteral("this build's start"), QStringLiteral("holder"), kReply,
            fx::ChildProcess::Environment{{QLatin1String(kConnectVar), m_db->connectText()}});
        starting.send(QStringLiteral("open"), QStringLiteral("0"));
        if (running) {
            // It waits for the newer build's update, which then ends.
            const QDeadlineTimer watchdog(60000);
            bool waits = false;
            while (!waits && !starting.answered(0) && !watchdog.hasExpired()) {
                waits = fx::onServer()
                            ? fx::otherConnectionScalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted "
                                                                       "AND locktype = 'advisory' AND objid = ? AND database = "
                                                                       "(SELECT oid FROM pg_database WHERE datname = current_database())"),
                                  {db::schema::kUpdateLock})
                                      .toLongLong()
                                  > 0
                            : fx::waitsToWrite(0, m_db->file(), [&] { return starting.answered(0); });
                QTest::qWait(10);
            }
            QVERIFY2(waits, "the start did not wait for the newer build's update");
            QCOMPARE(newerBuild.ask(QStringLiteral("commit"))[QStringLiteral("error")].toString(), QString());
        }
        const QString said = starting.answer()[QStringLiteral("error")].toString();
        QVERIFY(starting.quit());
        QVERIFY(newerBuild.quit());
        const QString database = fx::onServer() ? fx::testServer().database : QDir::toNativeSeparators(m_db->file());
        QCOMPARE(said, running ? db::schema::olderBuildWords()
                                     + QStringLiteral(" (This workstation: schema %1; the database: schema %2.)")
                                           .arg(db::schema::latestVersion())
                                           .arg(newer)
                               : QStringLiteral("The database \"%1\" was made by a newer Varnock (schema %2); this one knows "
                                                "up to %3. Nothing was changed.")
                                     .arg(database)
                                     .arg(newer)
                                     .arg(db::schema::latestVersion()));
        const QStringList stored = storedAsItIs();
        QCOMPARE(stored.first(), QString::number(newer));
    }

    // A workstation of the build before this one bringing the same database up to date holds
    // the update's lock as that build takes it (one key for the whole database): a start beside
    // it waits for it (here its time runs out, as beside a stopped workstation), and does not run
    // the steps beside it.
    void theUpdateAtStartBesideAnOlderBuildsUpdate()
    {
        if (!fx::onServer())
            QSKIP("on the file the update takes the file's write lock, whichever build runs it");
        fx::setSchemaStep(15);
        db::close();
        QString text;
        {
            QString error;
            QSqlDatabase older = serverConnection(QStringLiteral("olderBuild"), error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QSqlQuery q(older);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7306)")));
            try {
                m_db->reopen();
            } catch (const db::Error &e) {
                text = e.message();
            }
            q.exec(QStringLiteral("ROLLBACK"));
            q = QSqlQuery();
            older.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("olderBuild"));
        QVERIFY2(!text.isEmpty(), "the update ran its steps beside the older build's update of the same database");
        checkWordsFirst(text, QStringLiteral("Varnock cannot bring the database up to date now: what the update must change "
                                             "is held by another workstation's start, which is bringing the database up to "
                                             "date, and Varnock waited 10 seconds for it. Nothing was changed. Start Varnock "
                                             "again in a moment; if this comes again, let that start end first."));
    }

    // The other workstation of the tests above.
    void holder()
    {
        const QString file = qEnvironmentVariable(kFileVar);
        if (qEnvironmentVariableIsSet(kConnectVar))
            return updatingWorkstation();
        if (qEnvironmentVariableIsSet(kNewerVar))
            return newerBuildsUpdate();
        if (file == QLatin1String("older"))
            return olderWorkstation();
        if (file == QLatin1String("scanner"))
            return scannerStation();
        if (file.isEmpty())
            QSKIP("run by the tests above as the other workstation");
        sqlite3 *handle = nullptr;
        QSqlDatabase server;
        fx::answerSteps(kReply, [&](const QString &step, const QString &arg) {
            QJsonObject out;
            if (step == QLatin1String("stop")) {
                ::raise(SIGSTOP);
                return out;
            }
            QString error;
            if (file != QLatin1String("-")) {
                if (sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
                    || sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                    error = QString::fromUtf8(sqlite3_errmsg(handle));
            } else {
                // A workstation of this build (it tells its step, as every one does) saving Acme,
                // or its start bringing the database up to date, holding the vendors' table.
                server = serverConnection(QStringLiteral("holder"), error);
                QSqlQuery q(server);
                QStringList statements{db::schema::tellStepStatement(), QStringLiteral("BEGIN")};
                if (arg.trimmed() == QLatin1String("update"))
                    statements << QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(db::schema::kUpdateLock)
                               << QStringLiteral("LOCK TABLE vendor IN EXCLUSIVE MODE");
                else
                    statements << QStringLiteral("UPDATE Vendor SET City = 'Held' WHERE Name = 'Acme'");
                for (const QString &sql : statements)
                    if (error.isEmpty() && !q.exec(sql))
                        error = q.lastError().text();
            }
            out[QStringLiteral("error")] = error;
            return out;
        });
    }

private:
    // A workstation starting this build: it brings the database up to date, stopping itself
    // before the step it is given (the tables held already).
    static void updatingWorkstation()
    {
        fx::answerSteps(kReply, [&](const QString &step, const QString &arg) {
            QJsonObject out;
            if (step != QLatin1String("open"))
                return out;
            const int stopAt = arg.trimmed().toInt();
            db::schema::setStepHookForTests([stopAt](int v) {
                if (v == stopAt)
                    ::raise(SIGSTOP);
            });
            try {
                const db::ConnectTarget target = db::parseConnectText(qEnvironmentVariable(kConnectVar), QDir::currentPath());
                if (target.engine == db::Engine::PostgreSQL)
                    db::open(target.server, false);
                else
                    db::open(target.file);
                db::close();
            } catch (const db::Error &e) {
                out[QStringLiteral("error")] = e.message();
            }
            return out;
        });
    }

    // The scanner stations and the web application, which tell no step, under a name of their
    // own: one transaction left open until "commit", writing a row into each of their tables
    // ("write"), or into the one given; with "hold", changing the scanned shipment row of order 9
    // first.
    static void scannerStation()
    {
        QSqlDatabase server;
        bool begun = false;
        fx::answerSteps(kReply, [&](const QString &step, const QString &arg) {
            QJsonObject out;
            QString error;
            QStringList statements;
            if (!begun
                && (step == QLatin1String("write") || step == QLatin1String("hold") || step == QLatin1String("scan")
                    || step == QLatin1String("vendor"))) {
                server = serverConnection(
                    QStringLiteral("scanner"), error, qEnvironmentVariable(kProgramVar, QStringLiteral("scanner station")));
                // A write that waits for the update stopped before its last step says so in time
                // (a watchdog: none waits where the update holds nothing of theirs).
                statements << QStringLiteral("SET lock_timeout = '30s'") << QStringLiteral("BEGIN");
                begun = true;
            }
            const QHash<QString, QString> rows{
                {QStringLiteral("ShipmentItemsBC"),
                    QStringLiteral("INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, "
                                   "OrderItemNumber, Shipped) VALUES (1, 'Acme', '12/13/2026', 1, 2)")},
                {QStringLiteral("OrderItemBC"),
                    QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, "
                                   "Qty) VALUES ('PO-1', '12/13/2026', 'Regular', 'Chair', 2)")},
                {QStringLiteral("PurchaseOrderItemsBC"),
                    QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (7, 1, 1, 2)")},
                {QStringLiteral("InventoryCountBC"),
                    QStringLiteral("INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) "
                                   "VALUES ('12/13/2026', 1, 'Chair', 5)")},
                {QStringLiteral("OrderReqs"),
                    QStringLiteral("INSERT INTO OrderReqs (OrderNumber, Customer, Status) VALUES ('R-1', 'Acme', 'New')")},
                {QStringLiteral("OrderReqItems"),
                    QStringLiteral("INSERT INTO OrderReqItems (ReqID, ItemNumber, ItemName, Quantity) "
                                   "VALUES (1, 1, 'Chair', 2)")}};
            if (step == QLatin1String("write")) {
                for (const char *table : kOtherProgramsTables)
                    if (arg.trimmed().isEmpty() || arg.trimmed() == QLatin1String(table))
                        statements << rows.value(QLatin1String(table));
            } else if (step == QLatin1String("scan")) {
                // A new row under the name as the scanner read it, padded as older builds stored it.
                const QHash<QString, QString> padded{
                    {QStringLiteral("ShipmentItemsBC"),
                        QStringLiteral("INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, "
                                       "OrderItemNumber, Shipped) VALUES (1, ' Acme ', '12/13/2026', 1, 2)")},
                    {QStringLiteral("OrderItemBC"),
                        QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, "
                                       "Qty) VALUES ('PO-1', '12/13/2026', 'Regular', 'Chair ', 2)")},
                    {QStringLiteral("OrderReqs"),
                        QStringLiteral("INSERT INTO OrderReqs (OrderNumber, Customer, Status) VALUES ('R-1', ' Acme ', 'New')")}};
                statements << padded.value(arg.trimmed());
            } else if (step == QLatin1String("vendor")) {
                // Past the guard of the saves' tables, as a person at psql who knows the step may go.
                statements << db::schema::tellStepStatement()
                           << QStringLiteral("UPDATE Vendor SET City = 'Held' WHERE Name = 'Acme'");
            } else if (step == QLatin1String("hold")) {
                statements << QStringLiteral("UPDATE ShipmentItemsBC SET Shipped = 2 WHERE OrderID = 9");
            } else if (step == QLatin1String("commit")) {
                statements = {QStringLiteral("COMMIT")};
            }
            QSqlQuery q(server);
            for (const QString &sql : statements)
                if (error.isEmpty() && !q.exec(sql))
                    error = q.lastError().text();
            out[QStringLiteral("error")] = error;
            return out;
        });
    }

    // A newer build's update of the database, left open: on the server its lock taken and the
    // step it brings the database to stored, on the file the file's write lock taken and the step
    // written; "commit" ends it.
    static void newerBuildsUpdate()
    {
        const QString file = qEnvironmentVariable(kNewerVar);
        const int newer = db::schema::latestVersion() + 1;
        sqlite3 *handle = nullptr;
        QSqlDatabase server;
        fx::answerSteps(kReply, [&](const QString &step, const QString &) {
            QJsonObject out;
            QString error;
            QStringList statements;
            if (step == QLatin1String("begin")) {
                if (file == QLatin1String("-")) {
                    server = serverConnection(QStringLiteral("newer"), error);
                    statements = {QStringLiteral("BEGIN"),
                        QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(db::schema::kUpdateLock),
                        QStringLiteral("UPDATE SchemaVersion SET Version = %1").arg(newer)};
                } else {
                    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                        error = QString::fromUtf8(sqlite3_errmsg(handle));
                    statements = {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("PRAGMA user_version = %1").arg(newer)};
                }
            } else if (step == QLatin1String("commit")) {
                statements = {QStringLiteral("COMMIT")};
            }
            QSqlQuery q(server);
            for (const QString &sql : statements) {
                if (!error.isEmpty())
                    break;
                if (handle && sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                    error = QString::fromUtf8(sqlite3_errmsg(handle));
                else if (!handle && !q.exec(sql))
                    error = q.lastError().text();
            }
            out[QStringLiteral("error")] = error;
            return out;
        });
        if (handle)
            sqlite3_close(handle);
    }

    // A workstation of a build before (it tells step 14, or the step given) saving purchase order 7
    // as that build saves it: its row locked first, then its lines written again; with "begin"
    // first, its transaction begun as a build that marks its commits begins it.
    static void olderWorkstation()
    {
        QSqlDatabase server;
        bool begun = false;
        fx::answerSteps(kReply, [&](const QString &step, const QString &arg) {
            QJsonObject out;
            QString error;
            QSqlQuery q(server);
            QStringList statements;
            if (step == QLatin1String("connect")) {
                server = serverConnection(QStringLiteral("older"), error);
                q = QSqlQuery(server);
                statements = {QStringLiteral("SET %1 TO '%2'").arg(QLatin1String(db::kSchemaSetting), arg.isEmpty() ? QStringLiteral("14") : arg),
                    QStringLiteral("SET lock_timeout TO '60s'")};
            } else if (step == QLatin1String("begin")) {
                // As a build that marks its commits begins a save.
                statements = {QStringLiteral("BEGIN"),
                    QStringLiteral("INSERT INTO CommitMarks (Token, Made) VALUES ('older', CAST(now() AS timestamp(0)))")};
                begun = true;
            } else if (step == QLatin1String("save")) {
                if (!begun)
                    statements << QStringLiteral("BEGIN");
                statements << QStringLiteral("SELECT PO FROM PurchaseOrder WHERE PO = 7 FOR UPDATE")
                           << QStringLiteral("DELETE FROM PurchaseOrderItems WHERE PO = 7")
                           << QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, Quantity, Received, LineKey) "
                                             "VALUES (7, 1, 2, 'Table', 5, 0, 2), (7, 2, 3, 'Lamp', 5, 0, 3)")
                           << QStringLiteral("COMMIT");
            }
            for (const QString &sql : statements)
                if (error.isEmpty() && !q.exec(sql))
                    error = q.lastError().text();
            if (step == QLatin1String("connect") && error.isEmpty() && q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
                out[QStringLiteral("backend")] = double(q.value(0).toLongLong());
            if (!error.isEmpty() && step == QLatin1String("save"))
                q.exec(QStringLiteral("ROLLBACK"));
            out[QStringLiteral("error")] = error;
            return out;
        });
    }
};

VARNOCK_TEST_MAIN(tst_lockwait)
#include "tst_lockwait.moc"
