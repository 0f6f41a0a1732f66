/*
 * Reads purchase orders and what the entry window offers from the database. load() takes one
 * order's header from PurchaseOrder and its lines from PurchaseOrderItems, while the list, item,
 * kit, sales order and location look-ups feed the window's boxes. The row readers turn query
 * columns into PurchaseOrderLine and PurchaseOrderItemValues by position, so each SELECT must list
 * its columns in the order its reader reads them. scans() reads an order's scanner rows, keeping
 * each row's stored values beside whole-number readings of them. costPerCube and
 * landedCostQuestion give the landed cost figure and the question that offers it.
 */
#include "purchasing/core/PurchaseOrders.h"
#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "db/ChangeNumbers.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RoundTrips.h"
#include "db/Schema.h"
#include "db/UniqueNames.h"
#include "inventory/core/Kits.h"
#include "purchasing/core/Vendors.h"
#include "inventory/core/StockLedger.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"
#include "platform/core/AppState.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace PurchaseOrders {

namespace {

// Column i as text; a null value gives an empty string.
QString text(const QSqlQuery &q, int i)
{
    return q.value(i).toString();
}

// A stored count that must be whole and fit 32 bits (scanner rows may hold anything).
std::optional<qint32> wholeValue(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    // When leadingNumberText gives empty text there is no number to read, and the result is
    // nothing.
    const QString t = leadingNumberText(v.toString());
    if (t.isEmpty())
        return std::nullopt;
    const double d = t.toDouble();
    // A fraction or a value outside 32 bits gives nothing: "12" gives 12, while "12.5" and
    // "3000000000" give nothing.
    if (d != std::floor(d) || d > std::numeric_limits<qint32>::max() || d < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(d);
}

// A stored quantity as every reader takes it in whole units (storedUnits), within 32 bits.
qint32 unitsHeld(const QVariant &v)
{
    // storedUnits gives 64 bits, and the clamp keeps the value within 32 bits instead of wrapping:
    // 5000000000 becomes 2147483647.
    return qint32(std::clamp<qint64>(storedUnits(v), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Reads by position, so load's SELECT must keep the column order listed below. Quantity and
// received go through unitsHeld, and a null number elsewhere reads as 0.
PurchaseOrderLine lineFrom(const QSqlQuery &q)
{
    // ItemNumber, Item, ItemName, VendorPartNumber, Quantity, Received, PriceEach, CubesEach, WeightEach, LineKey
    PurchaseOrderLine l;
    l.number = q.value(0).toInt();
    l.itemId = q.value(1).toInt();
    l.itemName = text(q, 2);
    l.vendorPartNumber = text(q, 3);
    l.quantity = unitsHeld(q.value(4));
    l.received = unitsHeld(q.value(5));
    l.priceEach = Money::fromVariant(q.value(6));
    l.cubesEach = q.value(7).toDouble();
    l.weightEach = q.value(8).toDouble();
    l.key = q.value(9).toInt();
    return l;
}

// A statement's row or a record read: ID, Name, VendorPartNumber, FactoryCost, Cubes, Weight.
template <class Row> PurchaseOrderItemValues itemFrom(const Row &q)
{
    // Row is a QSqlQuery or a QSqlRecord; both are read with value(int), so lookupItem's record
    // and kitMembers' query share this reader and must select the same column order.
    PurchaseOrderItemValues v;
    v.id = q.value(0).toInt();
    v.name = q.value(1).toString();
    v.vendorPartNumber = q.value(2).toString();
    v.factoryCost = Money::fromVariant(q.value(3));
    v.cubes = q.value(4).toDouble();
    v.weight = q.value(5).toDouble();
    return v;
}

// Where the purchase order keeps its ship-to block: the location is its name.
} // namespace

db::AddressColumns shipToColumns()
{
    return db::AddressColumns::prefixed(QStringLiteral("ShipToLocation"), QStringLiteral("ShipTo")).withoutPhoneAndFax();
}

std::optional<Stored> load(qint32 po)
{
    // An order that does not exist gives an empty record, and so nothing.
    const QSqlRecord h = db::firstRowCached(
        QStringLiteral("SELECT PO, Vendor, Status, PODate, ShipDate, ETA, TrackNumber, Freight, Misc, "
                       "Memo, ChangeNumber, %1 FROM PurchaseOrder WHERE PO = ?")
            .arg(shipToColumns().list().join(QStringLiteral(", "))),
        {po});
    if (h.isEmpty())
        return std::nullopt;
    Stored s;
    Header &x = s.header;
    x.po = h.value(QStringLiteral("PO")).toInt();
    x.vendor = h.value(QStringLiteral("Vendor")).toString();
    x.status = h.value(QStringLiteral("Status")).toString();
    // An empty stored status reads as Open.
    if (x.status.isEmpty())
        x.status = QString::fromLatin1(kOpen);
    x.poDate = fromIsoDate(h.value(QStringLiteral("PODate")));
    x.shipDate = fromIsoDate(h.value(QStringLiteral("ShipDate")));
    x.eta = h.value(QStringLiteral("ETA")).toString();
    x.trackNumber = h.value(QStringLiteral("TrackNumber")).toString();
    x.freight = Money::fromVariant(h.value(QStringLiteral("Freight")));
    x.misc = Money::fromVariant(h.value(QStringLiteral("Misc")));
    x.memo = h.value(QStringLiteral("Memo")).toString();
    x.shipTo = db::readAddress(h, shipToColumns());
    // The ship-to block's name is the location.
    x.location = x.shipTo.name;
    s.changeNumber = h.value(QStringLiteral("ChangeNumber")).toLongLong();

    // Ordered by ItemNumber, so Stored.lines comes by line number. finish() ends the result of the
    // cached statement, which outlives this call.
    QSqlQuery &q = db::execCached(QStringLiteral("SELECT ItemNumber, Item, ItemName, VendorPartNumber, Quantity, Received, "
                                                 "PriceEach, CubesEach, WeightEach, LineKey FROM PurchaseOrderItems WHERE PO = ? "
                                                 "ORDER BY ItemNumber"),
        {po});
    while (q.next())
        s.lines.push_back(lineFrom(q));
    q.finish();
    return s;
}

QStringList vendorNames()
{
    return Vendors::names();
}
QStringList locationNames()
{
    return Locations::names();
}
QStringList stateNames()
{
    return ReferenceLists::names(ReferenceLists::List::State);
}

QStringList activeKitNames()
{
    return Kits::activeKitNames();
}

// COALESCE makes a null Inactive count as active.
QStringList vendorItemNames(const QString &vendor)
{
    return db::column(
        QStringLiteral("SELECT Name FROM Item WHERE Vendor = ? AND COALESCE(Inactive, 0) <> 1 ORDER BY Name"), {vendor});
}

std::optional<PurchaseOrderItemValues> lookupItem(const QString &name)
{
    const QSqlRecord r = db::uniquenames::findRow(db::uniquenames::Kind::Item, name,
        QStringLiteral("SELECT ID, Name, VendorPartNumber, FactoryCost, Cubes, Weight FROM Item"));
    if (r.isEmpty())
        return std::nullopt;
    return itemFrom(r);
}

std::vector<PurchaseOrderLine> salesOrderLines(qint32 order)
{
    std::vector<PurchaseOrderLine> out;
    // The inner join drops order lines whose item no longer exists. Quantity is read through
    // db::exactNumber and then unitsHeld, FactoryCost becomes the price each, and received and key
    // keep their defaults.
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT OrderItems.ItemNumber, Item.ID, Item.Name, Item.VendorPartNumber, %1, "
                       "Item.FactoryCost, Item.Cubes, Item.Weight FROM OrderItems JOIN Item ON OrderItems.Item = Item.ID "
                       "WHERE OrderItems.OrderID = ? ORDER BY OrderItems.ItemNumber")
            .arg(db::exactNumber(QStringLiteral("OrderItems.Quantity"))),
        {order});
    while (q.next()) {
        PurchaseOrderLine l;
        l.number = q.value(0).toInt();
        l.itemId = q.value(1).toInt();
        l.itemName = text(q, 2);
        l.vendorPartNumber = text(q, 3);
        l.quantity = unitsHeld(q.value(4));
        l.priceEach = Money::fromVariant(q.value(5));
        l.cubesEach = q.value(6).toDouble();
        l.weightEach = q.value(7).toDouble();
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<PurchaseOrderItemValues> kitMembers(const QString &kit, const QString &vendor)
{
    std::vector<PurchaseOrderItemValues> out;
    // An unknown kit gives an invalid key and an empty list.
    const QVariant key = db::uniquenames::find(db::uniquenames::Kind::Kit, kit);
    if (!key.isValid())
        return out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT Item.ID, Item.Name, Item.VendorPartNumber, Item.FactoryCost, Item.Cubes, "
                                          "Item.Weight FROM KitItems JOIN Item ON KitItems.ItemID = Item.ID "
                                          "WHERE KitItems.KitName = ? AND COALESCE(Item.Inactive, 0) = 0 AND Item.Vendor = ? "
                                          "ORDER BY Item.Name, KitItems.rowid"),
        {key, vendor});
    while (q.next())
        out.push_back(itemFrom(q));
    return out;
}

std::optional<db::Address> locationAddress(const QString &location)
{
    const std::optional<Locations::LocationRecord> l = Locations::find(location);
    if (!l)
        return std::nullopt;
    return l->address;
}

std::vector<Scan> scans(qint32 po)
{
    std::vector<Scan> out;
    // The LEFT JOIN keeps scans whose item is gone, with an empty item name, and rowid gives the
    // stored order.
    QSqlQuery q = db::exec(QStringLiteral("SELECT s.rowid, s.ItemNumber, s.Item, s.Received, i.Name, s.POID FROM "
                                          "PurchaseOrderItemsBC s "
                                          "LEFT JOIN Item i ON i.ID = s.Item WHERE s.POID = ? ORDER BY s.rowid"),
        {po});
    while (q.next()) {
        Scan s;
        // In the order of scanColumns().
        s.loaded = {q.value(0).toLongLong(), {q.value(5), q.value(1), q.value(2), q.value(3)}};
        // Line, item and received must each be whole and within 32 bits. One failure leaves the
        // scan unreadable with its numbers at 0, while the texts below still show what was stored.
        const auto line = wholeValue(q.value(1)), item = wholeValue(q.value(2)), received = wholeValue(q.value(3));
        s.readable = line && item && received;
        if (s.readable) {
            s.lineNumber = *line;
            s.itemId = *item;
            s.received = *received;
        }
        s.lineText = text(q, 1);
        s.itemText = text(q, 2);
        s.receivedText = text(q, 3);
        s.itemName = text(q, 4);
        out.push_back(std::move(s));
    }
    return out;
}

// Must match the order in which scans() puts values into each loaded row.
QStringList scanColumns()
{
    return {QStringLiteral("POID"), QStringLiteral("ItemNumber"), QStringLiteral("Item"), QStringLiteral("Received")};
}

double costPerCube(Money freight, Money misc, double totalCubes)
{
    // Example: freight 100, misc 50 and 30 cubes give 5.0, while 0 cubes give 0 instead of a
    // division by zero.
    return totalCubes > 0 ? (freight + misc).toDouble() / totalCubes : 0.0;
}

QString landedCostQuestion(double c)
{
    // The \r\n pairs break the question into lines.
    return QStringLiteral("The cost per cube for this order is: ") + formatNumber(c, QStringLiteral("#,##0.00"))
           + QStringLiteral(". Click yes to update the \r\nlanded cost for each of the items listed on this Purchase Order. "
                            "\r\nClick No to NOT update the landed cost.");
}

} // namespace PurchaseOrders
