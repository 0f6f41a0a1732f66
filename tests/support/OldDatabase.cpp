/*
 * Builds a SQLite file at an older schema step without going through the program's open path.
 * makeDatabaseAtStep opens a private named connection, and build replays each table definition and
 * schema step up to that step in ascending order, stamps the step, then hands the same query to
 * the caller's fill. A SQL function registered under the schema function's name answers with the
 * chosen step while the statements run. The first failing statement fails the running test and
 * stops the build.
 */
#include "OldDatabase.h"

#include "db/Dialect.h"
#include "db/Schema.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QtTest>
#include <cstdint>
#include <sqlite3.h>

namespace fx {

namespace {
// Reports the statement text with the driver's error to QTest and returns false, so each caller
// stops at the first failure.
bool run(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql))
        return true;
    QTest::qFail(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()), __FILE__, __LINE__);
    return false;
}

// What a build of that step tells the database it connects to (db::schema::tellStep): the
// guard of its own step lets its writes through.
void stepOfOlderBuild(sqlite3_context *context, int, sqlite3_value **)
{
    // The step travels as the pointer-sized user data itself, so nothing has to outlive the
    // connection: step 3 is stored as pointer value 3 and read back as 3.
    sqlite3_result_int(context, int(reinterpret_cast<intptr_t>(sqlite3_user_data(context))));
}

bool build(QSqlDatabase &raw, int step, const std::function<bool(QSqlQuery &)> &fill)
{
    const QVariant handle = raw.driver()->handle();
    // The function is registered only when the driver's handle is a raw sqlite3 pointer; otherwise
    // the build goes on without it.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite3_create_function_v2(*static_cast<sqlite3 *const *>(handle.data()), db::kSchemaFunction, 0, SQLITE_UTF8,
            reinterpret_cast<void *>(intptr_t(step)), stepOfOlderBuild, nullptr, nullptr, nullptr);
    QSqlQuery q(raw);
    // For each step v: first the tables whose since is v, with their indexes and seed rows, then
    // that step's own statements. Step 2 thus runs tables since 1, step 1, tables since 2, then
    // step 2, so each step's statements find the tables made before them.
    for (int v = 1; v <= step; ++v) {
        for (const db::TableDef &t : db::tableDefs()) {
            if (t.since != v)
                continue;
            if (!run(q, db::createTableStatement(t, db::Engine::SQLite)))
                return false;
            for (const QString &sql : db::indexStatements(t, db::Engine::SQLite) + t.seed)
                if (!run(q, sql))
                    return false;
        }
        for (const db::SchemaStep &s : db::schemaSteps())
            if (s.version == v)
                for (const QString &sql : s.statements)
                    if (!run(q, sql))
                        return false;
    }
    // The file's user_version is set to the step that was built.
    if (!run(q, QStringLiteral("PRAGMA user_version = %1").arg(step)))
        return false;
    // fill only returns false, so its failure is reported with the last query and error of the
    // shared query.
    if (fill && !fill(q)) {
        QTest::qFail(qPrintable(q.lastQuery() + QStringLiteral(": ") + q.lastError().text()), __FILE__, __LINE__);
        return false;
    }
    return true;
}
} // namespace

bool makeDatabaseAtStep(const QString &file, int step, const std::function<bool(QSqlQuery &)> &fill)
{
    const QString name = QStringLiteral("olderStep");
    bool ok = false;
    {
        // A connection of its own name keeps this build apart from the process's default
        // connection.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(file);
        if (!raw.open())
            QTest::qFail(qPrintable(raw.lastError().text()), __FILE__, __LINE__);
        else
            ok = build(raw, step, fill);
        // raw lives in its own scope so no copy of the connection is left when removeDatabase
        // runs.
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace fx
