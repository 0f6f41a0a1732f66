#include "customers/core/RetainedPrices.h"
#include "db/Database.h"
#include "db/RoundTrips.h"
#include "db/RowLocks.h"
#include "db/RowsWriter.h"
#include "db/UniqueNames.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/HeldNames.h"
#include "platform/core/Refusal.h"

#include <QSqlRecord>
#include <map>

namespace RetainedPrices {

namespace {

// "Regular" orders take the warehouse level; every other type the FOB level.
QString levelColumn(const QString &salesType)
{
    return salesType == QLatin1String("Regular") ? QStringLiteral("WarehousePrice") : QStringLiteral("FOBPrice");
}

std::optional<Money> price(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    return Money::fromVariant(v);
}

// Holds the customer's row of the item, stored or not, until the transaction ends.
void holdRow(const QString &customer, qint32 itemId)
{
    db::holdName(QStringLiteral("CustomerPriceHistory"), QStringLiteral("Customer, ItemID"),
        QStringLiteral("%1 %2").arg(itemId).arg(customer));
}

QVariant bindable(const std::optional<Money> &m)
{
    return m ? m->toVariant() : QVariant();
}

} // namespace

std::optional<Money> lookup(const QString &customer, qint32 itemId, const QString &salesType)
{
    const QVariant v = db::scalar(
        QStringLiteral("SELECT %1 FROM CustomerPriceHistory WHERE Customer = ? AND ItemID = ?").arg(levelColumn(salesType)),
        {customer, itemId});
    return v.isValid() ? price(v) : std::nullopt;
}

namespace {
void storePriceOnce(const QString &customer, qint32 itemId, const QString &column, Money value)
{
    const QString now = isoDateTime(Clock::now());
    db::Transaction tx;
    HeldNames::holdOrRefuse(HeldNames::Party::Customer, customer);
    // Another workstation setting it at once waits and then changes the row this one added, as
    // on the file, instead of adding it again.
    holdRow(customer, itemId);
    QSqlQuery q = db::exec(
        QStringLiteral("UPDATE CustomerPriceHistory SET %1 = ?, Modified = ? WHERE Customer = ? AND ItemID = ?").arg(column),
        {value.toVariant(), now, customer, itemId});
    if (q.numRowsAffected() <= 0)
        db::exec(
            QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, %1, Modified) VALUES (?, ?, ?, ?)").arg(column),
            {customer, itemId, value.toVariant(), now});
    tx.commit();
}
} // namespace

void storePrice(const QString &customer, qint32 itemId, const QString &salesType, Money value)
{
    const QString column = levelColumn(salesType);
    for (int run = 0;; ++run) {
        try {
            storePriceOnce(customer, itemId, column, value);
            return;
        } catch (const db::Error &e) {
            // The row added at another workstation in between, past the hold: run again, this
            // later price then changes it, as on the file. Inside a caller's transaction the
            // caller's work would have to run again: refused in words there.
            if (!db::isDuplicateKey(e))
                throw;
            if (run > 0 || db::inTransaction())
                throw changedElsewhere(QStringLiteral("customer's price list"), QLatin1String(kChangedTitle));
        }
    }
}

QStringList customerNames()
{
    return db::column(QStringLiteral("SELECT Name FROM Customer WHERE RetainItemPrice <> 0 AND Inactive = 0 ORDER BY Name"));
}

std::vector<PriceRow> list(const QString &customer)
{
    const auto rows = db::rows(
        QStringLiteral("SELECT h.ItemID AS RowItemID, i.ID AS ItemID, i.Name AS ItemName, i.Description AS Description, "
                       "h.WarehousePrice AS CustomerPriceHistoryWarehousePrice, h.FOBPrice AS CustomerPriceHistoryFOBPrice, "
                       "i.WarehousePrice AS ItemWarehousePrice, i.FOBPrice AS ItemFOBPrice, h.Modified AS Modified "
                       "FROM CustomerPriceHistory h LEFT JOIN Item i ON h.ItemID = i.ID "
                       "WHERE h.Customer = ? ORDER BY i.Name, h.ItemID"),
        {customer});
    std::vector<PriceRow> out;
    out.reserve(rows.size());
    for (const QSqlRecord &r : rows) {
        PriceRow p;
        p.itemId = r.value(0).toInt();
        p.itemFound = !r.value(1).isNull();
        p.itemName = r.value(2).toString();
        p.description = r.value(3).toString();
        p.customerWarehousePrice = price(r.value(4));
        p.customerFobPrice = price(r.value(5));
        p.itemWarehousePrice = price(r.value(6));
        p.itemFobPrice = price(r.value(7));
        p.modified = fromIsoDateTime(r.value(8));
        out.push_back(std::move(p));
    }
    return out;
}

