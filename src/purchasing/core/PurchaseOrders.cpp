#include "purchasing/core/PurchaseOrders.h"
#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "db/ChangeNumbers.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/Schema.h"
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

QString text(const QSqlQuery &q, int i)
{
    return q.value(i).toString();
}

// A stored count that must be whole and fit 32 bits (scanner rows may hold anything).
std::optional<qint32> wholeValue(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    const QString t = leadingNumberText(v.toString());
    if (t.isEmpty())
        return std::nullopt;
    const double d = t.toDouble();
    if (d != std::floor(d) || d > std::numeric_limits<qint32>::max() || d < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(d);
}

PurchaseOrderLine lineFrom(const QSqlQuery &q)
{
    // ItemNumber, Item, ItemName, VendorPartNumber, Quantity, Received, PriceEach, CubesEach, WeightEach
    PurchaseOrderLine l;
    l.number = q.value(0).toInt();
    l.itemId = q.value(1).toInt();
    l.itemName = text(q, 2);
    l.vendorPartNumber = text(q, 3);
    l.quantity = q.value(4).toInt();
    l.received = q.value(5).toInt();
    l.priceEach = Money::fromVariant(q.value(6));
    l.cubesEach = q.value(7).toDouble();
    l.weightEach = q.value(8).toDouble();
    return l;
}

PurchaseOrderItemValues itemFrom(const QSqlQuery &q)
{
    // ID, Name, VendorPartNumber, FactoryCost, Cubes, Weight
    PurchaseOrderItemValues v;
    v.id = q.value(0).toInt();
    v.name = text(q, 1);
    v.vendorPartNumber = text(q, 2);
    v.factoryCost = Money::fromVariant(q.value(3));
    v.cubes = q.value(4).toDouble();
    v.weight = q.value(5).toDouble();
    return v;
}

// Where the purchase order keeps its ship-to block: the location is its name.
db::AddressColumns shipToColumns()
{
    return db::AddressColumns::prefixed(QStringLiteral("ShipToLocation"), QStringLiteral("ShipTo")).withoutPhoneAndFax();
}

} // namespace

std::optional<Stored> load(qint32 po)
{
    const QSqlRecord h = db::firstRow(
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
    x.location = x.shipTo.name;
    s.changeNumber = h.value(QStringLiteral("ChangeNumber")).toLongLong();

    QSqlQuery q = db::exec(QStringLiteral("SELECT ItemNumber, Item, ItemName, VendorPartNumber, Quantity, Received, PriceEach, "
                                          "CubesEach, WeightEach FROM PurchaseOrderItems WHERE PO = ? ORDER BY ItemNumber"),
        {po});
    while (q.next())
        s.lines.push_back(lineFrom(q));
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

QStringList vendorItemNames(const QString &vendor)
{
    return db::column(
        QStringLiteral("SELECT Name FROM Item WHERE Vendor = ? AND COALESCE(Inactive, 0) <> 1 ORDER BY Name"), {vendor});
}

std::optional<PurchaseOrderItemValues> lookupItem(const QString &name)
{
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT ID, Name, VendorPartNumber, FactoryCost, Cubes, Weight FROM Item WHERE Name = ?"), {name});
    if (!q.next())
        return std::nullopt;
    return itemFrom(q);
}

std::vector<PurchaseOrderLine> salesOrderLines(qint32 order)
{
    std::vector<PurchaseOrderLine> out;
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT OrderItems.ItemNumber, Item.ID, Item.Name, Item.VendorPartNumber, OrderItems.Quantity, "
                       "Item.FactoryCost, Item.Cubes, Item.Weight FROM OrderItems JOIN Item ON OrderItems.Item = Item.ID "
                       "WHERE OrderItems.OrderID = ? ORDER BY OrderItems.ItemNumber"),
        {order});
    while (q.next()) {
        PurchaseOrderLine l;
        l.number = q.value(0).toInt();
        l.itemId = q.value(1).toInt();
        l.itemName = text(q, 2);
        l.vendorPartNumber = text(q, 3);
        const double quantity = std::round(q.value(4).toDouble());
        l.quantity = qint32(
            std::clamp(quantity, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())));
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
    QSqlQuery q = db::exec(QStringLiteral("SELECT Item.ID, Item.Name, Item.VendorPartNumber, Item.FactoryCost, Item.Cubes, "
                                          "Item.Weight FROM KitItems JOIN Item ON KitItems.ItemID = Item.ID "
                                          "WHERE KitItems.KitName = ? AND COALESCE(Item.Inactive, 0) = 0 AND Item.Vendor = ? "
                                          "ORDER BY Item.Name, KitItems.rowid"),
        {kit, vendor});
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
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT ItemNumber, Item, Received FROM PurchaseOrderItemsBC WHERE POID = ? ORDER BY rowid"), {po});
    while (q.next()) {
        const auto line = wholeValue(q.value(0)), item = wholeValue(q.value(1)), received = wholeValue(q.value(2));
        if (line && item && received)
            out.push_back({*line, *item, *received});
    }
    return out;
}

