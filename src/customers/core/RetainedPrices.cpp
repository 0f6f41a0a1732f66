#include "customers/core/RetainedPrices.h"
#include "db/Database.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"

#include <QSqlRecord>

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

void storePrice(const QString &customer, qint32 itemId, const QString &salesType, Money value)
{
    const QString column = levelColumn(salesType);
    const QString now = isoDateTime(Clock::now());
    db::Transaction tx;
    QSqlQuery q = db::exec(
        QStringLiteral("UPDATE CustomerPriceHistory SET %1 = ?, Modified = ? WHERE Customer = ? AND ItemID = ?").arg(column),
        {value.toVariant(), now, customer, itemId});
    if (q.numRowsAffected() <= 0)
        db::exec(
            QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, %1, Modified) VALUES (?, ?, ?, ?)").arg(column),
            {customer, itemId, value.toVariant(), now});
    tx.commit();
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
    const QSqlRecord r = db::firstRow(
        db::limitOne(
            QStringLiteral("SELECT ID, Name, Description, WarehousePrice, FOBPrice FROM Item WHERE Name = ? ORDER BY ID")),
        {itemName});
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

void replaceAll(const QString &customer, const std::vector<PriceInput> &rows)
{
    db::Transaction tx;
    db::exec(QStringLiteral("DELETE FROM CustomerPriceHistory WHERE Customer = ?"), {customer});
    const QString sql = QStringLiteral(
        "INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice, Modified) VALUES (?, ?, ?, ?, ?)");
    for (const PriceInput &p : rows)
        db::execCached(sql, {customer, p.itemId, bindable(p.warehousePrice), bindable(p.fobPrice), isoDateTime(Clock::now())});
    tx.commit();
}

} // namespace RetainedPrices
