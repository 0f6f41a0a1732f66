#pragma once
// A fair wait for the write lock of an SQLite file among the processes that write it.
//
// SQLite's own busy handler sleeps in growing steps (up to a tenth of a second) between its
// looks at a locked database, so under a steady load of many writers one of them can lose every
// race to the writers that come and go between its looks, until its busy timeout runs out while
// the others keep saving. Here a writer waiting for the lock looks often, and one that has waited
// long says so: an exclusive lock on one byte of a small file of our own beside the database
// ("<file>-turn"), a byte further on for every 50 ms it has waited. A writer about to begin,
// or one that has waited less long, first lets those that have waited longer get in. When
// nobody has waited long, a write transaction's begin costs one look at that file's locks.
//
// A mark counts only while it moves: one that stands still for more than a step (its writer
// stopped, or a lock some other program took) is passed over, so it delays each writer by one
// step at most. Only those who may write the file can mark (it has the database's permissions);
// a reader's shared locks on it are not looked at.
//
// The locks are open-file-description locks on our own file, never on the database's files
// (whose POSIX locks are SQLite's and are dropped by any close of those files in the
// process); a writer that dies drops its mark with its descriptor.

#include <QList>
#include <QString>

struct sqlite3;

namespace db::fairwait {

// Waits at most `timeoutMs` for a lock, in all. Without the side file (a folder the user may not
// write in, a name that is not a regular file of its own) the connection keeps SQLite's own
// busy timeout. Called once the file is known to be a database the program may use: the side
// file is never made beside any other.
void attach(sqlite3 *handle, const QString &databaseFile, int timeoutMs);
void detach();

// Around a write transaction's BEGIN IMMEDIATE, outside any transaction: first lets the writers
// that have waited long get in; while the begin waits, marks this one as it waits longer; the
// mark goes when the begin has succeeded or failed.
class WriteBegin {
public:
    WriteBegin();
    ~WriteBegin();
    WriteBegin(const WriteBegin &) = delete;
    WriteBegin &operator=(const WriteBegin &) = delete;
};

// One copy of Varnock at a time looks at what is under the database's names and sets its stale
// files aside, or opens the file: an exclusive lock on one byte of the turn file, far past the
// marks above. It is taken in the process once (an inner one within an outer does nothing).
// A holder that stands still past the wait (stopped, or hung) is passed, but those who pass it
// still take turns among themselves, on the byte after it: only the stopped one can be at work
// beside another. Only where the turn file is there already, unless the caller had the database
// open (its turn file was made then, and is made again where it has gone): a copy that finds
// none at its start is the first, or the folder allows none, and a file that may be refused
// gets none beside it.
class FilesTurn {
public:
    enum class MakeFile { No, Yes };
    // `databaseFile` by its canonical name; waits at most `timeoutMs` for the turn (and as long
    // again on the byte after it).
    FilesTurn(const QString &databaseFile, int timeoutMs, MakeFile make = MakeFile::No);
    ~FilesTurn();
    FilesTurn(const FilesTurn &) = delete;
    FilesTurn &operator=(const FilesTurn &) = delete;
    // Lets the turn go before the end of the scope.
    void release();

private:
    int m_fd = -1;
    bool m_outer = false;
};

// The steps of 50 ms that the writers of other processes marked in the side file have waited,
// one entry a step held, from the shortest wait, whether they still move or not (the tests
// watch them).
QList<int> marks();

} // namespace db::fairwait
