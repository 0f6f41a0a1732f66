#pragma once
// What the table files share: the column kinds, index names and the definition helper.

#include "db/Schema.h"

namespace db::tables {

// Column kinds, so that every table spells them the same way.
// Text compares without regard to letter case, as every lookup by name expects.
inline QString text(const QString &name)
{
    return name + QStringLiteral(" TEXT COLLATE NOCASE");
}
// Dates as ISO text (yyyy-MM-dd; a date and time as yyyy-MM-ddTHH:mm:ss).
inline QString date(const QString &name)
{
    return name + QStringLiteral(" TEXT");
}
// Money and percentages: numbers, never formatted text.
inline QString amount(const QString &name)
{
    return name + QStringLiteral(" NUMERIC");
}
// Weights, cubes and dimensions.
inline QString measure(const QString &name)
{
    return name + QStringLiteral(" REAL");
}
inline QString whole(const QString &name)
{
    return name + QStringLiteral(" INTEGER");
}
// Yes/no and 1/0 columns.
inline QString flag(const QString &name)
{
    return name + QStringLiteral(" INTEGER DEFAULT 0");
}
// A document number the database assigns and never gives out again.
inline QString autoKey(const QString &name)
{
    return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

inline QString index(const QString &table, const QStringList &columns, bool unique = false)
{
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2%3%4 ON %3 (%5)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), unique ? QStringLiteral("ux") : QStringLiteral("ix"), table,
            columns.join(QString()), columns.join(QStringLiteral(", ")));
}

inline QString uniqueIndex(const QString &table, const QStringList &columns)
{
    return index(table, columns, true);
}

inline TableDef table(int since, const QString &name, const QStringList &columns, const QStringList &constraints,
    const QStringList &indexes, const QString &writers, const QStringList &seed = {})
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

inline QStringList addressBlock(const QString &prefix, bool withContact)
{
    QStringList c{text(prefix), text(prefix + QStringLiteral("Address1")), text(prefix + QStringLiteral("Address2")),
        text(prefix + QStringLiteral("City")), text(prefix + QStringLiteral("State")), text(prefix + QStringLiteral("Zip"))};
    if (withContact)
        c << text(prefix + QStringLiteral("Contact")) << text(prefix + QStringLiteral("Phone"))
          << text(prefix + QStringLiteral("Fax"));
    return c;
}

} // namespace db::tables
