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
    QString out = QStringLiteral(
        "# Database schema\n\n"
        "Generated from the table definitions in `src/db` by `db::schema::document()`; do not edit by hand.\n"
        "The schema test fails when this file is out of date and rewrites it when run with\n"
        "`VARNOCK_WRITE_SCHEMA_DOC=1`.\n\n"
        "Schema version %1, %2 tables. Text columns are `COLLATE NOCASE`, so lookups and sorting ignore\n"
        "letter case. Dates are ISO text (`yyyy-MM-dd`, with `THH:mm:ss` where a time of day is kept);\n"
        "yes/no columns hold 1 or 0; money and percentages are numbers. No foreign keys are declared.\n")
        .arg(latestVersion()).arg(tableDefs().size());
    for (const TableDef &t : tableDefs()) {
        out += QStringLiteral("\n## %1\n\nSince version %2.").arg(t.name).arg(t.since);
        if (!t.writers.isEmpty())
            out += QStringLiteral(" Written by: %1.").arg(t.writers);
        out += QStringLiteral("\n\n| Column | Definition |\n|---|---|\n");
        for (const QString &c : t.columns) {
            const qsizetype blank = c.indexOf(QLatin1Char(' '));
            out += QStringLiteral("| `%1` | %2 |\n")
                       .arg(c.left(blank), blank < 0 ? QString() : c.mid(blank + 1));
        }
        for (const QString &c : t.constraints)
            out += QStringLiteral("\nKey: `%1`\n").arg(c);
        for (const QString &ix : t.indexes)
            out += QStringLiteral("\nIndex: `%1`\n").arg(ix);
        if (!t.seed.isEmpty()) {
            out += QStringLiteral("\nFixed rows (%1):\n\n").arg(t.seed.size());
            for (const QString &row : t.seed)
                out += QStringLiteral("- `%1`\n").arg(row);
        }
    }
    for (const SchemaStep &s : schemaSteps()) {
        out += QStringLiteral("\n## Step to version %1\n\n").arg(s.version);
        for (const QString &sql : s.statements)
            out += QStringLiteral("- `%1`\n").arg(sql);
    }
    return out;
}

} // namespace schema
} // namespace db
