/*
 * Runs one read statement on the live connection and hands out its cells by column. On a server it
 * sends the statement through libpq with every value as text, keeps the whole result and walks a
 * row index over it; on SQLite it prepares and binds the statement and steps the engine row by
 * row. Each accessor picks its path by whether m_result is set. The server path parses the text
 * cells into the shapes SQLite gives: integers, reals, whole NUMERICs as integers, and unescaped
 * bytes. Call next before reading any cell, since the server index starts at -1.
 */
#include "db/RowReader.h"
#include "db/Database.h"
#include "db/LibPq.h"
#include "db/RoundTrips.h"

#include <QSqlDriver>
#include <sqlite3.h>

#include <cstdlib>
#include <vector>

namespace db {

namespace {
// The driver hands out its handle as a QVariant whose type name tells the engine; any other name
// is refused, and a null pointer means the connection is closed.
sqlite3 *handle(const QString &sql)
{
    const QVariant v = detail::liveConnection(sql).driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw Error(QStringLiteral("The database connection is not an SQLite connection."));
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.data());
    if (!h)
        throw Error(QStringLiteral("The database is not open."));
    return h;
}

// The engine's text for the last failure on this handle, then a blank line and the statement.
QString describe(sqlite3 *h, const QString &sql)
{
    return QStringLiteral("%1\n\n%2").arg(QString::fromUtf8(sqlite3_errmsg(h)), sql);
}

// The server's type numbers of the columns read as numbers.
enum : Oid { kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700 };

} // namespace

