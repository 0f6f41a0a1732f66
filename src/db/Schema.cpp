#include "db/Schema.h"
#include "db/Database.h"

#include <algorithm>

namespace db {

const std::vector<TableDef> &tableDefs()
{
    static const std::vector<TableDef> all = [] {
        std::vector<TableDef> v = tablesV1();
        std::vector<TableDef> v2 = tablesV2();
        v.insert(v.end(), v2.begin(), v2.end());
        return v;
    }();
    return all;
}

const TableDef *findTable(const QString &name)
{
    for (const TableDef &t : tableDefs())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

namespace schema {

int latestVersion()
{
    int v = 1;
    for (const TableDef &t : tableDefs())
        v = std::max(v, t.since);
    for (const SchemaStep &s : schemaSteps())
        v = std::max(v, s.version);
    return v;
}

int currentVersion()
{
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

QString createStatement(const TableDef &t)
{
    QStringList parts = t.columns;
    parts += t.constraints;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)")
        .arg(ident(t.name), parts.join(QStringLiteral(",\n  ")));
}

void upgrade()
{
    const int target = latestVersion();
    for (int v = currentVersion() + 1; v <= target; ++v) {
        Transaction tx;
        for (const TableDef &t : tableDefs()) {
            if (t.since != v)
                continue;
            exec(createStatement(t));
            for (const QString &ix : t.indexes)
                exec(ix);
            for (const QString &row : t.seed)
                exec(row);
        }
        for (const SchemaStep &s : schemaSteps())
            if (s.version == v)
                for (const QString &sql : s.statements)
                    exec(sql);
        exec(QStringLiteral("PRAGMA user_version = %1").arg(v));
        tx.commit();
    }
}

QString document()
{
    QString out = QStringLiteral("# Database schema\n\nGenerated from the table definitions in `src/db`.\n");
    for (const TableDef &t : tableDefs()) {
        out += QStringLiteral("\n## %1\n\nSince version %2.").arg(t.name).arg(t.since);
        if (!t.writers.isEmpty())
            out += QStringLiteral(" Written by: %1.").arg(t.writers);
        out += QStringLiteral("\n\n| Column |\n|---|\n");
        for (const QString &c : t.columns)
            out += QStringLiteral("| `%1` |\n").arg(c);
        for (const QString &c : t.constraints)
            out += QStringLiteral("\nKey: `%1`\n").arg(c);
        for (const QString &ix : t.indexes)
            out += QStringLiteral("\nIndex: `%1`\n").arg(ix);
    }
    return out;
}

} // namespace schema
} // namespace db
