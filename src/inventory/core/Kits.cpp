/*
 * Reads and writes kits: a Kit row keyed by KitName, with one KitItems row for each time an item
 * stands in the kit. Names typed in a window are resolved to the stored key through kitKey(), and
 * stored() rebuilds a Kit from a join of Kit, KitItems and Item. save() and remove() each run in
 * one transaction and compare the kit as loaded with the kit as stored before writing. save() then
 * writes only the items whose count changed, taking the counts from memberCounts().
 */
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
    // A null name or description becomes empty text, so a member whose item row is gone reads as "
    // -- ".
    return name.toString() + QStringLiteral(" -- ") + description.toString();
}
} // namespace

QList<ListEntry> activeItems()
{
    QList<ListEntry> out;
    // Inactive = 0 also excludes items whose Inactive is null.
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

namespace {
// The kit as stored under its name as stored (its key), or nothing.
std::optional<Kit> stored(const QVariant &key)
{
    // An invalid key (no kit found by kitKey) yields nothing without a query.
    if (!key.isValid())
        return std::nullopt;
    const auto rows = db::rows(
        QStringLiteral("SELECT Kit.KitName, Kit.Status, KitItems.ItemID, Item.Name, Item.Description FROM Kit "
                       "LEFT JOIN KitItems ON Kit.KitName = KitItems.KitName "
                       "LEFT JOIN Item ON KitItems.ItemID = Item.ID WHERE Kit.KitName = ? ORDER BY Item.Name"),
        {key});
    // No rows means no Kit row; a kit with no members still yields one row from the left joins,
    // with null item columns.
    if (rows.empty())
        return std::nullopt;
    Kit kit;
    kit.name = rows.front().value(0).toString();
    kit.status = rows.front().value(1).toString();
    for (const QSqlRecord &r : rows) {
        if (r.value(2).isNull())
            continue; // a kit without member rows
        // A KitItems row whose item is gone keeps its ItemID with empty text, so it still counts
        // in sameKit().
        kit.members.append({qint32(r.value(2).toLongLong()), entryText(r.value(3), r.value(4))});
    }
    return kit;
}

QVariant kitKey(const QString &typed)
{
    // An invalid QVariant when no kit matches, which stored() and activeMemberNames() treat as no
    // kit.
    return db::uniquenames::find(db::uniquenames::Kind::Kit, typed);
}
} // namespace

QStringList activeMemberNames(const QString &kitName)
{
    const QVariant key = kitKey(kitName);
    if (!key.isValid())
        return {};
    // Queried by the stored key, so the typed spelling need not match exactly; the inner join
    // drops members whose item is gone, and an item listed twice gives two rows.
    return db::column(QStringLiteral("SELECT Item.Name FROM KitItems JOIN Item ON KitItems.ItemID = Item.ID "
                                     "WHERE KitItems.KitName = ? AND Item.InActive = 0 ORDER BY Item.Name"),
        {key});
}

std::optional<Kit> load(const QString &typed)
{
    return stored(kitKey(typed));
}

namespace {
// How many times each item stands in the kit (an item may come twice).
std::map<qint32, int> memberCounts(const QList<qint32> &ids)
{
    // Example: ids {7, 3, 7} give {3: 1, 7: 2}; order is ignored, so two member lists with the
    // same items and counts compare equal.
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
    // Only the exact text InActive counts as inactive; every other status compares as active.
    const auto inactive = [](const Kit &k) { return k.status == QLatin1String("InActive"); };
    return inactive(a) == inactive(b) && memberCounts(a) == memberCounts(b);
}
} // namespace

void save(const QString &typed, bool inactive, const QList<qint32> &members, const std::optional<Kit> &loaded)
{
    const QString status = inactive ? QStringLiteral("InActive") : QStringLiteral("Active");
    // A stored kit is written under its name as stored; a new one under the name trimmed.
    const QString name = loaded ? loaded->name : db::uniquenames::asSaved(typed);
    db::Transaction tx;
    // A loaded kit is reread by its stored name, and a new one is looked up by its trimmed name;
    // the comparator treats two kits as equal when both are missing, or when both are present with
    // the same inactive flag and member counts, so item names and descriptions play no part.
    const std::optional<Kit> found = storedAsLoaded(
        {db::uniquenames::Kind::Kit, QStringLiteral("Kit"), QStringLiteral("KitName"), typed, QStringLiteral("KitName"),
            loaded ? QVariant(loaded->name) : QVariant()},
        [&] { return loaded ? stored(loaded->name) : load(name); }, loaded, QStringLiteral("kit"), QLatin1String(kChangedTitle),
        [](const std::optional<Kit> &a, const std::optional<Kit> &b) {
            return a.has_value() == b.has_value() && (!a || sameKit(*a, *b));
        });
    std::map<qint32, int> before;
    // The kit as now stored supplies the baseline counts for the comparison below, and its status
    // is written only when it differs.
    if (found) {
        before = memberCounts(*found);
        if (found->status != status)
            db::exec(QStringLiteral("UPDATE Kit SET Status = ? WHERE KitName = ?"), {status, name});
    } else {
        // For a new kit, before stays empty, so every member below is inserted.
        try {
            db::exec(QStringLiteral("INSERT INTO Kit (KitName, DateAdded, Status) VALUES (?, ?, ?)"),
                {name, isoDate(Clock::today()), status});
        } catch (const db::Error &e) {
            // Added at another workstation meanwhile.
            if (db::isDuplicateKey(e))
                throw nameStored(QStringLiteral("kit"));
            throw;
        }
    }
    // An item whose count changed is written again; the others stay as stored.
    const std::map<qint32, int> after = memberCounts(members);
    std::map<qint32, int> changed;
    // Example: before {3: 1, 7: 2} and after {7: 1, 9: 1} give changed {3: 0, 7: 1, 9: 1}, so item
    // 3's rows are deleted, item 7's two rows are replaced by one, and item 9 is inserted once.
    for (const auto &[id, n] : before)
        if (!after.contains(id) || after.at(id) != n)
            changed[id] = after.contains(id) ? after.at(id) : 0;
    for (const auto &[id, n] : after)
        if (!before.contains(id))
            changed[id] = n;
    for (const auto &[id, n] : changed) {
        // An item present before has all its rows deleted and n rows written back; an item new to
        // the kit is only inserted.
        if (before.contains(id))
            db::execCached(QStringLiteral("DELETE FROM KitItems WHERE KitName = ? AND ItemID = ?"), {name, id});
        for (int i = 0; i < n; ++i)
            db::execCached(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES (?, ?)"), {name, id});
    }
    tx.commit();
}

void remove(const QString &typed, const std::optional<Kit> &loaded)
{
    db::Transaction tx;
    const StoredRow row{db::uniquenames::Kind::Kit, QStringLiteral("Kit"), QStringLiteral("KitName"), typed,
        QStringLiteral("KitName"), loaded ? QVariant(loaded->name) : QVariant()};
    // hold() and checkNamed() run inside the transaction before any delete, so a refusal from
    // checkNamed() leaves nothing deleted.
    storedrecord::hold(row);
    storedrecord::checkNamed(row, QStringLiteral("kit"), QLatin1String(kChangedTitle));
    // A name that finds no kit deletes nothing.
    if (!loaded)
        return;
    // Both deletes use the name as loaded, the stored key, so the kit row and its member rows go
    // together.
    db::exec(QStringLiteral("DELETE FROM Kit WHERE KitName = ?"), {loaded->name});
    db::exec(QStringLiteral("DELETE FROM KitItems WHERE KitName = ?"), {loaded->name});
    tx.commit();
}

} // namespace Kits
