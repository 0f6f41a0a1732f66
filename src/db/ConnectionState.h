#pragma once
// The one connection's state, as the files that run it share it: Database.cpp (the
// connection, the server, the errors), Statements.cpp, Transactions.cpp, DatabaseFile.cpp (the
// SQLite file: its open, its watch, the reopen after a cut-off) and WritesAlone.cpp. Nothing
// else includes it.

#include "db/Database.h"
#include "db/FileWatch.h"

#include <QSqlError>
#include <QString>
#include <optional>
#include <sqlite3.h>

struct pg_conn;

namespace db {

inline constexpr int kBusyTimeoutMs = 10000;

// Database.cpp's.
extern int g_transactionDepth;
extern bool g_rollbackOnly;
// The outermost transaction open now only reads (Transactions.cpp sets it as it begins one).
extern bool g_readOnly;
extern Engine g_engine;
extern quint64 g_generation;
extern sqlite3 *g_handle; // the engine's own view of the connection: is a transaction open
// The server the connection reaches, to connect again after it was lost.
extern std::optional<Server> g_server;
// The server connection broke (lostConnection()); the next statement outside a transaction
// connects again once.
extern bool g_lost;
extern int g_connectTimeout;
inline constexpr const char *kLost = "The connection to the database server was lost.";
inline constexpr const char *kTriedAgain =
    "Varnock connects again by itself at the next save or search; there is no need to restart it.";
// The same, said of a search, a report or any other work that only reads.
inline constexpr const char *kTriedAgainReading =
    "Varnock connects again by itself when it is done again; there is no need to restart it.";
QString connectionName();
// libpq's connection behind the server connection as it is now, without connecting again;
// nullptr on SQLite or when none is open.
struct ::pg_conn *currentServerHandle();
// The one place a broken server connection is found, whatever showed it: a failed statement,
// begin or commit, a connection no longer open, or one the server closed while the program
// was idle. Noted until a new connection is made before the next transaction.
bool lostConnection();
// True for work that only reads: inside a transaction, a read-only one; outside any, a statement
// that changes nothing (or the begin of a read-only transaction).
bool reading(const QString &sql);
// True for a statement that changes nothing: a query (SELECT, WITH).
bool changesNothing(const QString &sql);
// The error a failed statement, begin or commit becomes: a cut-off, a lost connection, a wait
// that ran out, or the engine's own failure; in work that only reads (`reading`), said as a read's
// failure (Error::readFailed), which never speaks of a save.
Error failure(const QSqlError &e, const QString &sql);
Error failure(const QSqlError &e, const QString &sql, bool reading);
// A new connection to the server in place of the one lost, with its session settings and work
// tables; throws db::Error when it cannot be made, the connection still noted as lost.
void connectAgain();
// The connection for the next statement (`sql`; empty: one that writes): made again after it
// was lost (outside a transaction), the file opened again after a cut-off.
QSqlDatabase openConnection(const QString &sql = {});

// A statement that changes rows (INSERT, UPDATE, DELETE), run on the server outside any
// transaction: its own commit.
bool writesOnItsOwn(const QString &sql);

// Transactions.cpp's: one more commit of what a user made (commitsMade()).
void countCommit();
// Transactions.cpp's: the database holds the saves' marks (SaveMarks) and this connection's
// saves on the server write theirs. Set by checkCommitMarks() once the server's schema is up to
// date, and again on every new connection and where the server refused a save's mark: where the
// user may not write or read them, false, and the words of it kept for unmarkedSavesNotice()
// (and, found after the start, for unmarkedSavesNoticeToSay()).
extern bool g_marks;
enum class MarksCheck { AtOpen, AtReconnect, MarkRefused };
void checkCommitMarks(MarksCheck when);
// Deletes the marks far behind the server's oldest running transaction, outside any transaction,
// in a statement of its own; then again every hour (on the application's timer). Quietly does
// nothing where it cannot.
void pruneCommitMarks();

// Statements.cpp's.
// The statements the connection keeps prepared, let go: none holds a read open on it.
void releaseStatements();
// A statement run through SQLite itself, prepared once per connection.
sqlite3_stmt *preparedOnce(const QString &sql);

// DatabaseFile.cpp's: the SQLite file as opened, and whether its files went from under the
// connection.
extern QString g_file;
extern bool g_cutOff;
// What cut the connection off, in words: a lost lock is said as one also where the files beside
// the database went with it (another program took itself for the last user and removed them).
QString cutOffCause(filewatch::Status found);
// The connection is cut off from its files before its change was stored: said, and noted so
// that it is opened again.
Error cutOffError(filewatch::Status found);
// The next statement after the file was found cut off, where no caller opened it again.
void reopenIfCutOff();
// Before the connection closes (db::close(), for every close): SQLite's own close neither
// checkpoints nor deletes. A connection opened soundly is checkpointed here under the files' turn,
// once the names are found to reach the files it has open; files found no longer the database's
// are set aside, as a reopen sets them aside.
void settleFilesBeforeClose();
// Before a write transaction: nothing is written into files that are no longer the database's,
// nor while another program may take itself for the last user and delete them. Locks lost
// with the files in place are taken again by opening the file again before anything is
// written; files moved are a cut-off, said to the user.
void checkBeforeWrite();

// WritesAlone.cpp's: true for a statement that writes, about to run on the file outside any
// transaction. The statement runners then run it in a write transaction of its own (its begin
// checks the files and the step).
bool writesAlone(const QString &sql);

} // namespace db