double costPerCube(Money freight, Money misc, double totalCubes)
{
    return totalCubes > 0 ? (freight + misc).toDouble() / totalCubes : 0.0;
}

QString landedCostQuestion(double c)
{
    return QStringLiteral("The cost per cube for this order is: ") + formatNumber(c, QStringLiteral("#,##0.00"))
           + QStringLiteral(". Click yes to update the \r\nlanded cost for each of the items listed on this Purchase Order. "
                            "\r\nClick No to NOT update the landed cost.");
}

namespace {

qint32 saveHeader(const Header &h, const QString &status, const PurchaseOrderTotals &t, qint64 change)
{
    db::ColumnValues v;
    v.set(QStringLiteral("ChangeNumber"), change);
    v.set(QStringLiteral("TrackNumber"), h.trackNumber);
    v.set(QStringLiteral("Vendor"), h.vendor);
    v.set(QStringLiteral("PODate"), isoDate(h.poDate));
    v.set(QStringLiteral("ShipDate"), isoDate(h.shipDate));
    v.set(QStringLiteral("EntryDate"), isoDate(Clock::today()));
    v.set(QStringLiteral("EnteredBy"), AppState::CurrentUser.Username);
    v.set(QStringLiteral("Freight"), h.freight.toVariant());
    v.set(QStringLiteral("Misc"), h.misc.toVariant());
    v.set(QStringLiteral("SubTotal"), t.subTotal.roundedToCents().toVariant());
    v.set(QStringLiteral("Total"), t.total.roundedToCents().toVariant());
    v.set(QStringLiteral("ETA"), h.eta.isEmpty() ? QStringLiteral("0") : h.eta);
    v.set(QStringLiteral("TotalCubes"), t.totalCubes);
    v.set(QStringLiteral("TotalWeight"), t.totalWeight);
    v.set(QStringLiteral("Status"), status);
    // The ship-to block and the memo only when given: an emptied box keeps what is stored.
    db::Address shipTo = h.shipTo;
    shipTo.name = h.location;
    db::writeAddress(v, shipTo, shipToColumns(), db::AddressWrite::NonEmpty);
    v.setIfNotEmpty(QStringLiteral("Memo"), h.memo);
    if (h.po == 0)
        return qint32(v.insert(QStringLiteral("PurchaseOrder")));
    v.update(QStringLiteral("PurchaseOrder"), QStringLiteral("PO"), h.po);
    return h.po;
}

void writeLines(qint32 po, const std::vector<PurchaseOrderLine> &lines)
{
    for (const PurchaseOrderLine &l : lines) {
        db::checkWidth(QStringLiteral("PurchaseOrderItems"), QStringLiteral("ItemName"), l.itemName);
        db::checkWidth(QStringLiteral("PurchaseOrderItems"), QStringLiteral("VendorPartNumber"), l.vendorPartNumber);
    }
    db::exec(QStringLiteral("DELETE FROM PurchaseOrderItems WHERE PO = ?"), {po});
    for (const PurchaseOrderLine &l : lines)
        db::execWrite(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, ItemName, VendorPartNumber, Quantity, "
                                     "Received, PriceEach, PriceExt, CubesEach, CubesExt, WeightEach, WeightExt, Item) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {po, l.number, l.itemName, l.vendorPartNumber, l.quantity, l.received, l.priceEach.toVariant(),
                l.priceExt().toVariant(), l.cubesEach, l.cubesExt(), l.weightEach, l.weightExt(), l.itemId});
}

// The received quantity of each line since the purchase order was opened; empty when none changed.
std::vector<qint32> receiptQuantities(const PurchaseOrderLines &lines)
{
    std::vector<qint32> out;
    bool any = false;
    const auto &shown = lines.lines();
    const auto &snapshot = lines.snapshot();
    for (size_t i = 0; i < shown.size(); ++i) {
        const qint64 before = i < snapshot.size() ? snapshot[i].received : 0;
        const qint64 diff = qint64(shown[i].received) - before;
        if (diff > std::numeric_limits<qint32>::max() || diff < std::numeric_limits<qint32>::min())
            throw db::Error(QStringLiteral("The quantity received on line %1 is too large.").arg(shown[i].number));
        out.push_back(qint32(diff));
        any = any || diff != 0;
    }
    if (!any)
        out.clear();
    return out;
}

qint32 writeReceipt(
    qint32 po, const QDate &date, const std::vector<PurchaseOrderLine> &lines, const std::vector<qint32> &quantities)
{
    const qint32 number = db::scalar(
        QStringLiteral(
            "SELECT COALESCE(MAX(PODateCount), 0) + 1 FROM PurchaseOrderReceiptHistory WHERE PO = ? AND ReceiptDate = ?"),
        {po, isoDate(date)})
                              .toInt();
    for (size_t i = 0; i < lines.size(); ++i) {
        const PurchaseOrderLine &l = lines[i];
        const qint32 r = quantities[i];
        db::execWrite(
            QStringLiteral("INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, ItemName, "
                           "VendorPartNumber, Item, Received, PriceEach, PriceExt, CubesEach, CubesExt, WeightEach, "
                           "WeightExt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {po, isoDate(date), number, l.number, l.itemName, l.vendorPartNumber, l.itemId, r, l.priceEach.toVariant(),
                (l.priceEach * r).toVariant(), l.cubesEach, l.cubesEach * r, l.weightEach, l.weightEach * r});
    }
    return number;
}

