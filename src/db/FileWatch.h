#pragma once
// Whether the SQLite files the connection has open are still the ones on disk.
//
// SQLite's locks are POSIX advisory locks, which belong to the process: closing any
// descriptor of the database's files anywhere in the process drops them all. Another program
// then takes itself for the last user, checkpoints and deletes the WAL and its index while
// this connection still writes into them, and every later commit is lost. Nothing here opens
// those files: the descriptors SQLite holds are found through /proc/self/fd and compared with
// what their names reach now (device and inode).

#include <QString>

struct sqlite3;

namespace db::filewatch {

// Starts watching the connection's files (the database at `file`) and checks them again
// before every commit, turning a commit into the void into a rollback.
void attach(sqlite3 *handle, const QString &file);
void detach();

// True while every database file SQLite holds open is still linked under its name (or when
// nothing is watched).
bool inPlace();
// True when the last commit was rolled back because the files had gone; cleared by reading.
bool takeCommitRefused();

// The database file watched (its canonical path); empty when none.
QString watchedFile();

// True when `path` reaches one of the watched database's files (the database, its WAL, its
// shared-memory index, its rollback journal, the turn file beside it) by any name: compared by
// device and inode. A name that reaches nothing yet counts when a file written under it would
// be one of them.
bool isDatabaseFile(const QString &path);

} // namespace db::filewatch
