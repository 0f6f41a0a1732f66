#pragma once
// Test support: a fresh database per test, a logged-in user, scripted message boxes,
// a settable "today", and finding a window's controls by objectName.

#include "platform/MessageBox.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

class MDI;
class QComboBox;

namespace fx {

// Once per test program (initTestCase): pinned locale, a fixed today, fast hashing, and a
// transaction left open at the end of a command, or an exception that reaches the last-resort
// catch (VARNOCK_TEST_MAIN), stops the test.
void initTestCase(const QDate &today = QDate(2026, 12, 13));

// Tears down what the start-up sequence (Startup::Main) made by itself: its main window, without
// the windows' closing actions, the connection and the single-copy lock; then the state is reset.
void tearDownStartup();

// The process-wide state back to its start: the company settings, the user, the windows'
// coordination flags and the exit flag (TestDb does this as it opens and closes).
void resetState();

// The engine the tests run on. VARNOCK_TEST_ENGINE=postgresql runs them on the server that
// VARNOCK_TEST_PG_HOST (a socket folder or host), VARNOCK_TEST_PG_PORT, VARNOCK_TEST_PG_DATABASE
// (default varnock_test) and VARNOCK_TEST_PG_USER name, each test function in a schema of its
// own; otherwise on SQLite files.
bool onServer();

// True once the server connection `backend` waits for a lock (false after a far-off watchdog).
bool waitsForALock(qint64 backend);
// True once another workstation waits to write: on the server its connection `backend` waits
// for a lock; on the file a writer has marked itself waiting for the write lock of `file` (on
// the turn file beside it). False as soon as `answered` is true (it went on without waiting),
// or after a far-off watchdog. `answered` is asked between looks: it may wait a little.
bool waitsToWrite(qint64 backend, const QString &file, const std::function<bool()> &answered);

// A fresh database, open as the process's connection, with a main window; everything is torn
// down with it. On SQLite a file in a temporary folder; on the server a new schema of the test
// database (named to the program's connections, child processes included, by PGOPTIONS).
class TestDb {
public:
    explicit TestDb(bool withMainWindow = true);
    ~TestDb();
    QString dir() const { return m_dir.path(); }
    // SQLite: the database file.
    QString file() const { return m_dir.filePath(QStringLiteral("varnock.db")); }
    // What config.txt's third value names this database by.
    QString connectText() const;
    // Opens it again (after db::close()), as the program does from config.txt.
    void reopen() const;
    MDI *mdi() const { return m_mdi; }
    // Closes every open window as its close box would, closing actions and all (a cleanup does
    // this while the fakes those actions call are still there). Without it the windows go with
    // the main window, without their closing actions.
    void closeWindows() const;

private:
    QTemporaryDir m_dir;
    QString m_schema; // on the server
    MDI *m_mdi = nullptr;
};

// The open database as a build of an earlier schema step left it, for tests of an upgrade: that
// step recorded, and the tables later steps made dropped (opening it again makes them, and runs
// the later steps again).
void setSchemaStep(int step);

// A database of its own, empty, without the program's tables, for tests of creating and
// opening one: a file path in `dir` (SQLite), or a new schema on the server. Dropped with it.
class EmptyDb {
public:
    explicit EmptyDb(const QString &dir, bool server = onServer(), const QString &name = QStringLiteral("empty.db"));
    ~EmptyDb();
    QString connectText() const; // the third value of config.txt that names it
    QString file() const { return m_file; }
    // Opens it as the program does, making the tables when it has none.
    void open() const;

private:
    QString m_file;
    QString m_schema;
};

// True when a test server is there (./test.sh starts one for both of its runs): the tests of
// the server's own start-up run then, whatever engine the suite runs on.
bool serverAvailable();

// The server the tests run on (the test database, no password).
struct ServerSetting {
    QString host;
    int port = 0;
    QString database;
    QString user;
};
ServerSetting testServer();
// Runs a statement as the test server's own administrator would (on the test database,
// outside any test's schema): databases made and dropped. Fails the test when it fails.
void serverAdminExec(const QString &sql);
// Forgets the test's own connections to the server (serverAdminExec's, otherConnectionScalar's):
// made again at their next use, after the server was stopped and started under them.
void forgetServerConnections();
// Runs a statement on a connection of the test's own beside the program's (to the same
// database and schema): another workstation. Throws db::Error.
QVariant otherConnectionScalar(const QString &sql, const QVariantList &binds = {});
// The first column of every row, read on that other connection.
QStringList otherConnectionColumn(const QString &sql, const QVariantList &binds = {});
// Makes the table's next autonumber `last` + 1.
void setLastAutonumber(const QString &table, qint64 last);
// The last autonumber the table gave out (0 for none).
qint64 lastAutonumber(const QString &table);
// The names of the table's columns, as made.
QStringList columnsOf(const QString &table);

// Makes the database refuse statements on the table, as a full disk or a lock would: `event`
// is "INSERT", "UPDATE" or "UPDATE OF Column"; `when`, if given, a condition on NEW (for
// example "NEW.Item = '7'"). The error's text holds `message`. With `atCommit` the statements
// pass and the COMMIT after them fails. Gives the name stopFailing takes.
QString failStatements(const QString &table, const QString &event, const QString &message, const QString &when = {},
    bool atCommit = false);
// Every UPDATE of the table's column adds the row's `key` to the table Written (ID), which
// lasts as long as the connection.
void logUpdates(const QString &table, const QString &column, const QString &key = QStringLiteral("ID"));
// Ends the failure failStatements began (not one at commit).
void stopFailing(const QString &table, const QString &name);

// Adds a user row and returns its number. Permissions are granted by name. The name and the
// login name must be new (allowNamesTwice() for a test of older data that holds one twice).
int addUser(const QString &name, const QString &username, const QString &password, const QString &type,
    const QStringList &permissions = {}, bool inactive = false);
void grant(int userId, const QString &permission);
// Lets the test store a user's name or login name twice, as older data holds them: the unique
// indexes of the names dropped.
void allowNamesTwice();
// Logs a user of the given type with the given permissions in (the program state and the main
// window's menus, as a login would): a new one, or the one of that login name, given the type
// and only those permissions. Names are unique, as in the program.
int loginAs(const QString &type, const QStringList &permissions = {}, const QString &username = QStringLiteral("tester"));

// Records every message box and answers from a script. An unexpected box fails the test.
class ScriptedMessages {
public:
    ScriptedMessages();
    ~ScriptedMessages();
    // The next box is answered with this (and may be checked against text and title).
    ScriptedMessages &expect(Msg::Answer answer, const QString &text = {}, const QString &title = {});
    // Every box is answered with this from now on, without failing.
    void answerAll(Msg::Answer answer);
    // Each box is shown for real, modal over the active window as on a real display (the
    // window gives up the activation and gets it back), and a timer gives it its answer.
    void showAsModalBoxes() { m_modal = true; }
    const QList<Msg::Request> &seen() const { return m_seen; }
    QStringList texts() const;
    bool pendingExpectations() const { return !m_script.empty(); }
    void clear()
    {
        m_seen.clear();
        m_script.clear();
    }

private:
    Msg::Answer answerFor(const Msg::Request &r);

    struct Step {
        Msg::Answer answer;
        QString text, title;
    };
    std::deque<Step> m_script;
    QList<Msg::Request> m_seen;
    bool m_answerAll = false;
    bool m_modal = false;
    Msg::Answer m_allAnswer = Msg::Answer::OK;
};

// The control of that objectName inside the window; fails the test when missing.
template <class T> T *find(QWidget *window, const QString &name)
{
    T *w = window->findChild<T *>(name);
    if (!w)
        QTest::qFail(qPrintable(QStringLiteral("control %1 not found").arg(name)), __FILE__, __LINE__);
    return w;
}

// Chooses the entry of exactly that text (letter case and blanks included) in the list, as a click
// on it does. False when the list holds none.
bool chooseEntry(QComboBox *list, const QString &entry);

// Chooses `from` in the list and types its first letter. A list with type-ahead searches
// from the top and keeps the first entry that begins with the letter; a plain list's own key
// search steps on to the next such entry. Returns the list's text afterwards.
QString typeFirstLetterAt(QComboBox *list, const QString &from);

} // namespace fx
