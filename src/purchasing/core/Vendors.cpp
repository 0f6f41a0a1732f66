#include "purchasing/core/Vendors.h"
#include "db/ChangeNumbers.h"
#include "db/UniqueNames.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/Schema.h"
#include "platform/core/Refusal.h"
#include "platform/core/StoredRecord.h"

namespace Vendors {

namespace {
const QString kVendor = QStringLiteral("Vendor");

Refusal nameTaken()
{
    return Refusal{QStringLiteral("The new Vendor name you have entered already exists in the database.  "
                                  "Please choose another name."),
        QStringLiteral("Vendor Exists")};
}
} // namespace

QStringList names()
{
    return db::column(QStringLiteral("SELECT Name FROM Vendor ORDER BY Name"));
}

namespace {
QString vendorSelect()
{
    return QStringLiteral("SELECT ID, %1, Country, Email, Website FROM Vendor")
        .arg(db::AddressColumns::plain().list().join(QStringLiteral(", ")));
}

std::optional<VendorRecord> readVendor(const QSqlRecord &r)
{
    if (r.isEmpty())
        return std::nullopt;
    VendorRecord v;
    v.ID = r.value(QStringLiteral("ID")).toLongLong();
    v.address = db::readAddress(r, db::AddressColumns::plain());
    v.Country = r.value(QStringLiteral("Country")).toString();
    v.Email = r.value(QStringLiteral("Email")).toString();
    v.Website = r.value(QStringLiteral("Website")).toString();
    return v;
}
} // namespace

std::optional<VendorRecord> find(const QString &name)
{
    return readVendor(db::uniquenames::findRow(db::uniquenames::Kind::Vendor, name, vendorSelect()));
}

QString save(const VendorRecord &vendor, const std::optional<VendorRecord> &loaded)
{
    const QString name = db::uniquenames::asSaved(vendor.address.name);
    db::ColumnValues v;
    db::writeAddress(v, vendor.address, db::AddressColumns::plain().withoutName(), db::AddressWrite::NonEmpty);
    v.setIfNotEmpty(QStringLiteral("Email"), vendor.Email);
    v.setIfNotEmpty(QStringLiteral("Website"), vendor.Website);
    v.setIfNotEmpty(QStringLiteral("Country"), vendor.Country);

    db::Transaction tx;
    const std::optional<VendorRecord> found = storedAsLoaded(
        {db::uniquenames::Kind::Vendor, kVendor, QStringLiteral("Name"), vendor.address.name, QStringLiteral("ID"),
            loaded ? QVariant(loaded->ID) : QVariant()},
        [&] {
            return loaded ? readVendor(db::firstRow(vendorSelect() + QStringLiteral(" WHERE ID = ?"), {loaded->ID})) : find(name);
        },
        loaded, QStringLiteral("vendor"), QLatin1String(kChangedTitle));
    QString stored = name;
    if (found) {
        v.update(kVendor, QStringLiteral("ID"), found->ID);
        stored = found->address.name;
    } else {
        db::ColumnValues row;
        row.set(QStringLiteral("Name"), name);
        for (int i = 0; i < v.columns().size(); ++i)
            row.set(v.columns().at(i), v.values().at(i));
        try {
            row.insert(kVendor);
        } catch (const db::Error &e) {
            // Added at another workstation meanwhile.
            if (db::isDuplicateKey(e))
                throw nameStored(QStringLiteral("vendor"));
            throw;
        }
    }
    tx.commit();
    return stored;
}

void checkNewName(const QString &newName)
{
    const QString name = db::uniquenames::asSaved(newName);
    if (name.isEmpty())
        throw Refusal{QStringLiteral("New Name is a required field."), QStringLiteral("Required Field")};
    if (name.contains(QLatin1Char('\'')))
        throw Refusal{QString::fromLatin1(kApostropheText), QStringLiteral("Invalid Input")};
    db::checkWidth(kVendor, QStringLiteral("Name"), name);
    // Taken by another vendor, or by this one in another letter case or with other blanks.
    if (db::uniquenames::find(db::uniquenames::Kind::Vendor, name).isValid())
        throw nameTaken();
}

namespace {
bool renameOnce(const QString &oldName, const QString &newName)
{
    const QString name = db::uniquenames::asSaved(newName);
    db::Transaction tx;
    // The vendor the old name finds, and its row for this rename alone: the saves that store rows
    // under the name hold it (HeldNames), so the rename waits for those under way and later ones
    // for the rename, and a rename of it at another workstation is over before this one reads its
    // name again.
    const QVariant id = db::uniquenames::find(db::uniquenames::Kind::Vendor, oldName);
    if (!id.isValid())
        return false;
    db::lockDocument(kVendor, QStringLiteral("ID"), id);
    if (db::uniquenames::find(db::uniquenames::Kind::Vendor, oldName) != id)
        return false;
    checkNewName(name);
    // Its rows hold the name as it is stored.
    const QString from = db::scalar(QStringLiteral("SELECT Name FROM Vendor WHERE ID = ?"), {id}).toString();
    // Then its purchase orders and items, by their numbers, as the saves lock them (a receipt
    // locks the purchase order, then the items whose landed cost it sets).
    db::lockRowsUnder(QStringLiteral("PurchaseOrder"), QStringLiteral("PO"), kVendor, from);
    db::lockRowsUnder(QStringLiteral("Item"), QStringLiteral("ID"), kVendor, from);
    try {
        db::exec(QStringLiteral("UPDATE Vendor SET Name = ? WHERE ID = ?"), {name, id});
    } catch (const db::Error &e) {
        // Another vendor took the name at another workstation meanwhile.
        if (db::isDuplicateKey(e))
            throw nameTaken();
        throw;
    }
    // Every row moves by the one key, the old name, as the rows are stored now. The vendor is what
    // a purchase order window shows and writes: its open windows refuse.
    db::uniquenames::carryAlong(db::uniquenames::Kind::Vendor, from, name,
        {{QStringLiteral("PurchaseOrder"), {QStringLiteral("ChangeNumber")}, db::nextChangeNumber()}});
    tx.commit();
    return true;
}
} // namespace

bool rename(const QString &oldName, const QString &newName)
{
    return db::retryOnce([&] { return renameOnce(oldName, newName); });
}

} // namespace Vendors
