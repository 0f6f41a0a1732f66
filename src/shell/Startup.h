#pragma once
// The start-up sequence and the command-line entry points.

#include <QApplication>
#include <QStringList>
#include <QTextStream>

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
// not shown.
QString ReadPasswordLine();
// "--create-database" where no display is: creates the database (on a server: its tables) or
// brings it up to date, says so on standard output and gives the exit status.
int CreateDatabaseFromCommandLine(const QString &programDir);
// True when a window can be shown: a display, or a Qt platform named for the program.
bool DisplayAvailable();
} // namespace Startup
