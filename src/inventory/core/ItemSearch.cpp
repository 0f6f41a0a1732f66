#include "inventory/core/ItemSearch.h"
#include "db/Database.h"

#include <QHash>

namespace ItemSearch {

namespace {
// Long searches repeat the same few location names and small figures: each text is made
// once and shared by the rows, which keeps a long result small.
class SharedTexts {
public:
    QString number(const QVariant &v)
    {
        const int type = v.typeId();
        if (type != QMetaType::LongLong && type != QMetaType::Int)
            return v.toString();
        const qint64 n = v.toLongLong();
        auto it = m_numbers.constFind(n);
        if (it == m_numbers.cend())
            it = m_numbers.insert(n, QString::number(n));
        return *it;
    }
    QString text(const QVariant &v)
    {
        const QString t = v.toString();
        auto it = m_texts.constFind(t);
        if (it == m_texts.cend())
            it = m_texts.insert(t, t);
        return *it;
    }

private:
    QHash<qint64, QString> m_numbers;
    QHash<QString, QString> m_texts;
};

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
        QSqlQuery q = db::exec(QStringLiteral("SELECT ID, Name, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Description, "
                                              "Cubes, Weight FROM Item WHERE 1 = 1")
                                   + itemWhere,
                               itemBinds);
        while (q.next()) {
            StockRow &item = items[q.value(0).toInt()];
            item.itemId = q.value(0).toInt();
            item.name = q.value(1).toString();
            item.factoryCost = q.value(2).toString();
            item.landedCost = q.value(3).toString();
            item.fobPrice = q.value(4).toString();
            item.warehousePrice = q.value(5).toString();
            item.description = q.value(6).toString();
            item.cubes = q.value(7).toString();
            item.weight = q.value(8).toString();
        }
    }
    if (items.isEmpty())
        return;

    // Items outermost, so the name index gives the order and only each item's few stock
    // rows are sorted by location.
    QString sql = QStringLiteral("SELECT ItemLocation.Item, ItemLocation.Location, ItemLocation.Quantity, ItemLocation.SpokenFor, "
                                 "ItemLocation.OnOrder FROM Item CROSS JOIN ItemLocation WHERE Item.ID = ItemLocation.Item "
                                 "AND (COALESCE(ItemLocation.Quantity, 0) <> 0 OR COALESCE(ItemLocation.SpokenFor, 0) <> 0 "
                                 "OR COALESCE(ItemLocation.OnOrder, 0) <> 0)");
    QVariantList binds;
    if (!criteria.location.isEmpty()) {
        sql += QStringLiteral(" AND ItemLocation.Location = ?");
        binds << criteria.location;
    }
    sql += itemWhere + QStringLiteral(" ORDER BY Item.Name, ItemLocation.Location");
    binds += itemBinds;

    QSqlQuery q = db::exec(sql, binds);
    SharedTexts shared;
    StockRow r;
    qint32 current = -1;
    while (q.next()) {
        const qint32 id = q.value(0).toInt();
        if (id != current) {
            const auto it = items.constFind(id);
            if (it == items.cend())
                continue;
            r = *it;
            current = id;
        }
        r.location = shared.text(q.value(1));
        const QVariant quantity = q.value(2), spokenFor = q.value(3);
        r.quantity = shared.number(quantity);
        r.spokenFor = shared.number(spokenFor);
        r.onOrder = shared.number(q.value(4));
        r.available = quantity.toLongLong() - spokenFor.toLongLong();
        row(r);
    }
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