void updateLandedCost(const std::vector<PurchaseOrderLine> &lines, double c)
{
    // Each item once: a second run would copy the new landed cost into LandedCostPrev.
    QSet<qint32> done;
    for (const PurchaseOrderLine &l : lines) {
        if (done.contains(l.itemId))
            continue;
        done.insert(l.itemId);
        db::execWrite(QStringLiteral("UPDATE Item SET LandedCostPrev = LandedCost, LandedCost = %1 WHERE ID = ?")
                          .arg(db::rounded(QStringLiteral("COALESCE(Cubes, 0) * ? + COALESCE(FactoryCost, 0)"), 4)),
            {c, l.itemId});
    }
}

void reverse(const std::vector<PurchaseOrderLine> &rows, const QString &location, const QString &notes)
{
    for (const PurchaseOrderLine &l : rows) {
        if (l.open() != 0)
            StockLedger::post(l.itemId, location, StockFigure::OnOrder, -qint64(l.open()), notes);
        if (l.received != 0)
            StockLedger::post(l.itemId, location, StockFigure::Quantity, -qint64(l.received), notes);
    }
}

void post(const std::vector<PurchaseOrderLine> &rows, const QString &location, const QString &notes)
{
    for (const PurchaseOrderLine &l : rows) {
        if (l.received != 0)
            StockLedger::post(l.itemId, location, StockFigure::Quantity, l.received, notes);
        if (l.open() != 0)
            StockLedger::post(l.itemId, location, StockFigure::OnOrder, l.open(), notes);
    }
}

} // namespace

// The save itself; save() runs it again once when the server ended it to break a deadlock.
static SaveResult saveOnce(const SaveRequest &r)
{
    const Header &h = r.header;
    const PurchaseOrderLines &lines = *r.lines;
    const bool isNew = h.po == 0;
    const QString shown = h.status.isEmpty() ? QString::fromLatin1(kOpen) : h.status;
    const bool isVoid = shown == QLatin1String(kVoid);
    const PurchaseOrderTotals totals = lines.totals(h.freight, h.misc);

    SaveResult result;
    result.status = isNew ? QString::fromLatin1(kOpen) : shown;

    db::Transaction tx;
    std::optional<Stored> stored;
    if (!isNew) {
        // On a server: the purchase order, so that another save of it waits.
        db::lockDocument(QStringLiteral("PurchaseOrder"), QStringLiteral("PO"), h.po);
        stored = load(h.po);
        if (!stored)
            throw Refusal(QStringLiteral("Purchase order %1 is no longer stored; nothing was saved.").arg(h.po),
                QStringLiteral("Purchase Order Not Found"));
        if (stored->changeNumber != r.openedChangeNumber)
            throw changedElsewhere(QStringLiteral("purchase order"), QLatin1String(kChangedTitle));
    }
    // Loaded scans are received once: the save that finds them still there deletes them.
    if (r.deleteScans
        && db::exec(QStringLiteral("DELETE FROM PurchaseOrderItemsBC WHERE POID = ?"), {h.po}).numRowsAffected() == 0)
        throw Refusal(QLatin1String(kScanGone), QLatin1String(kScanGoneTitle));
    const qint64 change = db::nextChangeNumber();
    const qint32 po = saveHeader(h, result.status, totals, change);
    result.po = po;
    writeLines(po, lines.lines());

    const std::vector<qint32> received = receiptQuantities(lines);
    if (!received.empty()) {
        result.receipt = true;
        result.receiptDate = Clock::today();
        result.receiptNumber = writeReceipt(po, result.receiptDate, lines.lines(), received);
    }

    bool allReceived = true;
    for (const PurchaseOrderLine &l : lines.lines())
        allReceived = allReceived && l.quantity == l.received;
    if (!isVoid && allReceived) {
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET Status = 'Closed' WHERE PO = ?"), {po});
        result.status = QString::fromLatin1(kClosed);
    }

    if (r.landedCostPerCube)
        updateLandedCost(lines.lines(), *r.landedCostPerCube);

    // What the stored lines posted comes off where they posted it (a void purchase order posted
    // nothing); the window's snapshot only tells what the user received now.
    if (stored && stored->header.status != QLatin1String(kVoid))
        reverse(stored->lines, stored->header.location, StockLedger::notesPurchaseOrderEdit(po));
    if (!isVoid)
        post(lines.lines(), h.location,
            isNew ? StockLedger::notesPurchaseOrderEntry(po) : StockLedger::notesPurchaseOrderEdit(po));
    tx.commit();
    return result;
}

SaveResult save(const SaveRequest &r)
{
    return db::retryOnce([&] { return saveOnce(r); });
}

} // namespace PurchaseOrders
