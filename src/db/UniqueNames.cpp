#include "db/UniqueNames.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/RoundTrips.h"
#include "db/Schema.h"
#include "db/tables/Tables.h"
#include "platform/core/UserStanding.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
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
// A place in a table that programs other than Varnock write (a scanner station's, the web
// application's), which the update never locks.
bool writtenByAnotherProgram(const Place &p)
{
    const TableDef *t = findTable(QLatin1String(p.table));
    return t && tables::writtenOutsideTheSaves(*t);
}
} // namespace

QStringList trimStatements(Engine e)
{
    // No lock of its own: on a server the update holds the saves' tables from its start, those
    // this step rewrites among them, and never the other programs' (schema::upgrade).
    QStringList out;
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
                "item, is left as it is: Find Duplicate Names lists the first. A name of white space alone is left too. Each table "
                "is rewritten in one statement, and only where a name is to be trimmed. On a server the update holds the saves' "
                "tables from its start, so that no save of an older workstation comes between the step's reading and its writing; "
                "the tables the scanner stations and the web application write (OrderItemBC, ShipmentItemsBC, OrderReqs) are "
                "never locked before: their rows that hold a trimmed name are moved last in the update, each row locked "
                "without waiting, and each such table is then held against writes without waiting until the update commits; "
                "where one of those programs holds such a row or has a write open in such a table the update tries again for the lock timeout, then gives up "
                "in words and changes nothing. Run again, the step changes nothing.";

namespace {
// The rows of the name column the step stores without the white space around their names: each
// row's key as `k` (none where the table has no numbers), its name as `stored`, and the name
// without the white space as `trimmed`. A row takes part where its name has white space around
// it and is more than white space, no other row of the column holds the name so (letter case
// aside, as findAll finds them), and none of the stock rows or prices stored under it would be
// one with another row of its item once moved to the trimmed name (a place's `with`).
QString trimmedRows(const NameColumn &c)
{
    const QString column = ident(QLatin1String(c.column));
    const QString name = QStringLiteral("t.") + column;
    const QString other = QStringLiteral("o.") + column;
    const QString trimmed = asSavedName(name);
    // The name trimmed once a row: neither as long as the name stored (nothing around it) nor empty.
    QString sql = QStringLiteral("SELECT %1 AS k, %2 AS stored, %3 AS trimmed FROM %4 t WHERE length(%3) NOT IN (0, "
                                 "length(%5))%6 AND (SELECT COUNT(*) FROM %4 o WHERE %7 = %8%9) = 1")
                      .arg(c.key ? QStringLiteral("t.") + ident(QLatin1String(c.key)) : QStringLiteral("CAST(NULL AS integer)"),
                          name, exactText(trimmed), ident(QLatin1String(c.table)), exactText(name), where(c, name),
                          asSavedName(other), trimmed, where(c, other));
    for (const Place &p : c.namedIn) {
        if (!p.with)
            continue;
        const QString held = QStringLiteral("a.") + ident(QLatin1String(p.column));
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 a JOIN %1 b ON b.%2 = a.%2 AND b.%3 = %4 WHERE %5 = %6)")
                   .arg(ident(QLatin1String(p.table)), ident(QLatin1String(p.with)), ident(QLatin1String(p.column)),
                       asSavedName(held), held, name);
    }
    return sql;
}

// The names the step trims, read once a kind before any row moves (trimmedRows), kept for the
// step's statements in a table of the connection's own that lasts no longer than the step's
// work: the kind (its number), the row's key, the name as stored and as trimmed. Read through
// statistics of its own, so that each table is joined to it whole, however many names there are.
const char *const kKeptNames = "varnock_trimmed_names";

QString keptNamesTable()
{
    ColumnDef number{QString(), ColumnKind::Whole};
    ColumnDef text{QString(), ColumnKind::Text};
    return QStringLiteral("CREATE TEMPORARY TABLE %1 (kind %2, k %2, stored %3, trimmed %3)")
        .arg(QLatin1String(kKeptNames), columnType(number, engine()), columnType(text, engine()));
}

// A place moved from each name of the kind kept to the name trimmed, in one statement.
QString moved(const Place &p)
{
    return QStringLiteral("UPDATE %1 SET %2 = n.trimmed FROM %3 n WHERE n.kind = ? AND %1.%2 = n.stored")
        .arg(ident(QLatin1String(p.table)), ident(QLatin1String(p.column)), QLatin1String(kKeptNames));
}

// On a server, a place in another program's table moved the same way, the rows locked first, in
// the order of their keys, without waiting for any (the update holds them then until it commits,
// and waits for nothing more).
QString movedWithoutWaiting(const Place &p)
{
    const TableDef *t = findTable(QLatin1String(p.table));
    // The table's number, or the row number every table without one has on a server.
    const QString key = ident(t && t->autoKey() ? t->autoKey()->name : QStringLiteral("rowid"));
    const QString table = ident(QLatin1String(p.table));
    const QString column = ident(QLatin1String(p.column));
    return QStringLiteral("WITH held AS (SELECT p.%3 AS r, n.trimmed FROM %1 p JOIN %4 n ON n.kind = ? AND p.%2 = n.stored "
                          "ORDER BY p.%3 FOR UPDATE OF p NOWAIT) UPDATE %1 SET %2 = held.trimmed FROM held WHERE %1.%3 = held.r")
        .arg(table, column, key, QLatin1String(kKeptNames));
}

// The names kept moved into the other programs' tables, every row at once or none: where one of
// those programs holds a row, or has a write of its own open in such a table (it may be inserting
// a row under a name moved), what was locked is let go again and the
// update tries again, for the lock timeout at most, holding nothing of theirs meanwhile, so that
// it never waits for such a program while that program may wait for it. Then it gives up as a
// wait that ran out (db::Error::lockWaitTimedOut), and nothing of the update is stored.
void moveIntoOtherPrograms(const std::vector<std::pair<int, Place>> &places)
{
    const QString savepoint = QStringLiteral("names_of_other_programs");
    const QDeadlineTimer deadline(qint64(lockWaitSeconds()) * 1000);
    for (int pause = 5;; pause = std::min(pause * 2, 200)) {
        exec(QStringLiteral("SAVEPOINT ") + savepoint);
        try {
            QStringList tables;
            for (const auto &[kind, p] : places) {
                exec(movedWithoutWaiting(p), {kind});
                if (!tables.contains(QLatin1String(p.table)))
                    tables << QLatin1String(p.table);
            }
            // A row such a program inserted under a name moved, in a write still open, is seen by
            // no statement here: the tables are held against writes, without waiting, until the
            // update commits, so that no such write commits its row after the update, under a
            // name as it was (its write that has begun refuses this try; one that begins later
            // waits the short moment to the commit).
            for (const QString &t : tables)
                exec(QStringLiteral("LOCK TABLE %1 IN SHARE MODE NOWAIT").arg(ident(t)));
            exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            return;
        } catch (const Error &e) {
            if (!e.lockWaitTimedOut() || deadline.hasExpired())
                throw;
        }
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 0, pause)));
    }
}
} // namespace

