#include "db/UniqueNames.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/RoundTrips.h"
#include "db/RowLocks.h"
#include "platform/core/UserStanding.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace db::uniquenames {

namespace {

// Another table's column that holds the name; `with` is the column that makes one key with it,
// where two rows of one key cannot be (a stock row's item, a price's item).
struct Place {
    const char *table, *column;
    const char *with = nullptr;
};

struct NameColumn {
    Kind kind;
    const char *table, *column;
    const char *key;  // the autonumber, nullptr where the table has none
    const char *only; // a condition on the name (%1) the rows that take part meet, nullptr for every row
    bool merged;      // a one-field list: each row is its name and nothing else
    bool madeUnique;  // by step 13 (the rest were unique from the start, letter case aside)
    std::vector<Place> namedIn;
};

// Every name column, in the order Find Duplicate Names lists them, with where else each name is
// stored. A login with blanks around it never logged in (the login trims what is typed), so no
// row was entered under it; a user's name is known elsewhere by the user's number.
const std::vector<NameColumn> &nameColumns()
{
    static const std::vector<NameColumn> c{
        {Kind::User, "User", "Name", "ID", nullptr, false, true, {}},
        // A user without a login name has none (NULL) or an empty one: those repeat.
        {Kind::Login, "User", "Username", "ID", "%1 <> ''", false, true, {}},
        {Kind::Term, "Term", "Name", "ID", nullptr, false, true,
            {{"Customer", "Terms"}, {"Orders", "Terms"}, {"OrderReqs", "Terms"}}},
        {Kind::Location, "Location", "Name", "ID", nullptr, false, true,
            {{"ItemLocation", "Location", "Item"}, {"Adjustments", "Location"}, {"Orders", "Location"}, {"Shipment", "Location"},
                {"PurchaseOrder", "ShipToLocation"}}},
        {Kind::ShipMethod, "ShipMethod", "Name", nullptr, nullptr, true, true,
            {{"Orders", "ShipMethod"}, {"Shipment", "ShipMethod"}}},
        {Kind::Category, "Category", "Name", "ID", nullptr, true, true, {{"Item", "Category"}}},
        {Kind::Zone, "Zone", "Name", nullptr, nullptr, true, true, {{"Customer", "Zone"}}},
        {Kind::Territory, "Territory", "Name", nullptr, nullptr, true, true, {{"User", "Territory"}}},
        {Kind::PaymentType, "PaymentType", "PaymentType", nullptr, nullptr, true, true,
            {{"Payments", "Method"}, {"SODownPayment", "PaymentMethod"}}},
        {Kind::ProductCategoryForContainer, "ProductCategoryForContainer", "ProductCategory", nullptr, nullptr, true, true,
            {{"Orders", "ProductCategory"}}},
        {Kind::State, "State", "State", nullptr, nullptr, true, true,
            {{"User", "State"}, {"Company", "State"}, {"Location", "State"}, {"Customer", "State"}, {"Customer", "BillState"},
                {"Customer", "ShipState"}, {"Vendor", "State"}, {"Orders", "ShipToState"}, {"Orders", "BillToState"},
                {"OrderReqs", "ShipToState"}, {"OrderReqs", "BillToState"}, {"Shipment", "ShipToState"},
                {"Shipment", "BillToState"}, {"PurchaseOrder", "ShipToState"}}},
        // Waiting scanned order rows name their item, and the window finds it by that name.
        {Kind::Item, "Item", "Name", "ID", nullptr, false, false, {{"OrderItemBC", "ItemName"}}},
        {Kind::Kit, "Kit", "KitName", nullptr, nullptr, false, false, {{"KitItems", "KitName"}}},
        // Scanned shipments wait under the customer's name; the picker loads them by it.
        {Kind::Customer, "Customer", "Name", "ID", nullptr, false, false,
            {{"Invoice", "Customer"}, {"Orders", "Customer"}, {"Payments", "Customer"}, {"Shipment", "Customer"},
                {"CustomerPriceHistory", "Customer", "ItemID"}, {"OrderReqs", "Customer"}, {"WebUserCustomers", "CustomerName"},
                {"ShipmentItemsBC", "Customer"}}},
        {Kind::Vendor, "Vendor", "Name", "ID", nullptr, false, false, {{"Item", "Vendor"}, {"PurchaseOrder", "Vendor"}}},
    };
    return c;
}

const NameColumn &columnOf(Kind kind)
{
    for (const NameColumn &c : nameColumns())
        if (c.kind == kind)
            return c;
    throw Error(QStringLiteral("No name column of this kind."));
}

// The condition the rows that take part meet, after the others, on the name as `name` gives it.
QString where(const NameColumn &c, const QString &name)
{
    return c.only ? QStringLiteral(" AND ") + QString::fromLatin1(c.only).arg(name) : QString();
}
QString where(const NameColumn &c)
{
    return where(c, ident(QLatin1String(c.column)));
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
    for (const NameColumn &c : nameColumns()) {
        if (!c.madeUnique)
            continue;
        QStringList conditions;
        if (c.only)
            conditions << QString::fromLatin1(c.only).arg(ident(QLatin1String(c.column)));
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
    const QString asStored = asSavedName(name);
    const QString bound = asSavedName(QStringLiteral("?"));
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
    for (const NameColumn &c : nameColumns())
        listDuplicates(c, out);
    return out;
}

namespace {
// A look-up's statement, built once for each engine, kind and shape (findRow's select and alias):
// the look-ups run at every keystroke of a name box and for every line a save names.
struct Shape {
    Engine engine;
    Kind kind;
    QString select, alias;
    bool operator==(const Shape &) const = default;
};
size_t qHash(const Shape &s, size_t seed = 0)
{
    return qHashMulti(seed, int(s.engine), int(s.kind), s.select, s.alias);
}
template <class Build> QString builtOnce(QHash<Shape, QString> &built, Shape shape, Build &&build)
{
    auto it = built.constFind(shape);
    if (it == built.cend())
        it = built.insert(shape, build());
    return *it;
}
} // namespace

QSqlRecord findRow(Kind kind, const QString &typed, const QString &select, const QString &alias)
{
    const QString trimmed = asSaved(typed);
    if (trimmed.isEmpty())
        return {};
    // Two statements for each engine, kind and select: every row of the name, through its index
    // (trimStatements), bound without its blanks as the saves store it; and, where older data
    // holds the name more than once, the same rows in the order the look-up takes them.
    struct Statements {
        QString rows, ordered;
    };
    static QHash<Shape, Statements> built;
    const Shape shape{engine(), kind, select, alias};
    auto it = built.constFind(shape);
    if (it == built.cend()) {
        const NameColumn &c = columnOf(kind);
        const QString table = alias.isEmpty() ? ident(QLatin1String(c.table)) : alias;
        const QString name = table + QLatin1Char('.') + ident(QLatin1String(c.column));
        const QString key = c.key ? table + QLatin1Char('.') + ident(QLatin1String(c.key)) : exactText(name);
        const QString rows = QStringLiteral("%1 WHERE %2 = ?%3").arg(select, asSavedName(name), where(c, name));
        // Of the rows of the name the spelling as given comes first, so that each of two older
        // rows a list shows opens as itself.
        it = built.insert(shape,
            {rows, limitOne(
                       rows
                       + QStringLiteral(" ORDER BY CASE WHEN %1 = ? THEN 0 WHEN %2 = ? THEN 1 WHEN %2 = ? THEN 2 ELSE 3 END, %3")
                             .arg(exactText(name), name, key))});
    }
    // Nearly always the name has one row or none: that one is the row, read without ordering
    // (which on SQLite costs a temporary b-tree at every run, found or not).
    QSqlQuery &q = execCached(it->rows, {trimmed});
    if (!q.next()) {
        q.finish();
        return {};
    }
    QSqlRecord r = q.record();
    const bool more = q.next();
    q.finish();
    if (!more)
        return r;
    return firstRowCached(it->ordered, {trimmed, typed, typed, trimmed});
}

QVariant find(Kind kind, const QString &typed)
{
    static QHash<Shape, QString> built;
    const QString select = builtOnce(built, {engine(), kind, {}, {}}, [&] {
        const NameColumn &c = columnOf(kind);
        const QString table = ident(QLatin1String(c.table));
        const QString key = ident(QLatin1String(c.key ? c.key : c.column));
        return QStringLiteral("SELECT %1.%2 FROM %1").arg(table, key);
    });
    return findRow(kind, typed, select).value(0);
}

namespace {
// Every row of the name, as findAll reads them, each with whether it is stored under the text
// without its blanks as the column compares it (letter case aside), its own blanks kept.
QList<std::pair<QVariant, bool>> rowsOfName(Kind kind, const QString &typed)
{
    QList<std::pair<QVariant, bool>> out;
    const QString trimmed = asSaved(typed);
    if (trimmed.isEmpty())
        return out;
    static QHash<Shape, QString> built;
    const QString sql = builtOnce(built, {engine(), kind, {}, {}}, [&] {
        const NameColumn &c = columnOf(kind);
        const QString name = ident(QLatin1String(c.column));
        const QString key = c.key ? ident(QLatin1String(c.key)) : name;
        // The name bound without its blanks, as findRow binds it.
        return QStringLiteral("SELECT %1, CASE WHEN %3 = ? THEN 1 ELSE 0 END FROM %2 WHERE %4 = ?%5 ORDER BY %6")
            .arg(key, ident(QLatin1String(c.table)), name, asSavedName(name), where(c), c.key ? key : exactText(name));
    });
    QSqlQuery &q = execCached(sql, {trimmed, trimmed});
    while (q.next())
        out.append({q.value(0), q.value(1).toInt() == 1});
    q.finish();
    return out;
}
} // namespace

QList<QVariant> findAll(Kind kind, const QString &typed)
{
    QList<QVariant> out;
    for (const auto &[key, exact] : rowsOfName(kind, typed))
        out << key;
    return out;
}

QList<QVariant> findHolders(Kind kind, const QString &typed)
{
    const auto found = rowsOfName(kind, typed);
    const bool anyExact = std::any_of(found.cbegin(), found.cend(), [](const auto &r) { return r.second; });
    QList<QVariant> out;
    for (const auto &[key, exact] : found)
        if (exact || !anyExact)
            out << key;
    return out;
}

void carryAlong(Kind kind, const QString &from, const QString &to, const QList<AlsoSet> &also)
{
    for (const Place &p : columnOf(kind).namedIn) {
        const QString column = ident(QLatin1String(p.column));
        QString set = column + QStringLiteral(" = ?");
        QVariantList binds{to};
        for (const AlsoSet &a : also) {
            if (a.table != QLatin1String(p.table))
                continue;
            for (const QString &c : a.columns) {
                set += QStringLiteral(", %1 = ?").arg(ident(c));
                binds << a.value;
            }
        }
        binds << from;
        exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(ident(QLatin1String(p.table)), set, column), binds);
    }
}

namespace {
// The tables the trim may rewrite, in the order the saves lock: the customers and vendors whose
// names the saves hold, the other named records, the documents, the stock rows, then the rest.
QStringList tablesRewritten()
{
    QStringList out{QStringLiteral("Customer"), QStringLiteral("Vendor")};
    for (const NameColumn &c : nameColumns())
        out << QLatin1String(c.table);
    out << QStringLiteral("Orders") << QStringLiteral("Shipment") << QStringLiteral("PurchaseOrder")
        << QStringLiteral("ItemLocation");
    for (const NameColumn &c : nameColumns())
        for (const Place &p : c.namedIn)
            out << QLatin1String(p.table);
    out.removeDuplicates();
    return out;
}
} // namespace

QStringList trimStatements(Engine e)
{
    QStringList out;
    // Taken first: an index holds its table until the step ends, which before this lock would take
    // the tables out of the saves' order, and a save under way would deadlock with the step.
    if (e == Engine::PostgreSQL)
        out << lockTablesStatement(tablesRewritten());
    for (const NameColumn &c : nameColumns())
        out << asSavedNameIndex(QLatin1String(c.table), QLatin1String(c.column), e);
    return out;
}

const char *const
    kTrimNote = "Every name a window finds a record by (those Find Duplicate Names reads: User.Name, User.Username, Term.Name, "
                "Location.Name, the one-field lists, Item.Name, Kit.KitName, Customer.Name, Vendor.Name) that is stored with white "
                "space around it is stored without it, as every save now stores a name and the login reads a login name, where no "
                "other row of its table holds it without the white space, letter case aside; the rows of other tables that hold "
                "the name move with it, as a rename moves them (a customer's orders, shipments, invoices, payments, prices, "
                "requisitions, web users and scanned shipments; a vendor's items and purchase orders; a location's stock rows, "
                "movements, orders, shipments and purchase orders; a term's customers, orders and requisitions; a kit's members; "
                "the entries of the one-field lists where records and documents hold them; waiting scanned order rows' items). A "
                "name that would then be one with another row's, and one whose stock rows or prices would then be two rows of one "
                "item, is left as it is: Find Duplicate Names lists the first. A name of white space alone is left too. On a server "
                "the tables it rewrites are locked first, so that no save of an older workstation comes between its reading and "
                "its writing. Run again, the step changes nothing.";

namespace {
// True when moving the rows of a place from `from` to `to` would put two rows on one key.
bool keyTaken(const Place &p, const QString &from, const QString &to)
{
    if (!p.with)
        return false;
    const QString table = ident(QLatin1String(p.table));
    const QString column = ident(QLatin1String(p.column));
    const QString with = ident(QLatin1String(p.with));
    return scalar(limitOne(QStringLiteral("SELECT 1 FROM %1 a WHERE a.%2 = ? AND EXISTS (SELECT 1 FROM %1 b WHERE b.%3 = a.%3 "
                                          "AND b.%2 = ?)")
                               .arg(table, column, with)),
        {from, to})
        .isValid();
}

} // namespace

void trimStoredNames()
{
    for (const NameColumn &c : nameColumns()) {
        const QString table = ident(QLatin1String(c.table));
        const QString name = ident(QLatin1String(c.column));
        const QString key = c.key ? ident(QLatin1String(c.key)) : name;
        // The rows whose name has white space around it.
        const auto untrimmed = rows(
            QStringLiteral("SELECT %1, %2 FROM %3 WHERE length(%4) <> length(%5)%6 ORDER BY %7")
                .arg(key, name, table, exactText(name), exactText(asSavedName(name)), where(c), c.key ? key : exactText(name)));
        for (const QSqlRecord &r : untrimmed) {
            const QString stored = r.value(1).toString();
            const QString trimmed = asSaved(stored);
            // Another row of the name (as the column compares it, without the blanks) stays beside it.
            if (trimmed.isEmpty() || findAll(c.kind, stored).size() != 1)
                continue;
            if (std::any_of(c.namedIn.cbegin(), c.namedIn.cend(), [&](const Place &p) { return keyTaken(p, stored, trimmed); }))
                continue;
            if (c.key)
                exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, name, key), {trimmed, r.value(0)});
            else
                exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, name, exactText(name)), {trimmed, stored});
            carryAlong(c.kind, stored, trimmed);
        }
    }
}

} // namespace db::uniquenames
