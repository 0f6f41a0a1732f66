#pragma once
// The start-up sequence and the command-line entry points.

#include <QApplication>
#include <QStringList>

// Catches a failure that escaped a handler, shows it and lets the program go on.
class VarnockApplication : public QApplication {
public:
    VarnockApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Registers every window and report procedure with the main window's command table.
void registerAllWindows();

namespace MainMod {
// Runs the start-up sequence; returns the exit status when the program must end at once,
// or -1 when the main window is up and the event loop should run.
int Main(const QString &programDir, const QString &lockPath = {});
// "--create-admin LOGIN": adds a first administrator, password read from standard input.
int CreateAdminFromCommandLine(const QString &programDir, const QString &login);
}
