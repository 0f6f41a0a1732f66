#include "Fixture.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "shell/TypeAhead.h"
#include "shell/core/MainMod.h"
#include "platform/core/Passwords.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace fx {

void initTestCase(const QDate &today)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Clock::setToday(today);
    Passwords::useFastHashingForTests();
    AppSettings::setFile(QStringLiteral("/nonexistent/varnock-test-settings.ini"));
    // A real exit would make every later event loop of the test return at once.
    MainMod::EndEventLoop = [] {};
    static bool registered = false;
    if (!registered) {
        registerAllWindows();
        registered = true;
    }
}

bool onServer()
{
    return qEnvironmentVariable("VARNOCK_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

ServerSetting testServer()
{
    ServerSetting s;
    s.host = qEnvironmentVariable("VARNOCK_TEST_PG_HOST");
    s.port = qEnvironmentVariableIntValue("VARNOCK_TEST_PG_PORT");
    s.database = qEnvironmentVariable("VARNOCK_TEST_PG_DATABASE", QStringLiteral("varnock_test"));
    s.user = qEnvironmentVariable("VARNOCK_TEST_PG_USER");
    return s;
}

namespace {
const char *kAdmin = "fx-admin";
const char *kOther = "fx-other";
QString g_schema; // the schema of the open test database, on the server

db::Server programServer()
{
    const ServerSetting t = testServer();
    db::Server s;
    s.host = t.host;
    s.port = t.port;
    s.database = t.database;
    s.user = t.user;
    return s;
}

QSqlDatabase serverConnection(const char *name, const QString &schema)
{
    if (QSqlDatabase::contains(QLatin1String(name))) {
        QSqlDatabase d = QSqlDatabase::database(QLatin1String(name));
        if (d.isOpen())
            return d;
    }
    const ServerSetting t = testServer();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QLatin1String(name));
    d.setHostName(t.host);
    if (t.port > 0)
        d.setPort(t.port);
    d.setDatabaseName(t.database);
    d.setUserName(t.user);
    if (!d.open())
        QTest::qFail(qPrintable(QStringLiteral("the test server cannot be reached: %1").arg(d.lastError().text())), __FILE__,
            __LINE__);
    QSqlQuery(d).exec(QStringLiteral("SET client_min_messages TO warning"));
    QSqlQuery(d).exec(QStringLiteral("SET search_path TO %1").arg(schema.isEmpty() ? QStringLiteral("public")
                                                                                      : QStringLiteral("\"%1\", public").arg(schema)));
    return d;
}

void adminExec(const QString &sql)
{
    QSqlQuery q(serverConnection(kAdmin, {}));
    if (!q.exec(sql))
        QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, q.lastError().text())), __FILE__, __LINE__);
}

// A schema of the test database of its own; the program's connections reach it through
// PGOPTIONS, which libpq reads (child processes inherit it).
QString newSchema()
{
    static int counter = 0;
    const QString schema = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    adminExec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
    adminExec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(schema));
    qputenv("PGOPTIONS", QStringLiteral("-c search_path=%1,public").arg(schema).toUtf8());
    return schema;
}

void dropSchema(const QString &schema)
{
    if (QSqlDatabase::contains(QLatin1String(kOther)))
        QSqlDatabase::removeDatabase(QLatin1String(kOther));
    adminExec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
}

QString serverConnectText()
{
    const ServerSetting t = testServer();
    QString text = QStringLiteral("Driver=PostgreSQL;Server=%1;Database=%2").arg(t.host, t.database);
    if (t.port > 0)
        text += QStringLiteral(";Port=%1").arg(t.port);
    if (!t.user.isEmpty())
        text += QStringLiteral(";UID=%1").arg(t.user);
    return text;
}
} // namespace

TestDb::TestDb(bool withMainWindow)
{
    MainMod::resetState();
    AppSettings::clearOverrides();
    if (onServer()) {
        m_schema = newSchema();
        g_schema = m_schema;
    }
    reopen();
    if (withMainWindow)
        m_mdi = new MDI;
}

TestDb::~TestDb()
{
    if (m_mdi) {
        MainMod::Exiting = true; // tear down without closing actions
        delete m_mdi;
    }
    db::close();
    MainMod::resetState();
    if (!m_schema.isEmpty()) {
        dropSchema(m_schema);
        g_schema.clear();
    }
}

QString TestDb::connectText() const
{
    return m_schema.isEmpty() ? QStringLiteral("Data Source=%1").arg(file()) : serverConnectText();
}

void TestDb::reopen() const
{
    if (m_schema.isEmpty())
        db::open(file());
    else
        db::open(programServer(), true);
}

EmptyDb::EmptyDb(const QString &dir, const QString &name) : m_file(QDir(dir).filePath(name))
{
    if (onServer()) {
        m_schema = newSchema();
        g_schema = m_schema;
    }
}

EmptyDb::~EmptyDb()
{
    if (!m_schema.isEmpty()) {
        db::close();
        dropSchema(m_schema);
        g_schema.clear();
    }
}

QString EmptyDb::connectText() const
{
    return m_schema.isEmpty() ? QStringLiteral("Data Source=%1").arg(m_file) : serverConnectText();
}

void EmptyDb::open() const
{
    if (m_schema.isEmpty())
        db::open(m_file);
    else
        db::open(programServer(), true);
}

