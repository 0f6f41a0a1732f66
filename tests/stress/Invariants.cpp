// What must hold after any mix of saves, however they interleaved.
#include "Stress.h"

#include "db/Database.h"
#include "orders/core/OrderStatus.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace stress {

namespace {

// Item IDs are compared as text and locations case-folded, so "a" and "A" give the same key.
QString key(const QVariant &item, const QVariant &location)
{
    return item.toString() + QLatin1Char('@') + location.toString().toCaseFolded();
}

// ItemLocation's three figures against the sums of their movement rows.
QString stockAgainstMovements()
{
    // Sums of AdjQty, AdjAcFor and AdjOrder per item and location, with a null figure counted as
    // 0.
    QHash<QString, std::array<qint64, 3>> moved;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Item, Location, SUM(COALESCE(AdjQty, 0)), "
                                                       "SUM(COALESCE(AdjAcFor, 0)), SUM(COALESCE(AdjOrder, 0)) "
                                                       "FROM Adjustments GROUP BY Item, Location")))
        moved[key(r.value(0), r.value(1))] = {r.value(2).toLongLong(), r.value(3).toLongLong(), r.value(4).toLongLong()};
    QSet<QString> seen;
    for (const QSqlRecord &r : db::rows(
             QStringLiteral("SELECT Item, Location, COALESCE(Quantity, 0), COALESCE(SpokenFor, 0), COALESCE(OnOrder, 0) "
                            "FROM ItemLocation"))) {
        const QString k = key(r.value(0), r.value(1));
        seen.insert(k);
        // A stock row with no movement rows must hold 0 in all three figures.
        const auto m = moved.value(k, {0, 0, 0});
        // names follows the order of the three sums and the three selected columns.
        static const char *names[] = {"Quantity", "SpokenFor", "OnOrder"};
        for (int i = 0; i < 3; ++i)
            if (r.value(2 + i).toLongLong() != m[size_t(i)])
                return QStringLiteral("ItemLocation %1 of item %2 at %3 is %4, its movement rows add up to %5")
                    .arg(QLatin1String(names[i]), r.value(0).toString(), r.value(1).toString())
                    .arg(r.value(2 + i).toLongLong())
                    .arg(m[size_t(i)]);
    }
    // Movement rows with no stock row are wrong only when they add up to something. Two rows of +5
    // and -5 pass.
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        if (!seen.contains(it.key()) && (it.value()[0] != 0 || it.value()[1] != 0 || it.value()[2] != 0))
            return QStringLiteral("movement rows of %1 add up to figures without a stock row").arg(it.key());
    return {};
}

QString shippedAgainstShipments()
{
    // Shipped must equal the sum of the line's ShipmentItems, reversal rows included, and never
    // exceed the ordered quantity.
    for (const QSqlRecord &r : db::rows(QStringLiteral(
             "SELECT oi.OrderID, oi.ItemNumber, COALESCE(oi.Quantity, 0), COALESCE(oi.Shipped, 0), "
             "(SELECT COALESCE(SUM(si.Qty), 0) FROM ShipmentItems si WHERE si.OrderID = oi.OrderID "
             "AND si.OrderLineItem = oi.ItemNumber) FROM OrderItems oi ORDER BY oi.OrderID, oi.ItemNumber"))) {
        const qint64 shipped = r.value(3).toLongLong(), inShipments = r.value(4).toLongLong();
        if (shipped != inShipments)
            return QStringLiteral("order %1 line %2 has Shipped %3, its shipments hold %4")
                .arg(r.value(0).toString(), r.value(1).toString())
                .arg(shipped)
                .arg(inShipments);
        // Quantity is read as a double and rounded, so 10.0 compares as 10.
        if (shipped > std::llround(r.value(2).toDouble()))
            return QStringLiteral("order %1 line %2 shipped %3 of %4 ordered")
                .arg(r.value(0).toString(), r.value(1).toString())
                .arg(shipped)
                .arg(r.value(2).toString());
    }
    // A zero-quantity shipment line for a removed order line is let through. Only nonzero ones are
    // reported.
    const QSqlRecord orphan = db::firstRow(QStringLiteral(
        "SELECT si.ShipmentID, si.OrderID, si.OrderLineItem FROM ShipmentItems si WHERE si.Qty <> 0 AND NOT EXISTS "
        "(SELECT 1 FROM OrderItems oi WHERE oi.OrderID = si.OrderID AND oi.ItemNumber = si.OrderLineItem)"));
    if (!orphan.isEmpty())
        return QStringLiteral("shipment %1 ships line %3 of order %2, which the order no longer has")
            .arg(orphan.value(0).toString(), orphan.value(1).toString(), orphan.value(2).toString());
    return {};
}

