#pragma once
// What the table files share: the column kinds, indexes and the definition helper. Each
// engine writes a kind as its own column type (db/Dialect.cpp); docs/schema.md lists them.

#include "db/Schema.h"

namespace db::tables {

inline ColumnDef column(const QString &name, ColumnKind kind)
{
    ColumnDef c;
    c.name = name;
    c.kind = kind;
    return c;
}

// Text compares without regard to letter case, as every lookup by name expects.
inline ColumnDef text(const QString &name)
{
    return column(name, ColumnKind::Text);
}
// Text compared exactly (hashes, folders, footers, a date another program writes in its own format).
inline ColumnDef plainText(const QString &name)
{
    return column(name, ColumnKind::PlainText);
}
// Dates (ISO yyyy-MM-dd), and a date with its time of day (yyyy-MM-dd HH:mm:ss).
inline ColumnDef date(const QString &name)
{
    return column(name, ColumnKind::Date);
}
inline ColumnDef dateTime(const QString &name)
{
    return column(name, ColumnKind::DateTime);
}
// Money and percentages: exact numbers, never formatted text.
inline ColumnDef amount(const QString &name)
{
    return column(name, ColumnKind::Amount);
}
// Weights, cubes and dimensions.
inline ColumnDef measure(const QString &name)
{
    return column(name, ColumnKind::Measure);
}
inline ColumnDef whole(const QString &name)
{
    return column(name, ColumnKind::Whole);
}
inline ColumnDef bigWhole(const QString &name)
{
    return column(name, ColumnKind::BigWhole);
}
// Yes/no and 1/0 columns.
inline ColumnDef flag(const QString &name)
{
    return column(name, ColumnKind::Flag);
}
inline ColumnDef blob(const QString &name)
{
    return column(name, ColumnKind::Blob);
}
// A document number the database assigns and never gives out again.
inline ColumnDef autoKey(const QString &name)
{
    return column(name, ColumnKind::AutoKey);
}

inline IndexDef index(const QStringList &columns)
{
    return IndexDef{columns, false, {}};
}
inline IndexDef uniqueIndex(const QStringList &columns)
{
    return IndexDef{columns, true, {}};
}
// An index that kept the name an older build gave it.
inline IndexDef namedIndex(const QString &name, const QStringList &columns)
{
    return IndexDef{columns, false, name};
}
// The statement that adds an index to an existing table (upgrade steps), on either engine.
inline QString createIndex(const QString &table, const QStringList &columns)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ix%1%2 ON %1 (%3)")
        .arg(table, columns.join(QString()), columns.join(QStringLiteral(", ")));
}

inline TableDef table(int since, const QString &name, const Columns &columns, const QStringList &constraints,
    const QList<IndexDef> &indexes, const QString &writers, const QStringList &seed = {})
{
    TableDef t;
    t.name = name;
    t.since = since;
    t.columns = columns;
    t.constraints = constraints;
    t.indexes = indexes;
    t.seed = seed;
    t.writers = writers;
    return t;
}

inline Columns addressBlock(const QString &prefix, bool withContact)
{
    Columns c{text(prefix), text(prefix + QStringLiteral("Address1")), text(prefix + QStringLiteral("Address2")),
        text(prefix + QStringLiteral("City")), text(prefix + QStringLiteral("State")), text(prefix + QStringLiteral("Zip"))};
    if (withContact)
        c << text(prefix + QStringLiteral("Contact")) << text(prefix + QStringLiteral("Phone"))
          << text(prefix + QStringLiteral("Fax"));
    return c;
}

} // namespace db::tables