void trimStoredNames()
{
    const bool server = engine() == Engine::PostgreSQL;
    bool kept = false;
    std::vector<std::pair<int, Place>> otherPrograms;
    for (const NameColumn &c : nameColumns()) {
        // A table with nothing to change is neither written nor locked; most hold no name with
        // white space around it, which one short statement tells.
        const QString table = ident(QLatin1String(c.table));
        const QString name = table + QLatin1Char('.') + ident(QLatin1String(c.column));
        if (!scalar(limitOne(QStringLiteral("SELECT 1 FROM %1 WHERE length(%2) <> length(%3)")
                                 .arg(table, exactText(asSavedName(name)), exactText(name))))
                 .isValid())
            continue;
        if (!kept)
            exec(keptNamesTable());
        kept = true;
        const int kind = int(c.kind);
        if (execWrite(QStringLiteral("INSERT INTO %1 (kind, k, stored, trimmed) SELECT ?, k, stored, trimmed FROM (%2) n")
                          .arg(QLatin1String(kKeptNames), trimmedRows(c)),
                {kind})
            == 0)
            continue;
        exec(QStringLiteral("ANALYZE %1").arg(QLatin1String(kKeptNames)));
        for (const Place &p : c.namedIn) {
            if (server && writtenByAnotherProgram(p))
                otherPrograms.push_back({kind, p});
            else
                exec(moved(p), {kind});
        }
        exec(QStringLiteral("UPDATE %1 SET %2 = n.trimmed FROM %3 n WHERE n.kind = ? AND %4")
                 .arg(table, ident(QLatin1String(c.column)), QLatin1String(kKeptNames),
                     c.key ? table + QLatin1Char('.') + ident(QLatin1String(c.key)) + QStringLiteral(" = n.k")
                           : exactText(name) + QStringLiteral(" = ") + exactText(QStringLiteral("n.stored"))),
            {kind});
    }
    if (!kept)
        return;
    const auto dropKept = [] { exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(kKeptNames))); };
    if (otherPrograms.empty())
        return dropKept();
    schema::lastInTheUpdate([otherPrograms, dropKept] {
        moveIntoOtherPrograms(otherPrograms);
        dropKept();
    });
}

} // namespace db::uniquenames
