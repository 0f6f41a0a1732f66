#include "inventory/core/Kits.h"
#include "db/Database.h"
#include "db/UniqueNames.h"
#include "db/RowLocks.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"
#include "platform/core/StoredRecord.h"

#include <map>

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

std::optional<Kit> load(const QString &typed)
{
    const QString name = db::uniquenames::asSaved(typed);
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

namespace {
// How many times each item stands in the kit (an item may come twice).
std::map<qint32, int> memberCounts(const QList<qint32> &ids)
{
    std::map<qint32, int> out;
    for (qint32 id : ids)
        ++out[id];
    return out;
}

std::map<qint32, int> memberCounts(const Kit &k)
{
    QList<qint32> ids;
    for (const ListEntry &m : k.members)
        ids << m.itemId;
    return memberCounts(ids);
}

// What a kit is to the entry windows: inactive or not (any other status, an empty one of older
// data included, shows and is written back as "Active"), and its members.
bool sameKit(const Kit &a, const Kit &b)
{
    const auto inactive = [](const Kit &k) { return k.status == QLatin1String("InActive"); };
    return inactive(a) == inactive(b) && memberCounts(a) == memberCounts(b);
}
} // namespace

void save(const QString &typed, bool inactive, const QList<qint32> &members, const std::optional<Kit> &loaded)
{
    const QString name = db::uniquenames::asSaved(typed);
    const QString status = inactive ? QStringLiteral("InActive") : QStringLiteral("Active");
    db::Transaction tx;
    const std::optional<Kit> stored = storedAsLoaded({QStringLiteral("Kit"), QStringLiteral("KitName"), name},
        [&] { return load(name); }, loaded, QStringLiteral("kit"), QLatin1String(kChangedTitle),
        [](const std::optional<Kit> &a, const std::optional<Kit> &b) {
            return a.has_value() == b.has_value() && (!a || sameKit(*a, *b));
        });
    std::map<qint32, int> before;
    if (stored) {
        before = memberCounts(*stored);
        if (stored->status != status)
            db::exec(QStringLiteral("UPDATE Kit SET Status = ? WHERE KitName = ?"), {status, name});
    } else {
        try {
            db::exec(QStringLiteral("INSERT INTO Kit (KitName, DateAdded, Status) VALUES (?, ?, ?)"),
                {name, isoDate(Clock::today()), status});
        } catch (const db::Error &e) {
            // Added at another workstation meanwhile.
            if (db::isDuplicateKey(e))
                throw changedElsewhere(QStringLiteral("kit"), QLatin1String(kChangedTitle));
            throw;
        }
    }
    // An item whose count changed is written again; the others stay as stored.
    const std::map<qint32, int> after = memberCounts(members);
    std::map<qint32, int> changed;
    for (const auto &[id, n] : before)
        if (!after.contains(id) || after.at(id) != n)
            changed[id] = after.contains(id) ? after.at(id) : 0;
    for (const auto &[id, n] : after)
        if (!before.contains(id))
            changed[id] = n;
    for (const auto &[id, n] : changed) {
        if (before.contains(id))
            db::execCached(QStringLiteral("DELETE FROM KitItems WHERE KitName = ? AND ItemID = ?"), {name, id});
        for (int i = 0; i < n; ++i)
            db::execCached(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES (?, ?)"), {name, id});
    }
    tx.commit();
}

void remove(const QString &typed)
{
    const QString name = db::uniquenames::asSaved(typed);
    db::Transaction tx;
    db::exec(QStringLiteral("DELETE FROM Kit WHERE KitName = ?"), {name});
    db::exec(QStringLiteral("DELETE FROM KitItems WHERE KitName = ?"), {name});
    tx.commit();
}

} // namespace Kits
