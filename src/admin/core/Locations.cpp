#include "admin/core/Locations.h"
#include "db/ColumnValues.h"
#include "db/Database.h"

#include <utility>
#include <vector>

namespace Locations {

QStringList names()
{
    return db::column(QStringLiteral("SELECT Name FROM Location ORDER BY Name"));
}

std::optional<LocationRecord> find(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QSqlRecord r = db::firstRow(
        db::limitOne(QStringLiteral("SELECT Name, Description, Address1, Address2, City, State, Zip FROM Location "
                                    "WHERE Name = ? ORDER BY ID")),
        {name});
    if (r.isEmpty())
        return std::nullopt;
    LocationRecord l;
    l.Name = r.value(QStringLiteral("Name")).toString();
    l.Description = r.value(QStringLiteral("Description")).toString();
    l.Address1 = r.value(QStringLiteral("Address1")).toString();
    l.Address2 = r.value(QStringLiteral("Address2")).toString();
    l.City = r.value(QStringLiteral("City")).toString();
    l.State = r.value(QStringLiteral("State")).toString();
    l.Zip = r.value(QStringLiteral("Zip")).toString();
    return l;
}

void save(const LocationRecord &location)
{
    db::ColumnValues v;
    v.setIfNotEmpty(QStringLiteral("Description"), location.Description);
    v.setIfNotEmpty(QStringLiteral("Address1"), location.Address1);
    v.setIfNotEmpty(QStringLiteral("Address2"), location.Address2);
    v.setIfNotEmpty(QStringLiteral("City"), location.City);
    v.setIfNotEmpty(QStringLiteral("State"), location.State);
    v.setIfNotEmpty(QStringLiteral("Zip"), location.Zip);

    const QVariant id = db::scalar(db::limitOne(QStringLiteral("SELECT ID FROM Location WHERE Name = ? ORDER BY ID")),
                                   {location.Name});
    if (id.isValid()) {
        v.update(QStringLiteral("Location"), QStringLiteral("ID"), id);
        return;
    }
    db::ColumnValues row;
    row.set(QStringLiteral("Name"), location.Name);
    for (int i = 0; i < v.columns().size(); ++i)
        row.set(v.columns().at(i), v.values().at(i));
    row.insert(QStringLiteral("Location"));
}

} // namespace Locations
