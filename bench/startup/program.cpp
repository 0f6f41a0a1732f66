// The program's start-up as main.cpp runs it, ended once the login window is shown.
// Arguments: the folder of config.txt, the single-instance lock file.
#include "EndOnceShown.h"
#include "shell/Startup.h"

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    VarnockApplication app(argc, argv);
    const int status = Startup::Main(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (status >= 0)
        return 3; // start-up ended before the login window
    EndOnceShown end;
    return app.exec();
}
