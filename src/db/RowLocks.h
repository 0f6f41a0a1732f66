#pragma once
// The locks a save takes at its start, so that what it reads is what it writes against. On
// SQLite the write transaction holds the whole database already (BEGIN IMMEDIATE) and these do
// nothing; on a server they lock the rows the save will write, always in one order (the
// document, then stock rows by item number and location), so that two saves never wait on each
// other crosswise. The change numbers take no row lock (db/ChangeNumbers.h).

#include "db/Database.h"

#include <QList>
#include <QString>
#include <utility>

namespace db {

// Locks the document's row until the transaction ends (another save of it waits).
void lockDocument(const QString &table, const QString &keyColumn, qint64 key);

// Makes each item's stock row at its location exist and locks them all, by item number then
// location.
using StockRow = std::pair<qint32, QString>;
void lockStock(QList<StockRow> rows);

// True when the failure is the server breaking a deadlock or a conflict of snapshots: the
// whole save may run again.
bool isRetryable(const Error &e);

// Runs the save (a function that opens its own transaction); when the server ended it as
// above, runs it again (twice at most: under many writers a second run can meet another
// deadlock), then reports. Inside a transaction already begun it runs once:
// the outer work is what would run again.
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
        }
    }
    return save();
}

} // namespace db
