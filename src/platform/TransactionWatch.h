#pragma once
// No transaction stays open once control is back with the user: checked where a command
// ends (guarded handlers, the report and print paths) and whenever the event loop is about
// to wait. One left open would hold the write lock every other workstation waits on, and
// every later save would nest inside it and never commit.

#include <QString>

namespace TransactionWatch {

// Fail stops the program at once with the place named (debug builds and every test);
// RollBack rolls the transaction back and shows a "Database Error" (release builds).
enum class Mode { Fail, RollBack };
void setMode(Mode mode);

// Checks whenever the main thread's event loop is about to wait (once; needs the application).
// Every second, on a timer, whether or not anything happens on screen (the login window and
// a modal box included, the box this look raised among them), it also checks outside a
// transaction that the database's files are still in place, and mends a cut-off as
// recoverCutOff does; the box comes after the timer's turn has ended, so it never stops the look.
void install();

// After the database was found cut off from its files (db::cutOff()): sets its stale files
// aside and opens it again by its name at once, then says so under "Database Error" after
// `why`; while such a box is up, it is said when that box closes. When the file cannot be
// opened again, says so once and ends the program. `changeRefused`: the change that met the
// cut-off was not stored, and the box asks for it again; false where its commit had completed
// (`why` then says what to look at).
void recoverCutOff(const QString &why, bool changeRefused = true);
// Forgets that (tests, between cases).
void reset();

// Marks a command: when no transaction was open as it began, none may be open as it ends.
class CommandScope {
public:
    explicit CommandScope(const char *where);
    ~CommandScope();
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;

private:
    const char *m_where;
    bool m_wasOpen;
};

} // namespace TransactionWatch
