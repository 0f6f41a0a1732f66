/*
 * Plays another program against a database file through the SQLite C API rather than Qt's
 * connections. Each function opens its own handle, does one job and closes it again, so no
 * connection stays behind between looks. rowsOutside reads rows, execOutside runs statements while
 * optionally presenting a schema step, and seenOutside reports a path's inode and, for a file, the
 * digest that a separate sha256sum process reads.
 */
#include "OutsideProgram.h"

#include "db/Dialect.h"

#include <QFile>
#include <QProcess>
#include <sqlite3.h>
#include <sys/stat.h>

namespace fx {

QStringList rowsOutside(const QString &file, const char *sql)
{
    QStringList rows;
    sqlite3 *handle = nullptr;
    // SQLite can give back a handle even when the open fails, so it is closed before the failure
    // row is returned.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return {QStringLiteral("(cannot open)")};
    }
    // A locked file is retried for up to ten seconds before a step reports busy.
    sqlite3_busy_timeout(handle, 10000);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
        rows << QString::fromUtf8(sqlite3_errmsg(handle));
    int rc = SQLITE_DONE;
    // A failed prepare leaves stmt null, so the loop and the later check are skipped and the error
    // text is the only row.
    while (stmt && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // A step ending in anything but SQLITE_DONE adds the error text after the rows already read.
    if (stmt && rc != SQLITE_DONE)
        rows << QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return rows;
}

namespace {
void toldStep(sqlite3_context *context, int, sqlite3_value **)
{
    // The user data is the address of execOutside's tellsStep parameter, which lasts long enough
    // because the handle is closed before execOutside returns.
    sqlite3_result_int(context, *static_cast<const int *>(sqlite3_user_data(context)));
}
} // namespace

QString execOutside(const QString &file, const char *sql, int tellsStep)
{
    sqlite3 *handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    // A negative tellsStep registers no function. Each stage runs only after the one before
    // returned OK, and the message of the first failure is returned.
    if (rc == SQLITE_OK && tellsStep >= 0)
        rc = sqlite3_create_function_v2(handle, db::kSchemaFunction, 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &tellsStep,
            toldStep, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
    const QString error = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_close(handle);
    return error;
}

QString seenOutside(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("(no file)");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder, inode %1").arg(st.st_ino);
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"), {path});
    sum.waitForFinished();
    // Only the first 64 characters of sha256sum's output are kept: the hex digest, without the
    // file name after it.
    return QStringLiteral("inode %1, sha256 %2").arg(st.st_ino).arg(QString::fromLatin1(sum.readAllStandardOutput().left(64)));
}

} // namespace fx
