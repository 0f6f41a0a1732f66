#include "shell/Startup.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--create-admin") == 0) {
        QCoreApplication app(argc, argv);
        return MainMod::CreateAdminFromCommandLine(QCoreApplication::applicationDirPath(), QString::fromLocal8Bit(argv[2]));
    }
    VarnockApplication app(argc, argv);
    const int status = MainMod::Main(QCoreApplication::applicationDirPath());
    if (status >= 0)
        return status;
    return app.exec();
}
