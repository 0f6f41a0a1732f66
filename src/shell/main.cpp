#include "shell/Startup.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstring>

int main(int argc, char *argv[])
{
    bool createDatabase = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--create-admin") == 0 && i + 1 < argc) {
            QCoreApplication app(argc, argv);
            QTextStream in(stdin);
            return Startup::CreateAdminFromCommandLine(
                QCoreApplication::applicationDirPath(), QString::fromLocal8Bit(argv[i + 1]), in);
        }
        if (std::strcmp(argv[i], "--create-database") == 0)
            createDatabase = true;
    }
    VarnockApplication app(argc, argv);
    const int status = Startup::Main(QCoreApplication::applicationDirPath(), {}, createDatabase);
    if (status >= 0)
        return status;
    return app.exec();
}
