// The program itself on a machine without a display (a server machine): --create-database
// makes the database (on a server: its tables) and ends, --create-admin adds the first
// administrator. Started as a process of its own with no display and no Qt platform named.
#include "Fixture.h"

#include "db/Database.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

class tst_headless : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The program in a folder of its own, beside the config.txt that names `connectText`:
    // config.txt is read from the program's folder.
    QString install(const QString &name, const QString &connectText)
    {
        const QString dir = m_dir.filePath(name);
        QDir().mkpath(dir);
        const QString program = dir + QStringLiteral("/varnock");
        // A hard link where the folders share a file system, else a copy.
        if (::link(VARNOCK_PROGRAM, QFile::encodeName(program).constData()) != 0
            && !QFile::copy(QStringLiteral(VARNOCK_PROGRAM), program))
            QTest::qFail("the program cannot be put in the test's folder", __FILE__, __LINE__);
        QFile config(dir + QStringLiteral("/config.txt"));
        config.open(QIODevice::WriteOnly);
        config.write("Varnock\nDesktop\n" + connectText.toUtf8() + "\n");
        return program;
    }

    struct Run {
        int status = -1;
        QString out, err;
    };
    static Run run(const QString &program, const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForStarted(30000))
            return {};
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        Run r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }

    void createDatabaseWithoutDisplay_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void createDatabaseWithoutDisplay()
    {
        QFETCH(bool, server);
        if (server && !fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        fx::EmptyDb empty(m_dir.filePath(name), server, QStringLiteral("shop.db"));
        const QString program = install(name, empty.connectText());

        const Run made = run(program, {QStringLiteral("--create-database")});
        QVERIFY2(made.status == 0, qPrintable(made.err));
        QVERIFY2(made.out.contains(QLatin1String("holds Varnock's tables, up to date")), qPrintable(made.out));
        QVERIFY2(made.out.contains(QLatin1String("--create-admin LOGIN")), qPrintable(made.out));

        const Run admin = run(program, {QStringLiteral("--create-admin"), QStringLiteral("boss")}, "Secret 1\n");
        QVERIFY2(admin.status == 0, qPrintable(admin.err));
        // Once more: nothing to make, and a user is there.
        const Run again = run(program, {QStringLiteral("--create-database")});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QVERIFY2(!again.out.contains(QLatin1String("--create-admin")), qPrintable(again.out));

        empty.open();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt(), 47);
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT Type FROM \"User\" WHERE Username = 'boss'")).toString(), QStringLiteral("Admin"));
        db::close();
    }

    // What cannot be made is said on standard error, with exit status 1, still without a display.
    void createDatabaseFailsWithMessage()
    {
        const QString program = install(QStringLiteral("missing-folder"), QStringLiteral("Data Source=no/such/folder/shop.db"));
        const Run r = run(program, {QStringLiteral("--create-database")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.startsWith(QLatin1String("varnock: The database ")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_headless)
#include "tst_headless.moc"
