#include "inventory/core/Kits.h"
#include "db/Database.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"

namespace Kits {

namespace {
QString entryText(const QVariant &name, const QVariant &description)
{
    return name.toString() + QStringLiteral(" -- ") + description.toString();
}
} // namespace

QList<ListEntry> activeItems()
{
    QList<ListEntry> out;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ID, Name, Description FROM Item WHERE Inactive = 0 ORDER BY Name")))
        out.append({qint32(r.value(0).toLongLong()), entryText(r.value(1), r.value(2))});
    return out;
}

QStringList kitNames()
{
    return db::column(QStringLiteral("SELECT KitName FROM Kit ORDER BY KitName"));
}

QStringList activeKitNames()
{
    return db::column(QStringLiteral("SELECT KitName FROM Kit WHERE Status = 'Active' ORDER BY KitName"));
}

QStringList activeMemberNames(const QString &kitName)
{
    return db::column(QStringLiteral("SELECT Item.Name FROM KitItems JOIN Item ON KitItems.ItemID = Item.ID "
                                     "WHERE KitItems.KitName = ? AND Item.InActive = 0 ORDER BY Item.Name"),
        {kitName});
}

std::optional<Kit> load(const QString &name)
{
    const auto rows = db::rows(
        QStringLiteral("SELECT Kit.Status, KitItems.ItemID, Item.Name, Item.Description FROM Kit "
                       "LEFT JOIN KitItems ON Kit.KitName = KitItems.KitName "
                       "LEFT JOIN Item ON KitItems.ItemID = Item.ID WHERE Kit.KitName = ? ORDER BY Item.Name"),
        {name});
    if (rows.empty())
        return std::nullopt;
    Kit kit;
    kit.status = rows.front().value(0).toString();
    for (const QSqlRecord &r : rows) {
        if (r.value(1).isNull())
            continue; // a kit without member rows
        kit.members.append({qint32(r.value(1).toLongLong()), entryText(r.value(2), r.value(3))});
    }
    return kit;
}

void save(const QString &name, bool inactive, const QList<qint32> &members)
{
    const QString status = inactive ? QStringLiteral("InActive") : QStringLiteral("Active");
    const QString today = isoDate(Clock::today());
    db::Transaction tx;
    QSqlQuery q = db::exec(QStringLiteral("UPDATE Kit SET DateAdded = ?, Status = ? WHERE KitName = ?"), {today, status, name});
    if (q.numRowsAffected() == 0)
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, DateAdded, Status) VALUES (?, ?, ?)"), {name, today, status});
    db::exec(QStringLiteral("DELETE FROM KitItems WHERE KitName = ?"), {name});
    for (qint32 id : members)
        db::execCached(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES (?, ?)"), {name, id});
    tx.commit();
}

void remove(const QString &name)
{
    db::Transaction tx;
    db::exec(QStringLiteral("DELETE FROM Kit WHERE KitName = ?"), {name});
    db::exec(QStringLiteral("DELETE FROM KitItems WHERE KitName = ?"), {name});
    tx.commit();
}

} // namespace Kits
