// A wait for what another workstation holds that runs out: a save behind a workstation stopped
// in the middle of its own save, and the update of the database at start beside it. Each says
// so in the program's words first (what waited, that nothing was saved, what to do), the
// engine's own text below. The other workstation is a process of its own, stopped while it
// holds the file's write lock, or on the server the vendor's row it is saving. Last, the update
// at start stopped in the middle of its steps on the server, an older workstation's save beside
// it: the save waits for the update and is then refused.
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
const QByteArray kReply = QByteArrayLiteral("@holder ");
// The tables of the programs that tell no step.
const char *const kOtherProgramsTables[] = {
    "ShipmentItemsBC", "OrderItemBC", "PurchaseOrderItemsBC", "InventoryCountBC", "OrderReqs", "OrderReqItems"};

// A connection of the other workstation's own to the test server (the test's schema comes with
// PGOPTIONS); `error` says why it could not be made.
QSqlDatabase serverConnection(const QString &name, QString &error)
{
    const fx::ServerSetting s = fx::testServer();
    QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    server.setHostName(s.host);
    if (s.port > 0)
        server.setPort(s.port);
    server.setDatabaseName(s.database);
    server.setUserName(s.user);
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
    // session): on the file it holds the write lock, on the server the vendor's row.
    std::unique_ptr<fx::ChildProcess> stoppedInASave()
    {
        auto holder = std::make_unique<fx::ChildProcess>(QStringLiteral("the other workstation"), QStringLiteral("holder"),
            kReply, fx::ChildProcess::Environment{{QLatin1String(kFileVar), fx::onServer() ? QStringLiteral("-") : m_db->file()}});
        const QJsonObject held = holder->ask(QStringLiteral("hold"));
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
        if (!fx::onServer() || qEnvironmentVariableIsSet(kFileVar))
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
        if (qEnvironmentVariableIsSet(kFileVar) || qEnvironmentVariableIsSet(kConnectVar))
            return;
        m_db = std::make_unique<fx::TestDb>();
        db::exec(QStringLiteral("INSERT INTO Vendor (Name, City) VALUES ('Acme', 'Newark')"));
    }
    void cleanup() { m_db.reset(); }

    // The save waits its time behind the stopped workstation, then says why in the program's
    // words; nothing is stored and the window keeps what was typed. Once the other workstation
    // is gone, the same save goes through.
    void aSaveBehindAStoppedWorkstation()
    {
        fx::loginAs(QStringLiteral("Admin"));
        auto *w = qobject_cast<frmVendorEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmVendorEntry")));
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("Acme"));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Newark"));
        w->txtCity->setText(QStringLiteral("Albany"));
        std::unique_ptr<fx::ChildProcess> holder = stoppedInASave();

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        checkWordsFirst(msgs.seen().first().text, QStringLiteral("The operation failed and nothing was saved.\n\nAnother "
                                                                 "workstation holds what this needs (it is in the middle "
                                                                 "of a save, or was stopped in one), and Varnock waited "
                                                                 "10 seconds for it. Try again in a moment"));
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
        checkWordsFirst(text, QStringLiteral("Varnock cannot bring the database up to date now: another workstation holds "
                                             "what the update must change (it is in the middle of a save, or was stopped "
                                             "in one), and Varnock waited 10 seconds for it. Nothing was changed. Start "
                                             "Varnock again in a moment"));
        QVERIFY(!db::isOpen());
        QCOMPARE(storedAsItIs(), before);

        holder.reset();
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(cityOfAcme(), QStringLiteral("Newark"));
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
        checkWordsFirst(text, QStringLiteral("Varnock cannot bring the database up to date now"));
    }

    // The other workstation of the tests above.
    void holder()
    {
        const QString file = qEnvironmentVariable(kFileVar);
        if (qEnvironmentVariableIsSet(kConnectVar))
            return updatingWorkstation();
        if (file == QLatin1String("older"))
            return olderWorkstation();
        if (file == QLatin1String("scanner"))
            return scannerStation();
        if (file.isEmpty())
            QSKIP("run by the tests above as the other workstation");
        sqlite3 *handle = nullptr;
        QSqlDatabase server;
        fx::answerSteps(kReply, [&](const QString &step, const QString &) {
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
                // A workstation of this build (it tells its step, as every one does) saving Acme.
                server = serverConnection(QStringLiteral("holder"), error);
                QSqlQuery q(server);
                for (const QString &sql : {db::schema::tellStepStatement(), QStringLiteral("BEGIN"),
                         QStringLiteral("UPDATE Vendor SET City = 'Held' WHERE Name = 'Acme'")})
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
                db::open(db::parseConnectText(qEnvironmentVariable(kConnectVar), QDir::currentPath()).server, false);
                db::close();
            } catch (const db::Error &e) {
                out[QStringLiteral("error")] = e.message();
            }
            return out;
        });
    }

    // The scanner stations and the web application, which tell no step: one transaction writing a
    // row into each of their tables, left open until "commit".
    static void scannerStation()
    {
        QSqlDatabase server;
        fx::answerSteps(kReply, [&](const QString &step, const QString &) {
            QJsonObject out;
            QString error;
            QStringList statements;
            if (step == QLatin1String("write")) {
                server = serverConnection(QStringLiteral("scanner"), error);
                statements = {QStringLiteral("BEGIN"),
                    QStringLiteral("INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, OrderItemNumber, Shipped) "
                                   "VALUES (1, 'Acme', '12/13/2026', 1, 2)"),
                    QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                   "VALUES ('PO-1', '12/13/2026', 'Regular', 'Chair', 2)"),
                    QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (7, 1, 1, 2)"),
                    QStringLiteral("INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES ('12/13/2026', 1, 'Chair', 5)"),
                    QStringLiteral("INSERT INTO OrderReqs (OrderNumber, Customer, Status) VALUES ('R-1', 'Acme', 'New')"),
                    QStringLiteral("INSERT INTO OrderReqItems (ReqID, ItemNumber, ItemName, Quantity) VALUES (1, 1, 'Chair', 2)")};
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