// No line's shipments add up to less than nothing, and a void order has shipped nothing.
QString shipmentsNeverBelowZero()
{
    // Reports the first order line whose shipments net below zero, such as a reversal of 5 against
    // a shipment of 3.
    const QSqlRecord below = db::firstRow(QStringLiteral(
        "SELECT OrderID, OrderLineItem, SUM(Qty) FROM ShipmentItems GROUP BY OrderID, OrderLineItem HAVING SUM(Qty) < 0"));
    if (!below.isEmpty())
        return QStringLiteral("order %1 line %2: its shipments add up to %3")
            .arg(below.value(0).toString(), below.value(1).toString(), below.value(2).toString());
    const QSqlRecord voided = db::firstRow(
        QStringLiteral("SELECT si.OrderID, si.OrderLineItem, SUM(si.Qty) FROM ShipmentItems si JOIN Orders o ON o.ID = "
                       "si.OrderID WHERE o.Status = 'Void' GROUP BY si.OrderID, si.OrderLineItem HAVING SUM(si.Qty) <> 0"));
    if (!voided.isEmpty())
        return QStringLiteral("void order %1 line %2 has shipped %3")
            .arg(voided.value(0).toString(), voided.value(1).toString(), voided.value(2).toString());
    return {};
}

// A down payment is moved to one payment at most once, and an open one has no payment; one
// marked moved names a payment that is still there.
QString downPaymentsMovedOnce()
{
    // Matches a row that is open but names a payment, or marked moved with no payment or with a
    // payment that no longer exists.
    const QSqlRecord r = db::firstRow(QStringLiteral(
        "SELECT ID, OrderID FROM SODownPayment WHERE (MovedToPayment = 0 AND PaymentID IS NOT NULL) OR "
        "(MovedToPayment <> 0 AND (PaymentID IS NULL OR NOT EXISTS (SELECT 1 FROM Payments p WHERE p.ID = PaymentID)))"));
    if (r.isEmpty())
        return {};
    return QStringLiteral("down payment %1 of order %2 is marked moved without its payment, or the other way round")
        .arg(r.value(0).toString(), r.value(1).toString());
}

// No shipment reversed twice, and a reversal reverses a shipment of its own order.
QString reversedOnce()
{
    const QSqlRecord twice = db::firstRow(QStringLiteral(
        "SELECT ReversesShipment, COUNT(*) FROM Shipment WHERE ReversesShipment IS NOT NULL GROUP BY ReversesShipment "
        "HAVING COUNT(*) > 1"));
    if (!twice.isEmpty())
        return QStringLiteral("shipment %1 was reversed %2 times").arg(twice.value(0).toString(), twice.value(1).toString());
    // The reversed shipment must exist and belong to the reversal's own order.
    const QSqlRecord stray = db::firstRow(
        QStringLiteral("SELECT r.ID, r.ReversesShipment FROM Shipment r WHERE r.ReversesShipment IS NOT NULL AND NOT EXISTS "
                       "(SELECT 1 FROM Shipment s WHERE s.ID = r.ReversesShipment AND s.OrderID = r.OrderID)"));
    if (!stray.isEmpty())
        return QStringLiteral("shipment %1 reverses shipment %2, which is not of its order")
            .arg(stray.value(0).toString(), stray.value(1).toString());
    return {};
}

// A figure per item and location against what the documents leave outstanding there.
QString figureAgainst(const QString &column, const QString &outstandingSql, const QString &what)
{
    // Adds the outstanding quantity per item and location, rounding each row. Two open Chair lines
    // at A of 10 - 2 and 4 - 0 give 12.
    QHash<QString, qint64> due;
    for (const QSqlRecord &r : db::rows(outstandingSql))
        due[key(r.value(0), r.value(1))] += std::llround(r.value(2).toDouble());
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Item, Location, COALESCE(%1, 0) FROM ItemLocation").arg(column))) {
        const QString k = key(r.value(0), r.value(1));
        // take removes each key as its stock row is checked, so what is left in due has no stock
        // row.
        const qint64 expected = due.take(k);
        if (r.value(2).toLongLong() != expected)
            return QStringLiteral("%1 of item %2 at %3 is %4, %5 %6")
                .arg(column, r.value(0).toString(), r.value(1).toString())
                .arg(r.value(2).toLongLong())
                .arg(what)
                .arg(expected);
    }
    // Leftover outstanding quantities only matter when nonzero.
    for (auto it = due.cbegin(); it != due.cend(); ++it)
        if (it.value() != 0)
            return QStringLiteral("%1 of %2 has no stock row, %3 %4").arg(column, it.key(), what).arg(it.value());
    return {};
}

