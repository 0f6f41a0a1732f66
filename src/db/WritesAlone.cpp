// A write the file's connection runs outside any transaction (a delete, a password stored) goes
// in a write transaction of its own, as SQLite would run it anyway: its begin then checks the
// files and the database's step (Transaction), so that a later build having moved the step
// refuses it in the guard's words as it refuses every save. On a server the guard's triggers
// see every statement already.
#include "db/ConnectionState.h"

#include <QHash>

namespace db {

namespace {
// Statements that set the connection up, or cannot run inside a transaction: run as they are.
bool connectionStatement(const QString &sql)
{
    const QString start = sql.trimmed().left(6).toUpper();
    for (const char *word : {"PRAGMA", "VACUUM", "ATTACH", "DETACH"})
        if (start.startsWith(QLatin1String(word)))
            return true;
    return false;
}
} // namespace

bool writesAlone(const QString &sql)
{
    if (g_engine != Engine::SQLite || !g_handle || g_transactionDepth > 0 || !sqlite3_get_autocommit(g_handle))
        return false;
    // Whether a statement writes is SQLite's answer for its text, asked once.
    static QHash<QString, bool> writes;
    const auto known = writes.constFind(sql);
    if (known != writes.cend())
        return *known;
    bool writing = false;
    if (!connectionStatement(sql)) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        // One that cannot be prepared runs as it is, and says why.
        if (sqlite3_prepare_v2(g_handle, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return false;
        }
        writing = stmt && !sqlite3_stmt_readonly(stmt);
        sqlite3_finalize(stmt);
    }
    writes.insert(sql, writing);
    return writing;
}

} // namespace db
