#include "db/RowReader.h"
#include "db/Database.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace db {

namespace {
sqlite3 *handle()
{
    const QVariant v = connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw Error(QStringLiteral("The database connection is not an SQLite connection."));
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.data());
    if (!h)
        throw Error(QStringLiteral("The database is not open."));
    return h;
}

QString describe(sqlite3 *h, const QString &sql)
{
    return QStringLiteral("%1\n\n%2").arg(QString::fromUtf8(sqlite3_errmsg(h)), sql);
}
} // namespace

RowReader::RowReader(const QString &sql, const QVariantList &binds) : m_sql(sql)
{
    sqlite3 *h = handle();
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        throw Error(describe(h, sql));
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else {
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
    sqlite3_finalize(m_stmt);
}

bool RowReader::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw Error(describe(sqlite3_db_handle(m_stmt), m_sql));
}

int RowReader::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString RowReader::columnName(int col) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, col));
}

RowReader::Type RowReader::type(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_BLOB: return Type::Blob;
    case SQLITE_NULL: return Type::Null;
    default: return Type::Text;
    }
}

bool RowReader::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 RowReader::integer(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

double RowReader::real(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

QString RowReader::text(int col) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QByteArrayView RowReader::utf8(int col) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return t ? QByteArrayView(t, sqlite3_column_bytes(m_stmt, col)) : QByteArrayView();
}

QByteArray RowReader::blob(int col) const
{
    const void *b = sqlite3_column_blob(m_stmt, col);
    return b ? QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(m_stmt, col)) : QByteArray();
}

QVariant RowReader::value(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, col));
    case SQLITE_BLOB: return QVariant(blob(col));
    case SQLITE_NULL: return QVariant();
    default: return QVariant(text(col));
    }
}

} // namespace db
