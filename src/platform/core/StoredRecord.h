#pragma once
// The first step of the save of a record without a change number (a term, a customer, a kit,
// the setup...), inside its write transaction: the record's name held and its row locked, then
// read as stored and compared with what the window loaded.

#include "db/RowLocks.h"
#include "platform/core/Refusal.h"

#include <QString>
#include <QVariant>
#include <functional>

// Where a record is stored: its table, the column and value of the name a new record is added
// under (held, so that two workstations adding it take it once), and the key of the row the
// window loaded (its number; its name as stored where it has none), locked before it is read.
struct StoredRow {
    QString table;
    QString nameColumn;
    QVariant name;
    QString keyColumn = {}; // empty: no record was loaded
    QVariant key = {};
};

namespace storedrecord {
// Run where a save has found its record as the window loaded it, before it writes; nothing
// unless set. A test stops a save there, its name held, while another workstation saves.
void setCheckedHook(std::function<void()> hook);
void checked();
} // namespace storedrecord

// Holds the record's name and locks the row the window loaded by its key (on a server another
// save under that name waits until this transaction ends and then reads what this one wrote, a
// new record's included; SQLite's write transaction holds the whole file already), reads the
// record with `read` (the loaded row by its key, or what the name finds where none was loaded)
// and refuses the save with changedElsewhere(document, title) when `same(stored, loaded)` is
// false. Gives the record as stored: the save writes against it alone, by its key, adding the
// record where none is stored and changing the stored one otherwise, never another row the name
// might find.
template <class Record, class Read, class Same = std::equal_to<>> Record storedAsLoaded(
    const StoredRow &row, Read &&read, const Record &loaded, const QString &document, const QString &title, Same same = {})
{
    db::holdName(row.table, row.nameColumn, row.name);
    if (!row.keyColumn.isEmpty())
        db::lockDocument(row.table, row.keyColumn, row.key);
    Record stored = read();
    if (!same(stored, loaded))
        throw changedElsewhere(document, title);
    storedrecord::checked();
    return stored;
}
