#pragma once
// A customer's own item prices (CustomerPriceHistory): one row per customer and item, with a
// price for "Regular" sales orders (WarehousePrice) and one for every other sales type (FOBPrice).

#include "platform/core/Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace RetainedPrices {

// Order entry: the customer's price of the item on a sales order of that type; nothing when
// there is no row or the row has no price at that level (the item's own price then stands).
std::optional<Money> lookup(const QString &customer, qint32 itemId, const QString &salesType);
// Order entry: stores one price, at the level of that sales type, in the customer's row of the
// item (added when missing); the other level stays as it is. Modified becomes now. A row another
// workstation adds meanwhile is changed, the later price staying, as on the file. Refused
// (HeldNames::renamedElsewhere) when no customer is stored under the name.
void storePrice(const QString &customer, qint32 itemId, const QString &salesType, Money price);

// The names of the active customers that keep their own prices, in name order.
QStringList customerNames();

// One row of a customer's price list with its item's own prices.
struct PriceRow {
    qint32 itemId = 0;      // the row's own ItemID
    bool itemFound = false; // false: the item was deleted since
    QString itemName, description;
    std::optional<Money> customerWarehousePrice, customerFobPrice;
    std::optional<Money> itemWarehousePrice, itemFobPrice;
    QDateTime modified;
};
// The customer's rows, each with its item (a row whose item is gone included), by item name.
std::vector<PriceRow> list(const QString &customer);
// The item the name finds (db::uniquenames::findRow) with its own prices, as a new row of a price
// list starts.
std::optional<PriceRow> newRow(const QString &itemName);

// What the price list stores for one item.
struct PriceInput {
    qint32 itemId = 0;
    std::optional<Money> warehousePrice, fobPrice; // empty: stored empty
};
inline const char *kChangedTitle = "Customer Price History Changed";
// Stores what the window changed against the rows it loaded (list()), in one transaction: rows
// added, rows whose prices differ from the loaded ones (each with Modified now) and loaded rows
// no longer given (deleted). Rows given as loaded are not written and keep their Modified, and
// rows stored since the load are left alone. Refused with changedElsewhere ("Customer Price
// History Changed"), nothing stored, where a row it would add, change or delete was stored or
// changed since the load, and (HeldNames::renamedElsewhere) when no customer is stored under
// the name (renamed at another workstation since the window loaded it). Throws db::Error.
void save(const QString &customer, const std::vector<PriceRow> &loaded, const std::vector<PriceInput> &rows);

} // namespace RetainedPrices
