#pragma once
// Ends a start-up child of bench_startup as soon as every window it opened is on the screen and
// painted: on a display once the server has exposed them (the offscreen platform exposes a
// window as it is shown), then the paints they asked for. The process ends at once, without
// the clean-up that start-up does not include.

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <unistd.h>

class EndOnceShown : public QObject {
public:
    EndOnceShown()
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(0, this, &EndOnceShown::check);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose)
            QTimer::singleShot(0, this, &EndOnceShown::check);
        return false;
    }

private:
    void check()
    {
        for (const QWindow *w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && !w->isExposed())
                return;
        QCoreApplication::processEvents();
        ::_exit(0);
    }
};
