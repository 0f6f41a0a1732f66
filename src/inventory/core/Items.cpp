/*
 * Reads, writes and lists rows of the Item table, and reads an item's ItemLocation rows. save()
 * first builds the column values from the window's fields. Then, inside one transaction, it holds
 * the vendor name, locks the item row, rereads it with find() and compares it with the copy the
 * window loaded, checks nameExists(), and writes; a refusal thrown before commit leaves nothing
 * stored. list() streams rows through a RowReader into one reused ListItem handed to a callback,
 * while find() and stockRows() copy values out of a QSqlQuery.
 */
#include "inventory/core/Items.h"
#include "db/ColumnValues.h"
#include "db/UniqueNames.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RowReader.h"
#include "inventory/core/ItemColumns.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/HeldNames.h"
#include "platform/core/Refusal.h"

#include <algorithm>

namespace Items {

namespace {

using ItemColumns::amount;
using ItemColumns::measure;

// A null column gives an empty optional, and so does a value toLongLong cannot convert (a
// non-numeric text, say), so a bad figure reads as not stored rather than as 0.
std::optional<qint64> whole(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// An Integer cell is read directly with no QVariant built; any other storage type goes through the
// QVariant overload, so a null still yields nothing.
std::optional<qint64> whole(const db::RowReader &r, int col)
{
    return r.type(col) == db::RowReader::Type::Integer ? std::optional<qint64>(r.integer(col)) : whole(r.value(col));
}

// The column order fixes the indexes list() reads: 0 is ID and 14 is ReorderPoint, so a column
// inserted in the middle shifts every later index.
const char *kListColumnsSql = "ID, Name, Description, Inactive, Category, Vendor, VendorPartNumber, FactoryCost, LandedCost, "
                              "LandedCostPrev, FOBPrice, WarehousePrice, Weight, Cubes, ReorderPoint";

} // namespace

Saved save(const ItemFields &f, const std::optional<Item> &loaded)
{
    // The typed name trimmed as it is stored; it is compared below with the stored name's trimmed
    // form to decide which spelling is written.
    const QString typed = db::uniquenames::asSaved(f.name);
    db::ColumnValues v;
    v.set(QStringLiteral("Category"), f.category);
    v.set(QStringLiteral("Vendor"), f.vendor);
    v.set(QStringLiteral("Inactive"), f.inactive ? 1 : 0);
    v.set(QStringLiteral("BinLocation"), f.binLocation);
    v.set(QStringLiteral("EnteredBy"), f.enteredBy);
    // A money column is set only when given, so an unset cost leaves the stored value, or the
    // column default for a new item.
    auto setMoney = [&](const char *column, const std::optional<Money> &m) {
        if (m)
            v.set(QLatin1String(column), m->toVariant());
    };
    v.setIfGiven(QStringLiteral("VendorPartNumber"), f.vendorPartNumber);
    v.setIfGiven(QStringLiteral("Image"), f.image);
    v.setIfGiven(QStringLiteral("Description"), f.description);
    setMoney("FactoryCost", f.factoryCost);
    setMoney("LandedCost", f.landedCost);
    setMoney("LandedCostPrev", f.landedCostPrev);
    setMoney("FOBPrice", f.fobPrice);
    setMoney("WarehousePrice", f.warehousePrice);
    v.setIfGiven(QStringLiteral("Weight"), f.weight);
    v.setIfGiven(QStringLiteral("Cubes"), f.cubes);
    v.setIfGiven(QStringLiteral("ReorderPoint"), f.reorderPoint);
    v.setIfGiven(QStringLiteral("Height"), f.height);
    v.setIfGiven(QStringLiteral("Width"), f.width);
    v.setIfGiven(QStringLiteral("Depth"), f.depth);

    // Stays 0 for a new item until the insert returns its number, which the thumbnail update and
    // the result then use.
    qint32 id = f.id;
    // A stored item is written by its number only as the window read it.
    if (id > 0 && (!loaded || loaded->id != id))
        throw Refusal(QStringLiteral("The item shown is not the item of number %1 this save would change. Choose the item "
                                     "again in the list; nothing was saved.")
                          .arg(id),
            QLatin1String(kChangedTitle));
    // Everything from here to commit runs in one transaction; a throw before commit leaves nothing
    // written.
    db::Transaction tx;
    // The vendor first (the saves' lock order): renamed meanwhile, the item would name a vendor
    // nobody has.
    const bool vendorHeld = f.vendor.isEmpty() || HeldNames::hold(HeldNames::Party::Vendor, f.vendor);
    // On a server: the item's row, so that another save of it waits.
    if (id > 0)
        db::lockDocument(QStringLiteral("Item"), QStringLiteral("ID"), id);
    // Reread after the lock, so the comparison sees the row as any other save left it; Item's
    // defaulted == compares every field, the thumbnail flag included.
    const std::optional<Item> stored = id > 0 ? find(id) : std::nullopt;
    // Deleted meanwhile, the item is not added back under a new number.
    if (id > 0 && stored != loaded)
        throw changedElsewhere(QStringLiteral("item"), QLatin1String(kChangedTitle));
    // A vendor the item already names is kept as stored, even where no vendor has that name.
    if (!vendorHeld && !(stored && stored->vendor.compare(f.vendor, Qt::CaseInsensitive) == 0))
        throw HeldNames::renamedElsewhere(HeldNames::Party::Vendor, f.vendor);
    // An older name left with its blanks (trimmed, it would be another item's) stays as stored
    // while the item keeps it.
    const QString name = stored && db::uniquenames::asSaved(stored->name) == typed ? stored->name : typed;
    // Passing the item's own id excludes its own rows, so resaving an item under its unchanged
    // name is not refused; a new item passes 0, and then any holder refuses it.
    if (nameExists(name, stored ? id : 0))
        throw Refusal(QLatin1String(kNameExists), QLatin1String(kNameExistsTitle));
    v.set(QStringLiteral("Name"), name);
    try {
        // A stored row is updated by ID; otherwise the row is inserted, and DateEntered is set
        // only here, so a stored item keeps its date.
        if (stored) {
            v.update(QStringLiteral("Item"), QStringLiteral("ID"), id);
        } else {
            v.set(QStringLiteral("DateEntered"), isoDate(Clock::today()));
            id = qint32(v.insert(QStringLiteral("Item")));
        }
    } catch (const db::Error &e) {
        // Another workstation stored an item of this name meanwhile.
        if (db::isDuplicateKey(e))
            throw Refusal(QLatin1String(kNameExists), QLatin1String(kNameExistsTitle));
        // Any other database error propagates unchanged, with the transaction uncommitted.
        throw;
    }
    // The thumbnail belongs to the picture written with it.
    if (f.imageBlob)
        db::exec(QStringLiteral("UPDATE Item SET ImageBlob = ? WHERE ID = ?"), {*f.imageBlob, id});
    tx.commit();
    // The name returned is the one written, which may keep an older name's blanks.
    return {id, name};
}

std::optional<Item> find(qint32 id)
{
    // The indexes read below follow this SELECT's order; index 7 is the ImageBlob IS NOT NULL
    // test, which reads 1 when a thumbnail is stored.
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, Name, Category, Vendor, VendorPartNumber, Description, Image, "
                                          "ImageBlob IS NOT NULL, FactoryCost, LandedCost, LandedCostPrev, FOBPrice, "
                                          "WarehousePrice, Weight, Cubes, ReorderPoint, Width, Height, Depth, BinLocation, "
                                          "Inactive FROM Item WHERE ID = ?"),
        {id});
    if (!q.next())
        return std::nullopt;
    Item i;
    i.id = q.value(0).toInt();
    i.name = q.value(1).toString();
    i.category = q.value(2).toString();
    i.vendor = q.value(3).toString();
    i.vendorPartNumber = q.value(4).toString();
    i.description = q.value(5).toString();
    i.image = q.value(6).toString();
    i.hasThumbnail = q.value(7).toInt() == 1;
    i.factoryCost = amount(q.value(8));
    i.landedCost = amount(q.value(9));
    i.landedCostPrev = amount(q.value(10));
    i.fobPrice = amount(q.value(11));
    i.warehousePrice = amount(q.value(12));
    i.weight = measure(q.value(13));
    i.cubes = measure(q.value(14));
    i.reorderPoint = whole(q.value(15));
    i.width = q.value(16).toString();
    i.height = q.value(17).toString();
    i.depth = q.value(18).toString();
    i.binLocation = q.value(19).toString();
    // A null Inactive reads as active, as does any value other than 1.
    i.inactive = !q.value(20).isNull() && q.value(20).toInt() == 1;
    return i;
}

