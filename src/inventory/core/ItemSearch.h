#pragma once
// The item navigator's look-ups: stock rows of items by location and name, and the open sales
// order lines and open purchase orders of one item. Read only.

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ItemSearch {

// Every item (inactive ones included), by name: the list of the part number criterion.
QStringList itemNames();

struct Criteria {
    QString location;       // exact location, empty for all
    QString itemName;       // exact item name, empty for all
    QString nameContains;   // taken literally (no wildcards), any letter case
};

// One stock row of an item at a location; the values as stored, as text (empty when empty).
struct StockRow {
    qint32 itemId = 0;
    QString name, description;
    QString factoryCost, landedCost, fobPrice, warehousePrice;
    QString location;
    QString quantity, spokenFor, onOrder;
    QString cubes, weight;
    qint64 available = 0;   // on hand less committed
};
// The stock rows that hold at least one figure other than 0, by item name and location,
// handed one by one to `row` (the row is only valid during the call).
void search(const Criteria &criteria, const std::function<void(const StockRow &)> &row);

// The item's order lines whose ordered and shipped quantities differ, whatever the order's
// status: Orders.ID, OrderNumber, Customer, BillToPhone, QtyOpen, OrderDate, ShipDate, ETA,
// Terms, Status, Total, SalesType, SalesRep, SubTotal, Freight, Miscellaneous, Memo,
// Username (the sales rep's name), Item.
std::vector<QSqlRecord> openSalesOrderLines(qint32 item);

// One row per line of the item on a purchase order whose status is "Open": PO, Vendor,
// PODate, ShipDate, ETA, ShipToLocation, Subtotal, Freight, Misc, Total, TotalCubes,
// TotalWeight, Status.
std::vector<QSqlRecord> openPurchaseOrders(qint32 item);

} // namespace ItemSearch
