#include "shell/core/DbMaintenance.h"
#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/OrderStatus.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Format.h"
#include "platform/core/Money.h"

#include <QSet>
#include <QSqlQuery>
#include <vector>

namespace DbMaintenance {

namespace {

qint64 skipOneNumber(const QString &table)
{
    db::Transaction tx;
    const qint64 id = db::insert(table, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::ident(table)));
    // Delete the row just added by its number, never "the last row".
    db::exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(db::ident(table)), {id});
    tx.commit();
    return id;
}

} // namespace

void updateOrderItemCosts(const QDate &from, const QDate &to)
{
    // A stored date may carry a time of day; everything before the day after "to" is in.
    struct Line {
        QVariant orderId, itemNumber;
        QVariant cost;
        double quantity = 0;
        QVariant storedEach, storedExt;
    };
    std::vector<Line> lines;
    const QString select = QStringLiteral(
        "SELECT oi.OrderID, oi.ItemNumber, oi.Quantity, "
        "CASE WHEN o.SalesType = 'Container' THEN it.FactoryCost ELSE it.LandedCost END, oi.CostEach, oi.CostExt "
        "FROM OrderItems oi INNER JOIN Orders o ON oi.OrderID = o.ID "
        "LEFT JOIN Item it ON oi.Item = it.ID "
        "WHERE o.OrderDate >= ? AND o.OrderDate < ? AND o.SalesType IN ('Container', 'Regular') "
        "ORDER BY o.OrderDate, o.ID, oi.ItemNumber");
    db::Transaction tx;
    {
        QSqlQuery q = db::exec(select, {isoDate(from), isoDate(to.addDays(1))});
        while (q.next()) {
            Line l;
            l.orderId = q.value(0);
            l.itemNumber = q.value(1);
            l.quantity = q.value(2).isNull() ? 0.0 : q.value(2).toDouble();
            l.cost = q.value(3);
            l.storedEach = q.value(4);
            l.storedExt = q.value(5);
            lines.push_back(l);
        }
    }
    const QString write = QStringLiteral("UPDATE OrderItems SET CostEach = ?, CostExt = ? WHERE OrderID = ? AND ItemNumber = ?");
    // Costs are what order entry shows and writes: the orders whose costs change take a change
    // number, so that their open windows refuse instead of writing the old costs back.
    QSet<qint64> changed;
    for (const Line &l : lines) {
        if (l.cost.isNull()) {
            // No such item (or no cost): the line gets no cost, as a join onto nothing gives.
            db::execCached(write, {QVariant(), QVariant(), l.orderId, l.itemNumber});
            if (!l.storedEach.isNull() || !l.storedExt.isNull())
                changed.insert(l.orderId.toLongLong());
            continue;
        }
        const Money each = Money::fromVariant(l.cost);
        const Money ext = each.times(l.quantity);
        db::execCached(write, {each.toVariant(), ext.toVariant(), l.orderId, l.itemNumber});
        if (l.storedEach.isNull() || l.storedExt.isNull() || Money::fromVariant(l.storedEach) != each
            || Money::fromVariant(l.storedExt) != ext)
            changed.insert(l.orderId.toLongLong());
    }
    if (!changed.isEmpty()) {
        const qint64 change = db::nextChangeNumber();
        for (const qint64 id : std::as_const(changed))
            db::execCached(QStringLiteral("UPDATE Orders SET ChangeNumber = ?, EditNumber = ? WHERE ID = ?"), {change, change, id});
    }
    tx.commit();
}

qint64 addOneToInvoice()
{
    return skipOneNumber(QStringLiteral("Invoice"));
}

qint64 addOneToPackingSlip()
{
    return skipOneNumber(QStringLiteral("Shipment"));
}

QList<qint64> voidOrderList()
{
    // An INI value with commas comes back as a list; a single number as text.
    const QVariant v = AppSettings::value(QStringLiteral("Maintenance/VoidOrders"));
    QStringList parts;
    if (v.typeId() == QMetaType::QStringList)
        parts = v.toStringList();
    else
        parts = v.toString().split(QLatin1Char(','));
    QList<qint64> out;
    for (const QString &p : parts) {
        bool ok = false;
        const qint64 n = p.trimmed().toLongLong(&ok);
        if (ok && n > 0)
            out << n;
    }
    return out;
}

