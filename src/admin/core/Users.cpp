/*
 * Reads users and the lists the User Entry window offers, and writes a user back. Small helpers
 * turn query rows into text lists, Entry pairs and Record fields. readUser and withLists build the
 * Shown value that both shown() and save()'s re-read produce, so the two can be compared field by
 * field. save() hashes the password first. Then, in one transaction, it holds the named web
 * customers, checks the row against what the window loaded, inserts a new row if needed, checks
 * the login, writes the columns, and replaces the user's permission and web customer rows.
 */
#include "admin/core/Users.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/Schema.h"
#include "db/UniqueNames.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/HeldNames.h"
#include "platform/core/Passwords.h"
#include "platform/core/Refusal.h"
#include "platform/core/StoredRecord.h"
#include "platform/core/UserStanding.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace Users {

namespace {

QString userTable()
{
    return db::ident(QStringLiteral("User"));
}

// Returns the first column of each row as text, in query order.
QStringList column(const QString &sql, const QVariantList &binds = {})
{
    QStringList out;
    QSqlQuery q = db::exec(sql, binds);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Returns each row's first two columns as a number and a name. A NULL number becomes 0.
std::vector<Entry> entries(const QString &sql, const QVariantList &binds)
{
    std::vector<Entry> out;
    QSqlQuery q = db::exec(sql, binds);
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

// A NULL column becomes an empty text.
QString text(const QSqlRecord &r, const char *name)
{
    const QVariant v = r.value(QLatin1String(name));
    return v.isNull() ? QString() : v.toString();
}

// A NULL column gives no count. Otherwise the stored text goes through printQuantity, so text that
// is not numeric, or a value outside -32768..32767, also reads as nothing.
std::optional<int> count(const QSqlRecord &r, const char *name)
{
    const QVariant v = r.value(QLatin1String(name));
    if (v.isNull())
        return std::nullopt;
    return printQuantity(v.toString());
}

// Only these two web permissions come with a customer list.
bool seesCustomers(const QString &webPermission)
{
    return webPermission == QLatin1String("WebSalesRep") || webPermission == QLatin1String("WebCustomer");
}

// The user as User Entry writes it back unchanged: a web permission it does not offer as
// "None", web customers only where the permission sees customers, no permissions for an
// administrator. Another workstation's unchanged save is no change.
Shown asWritten(Shown u)
{
    // `web` refers to the field itself, so once the next line rewrites it, the check below reads
    // "None". For example, an empty permission becomes "None" and its customer list is emptied.
    // "WebAdmin" keeps its permission but also loses its customers.
    const QString &web = u.record.webPermission;
    if (!seesCustomers(web) && web != QLatin1String("WebAdmin"))
        u.record.webPermission = QStringLiteral("None");
    if (!seesCustomers(web))
        u.webCustomers.clear();
    // Empty customer names are dropped, just as save() skips them.
    u.webCustomers.removeAll(QString());
    // An administrator carries no permissions, matching save(), which inserts none for type
    // "Admin".
    if (u.record.type == QLatin1String("Admin"))
        u.permissions.clear();
    return u;
}

// One refusal object is built on first use and shared by both places in save() that refuse a taken
// login.
const Refusal &usernameExists()
{
    static const Refusal r(QStringLiteral("This username already exists.  Please choose a different username."),
        QStringLiteral("Username Exists"));
    return r;
}

} // namespace

QStringList listedNames()
{
    const QString hidden = AppSettings::hiddenUserName();
    QStringList names = column(QStringLiteral("SELECT Name FROM %1 ORDER BY Name").arg(userTable()));
    // Only the exact name is hidden.
    names.removeIf([&](const QString &n) { return n == hidden; });
    return names;
}

QStringList userTypes()
{
    return column(QStringLiteral("SELECT Name FROM UserType ORDER BY Name"));
}

QStringList territories()
{
    return column(QStringLiteral("SELECT Name FROM Territory ORDER BY Name"));
}

QStringList states()
{
    return column(QStringLiteral("SELECT State FROM State ORDER BY State"));
}

QStringList activeCustomers()
{
    // Customers marked Inactive are left out of the list.
    return column(QStringLiteral("SELECT Name FROM Customer WHERE Inactive = 0 ORDER BY Name"));
}

std::vector<Entry> allPermissions()
{
    return entries(QStringLiteral("SELECT ID, Name FROM Permission ORDER BY Name"), {});
}

std::vector<Entry> salesReps()
{
    return entries(
        QStringLiteral("SELECT ID, Name FROM %1 WHERE Type = 'Sales Rep' ORDER BY Name").arg(db::ident(QStringLiteral("User"))),
        {});
}

namespace {
QString userSelect()
{
    // Selects every user column plus InactiveMark, the expression UserStanding gives for the
    // standing; readUser reads InactiveMark to set `inactive`.
    return QStringLiteral("SELECT *, %2 AS InactiveMark FROM %1").arg(userTable(), UserStanding::inactiveColumn());
}

std::optional<Record> readUser(const QSqlRecord &r)
{
    if (r.isEmpty())
        return std::nullopt;
    Record u;
    u.id = r.value(QStringLiteral("ID")).toLongLong();
    u.address = db::readAddress(r);
    u.email = text(r, "Email");
    u.type = text(r, "Type");
    u.territory = text(r, "Territory");
    u.username = text(r, "Username");
    u.webPermission = text(r, "WebPermission");
    // A user counts as inactive only when InactiveMark reads as 1.
    u.inactive = r.value(QStringLiteral("InactiveMark")).toInt() == 1;
    u.salesOrderPrintQty = count(r, "SalesOrderPrintQty");
    u.invoicePrintQty = count(r, "InvoicePrintQty");
    u.packingSlipPrintQty = count(r, "PackingSlipPrintQty");
    u.pickTicketPrintQty = count(r, "PickTicketPrintQty");
    return u;
}

// For a found user, two more queries add the granted permissions and the web customers. No user
// gives nothing.
std::optional<Shown> withLists(const std::optional<Record> &r)
{
    if (!r)
        return std::nullopt;
    return Shown{*r, permissionsGranted(r->id), webCustomers(r->id)};
}
} // namespace

std::optional<Record> findByName(const QString &typed)
{
    return readUser(db::uniquenames::findRow(db::uniquenames::Kind::User, typed, userSelect()));
}

std::optional<QString> nameOf(qint64 id)
{
    const QSqlRecord r = db::firstRow(QStringLiteral("SELECT Name FROM %1 WHERE ID = ?").arg(userTable()), {id});
    if (r.isEmpty())
        return std::nullopt;
    return text(r, "Name");
}

std::vector<Entry> permissionsNotGranted(qint64 userId)
{
    // The IS NOT NULL matters because a NULL in the subquery would make NOT IN match no row, which
    // would leave the list empty.
    return entries(QStringLiteral("SELECT ID, Name FROM Permission WHERE ID NOT IN "
                                  "(SELECT PermissionID FROM UserPermission WHERE UserID = ? AND PermissionID IS NOT NULL) "
                                  "ORDER BY Name"),
        {userId});
}

std::vector<Entry> permissionsGranted(qint64 userId)
{
    // Because of the LEFT JOIN, a granted row whose permission no longer exists is still listed,
    // with an empty name.
    return entries(QStringLiteral("SELECT UserPermission.PermissionID, Permission.Name FROM UserPermission "
                                  "LEFT JOIN Permission ON UserPermission.PermissionID = Permission.ID "
                                  "WHERE UserPermission.UserID = ? ORDER BY Permission.Name"),
        {userId});
}

QStringList customersNotShown(qint64 userId)
{
    return column(QStringLiteral("SELECT Name FROM Customer WHERE Name NOT IN "
                                 "(SELECT CustomerName FROM WebUserCustomers WHERE UserID = ? AND CustomerName IS NOT NULL) "
                                 "ORDER BY Name"),
        {userId});
}

QStringList webCustomers(qint64 userId)
{
    return column(QStringLiteral("SELECT CustomerName FROM WebUserCustomers WHERE UserID = ? ORDER BY CustomerName"), {userId});
}

bool usernameTaken(const QString &username, std::optional<qint64> userId)
{
    // The login is taken when some row holds it and none of those rows is the given user. Without
    // a userId, any holder makes it taken. For example, with holders 4 and 9: userId 9 gives not
    // taken, userId 5 gives taken.
    const QList<QVariant> holders = db::uniquenames::findAll(db::uniquenames::Kind::Login, username);
    // Among them the user's own row: the login is the user's own, whoever else older data holds
    // it beside.
    const auto own = [&](const QVariant &id) { return userId && id.toLongLong() == *userId; };
    return !holders.isEmpty() && std::none_of(holders.cbegin(), holders.cend(), own);
}

std::optional<int> printQuantity(const QString &text)
{
    // Text that is not numeric gives nothing. Otherwise its leading integer must fit a 16-bit
    // signed range, so "40000" gives nothing and "12" gives 12.
    if (!isNumeric(text))
        return std::nullopt;
    const qint64 n = leadingInteger(text);
    if (n < -32768 || n > 32767)
        return std::nullopt;
    return int(n);
}

void setPassword(qint64 userId, const QString &password)
{
    // Writes only the Password column, outside any transaction of its own.
    db::exec(QStringLiteral("UPDATE %1 SET Password = ? WHERE ID = ?").arg(userTable()), {Passwords::hash(password), userId});
}

std::optional<Shown> shown(const QString &name)
{
    return withLists(findByName(name));
}

qint64 save(const Save &s, const std::optional<Shown> &loaded)
{
    const QString table = userTable();
    // The name is trimmed, and a new row is stored under that trimmed name. An existing row keeps
    // its stored name, because the address is written without its name below.
    const QString name = db::uniquenames::asSaved(s.address.name);
    db::checkWidth(QStringLiteral("User"), QStringLiteral("Name"), name);
    // Hashing takes a good part of a second by design: done before the write transaction, which
    // every other workstation's save would wait for meanwhile.
    const QString passwordHash = s.password.isEmpty() ? QString() : Passwords::hash(s.password);
    // Customers are kept only for a permission that sees them. For "WebAdmin" or "None" the list
    // is empty, so the delete further down leaves the user with no web customers.
    const QStringList webCustomerNames = seesCustomers(s.webPermission) ? s.webCustomerNames : QStringList();
    db::Transaction tx;
    // The customers its web access names first (the saves' lock order): one renamed since the
    // window listed it would be stored under a name nobody has. One the user had already is kept
    // as stored (the comparison below refuses a change to them).
    for (const QString &c : webCustomerNames)
        if (!c.isEmpty() && !HeldNames::hold(HeldNames::Party::Customer, c)
            && !(loaded && loaded->webCustomers.contains(c, Qt::CaseInsensitive)))
            throw HeldNames::renamedElsewhere(HeldNames::Party::Customer, c);
    const std::optional<Shown> stored = storedAsLoaded(
        {db::uniquenames::Kind::User, QStringLiteral("User"), QStringLiteral("Name"), s.address.name, QStringLiteral("ID"),
            loaded ? QVariant(loaded->record.id) : QVariant()},
        [&] {
            // A loaded user is re-read by its number, so it is still found after a rename at
            // another workstation. Without a loaded user, the trimmed name is looked up.
            return loaded ? withLists(readUser(db::firstRow(userSelect() + QStringLiteral(" WHERE ID = ?"), {loaded->record.id})))
                          : shown(name);
        },
        loaded, QStringLiteral("user"), QLatin1String(kChangedTitle),
        [](const std::optional<Shown> &a, const std::optional<Shown> &b) {
            // Two users are equal when both are absent, or when both match after asWritten.
            // Differences that User Entry would not write back therefore do not refuse the save.
            return a.has_value() == b.has_value() && (!a || asWritten(*a) == asWritten(*b));
        });

    qint64 id = 0;
    QString storedUsername;
    if (stored) {
        id = stored->record.id;
        // The stored login is read as it stands, blanks included, so keptAsStored can tell whether
        // it differs from its trimmed form.
        storedUsername = db::scalar(QStringLiteral("SELECT Username FROM %1 WHERE ID = ?").arg(table), {id}).toString();
    } else {
        try {
            // A new row gets only its name and today's date here. The update below writes every
            // other column into it, and the insert returns the new number.
            id = db::insert(QStringLiteral("User"), QStringLiteral("INSERT INTO %1 (Name, DateEntered) VALUES (?, ?)").arg(table),
                {name, isoDate(Clock::today())});
        } catch (const db::Error &e) {
            // Added at another workstation meanwhile.
            if (db::isDuplicateKey(e))
                throw nameStored(QStringLiteral("user"));
            throw;
        }
    }
    // A login is stored as the login reads it, without the blanks around it. One the user has
    // already stays, whoever else has it in older data: the check User Entry makes as the box is
    // left.
    const QString username = db::uniquenames::asSaved(s.username);
    // The check runs after the insert so that `id` names this user's own row. An empty login skips
    // the check and is not written.
    if (!username.isEmpty() && usernameTaken(username, id))
        throw usernameExists();
    // Stored with blanks around it, the login is one older data holds beside the same login
    // without them (the upgrade trimmed every other): kept as stored until it is changed.
    const bool keptAsStored = storedUsername != db::uniquenames::asSaved(storedUsername)
                              && username.compare(db::uniquenames::asSaved(storedUsername), Qt::CaseInsensitive) == 0;

    db::ColumnValues v;
    // A found row keeps its name as stored.
    db::writeAddress(v, s.address, db::AddressColumns::plain().withoutName(), db::AddressWrite::NonEmpty);
    v.setIfNotEmpty(QStringLiteral("Email"), s.email);
    // Inactive, Type and WebPermission are always written, even when empty. The other texts are
    // written only when they are given.
    v.set(QStringLiteral("Inactive"), s.inactive ? 1 : 0);
    v.set(QStringLiteral("Type"), s.type);
    // Territory is written only for a sales rep. For any other type the stored territory stays.
    if (s.type == QLatin1String("Sales Rep"))
        v.setIfNotEmpty(QStringLiteral("Territory"), s.territory);
    if (!keptAsStored)
        v.setIfNotEmpty(QStringLiteral("Username"), username);
    // The hash computed before the transaction is written only when a password was typed. An empty
    // box keeps the stored hash.
    if (!s.password.isEmpty())
        v.set(QStringLiteral("Password"), passwordHash);
    v.setIfGiven(QStringLiteral("SalesOrderPrintQty"), s.salesOrderPrintQty);
    v.setIfGiven(QStringLiteral("InvoicePrintQty"), s.invoicePrintQty);
    v.setIfGiven(QStringLiteral("PackingSlipPrintQty"), s.packingSlipPrintQty);
    v.setIfGiven(QStringLiteral("PickTicketPrintQty"), s.pickTicketPrintQty);
    v.set(QStringLiteral("WebPermission"), s.webPermission);
    try {
        // Updates the row by its number. The only duplicate key this can hit is the login, which
        // is why it becomes "Username Exists".
        v.update(QStringLiteral("User"), QStringLiteral("ID"), id);
    } catch (const db::Error &e) {
        // Its login name taken at another workstation meanwhile.
        if (db::isDuplicateKey(e))
            throw usernameExists();
        throw;
    }

    // Permissions are replaced as a whole: every old row is deleted, then the given ids are
    // inserted in their order. An administrator ends up with none.
    db::exec(QStringLiteral("DELETE FROM UserPermission WHERE UserID = ?"), {id});
    if (s.type != QLatin1String("Admin")) {
        for (qint64 p : s.permissionIds)
            db::execCached(QStringLiteral("INSERT INTO UserPermission (UserID, PermissionID) VALUES (?, ?)"), {id, p});
    }

    // Web customers are replaced the same way, and empty names are skipped.
    db::exec(QStringLiteral("DELETE FROM WebUserCustomers WHERE UserID = ?"), {id});
    for (const QString &c : webCustomerNames)
        if (!c.isEmpty())
            db::execCached(QStringLiteral("INSERT INTO WebUserCustomers (UserID, CustomerName) VALUES (?, ?)"), {id, c});

    tx.commit();
    return id;
}

// Unlike salesReps(), this list adds UserStanding's active condition, so inactive reps are left
// out.
std::vector<Entry> activeSalesReps()
{
    std::vector<Entry> out;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ID, Name FROM %1 WHERE Type = 'Sales Rep' AND %2 ORDER BY Name")
                                            .arg(userTable(), UserStanding::activeCondition())))
        out.push_back({r.value(0).toLongLong(), r.value(1).toString()});
    return out;
}

} // namespace Users
