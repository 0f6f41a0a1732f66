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
db::uniquenames::Kind kindOf(List list)
{
    using K = db::uniquenames::Kind;
    switch (list) {
    case List::ShipMethod: return K::ShipMethod;
    case List::Category: return K::Category;
    case List::Zone: return K::Zone;
    case List::Territory: return K::Territory;
    case List::PaymentType: return K::PaymentType;
    case List::ProductCategoryForContainer: return K::ProductCategoryForContainer;
    case List::State: return K::State;
    }
    return K::State;
}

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
    return db::uniquenames::find(kindOf(list), name).isValid();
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
    // The entry the name finds, by its key: its number, or its name as stored.
    const QVariant key = db::uniquenames::find(kindOf(list), name);
    if (!key.isValid())
        return 0;
    QSqlQuery q = list == List::Category
                      ? db::exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(db::ident(tableOf(list).table)), {key})
                      : db::exec(sql(list, "DELETE FROM %1 WHERE %2 = ?"), {key});
    return q.numRowsAffected();
}

} // namespace ReferenceLists