void updateOrderStatus(const QList<qint64> &voidOrders)
{
    db::Transaction tx;
    OrderStatus::updateAll();
    if (!voidOrders.isEmpty()) {
        // A void is no status the rule derives: an order window open on it refuses to save
        // rather than store its own status over it.
        const qint64 change = db::nextChangeNumber();
        for (qint64 id : voidOrders)
            db::execCached(QStringLiteral("UPDATE Orders SET Status = 'Void', ChangeNumber = ?, EditNumber = ? WHERE ID = ?"),
                {change, change, id});
    }
    tx.commit();
}

void rebuildSpokenFor()
{
    struct Group {
        qint32 item = 0;
        QString location;
        qint64 notShipped = 0;
    };
    auto key = [](qint64 item, const QString &location) {
        return QString::number(item) + QLatin1Char('\n') + location.toCaseFolded();
    };
    std::vector<Group> groups;
    QSet<QString> reached;
    db::Transaction tx;
    // The figures are set from the lines read here: no save may post stock in between.
    db::lockAllStock();
    {
        // Every line counts, whatever its order's status. Lines whose order names no
        // location (or has gone) have nowhere to be committed and are passed over.
        QSqlQuery q = db::exec(
            QStringLiteral("SELECT o.Location, oi.Item, SUM(COALESCE(oi.Quantity, 0) - COALESCE(oi.Shipped, 0)) "
                           "FROM OrderItems oi INNER JOIN Orders o ON oi.OrderID = o.ID "
                           "WHERE o.Location IS NOT NULL AND o.Location <> '' AND oi.Item IS NOT NULL "
                           "GROUP BY o.Location, oi.Item ORDER BY o.Location, oi.Item"));
        while (q.next()) {
            Group g;
            g.location = q.value(0).toString();
            g.item = qint32(q.value(1).toLongLong());
            g.notShipped = qRound64(q.value(2).toDouble());
            if (g.notShipped == 0)
                continue;
            reached.insert(key(g.item, g.location));
            groups.push_back(g);
        }
    }
    // Figures nothing is outstanding for go back to 0, so the result is the same however
    // often it runs.
    struct Row {
        qint32 item;
        QString location;
    };
    std::vector<Row> stale;
    {
        QSqlQuery q = db::exec(QStringLiteral("SELECT Item, Location FROM ItemLocation WHERE SpokenFor IS NULL OR SpokenFor <> 0 "
                                              "ORDER BY Item, Location"));
        while (q.next()) {
            const qint32 item = qint32(q.value(0).toLongLong());
            const QString location = q.value(1).toString();
            if (!reached.contains(key(item, location)))
                stale.push_back({item, location});
        }
    }
    for (const Row &r : stale)
        StockLedger::setUnlogged(r.item, r.location, StockFigure::SpokenFor, 0);
    for (const Group &g : groups)
        StockLedger::setUnlogged(g.item, g.location, StockFigure::SpokenFor, g.notShipped);
    tx.commit();
}

void fixItemNames()
{
    db::Transaction tx;
    // The documents whose line names change take a change number first: order entry and
    // shipment entry write the names they show.
    const qint64 change = db::nextChangeNumber();
    db::exec(QStringLiteral("UPDATE Orders SET ChangeNumber = ?, EditNumber = ? WHERE ID IN (SELECT oi.OrderID FROM OrderItems oi "
                            "WHERE COALESCE(oi.ItemName, '') <> COALESCE((SELECT Name FROM Item WHERE Item.ID = oi.Item), ''))"),
        {change, change});
    db::exec(QStringLiteral("UPDATE Shipment SET ChangeNumber = ? WHERE ID IN (SELECT si.ShipmentID FROM ShipmentItems si "
                            "WHERE COALESCE(si.ItemName, '') <> COALESCE((SELECT Name FROM Item WHERE Item.ID = si.Item), ''))"),
        {change});
    db::exec(QStringLiteral("UPDATE OrderItems SET ItemName = (SELECT Name FROM Item WHERE Item.ID = OrderItems.Item)"));
    db::exec(QStringLiteral("UPDATE ShipmentItems SET ItemName = (SELECT Name FROM Item WHERE Item.ID = ShipmentItems.Item)"));
    tx.commit();
}

} // namespace DbMaintenance
