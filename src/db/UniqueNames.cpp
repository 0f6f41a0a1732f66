#include "db/UniqueNames.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "platform/core/UserStanding.h"

#include <QSqlRecord>

namespace db::uniquenames {

namespace {

struct NameColumn {
    const char *table, *column;
    const char *key;  // the autonumber, nullptr where the table has none
    const char *only; // a condition the rows that take part meet, nullptr for every row
    bool merged;      // a one-field list: each row is its name and nothing else
    bool trimmed = true; // the saves store it without the blanks around it (asSaved)
};

// The names the step made unique.
const NameColumn kColumns[] = {
    {"User", "Name", "ID", nullptr, false},
    // A user without a login name has none (NULL) or an empty one: those repeat. A login is
    // stored as typed (the login trims what is typed, so a login stored with blanks matches none).
    {"User", "Username", "ID", "Username <> ''", false, false},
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

// Unique from the start, letter case aside; older rows may still differ only by blanks.
const NameColumn kUniqueFromTheStart[] = {
    {"Item", "Name", "ID", nullptr, false},
    {"Kit", "KitName", nullptr, nullptr, false},
    {"Customer", "Name", "ID", nullptr, false},
    {"Vendor", "Name", "ID", nullptr, false},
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

QString asSaved(const QString &typed)
{
    return typed.trimmed();
}

namespace {
// The names stored more than once as the saves store them now, each with its rows.
void listDuplicates(const NameColumn &c, std::vector<Duplicate> &out)
{
    const QString table = ident(QLatin1String(c.table));
    const QString name = ident(QLatin1String(c.column));
    const QString asStored = c.trimmed ? asSavedName(name) : name;
    const QString bound = c.trimmed ? asSavedName(QStringLiteral("?")) : QStringLiteral("?");
    const bool users = QLatin1String(c.table) == QLatin1String("User");
    const QString key = c.key ? ident(QLatin1String(c.key)) : QString();
    for (const QString &shown :
        column(QStringLiteral("SELECT MIN(%2) FROM %1 WHERE %2 IS NOT NULL%3 GROUP BY %4 HAVING COUNT(*) > 1 ORDER BY 1")
                   .arg(table, name, where(c), asStored))) {
        Duplicate d{QLatin1String(c.table), QLatin1String(c.column), shown, {}, {}, {}};
        const QString sql = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = %6%7 ORDER BY %8")
                                .arg(c.key ? key : QStringLiteral("0"), name,
                                    users ? UserStanding::inactiveColumn() : QStringLiteral("0"), table, asStored, bound,
                                    where(c), c.key ? key : exactText(name));
        for (const QSqlRecord &r : rows(sql, {shown})) {
            if (c.key)
                d.keys << r.value(0).toLongLong();
            d.spellings << r.value(1).toString();
            if (r.value(2).toInt() == 1)
                d.inactive << r.value(0).toLongLong();
        }
        out.push_back(std::move(d));
    }
}
} // namespace

std::vector<Duplicate> duplicates()
{
    std::vector<Duplicate> out;
    for (const NameColumn &c : kColumns)
        listDuplicates(c, out);
    for (const NameColumn &c : kUniqueFromTheStart)
        listDuplicates(c, out);
    return out;
}

} // namespace db::uniquenames
