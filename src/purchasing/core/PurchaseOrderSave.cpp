#include "purchasing/core/PurchaseOrderSave.h"
#include "db/ChangeNumbers.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RoundTrips.h"
#include "db/RowsWriter.h"
#include "db/Schema.h"
#include "inventory/core/StockLedger.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/HeldNames.h"
#include "platform/core/Refusal.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <map>

namespace PurchaseOrderSave {

using PurchaseOrders::shipToColumns;

Problem check(const Draft &d)
{
    if (d.header.vendor.isEmpty() || d.header.location.isEmpty() || !d.lines || d.lines->isEmpty())
        return Problem::Required;
    if (d.freightUnreadable)
        return Problem::FreightNotNumber;
    if (d.miscUnreadable)
        return Problem::MiscNotNumber;
    return Problem::None;
}

namespace {

qint32 saveHeader(const PurchaseOrders::Header &h, const QString &status, const PurchaseOrderTotals &t, qint64 change)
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
    db::execCached(QStringLiteral("DELETE FROM PurchaseOrderItems WHERE PO = ?"), {po});
    db::RowsWriter rows = db::RowsWriter::insert(QStringLiteral("PurchaseOrderItems"),
        {QStringLiteral("PO"), QStringLiteral("ItemNumber"), QStringLiteral("ItemName"), QStringLiteral("VendorPartNumber"),
            QStringLiteral("Quantity"), QStringLiteral("Received"), QStringLiteral("PriceEach"), QStringLiteral("PriceExt"),
            QStringLiteral("CubesEach"), QStringLiteral("CubesExt"), QStringLiteral("WeightEach"), QStringLiteral("WeightExt"),
            QStringLiteral("Item"), QStringLiteral("LineKey")});
    for (const PurchaseOrderLine &l : lines)
        rows.add({po, l.number, l.itemName, l.vendorPartNumber, l.quantity, l.received, l.priceEach.toVariant(),
            l.priceExt().toVariant(), l.cubesEach, l.cubesExt(), l.weightEach, l.weightExt(), l.itemId, l.key});
    rows.flush();
}

// The lines as saved: a line keeps its key where the stored purchase order holds a line of that
// key, and every other line takes a key above every key its lines and receipts ever held, so
// that a receipt row names one line for good.
std::vector<PurchaseOrderLine> keyedLines(
    qint32 po, const std::optional<PurchaseOrders::Stored> &stored, const std::vector<PurchaseOrderLine> &lines)
{
    QSet<qint32> storedKeys;
    if (stored)
        for (const PurchaseOrderLine &l : stored->lines)
            if (l.key > 0)
                storedKeys.insert(l.key);
    qint32 last = 0;
    const auto highest = [po](const QString &table) {
        return db::scalarCached(QStringLiteral("SELECT COALESCE(MAX(LineKey), 0) FROM %1 WHERE PO = ?").arg(table), {po}).toInt();
    };
    if (po != 0)
        last = std::max(highest(QStringLiteral("PurchaseOrderItems")), highest(QStringLiteral("PurchaseOrderReceiptHistory")));
    std::vector<PurchaseOrderLine> out = lines;
    QSet<qint32> kept;
    for (PurchaseOrderLine &l : out)
        if (storedKeys.contains(l.key) && !kept.contains(l.key))
            kept.insert(l.key);
        else
            l.key = 0;
    for (PurchaseOrderLine &l : out)
        if (l.key == 0)
            l.key = ++last;
    return out;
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

// The units each line of this purchase order received, receipt by receipt, less what later
// receipts took back (the latest first): what units taken back now came in at.
class ReceivedLayers {
public:
    explicit ReceivedLayers(qint32 po) : m_po(po) {}

    // The value of `units` (above 0) the line takes back: the latest layers first, each at its
    // price; units beyond the line's recorded receipts at its price each. Refused where a receipt
    // of its item tied to no line (older data) may hold what those units came in at.
    Money takeBack(const PurchaseOrderLine &line, qint64 units)
    {
        std::vector<Layer> &layers = layersOf(line.key);
        Money value;
        while (units > 0 && !layers.empty()) {
            Layer &top = layers.back();
            const qint64 n = std::min(units, top.units);
            value += top.price * n;
            units -= n;
            top.units -= n;
            if (top.units == 0)
                layers.pop_back();
        }
        if (units > 0
            && db::scalarCached(db::limitOne(QStringLiteral("SELECT 1 FROM PurchaseOrderReceiptHistory WHERE PO = ? AND "
                                                            "Item = ? AND LineKey IS NULL")),
                {m_po, line.itemId})
                   .isValid())
            throw Refusal(QStringLiteral("Line %1 (%2): %3 Nothing was saved.")
                              .arg(line.number)
                              .arg(line.itemName, QLatin1String(kTakeBackUnvalued)),
                QLatin1String(kTakeBackUnvaluedTitle));
        return value + line.priceEach * units;
    }

private:
    struct Layer {
        qint64 units = 0;
        Money price;
    };

    std::vector<Layer> &layersOf(qint32 line)
    {
        const auto found = m_lines.find(line);
        if (found != m_lines.end())
            return found->second;
        std::vector<Layer> &layers = m_lines[line];
        QSqlQuery &q = db::execCached(QStringLiteral("SELECT Received, PriceEach FROM PurchaseOrderReceiptHistory "
                                                     "WHERE PO = ? AND LineKey = ? ORDER BY ReceiptDate, PODateCount"),
            {m_po, line});
        while (q.next()) {
            qint64 received = q.value(0).toLongLong();
            if (received > 0) {
                layers.push_back({received, Money::fromVariant(q.value(1))});
                continue;
            }
            // An earlier take-back used up the latest units first.
            while (received < 0 && !layers.empty()) {
                Layer &top = layers.back();
                const qint64 n = std::min(-received, top.units);
                top.units -= n;
                received += n;
                if (top.units == 0)
                    layers.pop_back();
            }
        }
        q.finish();
        return layers;
    }

    qint32 m_po;
    std::map<qint32, std::vector<Layer>> m_lines;
};

// One line of a receipt: the units it took in (negative: took back) and what they are valued at.
struct ReceiptLine {
    qint32 received = 0;
    Money priceEach, priceExt;
};

std::vector<ReceiptLine> receiptValues(
    qint32 po, const std::vector<PurchaseOrderLine> &lines, const std::vector<qint32> &quantities)
{
    ReceivedLayers layers(po);
    std::vector<ReceiptLine> out;
    out.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const PurchaseOrderLine &l = lines[i];
        ReceiptLine r{quantities[i], l.priceEach, l.priceEach * quantities[i]};
        if (r.received < 0) {
            const Money value = layers.takeBack(l, -qint64(r.received));
            r.priceExt = -value;
            r.priceEach = value.dividedBy(Money::fromCents(-qint64(r.received) * 100));
        }
        out.push_back(r);
    }
    return out;
}

qint32 writeReceipt(
    qint32 po, const QDate &date, const std::vector<PurchaseOrderLine> &lines, const std::vector<ReceiptLine> &receipt)
{
    const qint32 number = db::scalarCached(
        QStringLiteral(
            "SELECT COALESCE(MAX(PODateCount), 0) + 1 FROM PurchaseOrderReceiptHistory WHERE PO = ? AND ReceiptDate = ?"),
        {po, isoDate(date)})
                              .toInt();
    db::RowsWriter rows = db::RowsWriter::insert(QStringLiteral("PurchaseOrderReceiptHistory"),
        {QStringLiteral("PO"), QStringLiteral("ReceiptDate"), QStringLiteral("PODateCount"), QStringLiteral("ItemNumber"),
            QStringLiteral("ItemName"), QStringLiteral("VendorPartNumber"), QStringLiteral("Item"), QStringLiteral("Received"),
            QStringLiteral("PriceEach"), QStringLiteral("PriceExt"), QStringLiteral("CubesEach"), QStringLiteral("CubesExt"),
            QStringLiteral("WeightEach"), QStringLiteral("WeightExt"), QStringLiteral("LineKey")});
    for (size_t i = 0; i < lines.size(); ++i) {
        const PurchaseOrderLine &l = lines[i];
        const ReceiptLine &r = receipt[i];
        rows.add(
            {po, isoDate(date), number, l.number, l.itemName, l.vendorPartNumber, l.itemId, r.received, r.priceEach.toVariant(),
                r.priceExt.toVariant(), l.cubesEach, l.cubesEach * r.received, l.weightEach, l.weightEach * r.received, l.key});
    }
    rows.flush();
    return number;
}

// A line the save adds or changes orders at least what it received (a void one is the stored
// lines, taken back whole). A line older data stored ordering less, saved as it is stored, is
// left to the save that changes it.
void checkOrderedCoversReceived(const std::vector<PurchaseOrderLine> &lines, const std::optional<PurchaseOrders::Stored> &stored)
{
    const auto asStored = [&stored](const PurchaseOrderLine &l) {
        if (stored)
            for (const PurchaseOrderLine &s : stored->lines)
                if (s.key == l.key)
                    return s.itemId == l.itemId && s.quantity == l.quantity && s.received == l.received
                           && s.priceEach == l.priceEach;
        return false;
    };
    for (const PurchaseOrderLine &l : lines)
        if (l.received > 0 && l.quantity < l.received && !asStored(l))
            throw Refusal(
                QStringLiteral("Line %1 (%2): %3 Nothing was saved.").arg(l.number).arg(l.itemName, QLatin1String(kBelowReceived)),
                QLatin1String(kBelowReceivedTitle));
}

// Exactly the scan rows the window applied, each as it was loaded: a row a scanner stored since
// stays for the next load; one already gone or changed was saved at another workstation. A scan
// whose line was removed after the load was not received and stays too, as it was loaded, also
// when another line holds its item.
void deleteAppliedScans(const std::vector<AppliedScan> &scans, const std::vector<PurchaseOrderLine> &lines)
{
    QSet<qint32> saved;
    for (const PurchaseOrderLine &l : lines)
        saved.insert(l.key);
    std::vector<db::LoadedRow> received, staying;
    for (const AppliedScan &s : scans)
        (saved.contains(s.lineKey) ? received : staying).push_back(s.row);
    const QString table = QStringLiteral("PurchaseOrderItemsBC");
    const QStringList columns = PurchaseOrders::scanColumns();
    if (!db::deleteLoaded(table, columns, received) || !db::stillAsLoaded(table, columns, staying))
        throw Refusal(QLatin1String(kScanGone), QLatin1String(kScanGoneTitle));
}

void updateLandedCost(const std::vector<PurchaseOrderLine> &lines, double c)
{
    // Each item once: a second run would copy the new landed cost into LandedCostPrev.
    QSet<qint32> done;
    db::RowsWriter items = db::RowsWriter::update(QStringLiteral("Item"),
        QStringLiteral("LandedCostPrev = LandedCost, LandedCost = %1")
            .arg(db::rounded(QStringLiteral("COALESCE(Cubes, 0) * ? + COALESCE(FactoryCost, 0)"), 4)),
        {c}, {QStringLiteral("ID")});
    // On a server the items' rows locked first in the order of their numbers: the UPDATE locks
    // them in whatever order the server's plan visits them, and two such saves could cross.
    db::RowsWriter locked = db::RowsWriter::lock(QStringLiteral("Item"), {QStringLiteral("ID")});
    for (const PurchaseOrderLine &l : lines) {
        if (done.contains(l.itemId))
            continue;
        done.insert(l.itemId);
        items.add({l.itemId});
        locked.add({l.itemId});
    }
    locked.flush();
    items.flush();
}

// What the stored lines posted comes off where they posted it (a void purchase order posted
// nothing), and the lines as saved post where they are (a void one posts nothing): each posting
// as post(item, location, figure, change, notes). The window's snapshot only tells what the user
// received now.
template <class Post>
void eachPosting(const std::optional<PurchaseOrders::Stored> &stored, const std::vector<PurchaseOrderLine> &lines,
    const QString &location, bool isVoid, const QString &storedNotes, const QString &notes, Post &&post)
{
    if (stored && stored->header.status != QLatin1String(PurchaseOrders::kVoid)) {
        for (const PurchaseOrderLine &l : stored->lines) {
            if (l.open() != 0)
                post(l.itemId, stored->header.location, StockFigure::OnOrder, -qint64(l.open()), storedNotes);
            if (l.received != 0)
                post(l.itemId, stored->header.location, StockFigure::Quantity, -qint64(l.received), storedNotes);
        }
    }
    if (isVoid)
        return;
    for (const PurchaseOrderLine &l : lines) {
        if (l.received != 0)
            post(l.itemId, location, StockFigure::Quantity, qint64(l.received), notes);
        if (l.open() != 0)
            post(l.itemId, location, StockFigure::OnOrder, qint64(l.open()), notes);
    }
}

} // namespace

