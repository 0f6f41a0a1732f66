#include "platform/core/OrderStatusRule.h"
#include "db/RowReader.h"
#include "platform/core/Format.h"

#include <QHash>

namespace OrderStatus {

bool isVoid(const QVariant &status)
{
    return !status.isNull() && status.toString() == QLatin1String("Void");
}

// The same statements serve the single call, the maintenance run and the schema step, so they
// cannot drift apart.
std::vector<OrderRow> readInputs(qint64 first, qint64 last, bool all)
{
    // One order compares with "=": each save prepares these statements anew, and SQLite parses
    // and plans a range at some cost.
    const bool one = first == last;
    const QVariantList binds = one ? QVariantList{first} : QVariantList{first, last};
    const auto orderIs = [one](const QString &column) {
        return one ? column + QStringLiteral(" = ?") : column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" <= ?");
    };

    // Straight from the engine, without a value object per cell: a shipment save reads the
    // status of a 1,000-line order.
    std::vector<OrderRow> orders;
    QHash<qint64, int> index;
    {
        db::RowReader r(QStringLiteral("SELECT ID, Total, Status FROM Orders WHERE ") + orderIs(QStringLiteral("ID"))
                            + QStringLiteral(" ORDER BY ID"),
            binds);
        while (r.next()) {
            OrderRow o;
            o.stored = r.isNull(2) ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.text(2));
            if (!all && (o.stored.isNull() || isVoid(o.stored)))
                continue;
            o.id = r.integer(0);
            o.in.total = Money::fromVariant(r.value(1));
            index.insert(o.id, int(orders.size()));
            orders.push_back(o);
        }
    }
    if (orders.empty())
        return orders;

    {
        // Shipped per line counts what the shipments recorded, reversals included.
        db::RowReader r(QStringLiteral("SELECT oi.OrderID, oi.Quantity, "
                                       "(SELECT SUM(si.Qty) FROM ShipmentItems si WHERE si.OrderID = oi.OrderID "
                                       "AND si.OrderLineItem = oi.ItemNumber) FROM OrderItems oi WHERE ")
                            + orderIs(QStringLiteral("oi.OrderID")) + QStringLiteral(" ORDER BY oi.OrderID, oi.ItemNumber"),
            binds);
        // One order's lines come together: the order is looked up once per run of them.
        qint64 current = 0;
        Inputs *in = nullptr;
        while (r.next()) {
            const qint64 id = r.integer(0);
            if (id != current || !in) {
                current = id;
                const auto it = index.constFind(id);
                in = it == index.constEnd() ? nullptr : &orders[size_t(*it)].in;
                if (!in)
                    continue;
            }
            const double quantity = storedNumber(r, 1);
            const double shipped = double(storedUnits(r, 2));
            if (quantity != shipped)
                in->allShipped = false;
            if (shipped != 0.0)
                in->someShipped = true;
        }
    }

    {
        // An empty Amount or Adjustment counts as 0; the other still counts.
        db::RowReader r(QStringLiteral("SELECT i.OrderID, p.Amount, p.Adjustment FROM Payments p "
                                       "INNER JOIN Invoice i ON p.Invoice = i.ID WHERE ")
                            + orderIs(QStringLiteral("i.OrderID")) + QStringLiteral(" ORDER BY p.ID"),
            binds);
        while (r.next()) {
            const auto it = index.constFind(r.integer(0));
            if (it == index.constEnd())
                continue;
            orders[size_t(*it)].in.paid += Money::fromVariant(r.value(1)) + Money::fromVariant(r.value(2));
        }
    }
    return orders;
}

QString decide(const Inputs &in)
{
    if (!in.allShipped)
        return in.someShipped ? QStringLiteral("Partially Shipped") : QStringLiteral("Open");
    if (in.paid.cents() == 0)
        return QStringLiteral("Fully Shipped");
    if (in.paid.sameCents(in.total))
        return QStringLiteral("Paid");
    return QStringLiteral("Partially Paid");
}

} // namespace OrderStatus
