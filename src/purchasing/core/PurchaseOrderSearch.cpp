/*
 * Reads purchase orders for a search list and the item lines of one order. search builds its WHERE
 * clause only from the criteria that are set, adding each bind value in the same order as its
 * placeholder, and sorts by vendor, then number. lines reads one order's items in item-number
 * order, and keeps a null item, quantity or received as an empty optional rather than 0.
 */
#include "purchasing/core/PurchaseOrderSearch.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "inventory/core/ItemColumns.h"
#include "platform/core/Format.h"

namespace PurchaseOrderSearch {

namespace {

using ItemColumns::amount;
using ItemColumns::measure;

// A null column gives nullopt rather than 0, so a line with no item is told apart from item 0.
std::optional<qint64> whole(const db::RowReader &q, int col)
{
    return q.isNull(col) ? std::nullopt : std::optional<qint64>(q.integer(col));
}

} // namespace

std::vector<Found> search(const Criteria &criteria)
{
    QString sql = QStringLiteral("SELECT PO, Vendor, PODate, ShipDate, ETA, TrackNumber, Status, Total, ShipToLocation, "
                                 "TotalCubes, TotalWeight FROM PurchaseOrder");
    QStringList where;
    QVariantList binds;
    if (!criteria.vendor.isEmpty()) {
        where << QStringLiteral("Vendor = ?");
        binds << criteria.vendor;
    }
    if (!criteria.status.isEmpty()) {
        where << QStringLiteral("Status = ?");
        binds << criteria.status;
    }
    // The date range filters only when both ends are given; with one end alone nothing is
    // filtered. Both ends are inclusive and compared as ISO date text.
    if (criteria.from && criteria.to) {
        where << QStringLiteral("PODate >= ? AND PODate <= ?");
        binds << isoDate(*criteria.from) << isoDate(*criteria.to);
    }
    // The number is matched as text anywhere in it: the typed text is escaped for LIKE and wrapped
    // in %, so "12" finds PO 1203 and PO 512.
    if (!criteria.numberContains.isEmpty()) {
        where << QStringLiteral("CAST(PO AS TEXT) LIKE ?") + QLatin1String(db::likeEscapeClause());
        binds << QStringLiteral("%") + db::likeEscaped(criteria.numberContains) + QStringLiteral("%");
    }
    // With no criteria set, no WHERE is added and every purchase order is returned.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY Vendor, PO");

    std::vector<Found> out;
    db::RowReader q(sql, binds);
    while (q.next()) {
        Found f;
        f.po = qint32(q.integer(0));
        f.vendor = q.text(1);
        f.poDate = q.text(2);
        f.shipDate = q.text(3);
        f.eta = q.text(4);
        f.trackNumber = q.text(5);
        f.status = q.text(6);
        f.total = amount(q.value(7));
        f.location = q.text(8);
        f.totalCubes = measure(q.value(9));
        f.totalWeight = measure(q.value(10));
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<Line> lines(qint32 po)
{
    std::vector<Line> out;
    db::RowReader q(
        QStringLiteral("SELECT ItemNumber, Item, VendorPartNumber, Quantity, Received, PriceEach, PriceExt, CubesEach, "
                       "CubesExt, WeightEach, WeightExt FROM PurchaseOrderItems WHERE PO = ? ORDER BY ItemNumber"),
        {po});
    while (q.next()) {
        Line l;
        l.number = qint32(q.integer(0));
        l.item = whole(q, 1);
        l.vendorPartNumber = q.text(2);
        // As every reader takes a stored quantity (storedUnits): an older build's text too.
        l.quantity = q.isNull(3) ? std::nullopt : std::optional<qint64>(storedUnits(q, 3));
        l.received = q.isNull(4) ? std::nullopt : std::optional<qint64>(storedUnits(q, 4));
        l.priceEach = amount(q.value(5));
        l.priceExt = amount(q.value(6));
        l.cubesEach = measure(q.value(7));
        l.cubesExt = measure(q.value(8));
        l.weightEach = measure(q.value(9));
        l.weightExt = measure(q.value(10));
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace PurchaseOrderSearch
