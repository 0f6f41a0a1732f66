#pragma once
// The one database connection and the small helpers every statement goes through.

#include "db/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>
#include <vector>

namespace db {

// A failed operation: a statement, the commit, or a file a save writes. The one error type
// of the program (a rule that refuses is a Refusal, platform/core/Refusal.h). Caught by the
// window handler (or the application's safety net), which shows it; the open transaction
// rolls back on unwind.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, const QString &code = {});
    QString message() const { return QString::fromStdString(what()); }
    // The engine's code of the failure where it gives one (the server's SQLSTATE).
    QString code() const { return m_code; }
    // Found after the commit had completed (the files went from under it as it ended), or where
    // the commit's outcome cannot be learnt (its answer lost with the server): the change may be
    // stored, and the message says so; it must not be said as not saved.
    bool afterCommit() const { return m_afterCommit; }
    static Error afterCommitted(const QString &message);
    // A wait for what another workstation holds (a row on the server, the file's write lock)
    // that ran out: the message says so in the program's words, the engine's own text below.
    // `heldBy` starts it, naming what holds it (db/LockHolders.h); `whatToDo` is what to do if it
    // comes again. By default a save at another workstation, which finishes or closes it.
    static Error lockWaitTimedOut(
        const QString &engineText, const QString &code, const QString &heldBy = {}, const QString &whatToDo = {});
    bool lockWaitTimedOut() const { return m_lockWait; }
    // For such a wait: the engine's own text alone, for a caller that says it in its own words.
    QString engineText() const { return m_engineText; }
    // Work that only reads (a search, a report, a record looked up) failed: it changed nothing,
    // and the message never speaks of a save (a window says so in a read's words).
    static Error readFailed(const QString &message, const QString &code = {});
    bool readFailed() const { return m_read; }

private:
    QString m_code;
    QString m_engineText;
    bool m_afterCommit = false;
    bool m_lockWait = false;
    bool m_read = false;
};

// The name every connection of the program gives the server (application_name), by which the
// server tells a Varnock workstation from the other programs that use the database.
inline constexpr const char *kApplicationName = "Varnock";

// A PostgreSQL server database, as config.txt's connection text names it.
struct Server {
    QString host;     // a host name or address, or a Unix socket folder (starting with '/'); empty: libpq's default
    int port = 0;     // 0: the server's default (5432)
    QString database; // the database, which the server's administrator creates
    QString user;     // empty: the login name
    QString password;
    bool defaultPassword = false; // the installation names none, so its default is given
};

// Opens the process-wide connection on an SQLite file (created if missing),
// sets WAL, the busy timeout and foreign keys off, and brings the schema up to date.
void open(const QString &file);
// Opens the process-wide connection on a server database within the connection timeout and
// brings its schema up to date. A database without this program's tables is refused unless
// `createSchema` (a new schema only on purpose). Throws db::Error with a message that says
// what is wrong: a server that does not answer, a refused login, a database that does not
// exist.
void open(const Server &server, bool createSchema = false);
void close();
bool isOpen();

// An SQLite database whose files were removed, replaced or moved on disk while the connection
// had them open (another program deleted the WAL it was writing into, say) is cut off: its
// write transactions and commits are refused with a db::Error saying so, and nothing more is
// written through it until it is opened again by its name. One whose locks were dropped (a
// descriptor of its files closed elsewhere in the process) is opened again before its next
// write transaction; a commit made without them is refused as a cut-off.
bool cutOff();
// Checks now whether the connection's files are still in place and locked (the guards' beat);
// a connection found out of place is cut off, one that only lost its locks is opened again at
// once outside a transaction. True on a server.
bool filesInPlace();
// What cut the connection off, in words (a sentence without its full stop): its files removed,
// replaced or moved, or its locks lost, said as such also where the files beside the database
// went with them (another program took itself for the last user).
QString cutOffCause();
// Opens the cut-off database again by its name, outside any transaction. The WAL and index
// it had open are set aside (renamed) where the file under the name is no longer the one they
// belong to, and a file put in its place is opened as it is. False when it cannot (its file is
// gone, or it cannot tell which files are its own): the connection is then closed and the
// program must end.
bool reopenAfterCutOff();
// What the last reopenAfterCutOff() found beyond the cut-off itself, in words (another file
// under the name, the files set aside, why it could not open); empty when nothing.
QString reopenNote();
// True when `path` reaches one of the open SQLite database's own files, the turn file among
// them, by any name (device and inode), or would make one when written: nothing but the
// engine may open them.
bool isDatabaseFile(const QString &path);
// The SQLite file the connection has open (or had, once cut off); empty on a server.
QString fileName();
QSqlDatabase connection();
// Seconds a statement waits for what another workstation holds (a row or a table on the
// server, the file's write lock) before it gives up (10).
int lockWaitSeconds();
// Seconds a server may take to accept the connection (10).
int connectTimeoutSeconds();
void setConnectTimeoutSeconds(int seconds);
// On a server whose user may not write the marks Varnock's saves leave (a save whose commit
// answer is lost is then said as one that cannot be told), the words that say so and how the
// right is given, for every start to say once; empty otherwise, and on SQLite.
QString unmarkedSavesNotice();
// The same words where the connection's saves went unmarked after the start: the right found
// taken away at a reconnect or by a save's refused mark. Given once, for the command that met it
// to say as it ends; empty otherwise.
QString unmarkedSavesNoticeToSay();
// How far behind the server's oldest running transaction a save's mark is kept, in transaction
// ids (1,000,000): a test prunes every mark of a transaction that has ended with 0.
void setMarksKeptForTests(qint64 transactionIds);

