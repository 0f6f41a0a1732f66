#include "Fixture.h"

#include "db/Database.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "platform/TypeAhead.h"
#include "shell/core/MainMod.h"
#include "platform/core/Passwords.h"
#include "platform/TransactionWatch.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QLocale>

namespace fx {

void initTestCase(const QDate &today)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Clock::setToday(today);
    Passwords::useFastHashingForTests();
    // The tests run an optimised build: a transaction left open must still stop them.
    TransactionWatch::setMode(TransactionWatch::Mode::Fail);
    TransactionWatch::install();
    AppSettings::setFile(QStringLiteral("/nonexistent/varnock-test-settings.ini"));
    // A real exit would make every later event loop of the test return at once.
    MainMod::EndEventLoop = [] {};
    static bool registered = false;
    if (!registered) {
        registerAllWindows();
        registered = true;
    }
}

TestDb::TestDb(bool withMainWindow)
{
    MainMod::resetState();
    AppSettings::clearOverrides();
    db::open(file());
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

namespace {

Msg::Answer showModally(const Msg::Request &r, Msg::Answer answer)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(r.text);
    box.setWindowTitle(r.title);
    QTimer::singleShot(20, &box, [&box] { box.done(0); });
    box.exec();
    return answer;
}

} // namespace

ScriptedMessages::ScriptedMessages()
{
    Msg::setHandler([this](const Msg::Request &r) {
        const Msg::Answer answer = answerFor(r);
        return m_modal ? showModally(r, answer) : answer;
    });
}

Msg::Answer ScriptedMessages::answerFor(const Msg::Request &r)
{
    m_seen << r;
    if (!m_script.empty()) {
        const Step s = m_script.front();
        m_script.pop_front();
        if (!s.text.isEmpty() && s.text != r.text)
            QTest::qFail(qPrintable(QStringLiteral("message \"%1\", expected \"%2\"").arg(r.text, s.text)), __FILE__, __LINE__);
        if (!s.title.isEmpty() && s.title != r.title)
            QTest::qFail(qPrintable(QStringLiteral("title \"%1\", expected \"%2\"").arg(r.title, s.title)), __FILE__, __LINE__);
        return s.answer;
    }
    if (m_answerAll)
        return m_allAnswer;
    QTest::qFail(qPrintable(QStringLiteral("unexpected message box \"%1\" (%2)").arg(r.text, r.title)), __FILE__, __LINE__);
    return r.buttons == Msg::Buttons::YesNo || r.buttons == Msg::Buttons::YesNoCancel ? Msg::Answer::No : Msg::Answer::OK;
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
