#pragma once
// Whether the SQLite files the connection has open are still the ones on disk, and whether the
// process still holds its locks on them.
//
// SQLite's locks are POSIX advisory locks, which belong to the process: closing any
// descriptor of the database's files anywhere in the process drops them all. Another program
// then takes itself for the last user, checkpoints and deletes the WAL and its index while
// this connection still writes into them, and every later commit is lost. Nothing here opens
// those files: the descriptors SQLite holds are found through /proc/self/fd and compared with
// what their names reach now (device and inode), and the locks are asked after through them.

#include <QString>
#include <QStringList>

struct sqlite3;

namespace db::filewatch {

// Starts watching the connection's files (the database at `file`) and checks them again
// before every commit, turning a commit into the void into a rollback.
void attach(sqlite3 *handle, const QString &file);
void detach();

enum class Status {
    InPlace,   // every file SQLite holds is linked under its name, and the process holds its locks
    LocksLost, // the files are in place, but a close elsewhere in the process dropped the locks
    Moved,     // a file SQLite holds is no longer the one under its name
};
// Looks now (InPlace when nothing is watched).
Status status();
// True while status() is InPlace.
bool inPlace();
// What made the last commit roll back (InPlace when none did); cleared by reading.
Status takeCommitRefused();

// Before a connection found out of place is closed to be opened again by its name: the WAL and
// shared-memory index under the database's name that this connection had open are set aside
// (renamed, never deleted) where they no longer belong to the file under that name, so that
// SQLite never lays them over another file. Another program's files are left alone.
struct SetAside {
    // What is under the database's name now.
    enum Database { Own, Replaced, Gone, Unsure } database = Unsure;
    // Where the files set aside went.
    QStringList movedTo;
    // Why it cannot tell (Unsure), in words.
    QString unsure;
};
SetAside setAsideStaleFiles();

// The database file watched (its canonical path); empty when none.
QString watchedFile();

// True when `path` reaches one of the watched database's files (the database, its WAL, its
// shared-memory index, its rollback journal, the turn file beside it) by any name: compared by
// device and inode. A name that reaches nothing yet counts when a file written under it would
// be one of them.
bool isDatabaseFile(const QString &path);

} // namespace db::filewatch
