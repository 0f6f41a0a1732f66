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

    bool operator==(const LocationRecord &) const = default;
};

QStringList names();
// The location whose name equals the text without the blanks around it, in any letter case.
std::optional<LocationRecord> find(const QString &name);
inline const char *kChangedTitle = "Location Changed";
// Adds the location under the name without the blanks around it (db::uniquenames::asSaved), or
// updates the stored location of that name (its name kept), in one transaction. Only non-empty values are written, so an
// empty value keeps what is stored. `loaded` is the location of that name as the window showed
// it (find(); nothing when there was none): when it is no longer stored so, the save is refused
// with changedElsewhere ("Location Changed"), nothing written. Throws db::Error or
// db::TextTooLong.
void save(const LocationRecord &location, const std::optional<LocationRecord> &loaded);

} // namespace Locations
