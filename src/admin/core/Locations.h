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
};

QStringList names();
// The location whose name equals the text exactly as typed, in any letter case.
std::optional<LocationRecord> find(const QString &name);
// Adds the location under the name exactly as typed, or updates the stored location of
// that name (its name kept). Only non-empty values are written, so an empty value keeps
// what is stored. Throws db::Error or db::TextTooLong.
void save(const LocationRecord &location);

} // namespace Locations
