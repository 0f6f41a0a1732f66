/*
 * Reads the item navigator's data from the database. search reads the matching items' own columns
 * once into ItemFacts, sorted by ID, with their name and description bytes packed into one shared
 * byte store. It then streams the stock rows joined to Item under the same item filters, finds
 * each new item by binary search, and hands one reused StockRow to the callback. The record's text
 * views point into that store and into the reader's current row, so they hold only during the
 * call. The order and purchase order readers turn each result row into a record, reading money and
 * measure columns through ItemColumns so that an empty column stays empty.
 */
#include "inventory/core/ItemSearch.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "inventory/core/ItemColumns.h"

#include <algorithm>

namespace ItemSearch {

namespace {

using ItemColumns::amount;
using ItemColumns::measure;

// What the stock rows of an item show of the item itself, its texts in one store of all items'.
struct ItemFacts {
    qint32 id = 0;
    // Offsets into the shared text store plus lengths, not pointers: appending to the store can
    // move its bytes, so views are made only after every item is read.
    qsizetype name = 0, nameSize = 0, description = 0, descriptionSize = 0;
    std::optional<Money> factoryCost, landedCost, fobPrice, warehousePrice;
    std::optional<double> cubes, weight;
};

// Appends text to the store and returns where it starts; with a 10-byte store, a 4-byte name is
// kept at offset 10 and the store grows to 14.
qsizetype keep(QByteArray &store, QByteArrayView text)
{
    const qsizetype at = store.size();
    store.append(text.data(), text.size());
    return at;
}

} // namespace

QStringList itemNames()
{
    return db::column(QStringLiteral("SELECT Name FROM Item ORDER BY Name"));
}

void search(const Criteria &criteria, const std::function<void(const StockRow &)> &row)
{
    // The item columns are read once per item, the stock rows with only their own columns:
    // long searches read far less than the joined rows would carry.
    QString itemWhere;
    QVariantList itemBinds;
    // Both queries use itemWhere and itemBinds; in the second query the item binds follow the
    // location's, in the same order as their placeholders.
    if (!criteria.itemName.isEmpty()) {
        itemWhere += QStringLiteral(" AND Item.Name = ?");
        itemBinds << criteria.itemName;
    }
    if (!criteria.nameContains.isEmpty()) {
        // The text is escaped so its own LIKE wildcards match literally, then wrapped in % so it
        // may appear anywhere in the name.
        itemWhere += QStringLiteral(" AND Item.Name LIKE ?") + QLatin1String(db::likeEscapeClause());
        itemBinds << QStringLiteral("%") + db::likeEscaped(criteria.nameContains) + QStringLiteral("%");
    }

    std::vector<ItemFacts> items;
    QByteArray texts;
    {
        db::RowReader q(QStringLiteral("SELECT ID, Name, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Description, "
                                       "Cubes, Weight FROM Item WHERE 1 = 1")
                            + itemWhere + QStringLiteral(" ORDER BY ID"),
            itemBinds);
        while (q.next()) {
            ItemFacts &item = items.emplace_back();
            item.id = qint32(q.integer(0));
            const QByteArrayView name = q.utf8(1);
            item.name = keep(texts, name);
            item.nameSize = name.size();
            item.factoryCost = amount(q, 2);
            item.landedCost = amount(q, 3);
            item.fobPrice = amount(q, 4);
            item.warehousePrice = amount(q, 5);
            const QByteArrayView description = q.utf8(6);
            item.description = keep(texts, description);
            item.descriptionSize = description.size();
            item.cubes = measure(q, 7);
            item.weight = measure(q, 8);
        }
    }
    // With no matching item, no stock row can match either, so the second query is skipped.
    if (items.empty())
        return;
    // Found by number: SQLite reads them in that order already.
    auto byId = [](const ItemFacts &a, const ItemFacts &b) { return a.id < b.id; };
    // lower_bound below needs the items ordered by ID; checking first leaves the usual
    // already-sorted case at one linear pass.
    if (!std::is_sorted(items.begin(), items.end(), byId))
        std::sort(items.begin(), items.end(), byId);

    // Items outermost in the order of the name index (name, then number), each item's stock
    // rows in the order of their own (item, location) index: SQLite sorts nothing.
    QString sql = QStringLiteral(
        "SELECT ItemLocation.Item, ItemLocation.Location, ItemLocation.Quantity, ItemLocation.SpokenFor, "
        "ItemLocation.OnOrder FROM Item CROSS JOIN ItemLocation WHERE Item.ID = ItemLocation.Item "
        "AND (COALESCE(ItemLocation.Quantity, 0) <> 0 OR COALESCE(ItemLocation.SpokenFor, 0) <> 0 "
        "OR COALESCE(ItemLocation.OnOrder, 0) <> 0)");
    QVariantList binds;
    if (!criteria.location.isEmpty()) {
        sql += QStringLiteral(" AND ItemLocation.Location = ?");
        binds << criteria.location;
    }
    sql += itemWhere + QStringLiteral(" ORDER BY Item.Name, Item.ID, ItemLocation.Location");
    binds += itemBinds;

    db::RowReader q(sql, binds);
    // One record carries each stock row in turn; the item's own columns change with the item.
    StockRow r;
    // Starting at -1 makes the first row count as a new item, so its facts are looked up before it
    // is handed on.
    r.itemId = -1;
    bool known = false;
    while (q.next()) {
        const qint32 id = qint32(q.integer(0));
        // Rows arrive grouped by item, so the look-up and the copying of the item's columns happen
        // once per item rather than once per stock row.
        if (id != r.itemId) {
            r.itemId = id;
            ItemFacts key;
            key.id = id;
            const auto it = std::lower_bound(items.begin(), items.end(), key, byId);
            // A stock row whose item was not among those read by the first query is skipped, and
            // so are the rest of that item's rows.
            known = it != items.end() && it->id == id;
            if (known) {
                r.name = QUtf8StringView(texts.constData() + it->name, it->nameSize);
                r.description = QUtf8StringView(texts.constData() + it->description, it->descriptionSize);
                r.factoryCost = it->factoryCost;
                r.landedCost = it->landedCost;
                r.fobPrice = it->fobPrice;
                r.warehousePrice = it->warehousePrice;
                r.cubes = it->cubes;
                r.weight = it->weight;
            }
        }
        if (!known)
            continue;
        // This view points into the reader's current row, which the next call to next() replaces.
        const QByteArrayView location = q.utf8(1);
        r.location = QUtf8StringView(location.data(), location.size());
        r.quantity = q.integer(2);
        r.spokenFor = q.integer(3);
        r.onOrder = q.integer(4);
        // The same record is passed for every row; a callback that keeps anything must copy it.
        row(r);
    }
}

QSqlQuery openSalesOrderLinesQuery(qint32 item)
{
    // The quantity and the shipped mark as every reader reads them (db::storedNumberOf,
    // db::storedUnitsOf).
    return db::exec(QStringLiteral("SELECT Orders.ID, Orders.OrderNumber, Orders.Customer, Orders.BillToPhone, "
                                   "(%2 - %3) AS QtyOpen, Orders.OrderDate, "
                                   "Orders.ShipDate, Orders.ETA, Orders.Terms, Orders.Status, Orders.Total, "
                                   "Orders.SalesType, Orders.SalesRep, Orders.SubTotal, Orders.Freight, "
                                   "Orders.Miscellaneous, Orders.Memo, %1.Name AS Username, OrderItems.Item "
                                   "FROM (Orders JOIN OrderItems ON Orders.ID = OrderItems.OrderID) "
                                   "LEFT JOIN %1 ON Orders.SalesRep = %1.ID "
                                   "WHERE (%2 - %3) <> 0 AND OrderItems.Item = ? "
                                   "ORDER BY Orders.ID, OrderItems.ItemNumber")
                        .arg(db::ident(QStringLiteral("User")), db::storedNumberOf(QStringLiteral("OrderItems.Quantity")),
                            db::storedUnitsOf(QStringLiteral("OrderItems.Shipped"))),
        {item});
}

bool countsAsOpen(const QString &orderStatus)
{
    // Any status other than Void, in any letter case, counts as open, an empty status included.
    return orderStatus.compare(QLatin1String("Void"), Qt::CaseInsensitive) != 0;
}

std::vector<OpenOrderLine> openSalesOrderLines(qint32 item)
{
    // An order holding the item on several open lines yields one record per line.
    std::vector<OpenOrderLine> out;
    QSqlQuery q = openSalesOrderLinesQuery(item);
    while (q.next()) {
        OpenOrderLine l;
        l.orderId = q.value(0).toInt();
        l.orderNumber = q.value(1).toString();
        l.customer = q.value(2).toString();
        l.billToPhone = q.value(3).toString();
        // Read as a double because the open quantity is the difference of the stored quantity
        // expressions, which need not be whole.
        l.qtyOpen = q.value(4).toDouble();
        l.orderDate = q.value(5).toString();
        l.shipDate = q.value(6).toString();
        l.eta = q.value(7).toString();
        l.terms = q.value(8).toString();
        l.status = q.value(9).toString();
        // amount leaves a null or empty stored total unset rather than 0.
        l.total = amount(q.value(10));
        l.salesType = q.value(11).toString();
        // A null number reads as 0 on the server and as nothing on the file: asked as null.
        if (const QVariant rep = q.value(12); !rep.isNull())
            l.salesRep = qint32(rep.toLongLong());
        l.subTotal = amount(q.value(13));
        l.freight = amount(q.value(14));
        l.miscellaneous = amount(q.value(15));
        l.memo = q.value(16).toString();
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<OpenPurchaseOrder> openPurchaseOrders(qint32 item)
{
    // A purchase order holding the item on several lines yields one record per line; only a status
    // stored exactly as Open is matched.
    std::vector<OpenPurchaseOrder> out;
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT PurchaseOrder.PO, PurchaseOrder.Vendor, PurchaseOrder.PODate, "
                       "PurchaseOrder.ShipDate, PurchaseOrder.ETA, PurchaseOrder.ShipToLocation, "
                       "PurchaseOrder.SubTotal, PurchaseOrder.Freight, PurchaseOrder.Misc, PurchaseOrder.Total, "
                       "PurchaseOrder.TotalCubes, PurchaseOrder.TotalWeight, PurchaseOrder.Status "
                       "FROM PurchaseOrder JOIN PurchaseOrderItems ON PurchaseOrder.PO = PurchaseOrderItems.PO "
                       "WHERE PurchaseOrder.Status = 'Open' AND PurchaseOrderItems.Item = ? "
                       "ORDER BY PurchaseOrder.PO, PurchaseOrderItems.ItemNumber"),
        {item});
    while (q.next()) {
        OpenPurchaseOrder p;
        p.po = q.value(0).toInt();
        p.vendor = q.value(1).toString();
        p.poDate = q.value(2).toString();
        p.shipDate = q.value(3).toString();
        p.eta = q.value(4).toString();
        p.shipToLocation = q.value(5).toString();
        p.subtotal = amount(q.value(6));
        p.freight = amount(q.value(7));
        p.misc = amount(q.value(8));
        p.total = amount(q.value(9));
        // The totals of cubes and weight read as nothing when null or not a number, so a window
        // can show them empty.
        p.totalCubes = measure(q.value(10));
        p.totalWeight = measure(q.value(11));
        p.status = q.value(12).toString();
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace ItemSearch
