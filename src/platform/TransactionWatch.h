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
// a modal box included), it also checks outside a transaction that the database's files are
// still in place, and mends a cut-off as recoverCutOff does.
void install();

// After the database was found cut off from its files (db::cutOff()): sets its stale files
// aside and opens it again by its name, then says so under "Database Error" after `why` (not
// again while such a box is up); or, when it cannot, says that once and ends the program.
void recoverCutOff(const QString &why);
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
