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

QVariant idOf(const QString &name)
{
    // Name compares without regard to letter case (its column is NOCASE).
    return db::scalar(db::limitOne(QStringLiteral("SELECT ID FROM Vendor WHERE Name = ? ORDER BY ID")), {name});
}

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

std::optional<VendorRecord> find(const QString &name)
{
    const QString key = db::uniquenames::asSaved(name);
    if (key.isEmpty())
        return std::nullopt;
    const QSqlRecord r = db::firstRow(
        db::limitOne(QStringLiteral("SELECT ID, %1, Country, Email, Website FROM Vendor WHERE Name = ? ORDER BY ID")
                         .arg(db::AddressColumns::plain().list().join(QStringLiteral(", ")))),
        {key});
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

QString save(const VendorRecord &vendor, const std::optional<VendorRecord> &loaded)
{
    const QString name = db::uniquenames::asSaved(vendor.address.name);
    db::ColumnValues v;
    db::writeAddress(v, vendor.address, db::AddressColumns::plain().withoutName(), db::AddressWrite::NonEmpty);
    v.setIfNotEmpty(QStringLiteral("Email"), vendor.Email);
    v.setIfNotEmpty(QStringLiteral("Website"), vendor.Website);
    v.setIfNotEmpty(QStringLiteral("Country"), vendor.Country);

    db::Transaction tx;
    const bool found = storedAsLoaded(
        {QStringLiteral("Vendor"), QStringLiteral("Name"), name}, [&] { return find(name); }, loaded, QStringLiteral("vendor"),
        QLatin1String(kChangedTitle))
                           .has_value();
    QString stored = name;
    if (found) {
        const QVariant id = idOf(name);
        v.update(kVendor, QStringLiteral("ID"), id);
        stored = db::scalar(QStringLiteral("SELECT Name FROM Vendor WHERE ID = ?"), {id}).toString();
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
                throw changedElsewhere(QStringLiteral("vendor"), QLatin1String(kChangedTitle));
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
    if (idOf(name).isValid())
        throw nameTaken();
}

namespace {
bool renameOnce(const QString &oldName, const QString &newName)
{
    const QString name = db::uniquenames::asSaved(newName);
    db::Transaction tx;
    // The vendor's row for this rename alone: the saves that store rows under the name hold it
    // (HeldNames), so the rename waits for those under way and later ones for the rename, and a
    // rename of it at another workstation is over before this one reads anything.
    db::lockDocument(kVendor, QStringLiteral("Name"), oldName);
    checkNewName(name);
    // Then its purchase orders and items, by their numbers, as the saves lock them (a receipt
    // locks the purchase order, then the items whose landed cost it sets).
    db::lockRowsUnder(QStringLiteral("PurchaseOrder"), QStringLiteral("PO"), kVendor, oldName);
    db::lockRowsUnder(QStringLiteral("Item"), QStringLiteral("ID"), kVendor, oldName);
    // Every row moves by the one key, the old name, as the rows are stored now.
    try {
        if (db::exec(QStringLiteral("UPDATE Vendor SET Name = ? WHERE Name = ?"), {name, oldName}).numRowsAffected() != 1)
            return false;
    } catch (const db::Error &e) {
        // Another vendor took the name at another workstation meanwhile.
        if (db::isDuplicateKey(e))
            throw nameTaken();
        throw;
    }
    db::exec(QStringLiteral("UPDATE Item SET Vendor = ? WHERE Vendor = ?"), {name, oldName});
    // The vendor is what a purchase order window shows and writes: its open windows refuse.
    db::exec(QStringLiteral("UPDATE PurchaseOrder SET Vendor = ?, ChangeNumber = ? WHERE Vendor = ?"),
        {name, db::nextChangeNumber(), oldName});
    tx.commit();
    return true;
}
} // namespace

bool rename(const QString &oldName, const QString &newName)
{
    return db::retryOnce([&] { return renameOnce(oldName, newName); });
}

} // namespace Vendors
