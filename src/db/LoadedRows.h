#pragma once
// Rows the scanner stations store that a window loaded and a save then takes. A row is known by
// its rowid, a number never given to another row (on SQLite an AUTOINCREMENT key, on the server
// an identity column), and by the values it was loaded with: a row changed in place since is not
// the row the window showed.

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
// empty value matches an empty one). False when one is gone (another save took it) or holds
// other values: the caller's transaction must then store nothing.
bool deleteLoaded(const QString &table, const QStringList &columns, const std::vector<LoadedRow> &rows);
// True when each row is still there as it was loaded (a row the save leaves in place).
bool stillAsLoaded(const QString &table, const QStringList &columns, const std::vector<LoadedRow> &rows);

} // namespace db
