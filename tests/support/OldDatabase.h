#pragma once
// A database file as a build of an older schema step left it, made without db::open so that
// opening it afterwards brings it up to date.
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace fx {

// Creates `file` at schema step `step`, then lets `fill` add rows through the same connection.
// Fails the running test (and returns false) when a statement fails.
bool makeDatabaseAtStep(const QString &file, int step, const std::function<bool(QSqlQuery &)> &fill = {});

} // namespace fx
