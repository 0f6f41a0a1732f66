/*
 * Gives the date and the monotonic time set by tests where one is set, else the system clock's. An
 * invalid date and a negative monotonic value both mean unset.
 */
#include "platform/core/Clock.h"

#include <QElapsedTimer>

namespace {
QDate g_today;
qint64 g_mono = -1;
} // namespace

QDate Clock::today()
{
    return g_today.isValid() ? g_today : QDate::currentDate();
}

QDateTime Clock::now()
{
    const QTime t = QTime::currentTime();
    return QDateTime(today(), QTime(t.hour(), t.minute(), t.second()));
}

void Clock::setToday(const QDate &d)
{
    g_today = d;
}

qint64 Clock::monotonicMs()
{
    if (g_mono >= 0)
        return g_mono;
    // The timer starts on the first real call, once, so real monotonic times count from then.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void Clock::setMonotonicMs(qint64 ms)
{
    g_mono = ms;
}
