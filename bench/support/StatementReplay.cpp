#include "StatementReplay.h"

#include "db/Database.h"

#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

sqlite3 *programHandle()
{
    const QVariant v = db::connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the floor replays statements on SQLite only");
    return *static_cast<sqlite3 *const *>(v.data());
}

int collect(unsigned type, void *context, void *p, void *x)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    // A trigger's program reports its name as a comment: it runs within its statement.
    if (const char *text = static_cast<const char *>(x); text && text[0] == '-' && text[1] == '-')
        return 0;
    if (char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p))) {
        static_cast<std::vector<QByteArray> *>(context)->emplace_back(expanded);
        sqlite3_free(expanded);
    }
    return 0;
}

// The value of a pragma on a connection, as text.
QByteArray pragma(sqlite3 *db, const char *name)
{
    QByteArray value;
    const QByteArray sql = QByteArray("PRAGMA ") + name;
    sqlite3_exec(
        db, sql.constData(),
        [](void *out, int columns, char **values, char **) {
            if (columns > 0 && values[0])
                *static_cast<QByteArray *>(out) = values[0];
            return 0;
        },
        &value, nullptr);
    return value;
}

} // namespace

StatementReplay::StatementReplay(const QString &databaseFile, const std::function<void()> &operation)
{
    sqlite3 *program = programHandle();
    sqlite3_trace_v2(program, SQLITE_TRACE_STMT, collect, &m_sql);
    try {
        operation();
    } catch (...) {
        sqlite3_trace_v2(program, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(program, 0, nullptr, nullptr);

    // Opened as Qt's driver opened the program's: read-write, and without the connection's
    // own mutex when it has none.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (!sqlite3_db_mutex(program))
        flags |= SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    for (const char *name : {"busy_timeout", "journal_mode", "synchronous", "foreign_keys", "cache_size", "cache_spill",
             "temp_store", "mmap_size", "automatic_index", "recursive_triggers", "cell_size_check"}) {
        const QByteArray value = pragma(program, name);
        if (value.isEmpty())
            continue;
        const QByteArray set = QByteArray("PRAGMA ") + name + " = " + value;
        if (sqlite3_exec(m_db, set.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        if (pragma(m_db, name) != value)
            throw std::runtime_error(std::string("the floor's connection cannot take the program's ") + name);
    }
}

StatementReplay::~StatementReplay()
{
    sqlite3_close(m_db);
}

long long StatementReplay::run()
{
    long long rows = 0, sink = 0;
    for (const QByteArray &sql : m_sql) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt, c); break;
                case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(stmt, c); break;
                case SQLITE_TEXT:
                    sink += *sqlite3_column_text(stmt, c);
                    sink += sqlite3_column_bytes(stmt, c);
                    break;
                case SQLITE_BLOB:
                    if (const void *bytes = sqlite3_column_blob(stmt, c))
                        sink += *static_cast<const char *>(bytes) + sqlite3_column_bytes(stmt, c);
                    break;
                default: break;
                }
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    benchmark::DoNotOptimize(sink);
    return rows;
}
