#pragma once
// Rows the scanner stations store that a window loaded and a save then takes. Those tables have
// no key of their own: a row is its rowid, and SQLite gives the rowid of the newest rows deleted
// to the next rows stored. So a loaded row is known by its rowid and the values it was loaded
// with; a row under that rowid that holds other values is another row (a later scan).

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace db {

struct LoadedRow {
    qint64 rowId = 0;
    QVariantList values; // the columns a load read, as read, in the order the caller names them
};

// Deletes each row with its rowid whose `columns` still hold the values it was loaded with (an
// empty value matches an empty one). False when one is gone or holds other values (another save
// took it, a scanner stored another row under its rowid): the caller's transaction must then
// store nothing.
bool deleteLoaded(const QString &table, const QStringList &columns, const std::vector<LoadedRow> &rows);
// True when each row is still there as it was loaded (a row the save leaves in place).
bool stillAsLoaded(const QString &table, const QStringList &columns, const std::vector<LoadedRow> &rows);

} // namespace db