// The save itself; save() runs it again once when the server ended it to break a deadlock.
static Outcome saveOnce(const Draft &r)
{
    const PurchaseOrders::Header &h = r.header;
    const PurchaseOrderLines &lines = *r.lines;
    const bool isNew = h.po == 0;
    const QString shown = h.status.isEmpty() ? QString::fromLatin1(PurchaseOrders::kOpen) : h.status;
    const bool isVoid = shown == QLatin1String(PurchaseOrders::kVoid);
    const PurchaseOrderTotals totals = lines.totals(h.freight, h.misc);

    Outcome result;
    result.status = isNew ? QString::fromLatin1(PurchaseOrders::kOpen) : shown;

    db::Transaction tx;
    // The vendor first (the saves' lock order): renamed meanwhile, the purchase order would be
    // stored under a name nobody has.
    const bool vendorHeld = HeldNames::hold(HeldNames::Party::Vendor, h.vendor);
    std::optional<PurchaseOrders::Stored> stored;
    if (!isNew) {
        // On a server: the purchase order, so that another save of it waits.
        db::lockDocument(QStringLiteral("PurchaseOrder"), QStringLiteral("PO"), h.po);
        stored = PurchaseOrders::load(h.po);
        if (!stored)
            throw Refusal(QStringLiteral("Purchase order %1 is no longer stored; nothing was saved.").arg(h.po),
                QStringLiteral("Purchase Order Not Found"));
        if (stored->changeNumber != r.openedChangeNumber)
            throw changedElsewhere(QStringLiteral("purchase order"), QLatin1String(kChangedTitle));
    }
    if (!vendorHeld && !(stored && stored->header.vendor.compare(h.vendor, Qt::CaseInsensitive) == 0))
        throw HeldNames::renamedElsewhere(HeldNames::Party::Vendor, h.vendor);
    // On a server: every stock row the save posts to, locked in one phase before anything is
    // written.
    if (db::locksRows()) {
        QList<db::StockRow> rows;
        eachPosting(stored, lines.lines(), h.location, isVoid, {}, {},
            [&rows](qint32 item, const QString &location, StockFigure, qint64, const QString &) { rows.append({item, location}); });
        db::lockStock(rows);
    }
    // The window's keys tell which lines are the stored ones and which line took a scan.
    const std::vector<PurchaseOrderLine> saved = keyedLines(h.po, stored, lines.lines());
    if (!isVoid)
        checkOrderedCoversReceived(lines.lines(), stored);
    // Loaded scans are received once: the save that finds them still there deletes them. A void
    // receives nothing: its scans stay.
    if (!isNew && !isVoid)
        deleteAppliedScans(r.appliedScans, lines.lines());
    const qint64 change = db::nextChangeNumber();
    const qint32 po = saveHeader(h, result.status, totals, change);
    result.po = po;
    writeLines(po, saved);

    const std::vector<qint32> received = receiptQuantities(lines);
    if (!received.empty()) {
        result.receipt = true;
        result.receiptDate = Clock::today();
        result.receiptNumber = writeReceipt(po, result.receiptDate, saved, receiptValues(po, saved, received));
    }

    bool allReceived = true;
    for (const PurchaseOrderLine &l : lines.lines())
        allReceived = allReceived && l.quantity == l.received;
    if (!isVoid && allReceived) {
        db::execCached(QStringLiteral("UPDATE PurchaseOrder SET Status = 'Closed' WHERE PO = ?"), {po});
        result.status = QString::fromLatin1(PurchaseOrders::kClosed);
    }

    if (r.landedCostPerCube)
        updateLandedCost(lines.lines(), *r.landedCostPerCube);

    StockLedger::Postings stock;
    eachPosting(stored, lines.lines(), h.location, isVoid, StockLedger::notesPurchaseOrderEdit(po),
        isNew ? StockLedger::notesPurchaseOrderEntry(po) : StockLedger::notesPurchaseOrderEdit(po),
        [&stock](qint32 item, const QString &location, StockFigure figure, qint64 change, const QString &notes) {
            stock.post(item, location, figure, change, notes);
        });
    stock.write();
    tx.commit();
    return result;
}

Outcome save(const Draft &r)
{
    return db::retryOnce([&] { return saveOnce(r); });
}

} // namespace PurchaseOrderSave
