#include "db/UniqueNames.h"
#include "db/Database.h"
#include "db/Dialect.h"

#include <QSqlRecord>

namespace db::uniquenames {

namespace {

struct NameColumn {
    const char *table, *column;
    const char *key;  // the autonumber, nullptr where the table has none
    const char *only; // a condition the rows that take part meet, nullptr for every row
    bool merged;      // a one-field list: each row is its name and nothing else
};

const NameColumn kColumns[] = {
    {"User", "Name", "ID", nullptr, false},
    // A user without a login name has none (NULL) or an empty one: those repeat.
    {"User", "Username", "ID", "Username <> ''", false},
    {"Term", "Name", "ID", nullptr, false},
    {"Location", "Name", "ID", nullptr, false},
    {"ShipMethod", "Name", nullptr, nullptr, true},
    {"Category", "Name", "ID", nullptr, true},
    {"Zone", "Name", nullptr, nullptr, true},
    {"Territory", "Name", nullptr, nullptr, true},
    {"PaymentType", "PaymentType", nullptr, nullptr, true},
    {"ProductCategoryForContainer", "ProductCategory", nullptr, nullptr, true},
    {"State", "State", nullptr, nullptr, true},
};

QString where(const NameColumn &c)
{
    return c.only ? QStringLiteral(" AND %1").arg(QLatin1String(c.only)) : QString();
}

// The names stored more than once (the column groups them as it compares, letter case aside).
QStringList namesStoredTwice(const NameColumn &c)
{
    const QString name = ident(QLatin1String(c.column));
    return column(QStringLiteral("SELECT MIN(%2) FROM %1 WHERE %2 IS NOT NULL%3 GROUP BY %2 HAVING COUNT(*) > 1 ORDER BY 1")
                      .arg(ident(QLatin1String(c.table)), name, where(c)));
}

QList<qint64> keysOf(const NameColumn &c, const QString &name)
{
    QList<qint64> out;
    for (const QString &k : column(QStringLiteral("SELECT %3 FROM %1 WHERE %2 = ?%4 ORDER BY %3")
                                       .arg(ident(QLatin1String(c.table)), ident(QLatin1String(c.column)),
                                           ident(QLatin1String(c.key)), where(c)),
             {name}))
        out << k.toLongLong();
    return out;
}

// One row of the name stays: the spelling first in character order (of those, the lowest number).
void merge(const NameColumn &c, const QString &name)
{
    const QString table = ident(QLatin1String(c.table));
    const QString col = ident(QLatin1String(c.column));
    const QString key = c.key ? QStringLiteral(", ") + ident(QLatin1String(c.key)) : QString();
    const QSqlRecord kept = firstRow(
        limitOne(QStringLiteral("SELECT %2%3 FROM %1 WHERE %2 = ? ORDER BY %4%3").arg(table, col, key, exactText(col))), {name});
    if (c.key) {
        exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 <> ?").arg(table, col, ident(QLatin1String(c.key))),
            {name, kept.value(1)});
        return;
    }
    exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, col), {name});
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, col), {kept.value(0)});
}

} // namespace

const char *const kStepNote =
    "Names are made unique, letter case aside: User.Name, User.Username (where not empty), Term.Name, Location.Name and "
    "the one-field lists (ShipMethod.Name, Category.Name, Zone.Name, Territory.Name, PaymentType.PaymentType, "
    "ProductCategoryForContainer.ProductCategory, State.State), each by a unique index ux<Table><Column>. A one-field "
    "list's name stored more than once is stored once (the spelling first in character order stays). A user, term or "
    "location name stored more than once is left as it is: its later rows (all but the lowest ID) are left out of the "
    "index, which lists their numbers, and Database Maintenance reports them; the name cannot be added again.";

void makeUnique()
{
    for (const NameColumn &c : kColumns) {
        QStringList conditions;
        if (c.only)
            conditions << QLatin1String(c.only);
        QStringList later;
        for (const QString &name : namesStoredTwice(c)) {
            if (c.merged) {
                merge(c, name);
                continue;
            }
            const QList<qint64> keys = keysOf(c, name);
            for (qsizetype i = 1; i < keys.size(); ++i)
                later << QString::number(keys.at(i));
        }
        if (!later.isEmpty())
            conditions << QStringLiteral("%1 NOT IN (%2)").arg(ident(QLatin1String(c.key)), later.join(QStringLiteral(", ")));
        const QString table = QLatin1String(c.table);
        exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)%4")
                 .arg(ident(QStringLiteral("ux") + table + QLatin1String(c.column)), ident(table), ident(QLatin1String(c.column)),
                     conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))));
    }
}

std::vector<Duplicate> duplicates()
{
    std::vector<Duplicate> out;
    for (const NameColumn &c : kColumns)
        for (const QString &name : namesStoredTwice(c))
            out.push_back({QLatin1String(c.table), QLatin1String(c.column), name, c.key ? keysOf(c, name) : QList<qint64>{}});
    return out;
}

} // namespace db::uniquenames