std::optional<PriceRow> newRow(const QString &itemName)
{
    const QSqlRecord r = db::uniquenames::findRow(db::uniquenames::Kind::Item, itemName,
        QStringLiteral("SELECT ID, Name, Description, WarehousePrice, FOBPrice FROM Item"));
    if (r.isEmpty())
        return std::nullopt;
    PriceRow p;
    p.itemId = r.value(0).toInt();
    p.itemFound = true;
    p.itemName = r.value(1).toString();
    p.description = r.value(2).toString();
    p.itemWarehousePrice = price(r.value(3));
    p.itemFobPrice = price(r.value(4));
    p.customerWarehousePrice = p.itemWarehousePrice;
    p.customerFobPrice = p.itemFobPrice;
    p.modified = Clock::now();
    return p;
}

namespace {
// A customer's row as stored now: its two prices and when they were set.
struct StoredPrice {
    std::optional<Money> warehousePrice, fobPrice;
    QDateTime modified;
    bool operator==(const StoredPrice &) const = default;
};

std::optional<StoredPrice> storedPrice(const QString &customer, qint32 itemId)
{
    const QSqlRecord r = db::firstRowCached(
        QStringLiteral("SELECT WarehousePrice, FOBPrice, Modified FROM CustomerPriceHistory WHERE Customer = ? AND ItemID = ?"),
        {customer, itemId});
    if (r.isEmpty())
        return std::nullopt;
    return StoredPrice{price(r.value(0)), price(r.value(1)), fromIsoDateTime(r.value(2))};
}
} // namespace

void save(const QString &customer, const std::vector<PriceRow> &loaded, const std::vector<PriceInput> &rows)
{
    std::map<qint32, const PriceRow *> before;
    for (const PriceRow &r : loaded)
        before[r.itemId] = &r;
    std::map<qint32, const PriceInput *> after;
    for (const PriceInput &p : rows)
        after[p.itemId] = &p;

    const QString now = isoDateTime(Clock::now());
    db::Transaction tx;
    // The customer first: renamed meanwhile, its rows would be stored under a name nobody has.
    HeldNames::holdOrRefuse(HeldNames::Party::Customer, customer);
    // The rows it adds, in item order: one added at another workstation meanwhile is found below.
    for (const auto &[item, input] : after)
        if (!before.contains(item))
            holdRow(customer, item);
    // On a server the rows it compares, so that no other save changes them in between.
    db::RowsWriter locks = db::RowsWriter::lock(
        QStringLiteral("CustomerPriceHistory"), {QStringLiteral("Customer"), QStringLiteral("ItemID")});
    for (const auto &[item, row] : before)
        locks.add({customer, item});
    for (const auto &[item, input] : after)
        if (!before.contains(item))
            locks.add({customer, item});
    locks.flush();

    const Refusal changed = changedElsewhere(QStringLiteral("customer's price list"), QLatin1String(kChangedTitle));
    for (const auto &[item, row] : before) {
        const auto given = after.find(item);
        const bool untouched = given != after.end() && given->second->warehousePrice == row->customerWarehousePrice
                               && given->second->fobPrice == row->customerFobPrice;
        if (untouched)
            continue;
        const std::optional<StoredPrice> stored = storedPrice(customer, item);
        const StoredPrice asLoaded{row->customerWarehousePrice, row->customerFobPrice, row->modified};
        if (given == after.end()) {
            // Gone already is what the user asked for.
            if (!stored)
                continue;
            if (*stored != asLoaded)
                throw changed;
            db::execCached(QStringLiteral("DELETE FROM CustomerPriceHistory WHERE Customer = ? AND ItemID = ?"), {customer, item});
            continue;
        }
        if (!stored || *stored != asLoaded)
            throw changed;
        db::execCached(QStringLiteral("UPDATE CustomerPriceHistory SET WarehousePrice = ?, FOBPrice = ?, Modified = ? "
                                      "WHERE Customer = ? AND ItemID = ?"),
            {bindable(given->second->warehousePrice), bindable(given->second->fobPrice), now, customer, item});
    }
    for (const auto &[item, input] : after) {
        if (before.contains(item))
            continue;
        if (storedPrice(customer, item))
            throw changed;
        try {
            db::execCached(QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice, "
                                          "Modified) VALUES (?, ?, ?, ?, ?)"),
                {customer, item, bindable(input->warehousePrice), bindable(input->fobPrice), now});
        } catch (const db::Error &e) {
            // Added at another workstation in between, past the hold.
            if (db::isDuplicateKey(e))
                throw changed;
            throw;
        }
    }
    tx.commit();
}

} // namespace RetainedPrices