RowReader::RowReader(const QString &sql, const QVariantList &binds) : m_sql(sql)
{
    detail::logStatement(sql, binds);
    if (engine() == Engine::PostgreSQL) {
        PGconn *h = detail::serverHandle(sql);
        // Turns the statement's positional marks into the numbered form libpq takes.
        const QByteArray text = dialect::numberedPlaceholders(dialect::statementText(sql)).toUtf8();
        std::vector<QByteArray> values;
        std::vector<const char *> pointers;
        values.reserve(size_t(binds.size()));
        // The texts are kept in `values` so that the pointers taken next stay valid; a null bind
        // gets a null pointer, which the server reads as NULL rather than as empty text.
        for (const QVariant &v : binds)
            values.push_back(dialect::serverText(v).value_or(QByteArray()));
        for (size_t i = 0; i < values.size(); ++i)
            pointers.push_back(binds.at(qsizetype(i)).isNull() ? nullptr : values[i].constData());
        // Two tries at most: a failure on the first try of a statement detail::mayRetry allows
        // takes the handle again and resends; any other failure throws.
        for (int attempt = 0;; ++attempt) {
            detail::countRoundTrips(1);
            // Result format 0 asks for text cells, which every server accessor below parses.
            m_result = pq().PQexecParams(h, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
            if (pq().PQresultStatus(m_result) == PGRES_TUPLES_OK)
                break;
            // When the result carries no text, the connection's own message is used instead.
            const QString message = QString::fromUtf8(pq().PQresultErrorMessage(m_result)).trimmed();
            pq().PQclear(m_result);
            m_result = nullptr;
            const Error e = detail::statementFailure(
                message.isEmpty() ? QString::fromUtf8(pq().PQerrorMessage(h)).trimmed() : message, sql);
            if (attempt > 0 || !detail::mayRetry(sql))
                throw e;
            h = detail::serverHandle(sql); // connected again
        }
        m_rows = pq().PQntuples(m_result);
        return;
    }
    sqlite3 *h = handle(sql);
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        throw Error(describe(h, sql));
    // SQLite numbers its parameters from 1.
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else {
            // Bools and integer types bind as 64-bit integers, floats as doubles, and everything
            // else (strings, dates) as its UTF-16 text; SQLITE_TRANSIENT makes SQLite copy `t`
            // before it goes out of scope.
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble()); break;
            default: {
                const QString t = v.toString();
                rc = sqlite3_bind_text16(m_stmt, i + 1, t.utf16(), int(t.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        // The statement is finalized here because a constructor that throws runs no destructor.
        if (rc != SQLITE_OK) {
            const QString message = describe(h, sql);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw Error(message);
        }
    }
}

RowReader::~RowReader()
{
    if (m_result)
        pq().PQclear(m_result);
    // Finalizing a null statement does nothing, so this is harmless on the server path.
    sqlite3_finalize(m_stmt);
}

bool RowReader::next()
{
    // On a server the first call moves the index from -1 to 0: with two rows, next gives true,
    // true, then false.
    if (m_result)
        return ++m_row < m_rows;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The step's failure is described from the statement's own database handle, with the statement
    // text kept in m_sql.
    throw Error(describe(sqlite3_db_handle(m_stmt), m_sql));
}

int RowReader::columnCount() const
{
    if (m_result)
        return pq().PQnfields(m_result);
    return sqlite3_column_count(m_stmt);
}

QString RowReader::columnName(int col) const
{
    if (m_result)
        return QString::fromUtf8(pq().PQfname(m_result, col));
    return QString::fromUtf8(sqlite3_column_name(m_stmt, col));
}

// The file engine's path is a bare call into SQLite (the types share SQLite's codes), and the
// server's apart from it: a long report reads its cells through these one at a time.
static_assert(int(RowReader::Type::Integer) == SQLITE_INTEGER && int(RowReader::Type::Real) == SQLITE_FLOAT
              && int(RowReader::Type::Text) == SQLITE_TEXT && int(RowReader::Type::Blob) == SQLITE_BLOB
              && int(RowReader::Type::Null) == SQLITE_NULL);

RowReader::Type RowReader::type(int col) const
{
    if (m_result) [[unlikely]]
        return serverType(col);
    // The cast holds because of the static_assert above.
    return Type(sqlite3_column_type(m_stmt, col));
}

// A null cell is Null whatever its column's type; a NUMERIC is Integer only when value() reads it
// as whole, so "12.00" is Integer and "12.5" is Real.
RowReader::Type RowReader::serverType(int col) const
{
    if (pq().PQgetisnull(m_result, m_row, col))
        return Type::Null;
    switch (pq().PQftype(m_result, col)) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8: return Type::Integer;
    case kFloat4:
    case kFloat8: return Type::Real;
    case kNumeric: return value(col).typeId() == QMetaType::LongLong ? Type::Integer : Type::Real;
    case kBytea: return Type::Blob;
    default: return Type::Text;
    }
}

bool RowReader::isNull(int col) const
{
    if (m_result)
        return pq().PQgetisnull(m_result, m_row, col);
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 RowReader::integer(int col) const
{
    if (m_result) [[unlikely]]
        return serverInteger(col);
    return sqlite3_column_int64(m_stmt, col);
}

// Parses the text: "12.75" stops at the point, so it is read as a double and cut to 12; "1e3"
// gives 1000; text that is not a number gives 0.
qint64 RowReader::serverInteger(int col) const
{
    if (pq().PQgetisnull(m_result, m_row, col))
        return 0;
    const char *t = pq().PQgetvalue(m_result, m_row, col);
    if (pq().PQftype(m_result, col) == kBool)
        return *t == 't' ? 1 : 0;
    // A number with decimals reads as its whole part, as SQLite reads a real.
    char *end = nullptr;
    const long long n = std::strtoll(t, &end, 10);
    if (*end == '.' || *end == 'e' || *end == 'E')
        return qint64(std::strtod(t, nullptr));
    return n;
}

double RowReader::real(int col) const
{
    if (m_result) [[unlikely]]
        return serverReal(col);
    return sqlite3_column_double(m_stmt, col);
}

double RowReader::serverReal(int col) const
{
    // Null reads as 0.0; otherwise the text is parsed as a double.
    return pq().PQgetisnull(m_result, m_row, col) ? 0.0 : std::strtod(pq().PQgetvalue(m_result, m_row, col), nullptr);
}

QString RowReader::text(int col) const
{
    // A null cell comes back from libpq as empty text, so this gives an empty string.
    if (m_result)
        return QString::fromUtf8(pq().PQgetvalue(m_result, m_row, col), pq().PQgetlength(m_result, m_row, col));
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QByteArrayView RowReader::utf8(int col) const
{
    if (m_result) [[unlikely]]
        return serverUtf8(col);
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return t ? QByteArrayView(t, sqlite3_column_bytes(m_stmt, col)) : QByteArrayView();
}

QByteArrayView RowReader::serverUtf8(int col) const
{
    if (pq().PQgetisnull(m_result, m_row, col))
        return {};
    return QByteArrayView(pq().PQgetvalue(m_result, m_row, col), pq().PQgetlength(m_result, m_row, col));
}

// A failed decode gives empty bytes, as null does.
QByteArray RowReader::blob(int col) const
{
    if (m_result) {
        if (pq().PQgetisnull(m_result, m_row, col))
            return {};
        // Text results give bytes in the server's escaped form.
        size_t length = 0;
        unsigned char *bytes = pq().PQunescapeBytea(
            reinterpret_cast<const unsigned char *>(pq().PQgetvalue(m_result, m_row, col)), &length);
        if (!bytes)
            return {};
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
        pq().PQfreemem(bytes);
        return out;
    }
    const void *b = sqlite3_column_blob(m_stmt, col);
    return b ? QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(m_stmt, col)) : QByteArray();
}

QByteArrayView RowReader::bytes(int col) const
{
    if (m_result) {
        // The decoded copy lives in m_decoded, so the view lasts only until the next bytes() call
        // replaces it.
        m_decoded = blob(col);
        return m_decoded;
    }
    const void *b = sqlite3_column_blob(m_stmt, col);
    return b ? QByteArrayView(static_cast<const char *>(b), sqlite3_column_bytes(m_stmt, col)) : QByteArrayView();
}

QVariant RowReader::value(int col) const
{
    if (m_result) {
        if (pq().PQgetisnull(m_result, m_row, col))
            return QVariant();
        switch (pq().PQftype(m_result, col)) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8: return QVariant(integer(col));
        case kFloat4:
        case kFloat8: return QVariant(real(col));
        // Traced: "12.0000" parses 12, the zeros after the point are skipped, the end is reached,
        // so it gives integer 12; "12.50" stops at the 5 and is read as the real 12.5.
        case kNumeric: {
            // Whole numbers (12 or 12.0000) as integers, others as reals, as SQLite keeps a
            // NUMERIC column.
            const char *t = pq().PQgetvalue(m_result, m_row, col);
            char *end = nullptr;
            const long long n = std::strtoll(t, &end, 10);
            const char *rest = end;
            if (*rest == '.')
                while (*++rest == '0') {
                }
            if (*rest == '\0')
                return QVariant(qint64(n));
            return QVariant(std::strtod(t, nullptr));
        }
        case kBytea: return QVariant(blob(col));
        default: return QVariant(text(col));
        }
    }
    // SQLite gives the type the cell holds; text is the default, so any type not listed reads as
    // text.
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, col));
    case SQLITE_BLOB: return QVariant(blob(col));
    case SQLITE_NULL: return QVariant();
    default: return QVariant(text(col));
    }
}

// The libpq handle behind the live connection; isServerHandle checks that the driver is the
// server's before the pointer is read out of the variant.
PGconn *detail::serverHandle(const QString &sql)
{
    const QVariant v = detail::liveConnection(sql).driver()->handle();
    if (!v.isValid() || !detail::isServerHandle(v))
        throw Error(QStringLiteral("The database connection is not a PostgreSQL connection."));
    PGconn *h = *static_cast<PGconn *const *>(v.data());
    if (!h)
        throw Error(QStringLiteral("The database is not open."));
    return h;
}

} // namespace db
