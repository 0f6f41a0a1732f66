#pragma once
// The one clock of the program: "today" and a monotonic time that tests can set.

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

namespace Clock {
QDate today();
void setToday(const QDate &d); // tests; an invalid date goes back to the real clock
// Today at the current time of day (whole seconds): what "stored now" means.
QDateTime now();
qint64 monotonicMs();
void setMonotonicMs(qint64 ms); // tests; a negative value goes back to the real clock
} // namespace Clock
