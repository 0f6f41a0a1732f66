#pragma once
// Kits: a named set of items that order entry and purchase order entry insert in one step.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Kits {

struct ListEntry {
    qint32 itemId = 0;
    QString text; // name, " -- ", description
};

struct Kit {
    QString name;             // as stored: the kit's key
    QString status;           // "Active" or "InActive"
    QList<ListEntry> members; // in the order of their items' names
};

// Active items for the left list, by name.
QList<ListEntry> activeItems();
// Every kit name, by name.
QStringList kitNames();
// The kits whose status is "Active", by name (the kit lists of the entry windows).
QStringList activeKitNames();
// The item names of the members, whose item is active, of the kit the name finds (load()), by
// item name, an item listed twice given twice; members whose item is gone are left out.
QStringList activeMemberNames(const QString &kitName);
// The kit the name finds, typed or chosen from a list (db::uniquenames::findRow: as the name
// column compares, letter case and the blanks around it aside, its exact spelling first), or nothing.
std::optional<Kit> load(const QString &name);
inline const char *kChangedTitle = "Kit Changed";
// Stores the status and members of the kit the window loaded, by its name as stored, or, where
// it loaded none, adds the kit under the name without the blanks around it
// (db::uniquenames::asSaved), in one transaction. `loaded` is the kit as the window loaded it
// (load(); nothing when there was no such kit): when the kit is no longer stored so (its status
// or members changed, or it was deleted, at another workstation since), the save is refused with
// changedElsewhere ("Kit Changed"), and where none was loaded and the name finds a kit, with
// nameStored ("Kit Exists"); nothing is stored then. A stored kit keeps its name as stored and
// its date added; only its members added or removed are written.
void save(const QString &name, bool inactive, const QList<qint32> &members, const std::optional<Kit> &loaded);
// Removes the kit the window loaded (`loaded`, load()) and its members, by its name as stored,
// where the name still finds it (storedrecord::checkNamed); nothing where none was loaded and the
// name finds none. Refused with notNamedBy ("Kit Changed"), nothing deleted, where the name finds
// another kit or none was loaded under it. Throws db::Error.
void remove(const QString &name, const std::optional<Kit> &loaded);

} // namespace Kits
