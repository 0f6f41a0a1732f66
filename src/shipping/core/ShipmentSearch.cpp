/*
 * Builds a filtered, ordered shipment query and passes each result row to a caller's callback, and
 * reads one shipment's lines beside the order lines they still match. search builds its WHERE
 * conditions and their bind values in step, so each placeholder meets its value in order.
 * RepeatedText keeps one column's decoded text from row to row so a repeated value is not decoded
 * again. The Row passed to the callback is one object, refilled in full for every result.
 */
#include "shipping/core/ShipmentSearch.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "inventory/core/ItemColumns.h"
#include "platform/core/Format.h"
#include "shipping/core/Shipments.h"

namespace ShipmentSearch {

namespace {
// A null column gives an empty optional; any other value is narrowed to 32 bits.
std::optional<qint32> number(const db::RowReader &q, int col)
{
    return q.isNull(col) ? std::nullopt : std::optional<qint32>(qint32(q.integer(col)));
}

// Rows come by customer, whose texts repeat row after row: a text equal to the one of the row
// before is handed over again instead of being made anew.
class RepeatedText {
public:
    const QString &read(const db::RowReader &q, int col)
    {
        const QByteArrayView bytes = q.utf8(col);
        // m_read forces a decode on the first call, before m_bytes holds any row's value.
        if (!m_read || bytes != QByteArrayView(m_bytes)) {
            m_bytes = bytes.toByteArray();
            m_text = QString::fromUtf8(bytes);
            m_read = true;
        }
        // The reference stays valid only until the next read on this object, so callers copy it
        // straight into their Row.
        return m_text;
    }

private:
    QByteArray m_bytes;
    QString m_text;
    bool m_read = false;
};
} // namespace

// With a customer and a date range, the WHERE becomes "customer = ? AND ShipDate >= ? AND ShipDate
// < ?" with three binds in that order; with no criteria every shipment is returned.
void search(const Criteria &c, const std::function<void(const Row &)> &row)
{
    QStringList where;
    QVariantList binds;
    if (!c.customer.isEmpty()) {
        where << QLatin1String(Shipments::kBilledCustomer) + QStringLiteral(" = ?");
        binds << c.customer;
    }
    if (c.dated) {
        // Both days included, also for a stored value with a time of day.
        where << QStringLiteral("Shipment.ShipDate >= ? AND Shipment.ShipDate < ?");
        // The upper bound is exclusive and one day past to: from 3/1 to 3/5 binds 3/1 and 3/6.
        binds << isoDate(c.from) << isoDate(c.to.addDays(1));
    }
    // "Contains the text": the user's % and _ match only themselves.
    const QString like = QStringLiteral(" LIKE ?") + QLatin1String(db::likeEscapeClause());
    if (!c.orderNumber.isEmpty()) {
        where << QStringLiteral("Orders.OrderNumber") + like;
        // The escaped text is wrapped in % on both sides so it may stand anywhere in the column.
        binds << QLatin1Char('%') + db::likeEscaped(c.orderNumber) + QLatin1Char('%');
    }
    if (!c.trackNumber.isEmpty()) {
        where << QStringLiteral("Shipment.TrackNumber") + like;
        binds << QLatin1Char('%') + db::likeEscaped(c.trackNumber) + QLatin1Char('%');
    }
    QString sql = QStringLiteral(
        "SELECT Shipment.ID, Invoice.ID, Orders.ID, %1, Orders.OrderNumber, Shipment.ShipDate, "
        "Shipment.ShipTo, Shipment.ShipToAddress1, Shipment.ShipToAddress2, Shipment.ShipToCity, Shipment.ShipToState, "
        "Shipment.ShipToZip, Shipment.TrackNumber, Shipment.Invoiced "
        "FROM (Shipment LEFT JOIN Orders ON Shipment.OrderID = Orders.ID) "
        "LEFT JOIN Invoice ON Shipment.ID = Invoice.Shipment")
                      .arg(QLatin1String(Shipments::kBilledCustomer));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Shipment.ID and Invoice.ID break ties, so the rows of one shipment (one per invoice) come
    // together in a fixed order; ordering by customer first is what lets the text caches be
    // reused.
    sql += QStringLiteral(" ORDER BY %1, Orders.OrderNumber, Shipment.ID, Invoice.ID").arg(QLatin1String(Shipments::kBilledCustomer));

    db::RowReader q(sql, binds);
    // One Row serves every result; a callback that keeps data past its call must copy it.
    Row r;
    // Each column needs its own cache, since each compares only with its own previous value.
    RepeatedText customer, shipDate, shipTo[6];
    while (q.next()) {
        r.shipment = qint32(q.integer(0));
        r.invoice = number(q, 1);
        r.order = number(q, 2);
        r.customer = customer.read(q, 3);
        r.orderNumber = q.text(4);
        r.shipDate = fromIsoDate(shipDate.read(q, 5));
        r.shipTo.name = shipTo[0].read(q, 6);
        r.shipTo.address1 = shipTo[1].read(q, 7);
        r.shipTo.address2 = shipTo[2].read(q, 8);
        r.shipTo.city = shipTo[3].read(q, 9);
        r.shipTo.state = shipTo[4].read(q, 10);
        r.shipTo.zip = shipTo[5].read(q, 11);
        r.trackNumber = q.text(12);
        // A null Invoiced stays unknown instead of becoming false.
        r.invoiced = q.isNull(13) ? std::nullopt : std::optional<bool>(q.integer(13) != 0);
        row(r);
    }
}

// The LEFT JOIN on kShippedOrderLine keeps every shipment line; where the order line now holds
// another item, the line keeps its billed values and the order's fields come back null.
std::vector<Line> lines(qint32 shipment)
{
    std::vector<Line> out;
    // What the shipment billed, and its order line where that still holds the line's item.
    db::RowReader q(QStringLiteral("SELECT ShipmentItems.OrderLineItem, OrderItems.Quantity, ShipmentItems.Qty, "
                                   "ShipmentItems.ItemName, OrderItems.ItemDescription, ShipmentItems.PriceEach, "
                                   "OrderItems.CubesEach, OrderItems.WeightEach, ShipmentItems.PriceExt "
                                   "FROM ShipmentItems LEFT JOIN OrderItems ON %1 "
                                   "WHERE ShipmentItems.ShipmentID = ? ORDER BY ShipmentItems.OrderLineItem")
                        .arg(QLatin1String(Shipments::kShippedOrderLine)),
        {shipment});
    while (q.next()) {
        Line l;
        l.lineNumber = int(q.integer(0));
        // Null when no order line joined, so the caller can tell that apart from zero ordered.
        l.ordered = q.isNull(1) ? std::nullopt : std::optional<double>(storedNumber(q, 1));
        l.qty = q.isNull(2) ? std::nullopt : std::optional<qint64>(q.integer(2));
        l.itemName = q.text(3);
        l.description = q.text(4);
        l.priceEach = ItemColumns::amount(q.value(5));
        l.cubesEach = ItemColumns::measure(q.value(6));
        l.weightEach = ItemColumns::measure(q.value(7));
        l.priceExt = ItemColumns::amount(q.value(8));
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace ShipmentSearch
