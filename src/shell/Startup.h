#pragma once
// The start-up sequence and the command-line entry points.

#include <QApplication>
#include <QStringList>
#include <QTextStream>

#include <optional>

// The last-resort catch: a failure that escaped a handler. Qt does not carry exceptions through
// its own code, so reaching it is a fault of that handler, never an answer: in development
// (debug builds and every test) it stops the program, naming the failure and where it was
// delivered; a release build shows it as a handler would and lets the program go on.
class VarnockApplication : public QApplication {
public:
    enum class LastResort { Fail, Show };
    VarnockApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    static void setLastResort(LastResort mode);
};

// Registers every window and report procedure with the main window's command table, and
// makes the main window the one that child windows reach (platform/MainWindow.h).
void registerAllWindows();
// The built windows as the providers of shell/Neighbours.h (part of registerAllWindows).
void registerNeighbours();

namespace Startup {
// Runs the start-up sequence; returns the exit status when the program must end at once,
// or -1 when the main window is up and the event loop should run. `createDatabase`
// ("--create-database") makes the database file named by config.txt when it is missing.
int Main(const QString &programDir, const QString &lockPath = {}, bool createDatabase = false);
// "--create-admin LOGIN": adds a first administrator, its password read from `input`
// (standard input); the database is created when missing (on a server: its tables, in the
// database the server's administrator made).
int CreateAdminFromCommandLine(const QString &programDir, const QString &login, QTextStream &input);
// One line of standard input, for --create-admin: typed at a terminal, it is asked for and
// not shown (and the terminal shows what is typed again however the wait ends). Nothing when a
// signal asked the program to end before the line was whole (Endings::noteSignals).
std::optional<QString> ReadPasswordLine();
// A start where no display is, which does its set-up in the terminal and ends: opens the
// database (`createDatabase`, "--create-database": creates it where missing; on a server its
// tables) and brings it up to date, and where no user can log in yet asks at the terminal for
// the first administrator's login name and password, as --create-admin does. Says what it did
// on standard output, a failure on standard error, and gives the exit status: 0 when a user
// can log in (with --create-database also when nobody was there to be asked, as on a server).
// A signal to end (Endings::noteSignals) as it works or waits ends it with the database closed.
int SetUpInTerminal(const QString &programDir, bool createDatabase);
// True when a window can be shown: a display, or a Qt platform named for the program.
bool DisplayAvailable();
} // namespace Startup