// Runs a statement with bound parameters; throws db::Error on failure.
QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
// Like exec, but the statement is prepared once per connection and reused: for
// statements run many times inside one save.
QSqlQuery &execCached(const QString &sql, const QVariantList &binds = {});
// Runs a statement that writes and returns no rows, prepared once per connection like
// execCached, and gives the number of rows it changed. On SQLite it is bound and run through
// SQLite itself, without QtSql's value objects (a save posts thousands); values are bound as
// QtSql binds them, and a value of a type it binds no other way goes through execCached.
qint64 execWrite(const QString &sql, const QVariantList &binds = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QString &sql, const QVariantList &binds = {});
// Every row of the result.
std::vector<QSqlRecord> rows(const QString &sql, const QVariantList &binds = {});
// The first column of every row, as text (a list of names).
QStringList column(const QString &sql, const QVariantList &binds = {});
// The first row, or an empty record when there is none.
QSqlRecord firstRow(const QString &sql, const QVariantList &binds = {});
// Runs an INSERT of one row into the table and gives the autonumber it assigned.
qint64 insert(const QString &table, const QString &insertSql, const QVariantList &binds = {});
// The autonumber the last INSERT on this connection gave (for statements run with exec).
qint64 lastInsertId(const QSqlQuery &q);

namespace detail {
// The connection for the next statement (`sql`, which says whether it only reads; empty: one
// that writes): after the server connection was lost, outside a transaction, it connects again
// once (throws db::Error when it cannot).
QSqlDatabase liveConnection(const QString &sql = {});
// The error of a failed statement; notes a server connection that broke.
Error statementFailure(const QString &text, const QString &sql);
// After a failed statement: true when the server connection broke outside a transaction and
// the statement only reads (or begins a transaction), so that it may run again, once, on a
// new connection. A write is never run twice: its answer may have been lost after it was stored.
bool mayRetry(const QString &sql);
// True when a driver's handle is libpq's connection.
bool isServerHandle(const QVariant &handle);
// Adds a statement run another way (RowReader) to the statement log, while one is set.
void logStatement(const QString &sql, const QVariantList &binds);
} // namespace detail

// While a log is set, every statement run through exec, execCached and RowReader is added to
// it with its values (the benchmarks replay a save's statements through SQLite itself as its
// baseline; a test runs a list's statements again); nullptr ends it.
struct LoggedStatement {
    QString sql;
    QVariantList binds;
};
void setStatementLog(std::vector<LoggedStatement> *log);

// True while a transaction is open on the connection: one of our guards, or one the engine
// holds without a guard.
bool inTransaction();
// The number of the outermost transaction open now, new for each one; 0 outside any.
quint64 transactionNumber();
// How many times what users made was committed (saves, and on the server writes outside any
// transaction; never work that only reads or writes only work tables): a command tells by it
// whether a failure came after part of its work was stored.
quint64 commitsMade();
// Rolls back the open transaction, whoever opened it: the end of a command found it left
// open. The guards still alive are out of it: their commit() throws, their end does nothing.
void abandonTransaction();

// The query planner's statistics: how many rows each index narrows a search to. Full
// gathers them afresh for every table (a database just created or brought up to date);
// WhereNeeded only for the tables whose figures are missing or far out of date (when the
// program closes, after maintenance). They only help the planner choose: a failure is not
// an error of the work around it, and gives false.
enum class Statistics { Full, WhereNeeded };
bool updateStatistics(Statistics scope);
// The plan the engine chooses for the statement, one step a line (tests show it).
QStringList queryPlan(const QString &sql, const QVariantList &binds = {});

// Rolls back unless commit() was called. Nested guards join the outer one; an inner guard
// left uncommitted makes the outer commit() roll back and throw.
//
// A transaction that may write takes the write lock at its start (BEGIN IMMEDIATE): it waits
// out the busy timeout for another writer, then reads and writes on the newest data. One
// that only started reading could not take the lock later once another writer had moved on.
// Read-only work asks for ReadOnly and locks out nobody; a write guard cannot join it.
// WorkTables is work that writes only the work tables (a report filling them and reading them
// back): on a file it takes the write lock as a save does (they are in the file); on the server
// it is a read-only transaction (they are the connection's own temporary tables, which the server
// lets it write, and any other write is refused). It saves nothing a user made: like ReadOnly it
// writes no mark, asks nothing after a lost commit, and every failure in it is a read's
// (Error::readFailed); a write guard cannot join it.
class Transaction {
public:
    enum class Access { Write, ReadOnly, WorkTables };
    explicit Transaction(Access access = Access::Write);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    bool m_outer = false;
    bool m_reads = false; // the outermost transaction it belongs to saves nothing (ReadOnly, WorkTables)
    bool m_done = false;
    quint64 m_generation = 0; // abandonTransaction() and close() start a new one
};

} // namespace db