bool nameExists(const QString &name, qint32 exceptId)
{
    const QList<QVariant> holders = db::uniquenames::findAll(db::uniquenames::Kind::Item, name);
    // Among them the item's own row: the name is its own, whatever older row holds it beside.
    const auto own = [&](const QVariant &id) { return exceptId != 0 && id.toInt() == exceptId; };
    // Example: holders with ids {5, 9} and exceptId 9 give false; exceptId 0 with any holder gives
    // true; no holders give false.
    return !holders.isEmpty() && std::none_of(holders.cbegin(), holders.cend(), own);
}

bool isUsed(qint32 id)
{
    // Each probe reads at most one row, and an invalid scalar means no row, so the item counts as
    // used when either table has a row for it.
    return db::scalar(db::limitOne(QStringLiteral("SELECT Item FROM OrderItems WHERE Item = ?")), {id}).isValid()
           || db::scalar(db::limitOne(QStringLiteral("SELECT Item FROM ItemLocation WHERE Item = ?")), {id}).isValid();
}

void remove(qint32 id)
{
    // Only the Item row is deleted; ItemLocation rows for the item are not touched here.
    db::exec(QStringLiteral("DELETE FROM Item WHERE ID = ?"), {id});
}

void list(ListMode mode, const QString &vendor, const std::function<void(const ListItem &)> &each)
{
    // Every mode selects the same columns, so the reads below do not depend on the mode; only the
    // filter and the order differ, and only Vendor binds a value.
    QString sql = QStringLiteral("SELECT %1 FROM Item").arg(QLatin1String(kListColumnsSql));
    QVariantList binds;
    switch (mode) {
    case ListMode::Vendor:
        // Under SQL comparison a null Inactive makes Inactive <> 1 unknown, so such rows are left
        // out along with the inactive ones.
        sql += QStringLiteral(" WHERE Vendor = ? AND Inactive <> 1 ORDER BY Name");
        binds << vendor;
        break;
    case ListMode::All: sql += QStringLiteral(" ORDER BY ID"); break;
    case ListMode::Active: sql += QStringLiteral(" WHERE Inactive <> 1 ORDER BY Name"); break;
    }
    db::RowReader q(sql, binds);
    // The views point into the reader's current row, so they stay valid only until the next
    // q.next(); this is why each() must not keep them.
    auto text = [&q](int col) {
        const QByteArrayView b = q.utf8(col);
        return QUtf8StringView(b.data(), b.size());
    };
    // One ListItem is reused for every row; each field is overwritten before each() is called, so
    // nothing from the previous row carries over.
    ListItem i;
    while (q.next()) {
        i.id = qint32(q.integer(0));
        i.name = text(1);
        i.description = text(2);
        i.inactive = !q.isNull(3) && q.integer(3) == 1;
        i.category = text(4);
        i.vendor = text(5);
        i.vendorPartNumber = text(6);
        i.factoryCost = amount(q, 7);
        i.landedCost = amount(q, 8);
        i.landedCostPrev = amount(q, 9);
        i.fobPrice = amount(q, 10);
        i.warehousePrice = amount(q, 11);
        i.weight = measure(q, 12);
        i.cubes = measure(q, 13);
        i.reorderPoint = whole(q, 14);
        each(i);
    }
}

std::vector<StockRow> stockRows(qint32 id)
{
    std::vector<StockRow> out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT Location, Quantity, SpokenFor, OnOrder FROM ItemLocation WHERE Item = ? "
                                          "ORDER BY Location"),
        {id});
    while (q.next())
        out.push_back({q.value(0).toString(), whole(q.value(1)), whole(q.value(2)), whole(q.value(3))});
    return out;
}

QStringList activeNames()
{
    // Only rows whose Inactive is exactly 0 are named; a null Inactive is left out.
    return db::column(QStringLiteral("SELECT Name FROM Item WHERE Inactive = 0 ORDER BY Name"));
}

} // namespace Items
