#include "admin/core/Locations.h"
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
    const std::vector<std::pair<QString, QString>> values = {
        {QStringLiteral("Description"), location.Description}, {QStringLiteral("Address1"), location.Address1},
        {QStringLiteral("Address2"), location.Address2},       {QStringLiteral("City"), location.City},
        {QStringLiteral("State"), location.State},             {QStringLiteral("Zip"), location.Zip}};
    QStringList columns;
    QVariantList binds;
    for (const auto &[column, value] : values) {
        if (value.isEmpty())
            continue;
        columns << column;
        binds << value;
    }

    const QVariant id = db::scalar(db::limitOne(QStringLiteral("SELECT ID FROM Location WHERE Name = ? ORDER BY ID")),
                                   {location.Name});
    if (!id.isValid()) {
        QStringList marks(columns.size() + 1, QStringLiteral("?"));
        binds.prepend(location.Name);
        db::exec(QStringLiteral("INSERT INTO Location (Name%1) VALUES (%2)")
                     .arg(columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", ")),
                          marks.join(QStringLiteral(", "))),
                 binds);
        return;
    }
    if (columns.isEmpty())
        return;
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    binds << id;
    db::exec(QStringLiteral("UPDATE Location SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))), binds);
}

} // namespace Locations
