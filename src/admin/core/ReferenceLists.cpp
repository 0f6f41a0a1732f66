#include "admin/core/ReferenceLists.h"
#include "db/Database.h"
#include "db/UniqueNames.h"
#include "db/RowLocks.h"
#include "db/Schema.h"

namespace ReferenceLists {

ListTable tableOf(List list)
{
    switch (list) {
    case List::ShipMethod: return {QStringLiteral("ShipMethod"), QStringLiteral("Name")};
    case List::Category: return {QStringLiteral("Category"), QStringLiteral("Name")};
    case List::Zone: return {QStringLiteral("Zone"), QStringLiteral("Name")};
    case List::Territory: return {QStringLiteral("Territory"), QStringLiteral("Name")};
    case List::PaymentType: return {QStringLiteral("PaymentType"), QStringLiteral("PaymentType")};
    case List::ProductCategoryForContainer:
        return {QStringLiteral("ProductCategoryForContainer"), QStringLiteral("ProductCategory")};
    case List::State: return {QStringLiteral("State"), QStringLiteral("State")};
    }
    return {};
}

namespace {
// The statement text with the list's table and column filled in (never typed text).
QString sql(List list, const char *pattern)
{
    const ListTable t = tableOf(list);
    return QString::fromLatin1(pattern).arg(db::ident(t.table), db::ident(t.column));
}
} // namespace

QStringList names(List list)
{
    return db::column(sql(list, "SELECT %2 FROM %1 ORDER BY %2"));
}

bool contains(List list, const QString &name)
{
    // The column compares without regard to letter case.
    return db::scalar(db::limitOne(sql(list, "SELECT 1 FROM %1 WHERE %2 = ?")), {name}).isValid();
}

bool add(List list, const QString &name)
{
    const QString trimmed = db::uniquenames::asSaved(name);
    if (trimmed.isEmpty())
        return false;
    const ListTable t = tableOf(list);
    db::checkWidth(t.table, t.column, trimmed);
    // The look and the insert in one write transaction: two workstations adding one name add it once.
    db::Transaction tx;
    if (contains(list, trimmed))
        return false;
    try {
        db::exec(sql(list, "INSERT INTO %1 (%2) VALUES (?)"), {trimmed});
    } catch (const db::Error &e) {
        // On a server: added at another workstation meanwhile (the name is unique).
        if (db::isDuplicateKey(e))
            return false;
        throw;
    }
    tx.commit();
    return true;
}

int remove(List list, const QString &name)
{
    QSqlQuery q = db::exec(sql(list, "DELETE FROM %1 WHERE %2 = ?"), {db::uniquenames::asSaved(name)});
    return q.numRowsAffected();
}

} // namespace ReferenceLists
