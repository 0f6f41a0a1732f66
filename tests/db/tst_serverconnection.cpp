// On a database server: a connection lost in the middle of a save, the connection made again,
// and the report work tables that are each workstation's own.
#include "Fixture.h"

#include "db/Database.h"
#include "platform/Ui.h"
#include "purchasing/frmVendorEntry.h"
#include "reports/core/BoxLabels.h"
#include "shell/MDI.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

using Msg::Answer;

namespace {
const char *kWorkstation = "--label-workstation";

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
} // namespace

class tst_serverconnection : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    static qint64 otherCount(const QString &sql) { return fx::otherConnectionScalar(sql).toLongLong(); }

private slots:
    void initTestCase()
    {
        fx::initTestCase();
        if (!fx::onServer())
            QSKIP("an SQLite file has no connection to a server that could be lost, and its work tables are one for all");
    }
    void init() { m_db = std::make_unique<fx::TestDb>(); }
    void cleanup() { m_db.reset(); }

    // The server goes away while a save writes: "Database Error", nothing stored, the window
    // keeps what was typed; the next command connects again and saves.
    void lostInTheMiddleOfASave()
    {
        fx::loginAs(QStringLiteral("Admin"));
        // The server ends the session as the vendor row is written, before the commit.
        db::exec(QStringLiteral("CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$"));
        db::exec(QStringLiteral("CREATE TRIGGER cut AFTER INSERT ON Vendor FOR EACH ROW EXECUTE FUNCTION cut()"));
        auto *w = qobject_cast<frmVendorEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmVendorEntry")));
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("Zenith Supply"));
        w->txtCity->setText(QStringLiteral("Albany"));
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

    // A server that cannot be reached again: the next command tries once and says so; the
    // program goes on.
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
            QVERIFY2(text.contains(QLatin1String("lost, and it cannot be made again"))
                         && text.contains(QStringLiteral("\"%1\" does not exist").arg(name)),
                qPrintable(text));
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
    QApplication app(argc, argv);
    tst_serverconnection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverconnection.moc"
