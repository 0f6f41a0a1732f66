// An empty Qt program: the application and one empty window, ended once it is shown. The
// floor of the program's start-up. Given a width, a height and a text, the window has that
// size and shows the text in a label: what any window of the program's size with a caption
// costs, the fonts read and a text drawn.
#include "EndOnceShown.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    if (argc >= 4) {
        window.resize(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());
        new QLabel(QString::fromLocal8Bit(argv[3]), &window);
    }
    window.show();
    EndOnceShown end;
    return app.exec();
}