QVariant otherConnectionScalar(const QString &sql, const QVariantList &binds)
{
    QSqlDatabase d;
    if (onServer()) {
        d = serverConnection(kOther, g_schema);
    } else if (QSqlDatabase::contains(QLatin1String(kOther))
               && QSqlDatabase::database(QLatin1String(kOther), false).databaseName() == db::connection().databaseName()) {
        d = QSqlDatabase::database(QLatin1String(kOther));
    } else {
        if (QSqlDatabase::contains(QLatin1String(kOther)))
            QSqlDatabase::removeDatabase(QLatin1String(kOther));
        d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kOther));
        d.setDatabaseName(db::connection().databaseName());
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        d.open();
    }
    QSqlQuery q(d);
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw db::Error(q.lastError().text());
    return q.next() ? q.value(0) : QVariant();
}

void setLastAutonumber(const QString &table, qint64 last)
{
    if (db::engine() == db::Engine::PostgreSQL) {
        const db::TableDef *t = db::findTable(table);
        db::exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
            {table.toLower(), t->autoKey()->name.toLower(), last});
        return;
    }
    db::exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table});
    db::exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, last});
}

QStringList columnsOf(const QString &table)
{
    QStringList out;
    if (db::engine() == db::Engine::PostgreSQL) {
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                           "table_schema = current_schema() AND table_name = ? "
                                                           "AND column_name <> 'rowid' ORDER BY ordinal_position"),
                 {table.toLower()}))
            out << r.value(0).toString();
        return out;
    }
    for (const QSqlRecord &r : db::rows(QStringLiteral("PRAGMA table_info(%1)").arg(db::ident(table))))
        out << r.value(QStringLiteral("name")).toString();
    return out;
}

int addUser(const QString &name, const QString &username, const QString &password, const QString &type,
    const QStringList &permissions, bool inactive)
{
    QSqlQuery q = db::exec(QStringLiteral("INSERT INTO %1 (Name, Type, Inactive, DateEntered, Username, Password, WebPermission) "
                                          "VALUES (?, ?, ?, ?, ?, ?, 'None')")
                               .arg(db::ident(QStringLiteral("User"))),
        {name, type, inactive ? 1 : 0, isoDate(Clock::today()), username,
            password.isEmpty() ? QString() : Passwords::hash(password)});
    const int id = int(db::lastInsertId(q));
    for (const QString &p : permissions)
        grant(id, p);
    return id;
}

void grant(int userId, const QString &permission)
{
    const QVariant pid = db::scalar(QStringLiteral("SELECT ID FROM Permission WHERE Name = ?"), {permission});
    if (!pid.isValid())
        QTest::qFail(qPrintable(QStringLiteral("unknown permission %1").arg(permission)), __FILE__, __LINE__);
    db::exec(QStringLiteral("INSERT INTO UserPermission (UserID, PermissionID) VALUES (?, ?)"), {userId, pid});
}

int loginAs(const QString &type, const QStringList &permissions, const QString &username)
{
    const int id = addUser(username, username, QStringLiteral("secret"), type, permissions);
    MainMod::LoginMatch m;
    m.id = id;
    m.username = username;
    m.type = type;
    MainMod::ApplyLogin(m);
    if (MDI *mdi = MDI::instance())
        mdi->setLoggedIn(true);
    return id;
}

ScriptedMessages::ScriptedMessages()
{
    Msg::setHandler([this](const Msg::Request &r) {
        m_seen << r;
        if (!m_script.empty()) {
            const Step s = m_script.front();
            m_script.pop_front();
            if (!s.text.isEmpty() && s.text != r.text)
                QTest::qFail(
                    qPrintable(QStringLiteral("message \"%1\", expected \"%2\"").arg(r.text, s.text)), __FILE__, __LINE__);
            if (!s.title.isEmpty() && s.title != r.title)
                QTest::qFail(
                    qPrintable(QStringLiteral("title \"%1\", expected \"%2\"").arg(r.title, s.title)), __FILE__, __LINE__);
            return s.answer;
        }
        if (m_answerAll)
            return m_allAnswer;
        QTest::qFail(qPrintable(QStringLiteral("unexpected message box \"%1\" (%2)").arg(r.text, r.title)), __FILE__, __LINE__);
        return r.buttons == Msg::Buttons::YesNo || r.buttons == Msg::Buttons::YesNoCancel ? Msg::Answer::No : Msg::Answer::OK;
    });
}

ScriptedMessages::~ScriptedMessages()
{
    Msg::setHandler({});
}

ScriptedMessages &ScriptedMessages::expect(Msg::Answer answer, const QString &text, const QString &title)
{
    m_script.push_back({answer, text, title});
    return *this;
}

void ScriptedMessages::answerAll(Msg::Answer answer)
{
    m_answerAll = true;
    m_allAnswer = answer;
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const Msg::Request &r : m_seen)
        out << r.text;
    return out;
}

QString typeFirstLetterAt(QComboBox *list, const QString &from)
{
    MainMod::resetTypeAhead();
    list->setCurrentIndex(list->findText(from));
    QTest::keyClick(list, from.at(0).toLower().toLatin1());
    return list->currentText();
}

} // namespace fx
