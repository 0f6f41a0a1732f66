#pragma once
// The item navigator's look-ups: stock rows of items by location and name, and the open sales
// order lines and open purchase orders of one item. Read only.

#include "platform/core/Money.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <functional>
#include <optional>
#include <vector>

namespace ItemSearch {

// Every item (inactive ones included), by name: the list of the part number criterion.
QStringList itemNames();

struct Criteria {
    QString location;     // exact location, empty for all
    QString itemName;     // exact item name, empty for all
    QString nameContains; // taken literally (no wildcards), any letter case
};

// One stock row of an item at a location (an empty optional: nothing stored). Its texts are
// UTF-8.
struct StockRow {
    qint32 itemId = 0;
    QUtf8StringView name, description;
    std::optional<Money> factoryCost, landedCost, fobPrice, warehousePrice;
    std::optional<double> cubes, weight;
    QUtf8StringView location;
    qint64 quantity = 0, spokenFor = 0, onOrder = 0;
};
// The stock rows that hold at least one figure other than 0, by item name, item and
// location, handed one by one to `row` (the row is only valid during the call).
void search(const Criteria &criteria, const std::function<void(const StockRow &)> &row);

// An order line of the item whose ordered and shipped quantities differ, whatever the
// order's status, by order and line.
struct OpenOrderLine {
    qint32 orderId = 0;
    QString orderNumber, customer, billToPhone;
    double qtyOpen = 0;               // ordered less shipped
    QString orderDate, shipDate, eta; // as stored: ISO dates or free texts
    QString status, salesType, terms, memo;
    std::optional<qint32> salesRep; // the rep's user number; none for an order without a rep
    std::optional<Money> subTotal, freight, miscellaneous, total;
};
std::vector<OpenOrderLine> openSalesOrderLines(qint32 item);
// Whether a line of an order of that status counts in an open total: a void order's lines
// are listed with their status, but nothing waits on them.
bool countsAsOpen(const QString &orderStatus);
// The same lines as a statement with the rep's name and the item number after the order
// columns; the item's sales order report reads it too.
QSqlQuery openSalesOrderLinesQuery(qint32 item);

// One row per line of the item on a purchase order whose status is "Open", by PO and line.
struct OpenPurchaseOrder {
    qint32 po = 0;
    QString vendor;
    QString poDate, shipDate, eta; // as stored: ISO dates or free texts
    QString status, shipToLocation;
    std::optional<Money> subtotal, freight, misc, total;
    std::optional<double> totalCubes, totalWeight;
};
std::vector<OpenPurchaseOrder> openPurchaseOrders(qint32 item);

} // namespace ItemSearch
