#include "inventory/core/ItemSearch.h"
#include "db/Database.h"

namespace ItemSearch {

namespace {
QStringList names(const QString &sql)
{
    QStringList out;
    QSqlQuery q = db::exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}
} // namespace

QStringList locationNames()
{
    return names(QStringLiteral("SELECT Name FROM Location ORDER BY Name"));
}

QStringList itemNames()
{
    return names(QStringLiteral("SELECT Name FROM Item ORDER BY Name"));
}

std::vector<StockRow> search(const Criteria &criteria)
{
    QString sql = QStringLiteral(
        "SELECT Item.ID, Item.Name, Item.FactoryCost, ItemLocation.SpokenFor, Item.LandedCost, Item.FOBPrice, "
        "Item.WarehousePrice, Item.Description, ItemLocation.Location, ItemLocation.Quantity, ItemLocation.OnOrder, "
        "Item.Cubes, Item.Weight FROM Item JOIN ItemLocation ON Item.ID = ItemLocation.Item "
        "WHERE (COALESCE(ItemLocation.Quantity, 0) <> 0 OR COALESCE(ItemLocation.SpokenFor, 0) <> 0 "
        "OR COALESCE(ItemLocation.OnOrder, 0) <> 0)");
    QVariantList binds;
    if (!criteria.location.isEmpty()) {
        sql += QStringLiteral(" AND ItemLocation.Location = ?");
        binds << criteria.location;
    }
    if (!criteria.itemName.isEmpty()) {
        sql += QStringLiteral(" AND Item.Name = ?");
        binds << criteria.itemName;
    }
    if (!criteria.nameContains.isEmpty()) {
        sql += QStringLiteral(" AND Item.Name LIKE ?") + QLatin1String(db::likeEscapeClause());
        binds << QStringLiteral("%") + db::likeEscaped(criteria.nameContains) + QStringLiteral("%");
    }
    sql += QStringLiteral(" ORDER BY Item.Name, ItemLocation.Location");

    std::vector<StockRow> out;
    QSqlQuery q = db::exec(sql, binds);
    while (q.next()) {
        StockRow r;
        r.itemId = q.value(0).toInt();
        r.name = q.value(1).toString();
        r.factoryCost = q.value(2).toString();
        r.spokenFor = q.value(3).toString();
        r.landedCost = q.value(4).toString();
        r.fobPrice = q.value(5).toString();
        r.warehousePrice = q.value(6).toString();
        r.description = q.value(7).toString();
        r.location = q.value(8).toString();
        r.quantity = q.value(9).toString();
        r.onOrder = q.value(10).toString();
        r.cubes = q.value(11).toString();
        r.weight = q.value(12).toString();
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<QSqlRecord> openSalesOrderLines(qint32 item)
{
    return db::rows(QStringLiteral("SELECT Orders.ID, Orders.OrderNumber, Orders.Customer, Orders.BillToPhone, "
                                   "(OrderItems.Quantity - OrderItems.Shipped) AS QtyOpen, Orders.OrderDate, Orders.ShipDate, "
                                   "Orders.ETA, Orders.Terms, Orders.Status, Orders.Total, Orders.SalesType, Orders.SalesRep, "
                                   "Orders.SubTotal, Orders.Freight, Orders.Miscellaneous, Orders.Memo, %1.Name AS Username, "
                                   "OrderItems.Item FROM Orders JOIN OrderItems ON Orders.ID = OrderItems.OrderID "
                                   "LEFT JOIN %1 ON Orders.SalesRep = %1.ID "
                                   "WHERE (OrderItems.Quantity - OrderItems.Shipped) <> 0 AND OrderItems.Item = ? "
                                   "ORDER BY Orders.ID, OrderItems.ItemNumber")
                        .arg(db::ident(QStringLiteral("User"))),
                    {item});
}

std::vector<QSqlRecord> openPurchaseOrders(qint32 item)
{
    return db::rows(QStringLiteral("SELECT PurchaseOrder.PO, PurchaseOrder.Vendor, PurchaseOrder.PODate, PurchaseOrder.ShipDate, "
                                   "PurchaseOrder.ETA, PurchaseOrder.ShipToLocation, PurchaseOrder.SubTotal AS Subtotal, "
                                   "PurchaseOrder.Freight, PurchaseOrder.Misc, PurchaseOrder.Total, PurchaseOrder.TotalCubes, "
                                   "PurchaseOrder.TotalWeight, PurchaseOrder.Status FROM PurchaseOrder "
                                   "JOIN PurchaseOrderItems ON PurchaseOrder.PO = PurchaseOrderItems.PO "
                                   "WHERE PurchaseOrder.Status = 'Open' AND PurchaseOrderItems.Item = ? "
                                   "ORDER BY PurchaseOrder.PO, PurchaseOrderItems.ItemNumber"),
                    {item});
}

} // namespace ItemSearch
