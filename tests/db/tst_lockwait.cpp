// A wait for what another workstation holds that runs out: a save behind a workstation stopped
// in the middle of its own save, and the update of the database at start beside it. Each says
// so in the program's words first (what waited, that nothing was saved, what to do), the
// engine's own text below. The other workstation is a process of its own, stopped while it
// holds the file's write lock, or on the server the vendor's row it is saving.
#include "AppMain.h"
#include "ChildProcess.h"
#include "Fixture.h"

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
const QByteArray kReply = QByteArrayLiteral("@holder ");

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
        if (qEnvironmentVariableIsSet(kFileVar))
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
    // time, then says so in its own words (start again) and stores nothing of the update; once
    // the other workstation is gone, the next start brings it up to date.
    void theUpdateAtStartBesideAStoppedWorkstation()
    {
        // Before step 14, whose update puts a guard on every table a save writes, the vendors'
        // among them.
        fx::setSchemaStep(13);
        db::close();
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

        holder.reset();
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(cityOfAcme(), QStringLiteral("Newark"));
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
        const fx::ServerSetting s = fx::testServer();
        QString text;
        {
            QSqlDatabase older = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("olderBuild"));
            older.setHostName(s.host);
            if (s.port > 0)
                older.setPort(s.port);
            older.setDatabaseName(s.database);
            older.setUserName(s.user);
            QVERIFY2(older.open(), qPrintable(older.lastError().text()));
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
                const fx::ServerSetting s = fx::testServer();
                server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("holder"));
                server.setHostName(s.host);
                if (s.port > 0)
                    server.setPort(s.port);
                server.setDatabaseName(s.database);
                server.setUserName(s.user);
                if (!server.open())
                    error = server.lastError().text();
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
};

VARNOCK_TEST_MAIN(tst_lockwait)
#include "tst_lockwait.moc"
