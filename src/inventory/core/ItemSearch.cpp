#include "inventory/core/ItemSearch.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "inventory/core/ItemColumns.h"

#include <QHash>

namespace ItemSearch {

namespace {

using ItemColumns::amount;
using ItemColumns::measure;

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
    if (!criteria.itemName.isEmpty()) {
        itemWhere += QStringLiteral(" AND Item.Name = ?");
        itemBinds << criteria.itemName;
    }
    if (!criteria.nameContains.isEmpty()) {
        itemWhere += QStringLiteral(" AND Item.Name LIKE ?") + QLatin1String(db::likeEscapeClause());
        itemBinds << QStringLiteral("%") + db::likeEscaped(criteria.nameContains) + QStringLiteral("%");
    }

    QHash<qint32, StockRow> items;
    {
        db::RowReader q(QStringLiteral("SELECT ID, Name, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Description, "
                                       "Cubes, Weight FROM Item WHERE 1 = 1")
                            + itemWhere + QStringLiteral(" ORDER BY ID"),
            itemBinds);
        while (q.next()) {
            const qint32 id = qint32(q.integer(0));
            StockRow &item = items[id];
            item.itemId = id;
            item.name = q.text(1);
            item.factoryCost = amount(q.value(2));
            item.landedCost = amount(q.value(3));
            item.fobPrice = amount(q.value(4));
            item.warehousePrice = amount(q.value(5));
            item.description = q.text(6);
            item.cubes = measure(q.value(7));
            item.weight = measure(q.value(8));
        }
    }
    if (items.isEmpty())
        return;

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
    QByteArray locationBytes;
    QString locationText;
    // The item's record itself carries each of its stock rows in turn.
    StockRow *item = nullptr;
    qint32 current = -1;
    while (q.next()) {
        const qint32 id = qint32(q.integer(0));
        if (id != current) {
            const auto it = items.find(id);
            if (it == items.end())
                continue;
            item = &it.value();
            current = id;
        }
        StockRow &r = *item;
        // Long searches repeat the same few location names: one text shared by their rows.
        const QByteArrayView location = q.utf8(1);
        if (location != locationBytes || locationText.isNull()) {
            locationBytes = location.toByteArray();
            locationText = QString::fromUtf8(locationBytes);
        }
        r.location = locationText;
        r.quantity = q.integer(2);
        r.spokenFor = q.integer(3);
        r.onOrder = q.integer(4);
        row(r);
    }
}

QSqlQuery openSalesOrderLinesQuery(qint32 item)
{
    return db::exec(QStringLiteral("SELECT Orders.ID, Orders.OrderNumber, Orders.Customer, Orders.BillToPhone, "
                                   "(OrderItems.Quantity - OrderItems.Shipped) AS QtyOpen, Orders.OrderDate, "
                                   "Orders.ShipDate, Orders.ETA, Orders.Terms, Orders.Status, Orders.Total, "
                                   "Orders.SalesType, Orders.SalesRep, Orders.SubTotal, Orders.Freight, "
                                   "Orders.Miscellaneous, Orders.Memo, %1.Name AS Username, OrderItems.Item "
                                   "FROM (Orders JOIN OrderItems ON Orders.ID = OrderItems.OrderID) "
                                   "LEFT JOIN %1 ON Orders.SalesRep = %1.ID "
                                   "WHERE (OrderItems.Quantity - OrderItems.Shipped) <> 0 AND OrderItems.Item = ? "
                                   "ORDER BY Orders.ID, OrderItems.ItemNumber")
                        .arg(db::ident(QStringLiteral("User"))),
        {item});
}

bool countsAsOpen(const QString &orderStatus)
{
    return orderStatus.compare(QLatin1String("Void"), Qt::CaseInsensitive) != 0;
}

std::vector<OpenOrderLine> openSalesOrderLines(qint32 item)
{
    std::vector<OpenOrderLine> out;
    QSqlQuery q = openSalesOrderLinesQuery(item);
    while (q.next()) {
        OpenOrderLine l;
        l.orderId = q.value(0).toInt();
        l.orderNumber = q.value(1).toString();
        l.customer = q.value(2).toString();
        l.billToPhone = q.value(3).toString();
        l.qtyOpen = q.value(4).toDouble();
        l.orderDate = q.value(5).toString();
        l.shipDate = q.value(6).toString();
        l.eta = q.value(7).toString();
        l.terms = q.value(8).toString();
        l.status = q.value(9).toString();
        l.total = amount(q.value(10));
        l.salesType = q.value(11).toString();
        l.salesRep = q.value(12).toString();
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
        p.totalCubes = measure(q.value(10));
        p.totalWeight = measure(q.value(11));
        p.status = q.value(12).toString();
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace ItemSearch
