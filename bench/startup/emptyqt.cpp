// An empty Qt program: the application and one empty window, ended once it is shown. The
// floor of the program's start-up.
#include "EndOnceShown.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    EndOnceShown end;
    return app.exec();
}
