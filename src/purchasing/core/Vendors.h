#pragma once
// Vendors: the names the item and purchasing windows offer, one vendor's values, storing a
// vendor and renaming one everywhere it is named.

#include "db/Address.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Vendors {

struct VendorRecord {
    qint64 ID = 0;       // 0 for a vendor not stored yet
    db::Address address; // its name is the vendor's name
    QString Country, Email, Website;

    bool operator==(const VendorRecord &) const = default;
};

// Every vendor's name, in name order.
QStringList names();

// Vendor names hold no apostrophe; the windows show this and remove it.
inline constexpr const char *kApostropheText = "You cannot use apostrophe in vendor names";

// The vendor the name finds, typed or chosen from a list (db::uniquenames::findRow: as the name
// column compares, letter case and the blanks around it aside, its exact spelling first).
std::optional<VendorRecord> find(const QString &name);

inline const char *kChangedTitle = "Vendor Changed";
// Updates the vendor the window loaded, by its number (its name kept), or, where it loaded none,
// adds the vendor under its name trimmed. Only non-empty values are written, so an empty value
// keeps what is stored. `loaded` is the vendor as the window showed it (find(); nothing when
// there was none): when it is no longer stored so (changed or renamed at another workstation
// since), the save is refused with changedElsewhere ("Vendor Changed"), and where none was loaded
// and the name finds a vendor, with nameStored ("Vendor Exists"), nothing written.
// Gives the name as stored. Throws db::Error or db::TextTooLong.
QString save(const VendorRecord &vendor, const std::optional<VendorRecord> &loaded);

// Gives the vendor oldName finds (find()) the name newName (trimmed) and rewrites the items and
// purchase orders that name it (db::uniquenames::namedIn), in one transaction. Refuses (Refusal) an empty name, an
// apostrophe, a name too long or one another vendor (or this one, in other letter case)
// has, taken at another workstation meanwhile included. False, with nothing changed, when no
// vendor has oldName (renamed at another workstation already). The vendor's row is
// locked first: a rename of it or a save under its name elsewhere ends before this one reads;
// then its purchase orders and items by their numbers. Run again when the server ends it to
// break a deadlock.
void checkNewName(const QString &newName);
bool rename(const QString &oldName, const QString &newName);

} // namespace Vendors
