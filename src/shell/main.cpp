#include "shell/Startup.h"
#include "db/Database.h"
#include "shell/Endings.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstring>

int main(int argc, char *argv[])
{
    bool createDatabase = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--create-admin") == 0 && i + 1 < argc) {
            QCoreApplication app(argc, argv);
            // No event loop here: a signal to end is noted, and the program ends as at its own end.
            Endings::noteSignals();
            const std::optional<QString> password = Startup::ReadPasswordLine();
            if (!password)
                return Endings::exitStatus(1);
            QString line = *password + QLatin1Char('\n');
            QTextStream given(&line);
            return Startup::CreateAdminFromCommandLine(
                QCoreApplication::applicationDirPath(), QString::fromLocal8Bit(argv[i + 1]), given);
        }
        if (std::strcmp(argv[i], "--create-database") == 0)
            createDatabase = true;
    }
    // On a machine without a display (a server), the set-up is done in the terminal and the
    // program ends: no window waits where nobody can see it.
    if (!Startup::DisplayAvailable()) {
        QCoreApplication app(argc, argv);
        Endings::noteSignals();
        return Startup::SetUpInTerminal(QCoreApplication::applicationDirPath(), createDatabase);
    }
    VarnockApplication app(argc, argv);
    // A signal to end, from here on, ends the program as File > Exit does (its status says so).
    Endings::exitOnSignals();
    const int status = Startup::Main(QCoreApplication::applicationDirPath(), {}, createDatabase);
    if (status >= 0)
        return Endings::exitStatus(status);
    const int ended = app.exec();
    // However the loop ended (File > Exit has closed it already), the database is closed.
    db::close();
    return Endings::exitStatus(ended);
}
