#pragma once
// The first step of the save of a record without a change number (a term, a customer, a kit,
// the setup...), inside its write transaction: the record's name held and its row locked, then
// read as stored and compared with what the window loaded.

#include "db/RowLocks.h"
#include "db/UniqueNames.h"
#include "platform/core/Refusal.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// Where a record is stored: the kind of record its name finds (db::uniquenames; none for a record
// without a name, the setup), its table, the column and value of the name it is saved under (held
// as it is stored, without the blanks around it, so that two workstations adding it take it once;
// given as the window's name box holds it, which the look-up reads as the window's did), and the
// key of the row the window loaded (its number; its name as stored where it has none), locked
// before it is read.
struct StoredRow {
    std::optional<db::uniquenames::Kind> kind;
    QString table;
    QString nameColumn;
    QVariant name;          // as typed or chosen; the setup's: its number
    QString keyColumn = {}; // empty: no record was loaded
    QVariant key = {};      // invalid: no record was loaded
};

namespace storedrecord {
// Run where a save has found its record as the window loaded it, before it writes; nothing
// unless set. A test stops a save there, its name held, while another workstation saves.
void setCheckedHook(std::function<void()> hook);
void checked();

// Holds the row's name and locks the row the window loaded by its key (on a server another save
// under that name waits until this transaction ends and then reads what this one wrote, a new
// record's included; SQLite's write transaction holds the whole file already).
void hold(const StoredRow &row);
// True where the name, typed or chosen, finds the record of that key by the one look-up
// (db::uniquenames::find: letter case and the blanks around it aside, its exact spelling first),
// or, for no key (invalid), finds none.
bool names(db::uniquenames::Kind kind, const QString &typed, const QVariant &key);
// Refuses with notNamedBy(document, name, title) unless the name finds the row the window loaded
// (names()), or, where the window loaded none, unless the name finds no record; nothing for a
// record without a name. What a save or a delete checks once its row is held, so that nothing
// is written onto or deleted from a record the name does not name: the loaded record renamed
// or removed at another workstation, or the name box changed without the record it names
// being opened.
void checkNamed(const StoredRow &row, const QString &document, const QString &title);
} // namespace storedrecord

// Holds the record's name and locks the row the window loaded (storedrecord::hold), reads the
// record with `read` (the loaded row by its key, or what the name finds where none was loaded)
// and refuses the save with nameStored(document) when none was loaded and the name finds a
// record, with changedElsewhere(document, title) when `same(stored, loaded)` is false, then
// with notNamedBy(...) when the name does not find the loaded record
// (storedrecord::checkNamed). Gives the record as stored: the save writes against it alone, by
// its key, adding the record where none is stored and changing the stored one otherwise, never
// another row the name might find.
template <class Record, class Read, class Same = std::equal_to<>> Record storedAsLoaded(
    const StoredRow &row, Read &&read, const Record &loaded, const QString &document, const QString &title, Same same = {})
{
    storedrecord::hold(row);
    Record stored = read();
    // None loaded and the name stored: added at another workstation, or never opened here (its
    // look-up failed); either way not a change to what the window shows.
    if (row.kind && !row.key.isValid() && stored)
        throw nameStored(document);
    if (!same(stored, loaded))
        throw changedElsewhere(document, title);
    // Where none was loaded, `same` has found that the name finds none.
    if (row.key.isValid())
        storedrecord::checkNamed(row, document, title);
    storedrecord::checked();
    return stored;
}
