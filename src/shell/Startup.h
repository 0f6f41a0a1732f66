#pragma once
// The start-up sequence and the command-line entry points.

#include <QApplication>
#include <QStringList>
#include <QTextStream>

// Catches a failure that escaped a handler, shows it and lets the program go on.
class VarnockApplication : public QApplication {
public:
    VarnockApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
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
} // namespace Startup
