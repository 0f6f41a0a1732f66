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
#include <QWidget>
#include <deque>
#include <memory>

class MDI;
class QComboBox;

namespace fx {

// Once per test program (initTestCase): pinned locale, a fixed today, fast hashing, and a
// transaction left open at the end of a command stops the test.
void initTestCase(const QDate &today = QDate(2026, 12, 13));

// A fresh SQLite database in a temporary folder, open as the process's connection,
// with a main window; everything is torn down with it.
class TestDb {
public:
    explicit TestDb(bool withMainWindow = true);
    ~TestDb();
    QString dir() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QStringLiteral("varnock.db")); }
    MDI *mdi() const { return m_mdi; }

private:
    QTemporaryDir m_dir;
    MDI *m_mdi = nullptr;
};

// Adds a user row and returns its number. Permissions are granted by name.
int addUser(const QString &name, const QString &username, const QString &password, const QString &type,
    const QStringList &permissions = {}, bool inactive = false);
void grant(int userId, const QString &permission);
// Logs a new user of the given type with the given permissions in (the program state and
// the main window's menus, as a login would).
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

// Chooses `from` in the list and types its first letter. A list with type-ahead searches
// from the top and keeps the first entry that begins with the letter; a plain list's own key
// search steps on to the next such entry. Returns the list's text afterwards.
QString typeFirstLetterAt(QComboBox *list, const QString &from);

} // namespace fx
