#pragma once
// The locks a save takes at its start, so that what it reads is what it writes against. On
// SQLite the write transaction holds the whole database already (BEGIN IMMEDIATE) and these do
// nothing; on a server they lock the rows the save will write, always in one order, so that two
// saves never wait on each other crosswise:
//
//   0. the customer or vendor its rows are stored under by name (holdNamed), shared with the
//      other saves under that name; a rename locks that row for itself (lockDocument) before
//      it moves any row, and locks nothing else first; then the documents stored under it,
//      a table at a time by their numbers (lockRowsUnder), before it writes any of them;
//   1. its document: its name first, whether or not a row is stored under it yet (holdName),
//      then its row (lockDocument), one document a save;
//   2. every stock row it will post to, in one phase (lockStock), by item number then location;
//   3. then the rest: scanned batches it takes, its change number's gate (db/ChangeNumbers.h),
//      its own rows, the status rule's lock of the same document (held already).
//
// Nothing after step 2 waits on a stock row or on another document, so a save holding its gate
// never waits on one that waits for the gate.
//
// Work over many documents (database maintenance) goes a short transaction a batch: it locks
// the batch's documents first, all in one statement in key order (lockDocuments), takes no
// stock row after them, and decides what it writes from what it reads once they are locked.
// The spoken-for rebuild, which sets stock figures, locks a batch's stock rows (lockStock) and
// no document.

#include "db/Database.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <utility>

namespace db {

// True where the saves lock rows (a server): a save gathers the rows to lock only there.
bool locksRows();

// Holds the name (or number) a record is stored under in the table until the transaction ends,
// whether or not a row is stored under it: another save under that name, letter case aside as
// the name columns compare, waits until this transaction ends and then reads what it stored.
// A new record's name is so taken once: the second of two workstations adding it finds the
// first's row and is refused, where without the hold it could find nothing at its look, and
// the row stored meanwhile at its write. On SQLite the write transaction holds the whole file.
void holdName(const QString &table, const QString &keyColumn, const QVariant &key);
// Locks the document's row until the transaction ends (another save of it waits). The key is
// its number, or its name where the record has none; a row not stored yet has nothing to lock.
void lockDocument(const QString &table, const QString &keyColumn, const QVariant &key);
// Locks the rows of these numbers until the transaction ends, in the order of their numbers
// (one statement): a batch of documents, each locked as its save locks it.
void lockDocuments(const QString &table, const QString &keyColumn, const QList<qint64> &keys);

// Locks every row of the table stored under the name, in the order of their keys, in one
// statement: a rename's documents, locked as the saves and the maintenance batches lock them
// (an UPDATE would lock them in whatever order the server's plan visits them).
void lockRowsUnder(const QString &table, const QString &keyColumn, const QString &nameColumn, const QVariant &name);

// The server's statement that locks the tables until the transaction ends, one after the other in
// the order given: other workstations' saves may read them but neither lock nor write a row of
// them meanwhile, and those under way end first. The first statement of a schema step that reads
// rows and then rewrites them, before any other takes a table (an index does) out of the saves'
// order; on SQLite the step's write transaction holds the whole file.
QString lockTablesStatement(const QStringList &tables);

// Holds the row of a customer or vendor (found by its name) that the save stores rows under,
// until the transaction ends: shared, so saves under one name go on side by side, while a
// rename of it waits for them and they for the rename, and then find it gone. True when such
// a row is stored. On SQLite it only looks: the write transaction holds the whole file.
bool holdNamed(const QString &table, const QString &keyColumn, const QVariant &key);

// Makes each item's stock row at its location exist and locks them all, by item number then
// location as the database compares locations (the server orders the lock): two statements.
using StockRow = std::pair<qint32, QString>;
void lockStock(QList<StockRow> rows);
// True when this transaction locked the stock row under that spelling with lockStock (never on
// SQLite); another spelling of it is locked again, which takes nothing new.
bool stockLocked(qint32 item, const QString &location);

// True when the failure is the server breaking a deadlock or a conflict of snapshots: the
// whole save may run again.
bool isRetryable(const Error &e);

// True when the statement would have stored a second row under a unique key: on a server, a
// row another workstation's save added while this one was on its way (it waited for that save
// and then found the key taken). A save looks for the key first inside its write transaction,
// so on SQLite, whose write transaction holds the whole file, this does not happen.
bool isDuplicateKey(const Error &e);

// The saves run again by retryOnce since the program started. The saves lock in one order, so
// this stays 0; the multi-process stress test checks it.
qint64 retriesTaken();
namespace detail {
void countRetry(const Error &e);
}

// The error a save ended by the server every time it ran is reported with: in words, nothing
// of the server's own text, its code kept.
Error endedEveryTime(const Error &e);

// Runs the save (a function that opens its own transaction); when the server ended it as
// above, runs it again (twice at most: under many writers a second run can meet another
// deadlock), then reports it in words. Inside a transaction already begun it runs once:
// the outer work is what would run again. A safety net: the lock order above leaves no cycle.
template <class Save>
auto retryOnce(Save &&save) -> decltype(save())
{
    if (inTransaction())
        return save();
    for (int again = 0; again < 2; ++again) {
        try {
            return save();
        } catch (const Error &e) {
            if (!isRetryable(e))
                throw;
            detail::countRetry(e);
        }
    }
    try {
        return save();
    } catch (const Error &e) {
        if (!isRetryable(e))
            throw;
        throw endedEveryTime(e);
    }
}

} // namespace db
