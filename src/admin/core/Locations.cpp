/*
 * Lists, finds and saves locations. find() reads one location's row through the unique-name
 * lookup, and readLocation turns the row into a LocationRecord. save() collects the non-empty
 * columns, then inside one transaction asks storedAsLoaded for the stored row. It updates that row
 * by ID, or else inserts a new row with the name, and turns a duplicate key on insert into the
 * nameStored refusal.
 */
#include "admin/core/Locations.h"
#include "db/ColumnValues.h"
#include "db/UniqueNames.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "platform/core/Refusal.h"
#include "platform/core/StoredRecord.h"

#include <utility>
#include <vector>

namespace Locations {

namespace {
db::AddressColumns addressColumns()
{
    return db::AddressColumns::plain().withoutPhoneAndFax();
}
} // namespace

QStringList names()
{
    return db::column(QStringLiteral("SELECT Name FROM Location ORDER BY Name"));
}

namespace {
QString locationSelect()
{
    return QStringLiteral("SELECT ID, Description, %1 FROM Location").arg(addressColumns().list().join(QStringLiteral(", ")));
}

std::optional<LocationRecord> readLocation(const QSqlRecord &r)
{
    // An empty record means no row was found.
    if (r.isEmpty())
        return std::nullopt;
    LocationRecord l;
    l.address = db::readAddress(r, addressColumns());
    l.Description = r.value(QStringLiteral("Description")).toString();
    l.id = r.value(QStringLiteral("ID")).toLongLong();
    return l;
}
} // namespace

std::optional<LocationRecord> find(const QString &typed)
{
    return readLocation(db::uniquenames::findRow(db::uniquenames::Kind::Location, typed, locationSelect()));
}

void save(const LocationRecord &location, const std::optional<LocationRecord> &loaded)
{
    db::ColumnValues v;
    v.setIfNotEmpty(QStringLiteral("Description"), location.Description);
    // The name is the key: written once, when the row is added.
    db::writeAddress(v, location.address, addressColumns().withoutName(), db::AddressWrite::NonEmpty);

    // The name in the form db::uniquenames::asSaved gives; it is both looked up and inserted.
    const QString name = db::uniquenames::asSaved(location.address.name);
    db::Transaction tx;
    const std::optional<LocationRecord> stored = storedAsLoaded(
        {db::uniquenames::Kind::Location, QStringLiteral("Location"), QStringLiteral("Name"), location.address.name,
            QStringLiteral("ID"), loaded ? QVariant(loaded->id) : QVariant()},
        [&] {
            // An edited location is read again by its ID; a new one is looked for by name.
            return loaded ? readLocation(db::firstRow(locationSelect() + QStringLiteral(" WHERE ID = ?"), {loaded->id}))
                          : find(name);
        },
        loaded, QStringLiteral("location"), QLatin1String(kChangedTitle));
    // Only the non-empty columns collected above are updated; the name is never rewritten.
    if (stored) {
        v.update(QStringLiteral("Location"), QStringLiteral("ID"), stored->id);
        tx.commit();
        return;
    }
    db::ColumnValues row;
    row.set(QStringLiteral("Name"), name);
    // Copies every collected column after Name into the new row.
    for (int i = 0; i < v.columns().size(); ++i)
        row.set(v.columns().at(i), v.values().at(i));
    try {
        row.insert(QStringLiteral("Location"));
    } catch (const db::Error &e) {
        // Added at another workstation meanwhile.
        if (db::isDuplicateKey(e))
            throw nameStored(QStringLiteral("location"));
        throw;
    }
    tx.commit();
}

} // namespace Locations
