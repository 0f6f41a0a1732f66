#pragma once
// What a save's statements cost on a server, where each is a round trip over the network: the
// round trips counted, look-ups on statements prepared once, and the values as the server
// reads them when the program sends a statement through libpq itself (RowReader, RowsWriter).

#include "db/Database.h"

#include <QByteArray>
#include <optional>

struct pg_conn;

namespace db {

struct ColumnDef;

// The round trips made to the server since the program started: each statement sent, the
// driver's prepare and release of a statement it does not keep, each begin, commit and
// rollback. 0 on SQLite, which runs in the process. The benchmarks and a test read it around a
// save.
quint64 serverRoundTrips();

// Like scalar and firstRow, on a statement prepared once per connection (execCached): a save's
// own look-ups, one round trip each on a server where the driver's prepare, run and release of
// a statement it does not keep are three.
QVariant scalarCached(const QString &sql, const QVariantList &binds = {});
QSqlRecord firstRowCached(const QString &sql, const QVariantList &binds = {});

namespace detail {
// Adds round trips made another way (RowReader, RowsWriter) to the count.
void countRoundTrips(int n);
// True while a statement log is set (db::setStatementLog).
bool logging();
// statementFailure with the server's SQLSTATE, so that a deadlock the server broke is known.
Error statementFailure(const QString &text, const QString &sql, const QString &code);
// The live connection's libpq handle, for what is sent through libpq itself (`sql`, as for
// liveConnection); throws when the connection is not an open server connection.
struct ::pg_conn *serverHandle(const QString &sql = {});
} // namespace detail

namespace dialect {
// What every connection to a server says first, the program's and one a benchmark opens through
// libpq itself alike: no notices, its wait for a row another workstation holds, and the schema
// step this build knows, which the database's guard asks (db/Dialect.h).
QString serverSessionSettings();
// The server's type of a column's values, as a cast names it ("integer", "citext").
QString serverValueType(const ColumnDef &c);
// A bound value as the text the server reads it from; none for NULL (an invalid or null value,
// a null text or an invalid date, as Qt's drivers take them).
std::optional<QByteArray> serverText(const QVariant &v);
} // namespace dialect

} // namespace db
