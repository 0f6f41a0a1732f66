#include "OldDatabase.h"

#include "db/Dialect.h"
#include "db/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QtTest>

namespace fx {

namespace {
bool run(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql))
        return true;
    QTest::qFail(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()), __FILE__, __LINE__);
    return false;
}

bool build(QSqlDatabase &raw, int step, const std::function<bool(QSqlQuery &)> &fill)
{
    QSqlQuery q(raw);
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
    if (!run(q, QStringLiteral("PRAGMA user_version = %1").arg(step)))
        return false;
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
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(file);
        if (!raw.open())
            QTest::qFail(qPrintable(raw.lastError().text()), __FILE__, __LINE__);
        else
            ok = build(raw, step, fill);
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace fx
