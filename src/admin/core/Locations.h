#pragma once
// Stock locations: the names, one location's values, and storing a location.

#include "db/Address.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Locations {

struct LocationRecord {
    db::Address address; // its name is the location's name; a location keeps no phone or fax
    QString Description;
    qint64 id = 0; // 0 for a location not stored yet

    bool operator==(const LocationRecord &) const = default;
};

QStringList names();
// The location the name finds, typed or chosen from a list (db::uniquenames::findRow: as the name
// column compares, letter case and the blanks around it aside, its exact spelling first).
std::optional<LocationRecord> find(const QString &name);
inline const char *kChangedTitle = "Location Changed";
// Updates the location the window loaded, by its number (its name kept), or, where it loaded none,
// adds the location under the name without the blanks around it (db::uniquenames::asSaved), in
// one transaction. Only non-empty values are written, so an empty value keeps what is stored.
// `loaded` is the location as the window showed it (find(); nothing when there was none): when
// it is no longer stored so, the save is refused with changedElsewhere ("Location Changed"), and
// where none was loaded and the name finds a location, with nameStored ("Location Exists"),
// nothing written. Throws db::Error or db::TextTooLong.
void save(const LocationRecord &location, const std::optional<LocationRecord> &loaded);

} // namespace Locations
