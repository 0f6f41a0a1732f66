#pragma once
// Whether the SQLite files the connection has open are still the ones on disk, and whether the
// process still holds its locks on them.
//
// SQLite's locks are POSIX advisory locks, which belong to the process: closing any
// descriptor of the database's files anywhere in the process drops them all. Another program
// then takes itself for the last user, checkpoints and deletes the WAL and its index while
// this connection still writes into them, and every later commit is lost.
//
// The program holds a descriptor of its own on the database file and on the index, opened
// before SQLite opens them, and through it a read lock of its own on one far byte of each (the
// mark), taken before SQLite takes any lock of the connection: any close of the file elsewhere
// in the process drops the mark with SQLite's locks, and one F_OFD_GETLK asks after it. What
// SQLite holds is found by what it is open on (device and inode), never by its name, and
// compared with what the names reach now.

#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace db::filewatch {

// Before SQLite opens `file` (nothing of it open in the process): opens the program's own
// descriptors of the database file and of its index where they are there, and marks them.
// Gives, in words, why the file must not be opened: an index under its name that other
// programs use while nobody holds the database file under the name (it belongs to another
// file, one that was under the name before, or this one's while a workstation that lost its
// locks has not yet taken them again); empty when it may be opened. Refused, its descriptors
// stay open, unmarked, until the next prepare() or detach().
QString prepare(const QString &file);

// After SQLite has opened and read the file (WAL mode set): finds SQLite's descriptors by
// device and inode and checks the open.
enum class Attached {
    Sound,    // the files SQLite holds are the ones under the names and the ones marked, the
              // marks were taken before SQLite locked anything, and they are still held
    Again,    // sound, but a file was made during this open and marked after SQLite had it: the
              // file is to be opened again, now with every mark before SQLite's locks
    Doubtful, // a file under a name changed during the open, or the locks went: opened again
};
Attached attach(sqlite3 *handle, QString *why = nullptr);
// Before SQLite closes: no more checks at its commits.
void unhook();
// After SQLite closed: the program's own descriptors go (closing them drops every lock of the
// process on those files, so never while SQLite holds any).
void detach();

enum class Status {
    InPlace,   // every file SQLite holds is linked under its name, and the process holds its locks
    LocksLost, // the files are in place, but a close elsewhere in the process dropped the locks
               // (also when the marks could not be taken or asked after)
    Moved,     // a file SQLite holds is no longer the one under its name
};
// Looks now (InPlace when nothing is watched).
Status status();
// True while status() is InPlace.
bool inPlace();
// True when the process no longer holds its locks on the database file that is still the one
// under its name: the cause of a cut-off, also where the files beside it went with the locks
// (another program took itself for the last user and removed them).
bool lostLocksOnTheFile();
// What made the last commit roll back (InPlace when none did); cleared by reading.
Status takeCommitRefused();

// Before a connection found out of place is closed to be opened again by its name, while the
// caller holds the files' turn (fairwait::FilesTurn): the WAL and shared-memory index under the
// database's name that this connection had open are set aside (renamed, never deleted) where
// they no longer belong to the file under that name, so that SQLite never lays them over
// another file. A file is renamed only when what is under its name was found to be the one the
// connection has open, and only to a name of its own that no rename replaces (see moveAside), so
// a workstation stopped after its look and passed by others moves nothing they use; another
// program's files are left alone.
struct SetAside {
    // What is under the database's name now.
    enum Database { Own, Replaced, Gone, Unsure } database = Unsure;
    // Where the files set aside went.
    QStringList movedTo;
    // Why it cannot tell (Unsure), in words.
    QString unsure;
};
SetAside setAsideStaleFiles();

// For the tests: called right before and right after each rename of a stale file (its name
// under the database's), so that a test can stop the process at either point.
enum class RenameStep { Before, After };
void setRenameHookForTests(std::function<void(RenameStep, const QString &file)> hook);
// For the tests: called as a close has looked at the files, before it checkpoints or sets
// anything aside (closeLooked() calls it), so that a test can stop the process there.
void setCloseHookForTests(std::function<void()> hook);
void closeLooked();

// The database file watched (its canonical path); empty when none.
QString watchedFile();
// The name of `file` as the files beside it are named: through every link to the file itself,
// or, for a file not made yet, its folder's canonical path and its name.
QString canonicalName(const QString &file);

// True when `path` reaches one of the watched database's files (the database, its WAL, its
// shared-memory index, its rollback journal, the turn file beside it, a file set aside beside
// it) by any name: compared by device and inode. A name that reaches nothing yet counts when a
// file written under it would be one of them.
bool isDatabaseFile(const QString &path);

} // namespace db::filewatch
