// Start-up on a database server: each bad connection gives its message and exit status 1,
// through the real start-up path; --create-database and --create-admin on a server.
#include "Fixture.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "platform/core/AppSettings.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "shell/core/MainMod.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Msg::Answer;

namespace {
// A socket that takes connections and never answers them: a server that hangs.
class SilentServer {
public:
    explicit SilentServer(const QString &folder)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray path = (folder + QStringLiteral("/.s.PGSQL.5432")).toLocal8Bit();
        qstrncpy(a.sun_path, path.constData(), sizeof a.sun_path);
        m_ok = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_fd, 4) == 0;
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
};
} // namespace

class tst_serverstartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString writeConfig(const QString &name, const QString &third)
    {
        const QString dir = m_dir.filePath(name);
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/config.txt"));
        f.open(QIODevice::WriteOnly);
        f.write("Varnock\nDesktop\n" + third.toUtf8() + "\n");
        return dir;
    }

    // Starts the program on the connection text; returns its exit status and the one message.
    int start(const QString &name, const QString &third, QString &message, bool createDatabase = false)
    {
        const QString dir = writeConfig(name, third);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK);
        const int status = Startup::Main(dir, m_dir.filePath(name + QStringLiteral(".lock")), createDatabase);
        message = msgs.seen().value(0).text;
        return status;
    }

    QString server(const QString &rest)
    {
        const fx::ServerSetting s = fx::testServer();
        return QStringLiteral("Driver=PostgreSQL;Server=%1;%2").arg(s.host, rest);
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void cleanup()
    {
        fx::tearDownStartup();
        db::setConnectTimeoutSeconds(10);
        AppSettings::clearOverrides();
    }

    void connectTimeoutIsTenSeconds() { QCOMPARE(db::connectTimeoutSeconds(), 10); }

    // A key the server form does not take stops the start before anything is reached.
    void connectionTextRefused()
    {
        QString message;
        QCOMPARE(start(QStringLiteral("refused"), QStringLiteral("Server=/nowhere;Database=v;Timeout=5"), message), 1);
        QVERIFY2(message.contains(QLatin1String("\"Timeout\"")), qPrintable(message));
        QVERIFY(!MDI::instance());
        QVERIFY(!db::isOpen());
    }

    void serverNotThere()
    {
        const QString folder = m_dir.filePath(QStringLiteral("no-server"));
        QDir().mkpath(folder);
        QString message;
        QCOMPARE(start(QStringLiteral("absent"), QStringLiteral("Server=%1;Database=varnock").arg(folder), message), 1);
        QVERIFY2(message.contains(QStringLiteral("The database server at the socket folder %1 does not answer").arg(folder)),
            qPrintable(message));
        QVERIFY(!MDI::instance());
    }

    // A server that takes the connection and never answers: given up after the timeout,
    // never a hang.
    void serverThatHangsTimesOut()
    {
        const QString folder = m_dir.filePath(QStringLiteral("hanging"));
        QDir().mkpath(folder);
        SilentServer silent(folder);
        QVERIFY(silent.ok());
        db::setConnectTimeoutSeconds(2);
        QElapsedTimer waited;
        waited.start();
        QString message;
        QCOMPARE(start(QStringLiteral("hanging"), QStringLiteral("Server=%1;Database=varnock").arg(folder), message), 1);
        QVERIFY2(message.contains(QLatin1String("does not answer (Varnock waits 2 seconds)")), qPrintable(message));
        QVERIFY2(waited.elapsed() < 9000, qPrintable(QString::number(waited.elapsed())));
    }

    void wrongPassword()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        const QString user = qEnvironmentVariable("VARNOCK_TEST_PG_PASSWORD_USER");
        if (user.isEmpty())
            QSKIP("needs a user of the test server who logs in with a password (./test.sh makes one)");
        const QString text = server(QStringLiteral("Database=%1;UID=%2").arg(fx::testServer().database, user));
        AppSettings::setOverride(QStringLiteral("Database/Password"), QStringLiteral("not-the-one"));
        QString message;
        QCOMPARE(start(QStringLiteral("wrong-password"), text, message), 1);
        QVERIFY2(message.contains(QStringLiteral("refused the login of \"%1\": the password is wrong").arg(user)), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("Database/Password")), qPrintable(message));
        // The installation's password (KRW, the default) is the one it gives: past the login,
        // that user finds no tables of the program in its schema.
        AppSettings::clearOverrides();
        QCOMPARE(start(QStringLiteral("right-password"), text, message), 1);
        QVERIFY2(message.contains(QLatin1String("holds no Varnock tables")), qPrintable(message));
    }

    void missingDatabaseSaysHowToCreateIt()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        QString message;
        QCOMPARE(start(QStringLiteral("missing"), server(QStringLiteral("Database=no_such_shop")), message, true), 1);
        QVERIFY2(message.contains(QLatin1String("The database \"no_such_shop\" does not exist on the server")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("createdb -O ")) && message.contains(QLatin1String("--create-database")),
            qPrintable(message));
        QVERIFY(!MDI::instance());
    }

    // --create-database makes the tables in an empty database it reaches, never the database
    // itself; without it an empty database is refused, as a missing file is.
    void createDatabaseOnServer()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        fx::EmptyDb empty(m_dir.path(), true);
        QString message;
        QCOMPARE(start(QStringLiteral("empty"), empty.connectText(), message), 1);
        QVERIFY2(message.contains(QLatin1String("holds no Varnock tables")) && message.contains(QLatin1String("--create-database")),
            qPrintable(message));

        const QString dir = writeConfig(QStringLiteral("create"), empty.connectText());
        bool askedForAdmin = false;
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                askedForAdmin = QString::fromLatin1(dialog->metaObject()->className()) == QLatin1String("frmFirstAdmin");
                dialog->reject();
            }
        });
        fx::ScriptedMessages msgs;
        QCOMPARE(Startup::Main(dir, m_dir.filePath(QStringLiteral("create.lock")), true), 0);
        QVERIFY(askedForAdmin);
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(db::engine(), db::Engine::PostgreSQL);
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt(), 47);
    }

    // A database a newer build brought to a later step is refused as a newer file is, and
    // nothing is written to it.
    void newerSchemaOnServerRefused()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        fx::EmptyDb empty(m_dir.path(), true);
        empty.open();
        db::exec(QStringLiteral("UPDATE SchemaVersion SET Version = 99"));
        const qint64 users = db::scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toLongLong();
        db::close();
        QString message;
        QCOMPARE(start(QStringLiteral("newer"), empty.connectText(), message, true), 1);
        QVERIFY2(message.contains(QStringLiteral("was made by a newer Varnock (schema 99); this one knows up to %1. Nothing was changed.")
                                      .arg(db::schema::latestVersion())),
            qPrintable(message));
        QVERIFY(!MDI::instance());
        QVERIFY(!db::isOpen());
        QCOMPARE(fx::otherConnectionScalar(QStringLiteral("SELECT MAX(Version) FROM SchemaVersion")).toInt(), 99);
        QCOMPARE(fx::otherConnectionScalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toLongLong(), users);
    }

    void createAdminOnServer()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one)");
        fx::EmptyDb empty(m_dir.path(), true);
        const QString dir = writeConfig(QStringLiteral("admin"), empty.connectText());
        QByteArray typed("Secret 1\n");
        QTextStream input(&typed);
        QCOMPARE(Startup::CreateAdminFromCommandLine(dir, QStringLiteral("boss"), input), 0);
        QCOMPARE(db::scalar(QStringLiteral("SELECT Type FROM \"User\" WHERE Username = 'BOSS'")).toString(),
            QStringLiteral("Admin"));
        QVERIFY(MainMod::Authenticate(QStringLiteral("boss"), QStringLiteral("Secret 1")).has_value());
    }
};

QTEST_MAIN(tst_serverstartup)
#include "tst_serverstartup.moc"