QString receivedAgainstHistory()
{
    // A purchase order line's Received must equal the sum of its receipt history rows, nulls
    // counting as 0.
    const QSqlRecord r = db::firstRow(QStringLiteral(
        "SELECT poi.PO, poi.ItemNumber, COALESCE(poi.Received, 0), (SELECT COALESCE(SUM(h.Received), 0) FROM "
        "PurchaseOrderReceiptHistory h WHERE h.PO = poi.PO AND h.ItemNumber = poi.ItemNumber) AS History "
        "FROM PurchaseOrderItems poi WHERE COALESCE(poi.Received, 0) <> (SELECT COALESCE(SUM(h.Received), 0) FROM "
        "PurchaseOrderReceiptHistory h WHERE h.PO = poi.PO AND h.ItemNumber = poi.ItemNumber) ORDER BY poi.PO"));
    if (r.isEmpty())
        return {};
    return QStringLiteral("purchase order %1 line %2 has Received %3, its receipts hold %4")
        .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString());
}

QString oneInvoicePerShipment()
{
    // Reports a shipment with no invoice as well as one with two or more. Only shipments are
    // checked, not invoices.
    const QSqlRecord r = db::firstRow(QStringLiteral("SELECT s.ID, (SELECT COUNT(*) FROM Invoice i WHERE i.Shipment = s.ID) "
                                                     "FROM Shipment s WHERE (SELECT COUNT(*) FROM Invoice i WHERE "
                                                     "i.Shipment = s.ID) <> 1 ORDER BY s.ID"));
    if (r.isEmpty())
        return {};
    return QStringLiteral("shipment %1 has %2 invoices").arg(r.value(0).toString(), r.value(1).toString());
}

QString statusesAgainstRule()
{
    // Statuses as stored, read before the rule runs.
    QHash<qint64, QString> before;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ID, Status FROM Orders")))
        before.insert(r.value(0).toLongLong(), r.value(1).toString());
    // The rule applied to every order, then rolled back: what it would change is what is wrong.
    db::Transaction tx;
    // Recomputes every order's status inside the transaction. Any order whose status moves was
    // stored wrong.
    OrderStatus::updateAll();
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ID, Status FROM Orders ORDER BY ID")))
        if (before.value(r.value(0).toLongLong()) != r.value(1).toString())
            return QStringLiteral("order %1 is \"%2\", the status rule says \"%3\"")
                .arg(r.value(0).toString(), before.value(r.value(0).toLongLong()), r.value(1).toString());
    return {};
}

} // namespace

QString firstBrokenInvariant()
{
    // Checks run in this order, and the first non-empty message ends the run, so later checks are
    // skipped. The SpokenFor lambda sums quantity minus shipped at the order's location: a line of
    // 10 with 3 shipped adds 7.
    const std::vector<std::function<QString()>> checks{
        engineCheck,
        stockAgainstMovements,
        shippedAgainstShipments,
        shipmentsNeverBelowZero,
        reversedOnce,
        downPaymentsMovedOnce,
        [] {
            // Every order but a closed one commits what it has not shipped; a void one keeps it.
            return figureAgainst(QStringLiteral("SpokenFor"),
                QStringLiteral("SELECT oi.Item, o.Location, COALESCE(oi.Quantity, 0) - COALESCE(oi.Shipped, 0) FROM OrderItems oi "
                               "JOIN Orders o ON o.ID = oi.OrderID WHERE COALESCE(o.Status, '') <> 'Closed'"),
                QStringLiteral("the unshipped order lines there come to"));
        },
        receivedAgainstHistory,
        [] {
            // OnOrder is ordered minus received for every purchase order not void, at its ship-to
            // location: 12 ordered with 5 received adds 7.
            return figureAgainst(QStringLiteral("OnOrder"),
                QStringLiteral("SELECT l.Item, p.ShipToLocation, COALESCE(l.Quantity, 0) - COALESCE(l.Received, 0) FROM "
                               "PurchaseOrderItems l JOIN PurchaseOrder p ON p.PO = l.PO WHERE COALESCE(p.Status, '') <> 'Void'"),
                QStringLiteral("the purchase order lines left to receive there come to"));
        },
        oneInvoicePerShipment,
        statusesAgainstRule,
    };
    // An empty result means every check held.
    for (const auto &check : checks)
        if (const QString broken = check(); !broken.isEmpty())
            return broken;
    return {};
}

} // namespace stress
