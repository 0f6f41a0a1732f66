#pragma once
// The one database connection and the small helpers every statement goes through.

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
    explicit Error(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// Opens the process-wide connection on an SQLite file (created if missing),
// sets WAL, the busy timeout and foreign keys off, and brings the schema up to date.
void open(const QString &file);
void close();
bool isOpen();
QSqlDatabase connection();

// Runs a statement with bound parameters; throws db::Error on failure.
QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
// Like exec, but the statement is prepared once per connection and reused: for
// statements run many times inside one save.
QSqlQuery &execCached(const QString &sql, const QVariantList &binds = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QString &sql, const QVariantList &binds = {});
// Every row of the result.
std::vector<QSqlRecord> rows(const QString &sql, const QVariantList &binds = {});
// The first column of every row, as text (a list of names).
QStringList column(const QString &sql, const QVariantList &binds = {});
// The first row, or an empty record when there is none.
QSqlRecord firstRow(const QString &sql, const QVariantList &binds = {});
// The autonumber the last INSERT on this connection gave.
qint64 lastInsertId(const QSqlQuery &q);

// While a log is set, every statement run through exec and execCached is added to it with its
// values (the benchmarks replay a save's statements through SQLite itself as its baseline);
// nullptr ends it.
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

// Dialect details kept here so another engine can be added later.
QString ident(const QString &name);         // quoted identifier, e.g. "User"
QString limitOne(const QString &selectSql); // appends the engine's "first row only"
QString likeEscaped(const QString &text);   // text with LIKE wildcards escaped by '\'
inline const char *likeEscapeClause()
{
    return " ESCAPE '\\'";
}
// "WITH name AS (select) " whose rows are worked out once, before the statement that reads
// them (never folded into it, so a correlated figure is computed once per row of `select`).
QString withComputedOnce(const QString &name, const QString &selectSql);

// Rolls back unless commit() was called. Nested guards join the outer one; an inner guard
// left uncommitted makes the outer commit() roll back and throw.
//
// A transaction that may write takes the write lock at its start (BEGIN IMMEDIATE): it waits
// out the busy timeout for another writer, then reads and writes on the newest data. One
// that only started reading could not take the lock later once another writer had moved on.
// Read-only work asks for ReadOnly and locks out nobody; a write guard cannot join it.
class Transaction {
public:
    enum class Access { Write, ReadOnly };
    explicit Transaction(Access access = Access::Write);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    bool m_outer = false;
    bool m_done = false;
    quint64 m_generation = 0; // abandonTransaction() and close() start a new one
};

} // namespace db
