#pragma once
// Turns for the writers of one SQLite file, first come first served among processes.
//
// SQLite's busy handler re-checks a locked database only now and then (at last every tenth of a
// second), so under a steady load a writer that waits can lose every race to writers that come
// and go between its checks, and give up when the busy timeout runs out while the others keep
// saving. Before its BEGIN IMMEDIATE a write transaction draws a ticket from a small file
// beside the database and waits until the writer before it has ended; it keeps its turn until
// its own transaction ends. The turns are open-file-description locks on that file of our own
// (never on the database's files, whose POSIX locks are SQLite's), opened once and kept open,
// so a writer that dies gives its turn up with its locks.

#include <QString>

namespace db::writerqueue {

// The queue beside the SQLite file `databaseFile` ("<file>.turns"); without one (a folder the
// user may not write in) writers wait as SQLite lets them.
void attach(const QString &databaseFile);
void detach();

// Waits for this writer's turn, at most `timeoutMs`; false when the time ran out (a writer
// before it that does not end, stopped in a debugger say). Does nothing (true) without a queue
// or while this process holds its turn already.
bool takeTurn(int timeoutMs);
// Gives the turn up: the next writer goes.
void endTurn();

} // namespace db::writerqueue
