#pragma once
// Who holds what a wait for a lock ran out on, as far as the server can tell once the waiting
// transaction has ended: another start bringing the database up to date (it holds the update's
// lock), a program other than Varnock with a write of its own open on Varnock's tables (a
// scanner station, the web application: any connection under another name than Varnock's), or a
// Varnock workstation with a write open (a save under way, or stopped in one). The words of such
// a wait name them; on a file nothing tells who holds its write lock.

#include "db/Database.h"

#include <QString>
#include <QStringList>

namespace db {

struct LockHolders {
    bool update = false;  // another start's update of the database
    QStringList programs; // other programs with a write open, by the name each connects under
    bool saves = false;   // Varnock workstations with a write open
};

// The holders of a lock that conflicts with what a wait that ran out (`e`) needed: the relations
// the server names in its words, else the saves' tables, and with `alsoSavesTables` those
// besides (the update holds and changes them). Another start's update is always one. Asked on the
// connection, outside any transaction, on a server; none found on SQLite, inside a transaction,
// or where the server cannot be asked. The server's own workers (autovacuum) are never holders.
LockHolders lockHolders(const Error &e, bool alsoSavesTables = false);

// What holds `needed` ("what this needs"), as a sentence's start: "Another workstation holds what
// this needs (it is in the middle of a save, or was stopped in one)" where only saves hold it or
// none is known, else each holder named.
QString heldBy(const LockHolders &h, const QString &needed);
// What to do if the wait comes again: finish or close the save, the update or the program's write.
QString whatToDo(const LockHolders &h);

// A wait that ran out, said again with what the server tells of its holders where they are not a
// save (another start's update, another program): what the window handler shows.
Error lockWaitNamed(const Error &e);

} // namespace db
