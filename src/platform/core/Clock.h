#pragma once
// The one clock of the program: "today" and a monotonic time that tests can set.

#include <QDate>
#include <QtGlobal>

namespace Clock {
QDate today();
void setToday(const QDate &d);        // tests; an invalid date goes back to the real clock
qint64 monotonicMs();
void setMonotonicMs(qint64 ms);       // tests; a negative value goes back to the real clock
}
