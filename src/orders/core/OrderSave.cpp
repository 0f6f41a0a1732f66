#include "orders/core/OrderSave.h"

#include "db/ChangeNumbers.h"
#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RoundTrips.h"
#include "db/RowsWriter.h"
#include "inventory/core/SpokenForLines.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/DirectSale.h"
#include "orders/core/OrderStatus.h"
#include "orders/core/ScannedOrders.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/HeldNames.h"
#include "platform/core/NumberText.h"
#include "platform/core/AppState.h"
#include "platform/core/Refusal.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace OrderSave {

namespace {

// An empty box stores an empty text, not Null.
QString textOrEmpty(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// Stock figures are whole units.
qint64 units(double quantity)
{
    return std::llround(quantity);
}

// The part of a line that is still to ship.
qint64 unshipped(const OrderLine &l)
{
    return units(l.quantity) - l.shipped;
}

void commitEach(
    std::vector<Posting> &out, const std::vector<OrderLine> &lines, size_t from, const QString &location, bool unshippedOnly)
{
    for (size_t i = from; i < lines.size(); ++i)
        out.push_back({lines[i].itemId, location, unshippedOnly ? unshipped(lines[i]) : units(lines[i].quantity)});
}

// The order as stored when the save begins, read inside its transaction.
struct StoredOrder {
    QString customer;
    QString location;
    // The location the save gives is this one, as the database compares locations (one stock
    // row, however spelt).
    bool sameLocation = false;
    qint64 editNumber = 0;
    std::vector<OrderLine> lines; // number, item, quantity and shipped
    // Beside each line: its quantity with every digit stored (db::exactNumber), and its item as
    // stored (an empty one, which an older build stored, reads as 0 above).
    struct Exactly {
        QVariant quantity;
        QVariant item;
    };
    std::vector<Exactly> exactly;
    // Each line's Shipped stored as other than a whole number, by line number: a save that leaves
    // a line's shipped mark writes it back as stored, never an older build's text turned into its
    // reading.
    QHash<qint32, QVariant> shippedAsStored;
};

std::optional<StoredOrder> readStored(qint32 id, const QString &location)
{
    const QSqlRecord h = db::firstRowCached(
        QStringLiteral("SELECT Location, EditNumber, Customer, CASE WHEN Location = ? THEN 1 ELSE 0 END FROM Orders WHERE ID = ?"),
        {location, id});
    if (h.isEmpty())
        return std::nullopt;
    StoredOrder s;
    s.location = h.value(0).toString();
    s.editNumber = h.value(1).toLongLong();
    s.customer = h.value(2).toString();
    s.sameLocation = h.value(3).toLongLong() == 1;
    QSqlQuery &q = db::execCached(
        QStringLiteral("SELECT ItemNumber, Item, %1, Shipped FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber")
            .arg(db::exactNumber(QStringLiteral("Quantity"))),
        {id});
    while (q.next()) {
        OrderLine l;
        l.number = q.value(0).toInt();
        l.itemId = q.value(1).toInt();
        l.quantity = storedNumber(q.value(2));
        l.shipped = qint32(storedUnits(q.value(3)));
        if (const QVariant shipped = q.value(3); !shipped.isNull() && shipped.typeId() != QMetaType::LongLong
            && shipped.typeId() != QMetaType::Int)
            s.shippedAsStored.insert(l.number, shipped);
        s.lines.push_back(l);
        s.exactly.push_back({q.value(2), q.value(1)});
    }
    q.finish();
    return s;
}

// What each stored line has shipped, by line number. Lines are renumbered only while no
// shipment names a line of the order (order entry refuses to remove a line then, and the save
// keeps every line a shipment names), so a number names the same line before and after the
// save whenever it matters.
QHash<qint32, qint32> shippedByNumber(const std::vector<OrderLine> &stored)
{
    QHash<qint32, qint32> out;
    for (const OrderLine &l : stored)
        out.insert(l.number, l.shipped);
    return out;
}

qint32 writeHeader(const Draft &d, qint64 change)
{
    db::ColumnValues v;
    v.set(QStringLiteral("Status"), d.isNew() || d.statusShown.isEmpty() ? QStringLiteral("Open") : d.statusShown);
    v.set(QStringLiteral("Customer"), d.customer);
    v.set(QStringLiteral("EnteredBy"), AppState::CurrentUser.Username);
    v.set(QStringLiteral("Location"), d.location);
    v.setIfNotEmpty(QStringLiteral("FOB"), d.fob);
    v.setIfNotEmpty(QStringLiteral("OrderNumber"), d.orderNumber);
    v.setIfNotEmpty(QStringLiteral("Terms"), d.terms);
    v.setIfNotEmpty(QStringLiteral("SalesType"), d.salesType);
    v.setIfGiven(QStringLiteral("SalesRep"), d.salesRep);
    v.set(QStringLiteral("OrderDate"), isoDate(d.orderDate));
    v.set(QStringLiteral("ShipDate"), textOrEmpty(d.shipDate));
    v.setIfNotEmpty(QStringLiteral("RequestedShipDate"), d.requestedShipDate);
    v.setIfNotEmpty(QStringLiteral("RequestedDeliveryDate"), d.requestedDeliveryDate);
    v.setIfNotEmpty(QStringLiteral("ETA"), d.eta);
    db::writeAddress(v, d.shipTo, db::AddressColumns::prefixed(QStringLiteral("ShipTo"), QStringLiteral("ShipTo")),
        db::AddressWrite::NonEmpty);
    v.setIfNotEmpty(QStringLiteral("ShipToContact"), d.shipToContact);
    db::writeAddress(v, d.billTo, db::AddressColumns::prefixed(QStringLiteral("BillTo"), QStringLiteral("BillTo")),
        db::AddressWrite::NonEmpty);
    v.setIfNotEmpty(QStringLiteral("BillToContact"), d.billToContact);
    v.set(QStringLiteral("DateAdded"), isoDate(Clock::today()));
    v.setIfNotEmpty(QStringLiteral("ShipMethod"), d.shipMethod);
    v.set(QStringLiteral("Freight"), d.freight.value_or(Money()).toVariant());
    v.set(QStringLiteral("Miscellaneous"), d.misc.value_or(Money()).toVariant());
    v.set(QStringLiteral("DiscountPercent"), d.discountPercent.value_or(0.0));
    v.set(QStringLiteral("TaxPercent"), d.taxPercent.value_or(0.0));
    v.set(QStringLiteral("SubTotal"), d.subTotal.roundedToCents().toVariant());
    v.set(QStringLiteral("Total"), d.total.roundedToCents().toVariant());
    v.set(QStringLiteral("Memo"), textOrEmpty(d.memo));
    v.set(QStringLiteral("TotalCost"), d.totalCost.toVariant());
    v.setIfNotEmpty(QStringLiteral("ProductCategory"), d.productCategory);
    v.set(QStringLiteral("ChangeNumber"), change);
    v.set(QStringLiteral("EditNumber"), change);

    if (d.isNew()) {
        v.set(QStringLiteral("DirectSale"), d.runsDirectSale() ? 1 : 0);
        return qint32(v.insert(QStringLiteral("Orders")));
    }
    // A stored direct sale stays one: the window shows its mark unticked and disabled.
    const bool wasDirectSale = db::scalarCached(QStringLiteral("SELECT COALESCE(DirectSale, 0) FROM Orders WHERE ID = ?"), {*d.id})
                                   .toLongLong()
                               != 0;
    v.set(QStringLiteral("DirectSale"), wasDirectSale || d.runsDirectSale() ? 1 : 0);
    v.update(QStringLiteral("Orders"), QStringLiteral("ID"), *d.id);
    return *d.id;
}

// Shipped as the save writes it: the stored one (shipments move it, never this window), or for
// a direct sale the quantity it ships here.
qint64 shippedWritten(const OrderLine &l, const QHash<qint32, qint32> &storedShipped, bool directSale)
{
    return directSale ? l.shipped : storedShipped.value(l.number, 0);
}

// What each line is written with, in line order, where the window's reading of it would lose
// what is stored: a line whose number and item are a stored line's keeps its item as stored (an
// empty one stays empty, not 0), and with the quantity the window read of it, every digit of the
// stored one (which a double may not hold); the others as the window holds them.
struct Written {
    QVariant quantity, item;
};
std::vector<Written> writtenAs(const StoredOrder &stored, const std::vector<OrderLine> &lines)
{
    QHash<qint32, size_t> byNumber;
    for (size_t i = 0; i < stored.lines.size(); ++i)
        byNumber.insert(stored.lines[i].number, i);
    std::vector<Written> out;
    out.reserve(lines.size());
    for (const OrderLine &l : lines) {
        const auto it = byNumber.constFind(l.number);
        const bool sameItem = it != byNumber.constEnd() && stored.lines[*it].itemId == l.itemId;
        const bool kept = sameItem && stored.lines[*it].quantity == l.quantity && !stored.exactly[*it].quantity.isNull();
        out.push_back({kept ? stored.exactly[*it].quantity : QVariant(l.quantity),
            sameItem ? stored.exactly[*it].item : QVariant(l.itemId)});
    }
    return out;
}

void writeLines(qint32 orderId, const std::vector<OrderLine> &lines, const std::vector<Written> &written,
    const QHash<qint32, qint32> &storedShipped, const QHash<qint32, QVariant> &shippedAsStored, bool directSale)
{
    db::execCached(QStringLiteral("DELETE FROM OrderItems WHERE OrderID = ?"), {orderId});
    db::RowsWriter rows = db::RowsWriter::insert(QStringLiteral("OrderItems"),
        {QStringLiteral("OrderID"), QStringLiteral("ItemNumber"), QStringLiteral("ItemName"), QStringLiteral("VendorPartNumber"),
            QStringLiteral("ItemDescription"), QStringLiteral("Quantity"), QStringLiteral("Shipped"), QStringLiteral("PriceEach"),
            QStringLiteral("PriceExt"), QStringLiteral("CubesEach"), QStringLiteral("CubesExt"), QStringLiteral("WeightEach"),
            QStringLiteral("WeightExt"), QStringLiteral("Item"), QStringLiteral("CostEach"), QStringLiteral("CostExt"),
            QStringLiteral("Category")});
    for (size_t i = 0; i < lines.size(); ++i) {
        const OrderLine &l = lines[i];
        rows.add({orderId, l.number, l.item, l.vendorPartNumber, l.description, written[i].quantity,
            directSale || !shippedAsStored.contains(l.number) ? QVariant(shippedWritten(l, storedShipped, directSale))
                                                             : shippedAsStored.value(l.number),
            l.priceEach.toVariant(), l.priceExt.toVariant(), l.cubesEach,
            l.cubesExt, l.weightEach, l.weightExt, written[i].item, l.costEach.toVariant(), l.costExt.toVariant(), l.category});
    }
    rows.flush();
}

// What the order's lines leave unshipped changes by, where it changes once they are written
// (SpokenForLines): by item and location, the stored lines (at the stored location) taken away
// and the lines as written added, exactly. Locations as spelt: two spellings of one stock row
// add up in the database's own statement (StockLedger::Postings), never joined here by a fold
// that could join two rows the database holds apart.
using RowKey = std::pair<qint32, QString>; // an item, a location

// The stock rows a stored line stands on whose quantity is beyond what a figure holds (an older
// build's): never committed as it stands, so the save posts nothing to them and leaves their
// LineTicks; Rebuild Spoken For reads their lines again and sets them once the line is corrected.
std::set<RowKey> rowsNotHeld(const StoredOrder &stored)
{
    std::set<RowKey> out;
    for (size_t i = 0; i < stored.lines.size(); ++i)
        if (!SpokenForLines::holds(stored.exactly[i].quantity))
            out.insert({stored.lines[i].itemId, stored.location});
    return out;
}

std::vector<LinesChange> linesChangedAt(const StoredOrder &stored, const std::vector<OrderLine> &lines,
    const std::vector<Written> &written, const QString &location, const QHash<qint32, qint32> &storedShipped,
    bool directSale, const std::set<RowKey> &notHeld)
{
    std::map<RowKey, LinesChange> at;
    const auto add = [&at, &notHeld](qint32 item, const QString &location, const auto &change) {
        const RowKey key{item, location};
        if (notHeld.contains(key))
            return;
        LinesChange &c = at[key];
        if (c.location.isEmpty()) {
            c.item = item;
            c.location = location;
        }
        c.change += change();
    };
    for (size_t i = 0; i < stored.lines.size(); ++i)
        if (SpokenForLines::counts(stored.location, stored.lines[i].itemId))
            add(stored.lines[i].itemId, stored.location,
                [&] { return -SpokenForLines::left(stored.exactly[i].quantity, stored.lines[i].shipped); });
    for (size_t i = 0; i < lines.size(); ++i)
        if (SpokenForLines::counts(location, lines[i].itemId))
            add(lines[i].itemId, location,
                [&] { return SpokenForLines::left(written[i].quantity, shippedWritten(lines[i], storedShipped, directSale)); });
    std::vector<LinesChange> out;
    for (const auto &[key, c] : at)
        if (!c.change.isZero())
            out.push_back(c);
    return out;
}

// Every line a stored shipment of the order names keeps its number and item: the shipments'
// lines, reversals' included, are bound to it; and so does a line a scanned shipment waiting to
// be loaded names by its number. Judged only where the stored order still holds the line so,
// so that older data made before this was refused refuses no save.
void keepShippedLines(qint32 orderId, const std::vector<OrderLine> &stored, const std::vector<OrderLine> &lines)
{
    const auto itemAt = [](const std::vector<OrderLine> &in, qint32 number) -> std::optional<qint32> {
        for (const OrderLine &l : in)
            if (l.number == number)
                return l.itemId;
        return std::nullopt;
    };
    QSqlQuery &q = db::execCached(QStringLiteral("SELECT DISTINCT OrderLineItem, Item FROM ShipmentItems WHERE OrderID = ? "
                                                 "ORDER BY OrderLineItem, Item"),
        {orderId});
    std::vector<std::pair<qint32, qint32>> named;
    while (q.next())
        named.emplace_back(q.value(0).toInt(), q.value(1).toInt());
    q.finish();
    QSqlQuery &scans = db::execCached(
        QStringLiteral("SELECT DISTINCT OrderItemNumber FROM ShipmentItemsBC WHERE OrderID = ? ORDER BY OrderItemNumber"), {orderId});
    while (scans.next())
        if (const std::optional<qint32> item = itemAt(stored, scans.value(0).toInt()))
            named.emplace_back(scans.value(0).toInt(), *item);
    scans.finish();
    for (const auto &[number, item] : named) {
        if (itemAt(stored, number) != item)
            continue;
        const std::optional<qint32> now = itemAt(lines, number);
        if (!now)
            throw Refusal(QLatin1String(kLineInShipments), QLatin1String(kLineInShipmentsTitle));
        if (*now != item)
            throw Refusal(QString::fromLatin1(kShippedItemChanged).arg(number), QLatin1String(kLineInShipmentsTitle));
    }
}

// The payment box's amount; a text that is not one refuses the save (an empty box is 0).
Money paymentOf(const Draft &d)
{
    if (d.payment.trimmed().isEmpty())
        return Money();
    const std::optional<Money> amount = NumberText::readAmount(d.payment);
    if (!amount)
        throw Refusal(QLatin1String(kPaymentNotNumeric), QLatin1String(kInvalidEntryTitle));
    return *amount;
}

// The words a line's quantity too large to be stored gets.
Refusal quantityNotStored(const OrderLine &l)
{
    return Refusal(QStringLiteral("Line %1 (%2): the quantity %3 cannot be stored. Nothing was saved.")
                       .arg(l.number)
                       .arg(l.item, QString::number(l.quantity, 'f', QLocale::FloatingPointShortest)),
        QStringLiteral("Invalid Quantity"));
}

// A quantity the stock and the shipped figures can hold: a whole-unit figure in 32 bits.
void checkQuantities(const std::vector<OrderLine> &lines)
{
    for (const OrderLine &l : lines)
        if (!std::isfinite(l.quantity) || std::fabs(l.quantity) > double(std::numeric_limits<qint32>::max()))
            throw quantityNotStored(l);
}

// A quantity each line can hold that carries its stock figure beyond what that holds (a line of
// 2,147,483,646 units of an item already spoken for). The statement that failed cannot say whose
// figure it was (one statement writes every row), so once the save is undone the figures the
// postings went to are read: the line named is the largest of the item whose figure its posting
// carries beyond what it holds.
struct CarriedBeyond {
    std::vector<Posting> postings;
    std::vector<OrderLine> lines;
};

Refusal figureCarriedBeyond(const CarriedBeyond &c)
{
    std::map<std::pair<qint32, QString>, qint64> byRow;
    for (const Posting &p : c.postings)
        byRow[{p.item, p.location}] += p.change;
    std::optional<qint32> item;
    try {
        for (const auto &[row, change] : byRow) {
            const qint64 figure =
                db::scalar(QStringLiteral("SELECT SpokenFor FROM ItemLocation WHERE Item = ? AND Location = ?"), {row.first, row.second})
                    .toLongLong();
            if (figure + change > db::kLargestStockFigure || figure + change < db::kLeastStockFigure) {
                item = row.first;
                break;
            }
        }
    } catch (const db::Error &) {
        // Not read (the connection lost since): the words that name no line.
    }
    const OrderLine *largest = nullptr;
    for (const OrderLine &l : c.lines)
        if (item && l.itemId == *item && (!largest || std::fabs(l.quantity) > std::fabs(largest->quantity)))
            largest = &l;
    if (!largest)
        return StockLedger::FigureBeyond();
    return quantityNotStored(*largest);
}

// One down payment row per order: the loaded row, else the order's own row found by its
// number, else a new one when there is an amount. A row already moved to a payment stays.
void writeDownPayment(const Draft &d, qint32 orderId)
{
    const Money amount = paymentOf(d);
    // A payment of 0 saved on a stored order refunds what of its down payments no invoice has
    // taken: the loaded one emptied, or 0 typed where choosing a customer had cleared the link to
    // it (an empty box there is no answer, and leaves them).
    if (!d.isNew() && amount.isZero() && (d.downPaymentId || !d.payment.trimmed().isEmpty()))
        db::execCached(QStringLiteral("UPDATE SODownPayment SET Amount = 0 WHERE OrderID = ? AND MovedToPayment = 0 AND Amount <> 0"),
            {orderId});
    std::optional<qint32> row = d.downPaymentId;
    if (!row && !d.isNew() && !amount.isZero()) {
        const QVariant found = db::scalarCached(
            db::limitOne(QStringLiteral("SELECT ID FROM SODownPayment WHERE OrderID = ? ORDER BY ID")), {orderId});
        if (found.isValid())
            row = qint32(found.toLongLong());
    }
    if (!row && amount.isZero())
        return;

    db::ColumnValues v;
    v.set(QStringLiteral("OrderID"), orderId);
    v.set(QStringLiteral("Amount"), amount.toVariant());
    v.set(QStringLiteral("PaymentMethod"), d.paymentType);
    v.set(QStringLiteral("CheckNo"), d.checkNumber);
    if (!row) {
        v.insert(QStringLiteral("SODownPayment"));
        return;
    }
    const QVariant moved = db::scalarCached(QStringLiteral("SELECT MovedToPayment FROM SODownPayment WHERE ID = ?"), {*row});
    if (moved.isValid() && moved.toLongLong() != 0)
        return;
    v.update(QStringLiteral("SODownPayment"), QStringLiteral("ID"), *row);
}

} // namespace

Problem check(const Draft &d, bool hasPermission)
{
    if (!hasPermission)
        return Problem::Permission;
    if (!d.freight || d.lines.empty() || d.customer.isEmpty() || d.customer == QLatin1String(kAddNewCustomer)
        || d.location.isEmpty())
        return Problem::Required;
    if (d.directSale && (d.paymentType.isEmpty() || d.payment.trimmed().isEmpty()))
        return Problem::DirectSaleRequired;
    if (!d.unreadableBox.isEmpty())
        return Problem::NotNumeric;
    if (!d.payment.trimmed().isEmpty() && !NumberText::readAmount(d.payment))
        return Problem::PaymentNotNumeric;
    return Problem::None;
}

void prepareDirectSale(Draft &d)
{
    const QString date = shortDate(d.orderDate);
    d.requestedShipDate = date;
    d.shipDate = date;
    d.eta = date;
    for (OrderLine &l : d.lines)
        l.shipped = qint32(units(l.quantity));
}

// The save itself; save() runs it again once when the server ended it to break a deadlock.
static Outcome saveOnce(const Draft &given)
{
    checkQuantities(given.lines);
    if (check(given, true) == Problem::NotNumeric)
        throw Refusal(QLatin1String(kNotNumeric), given.unreadableBox);
    paymentOf(given);
    Draft d = given;
    if (d.runsDirectSale())
        prepareDirectSale(d);

    Outcome out;
    out.newOrder = d.isNew();

    db::Transaction tx;
    // The customer first (the saves' lock order): renamed meanwhile, the order (and a direct
    // sale's shipment, invoice and payment) would be stored under a name nobody has.
    const bool customerHeld = HeldNames::hold(HeldNames::Party::Customer, d.customer);
    StoredOrder stored;
    if (!d.isNew()) {
        // On a server: the order, so that a shipment or another save of it waits.
        db::lockDocument(QStringLiteral("Orders"), QStringLiteral("ID"), *d.id);
        std::optional<StoredOrder> s = readStored(*d.id, d.location);
        if (!s)
            throw Refusal(QStringLiteral("Order %1 is no longer stored; nothing was saved.").arg(*d.id),
                QStringLiteral("Order Not Found"));
        if (s->editNumber != d.openedEditNumber)
            throw changedElsewhere(QStringLiteral("order"), QLatin1String(kOrderChangedTitle));
        stored = std::move(*s);
        if (d.runsDirectSale() && anyShipped(stored.lines))
            throw Refusal(QLatin1String(kDirectSaleShipped), QLatin1String(kDirectSaleShippedTitle));
        keepShippedLines(*d.id, stored.lines, d.lines);
    }
    // A customer the order is stored under already is kept, even where nobody has that name.
    if (!customerHeld && (d.isNew() || stored.customer.compare(d.customer, Qt::CaseInsensitive) != 0))
        throw HeldNames::renamedElsewhere(HeldNames::Party::Customer, d.customer);
    // An order going to another customer while a down payment its customer paid waits for an
    // invoice: refused, so that no other customer's invoice takes it. Every writer of a down
    // payment locks the order first, so what is read here stays so until the commit.
    if (!d.isNew() && stored.customer.compare(d.customer, Qt::CaseInsensitive) != 0)
        if (const std::optional<DownPaymentWaiting> w = downPaymentWaiting(*d.id))
            throw Refusal(downPaymentWaitingText(*w) + QStringLiteral(" Nothing was saved."), QLatin1String(kDownPaymentWaitsTitle));
    // Committed from the lines as the window holds them: the direct sale's shipped marks are
    // its own, written back out of SpokenFor by the direct sale itself. The window's snapshot
    // says which lines the user changed; the correction makes the result the stored lines' due.
    // Where the database takes the location given for the stored one (another spelling of it), the
    // stock is committed under the stored spelling: one stock row, posted to as the order's.
    const QString storedLocation = out.newOrder ? QString() : stored.location;
    const QString location = !out.newOrder && stored.sameLocation ? stored.location : d.location;
    std::vector<Posting> postings = commitment(given.lines, d.snapshot, d.removed, storedLocation, location, out.newOrder);
    const std::vector<Posting> fix = correction(postings, stored.lines, storedLocation, given.lines, location);
    postings.insert(postings.end(), fix.begin(), fix.end());
    // A line that names no item has no stock to commit (SpokenForLines), nor a row to make for
    // it; a row an older build's line beyond what a figure holds stands on gets nothing.
    const std::set<RowKey> notHeld = rowsNotHeld(stored);
    std::erase_if(postings, [&notHeld](const Posting &p) {
        return !SpokenForLines::namesItem(p.item) || notHeld.contains({p.item, p.location});
    });
    const QHash<qint32, qint32> storedShipped = shippedByNumber(stored.lines);
    const std::vector<Written> written = writtenAs(stored, d.lines);
    const std::vector<LinesChange> linesChanged = db::locksRows()
        ? linesChangedAt(stored, d.lines, written, location, storedShipped, d.runsDirectSale(), notHeld)
        : std::vector<LinesChange>();
    // On a server: every stock row the save posts to (the commitment's, a direct sale's shipped
    // lines) or whose lines it changes, locked in one phase before anything is written.
    if (db::locksRows()) {
        QList<db::StockRow> rows;
        rows.reserve(qsizetype(postings.size() + d.lines.size() + linesChanged.size()));
        for (const Posting &p : postings)
            rows.append({p.item, p.location});
        for (const LinesChange &c : linesChanged)
            rows.append({c.item, c.location});
        if (d.runsDirectSale())
            for (const OrderLine &l : d.lines)
                if (l.shipped != 0 && SpokenForLines::namesItem(l.itemId))
                    rows.append({l.itemId, d.location});
        db::lockStock(rows);
    }
    // A batch two windows loaded is saved once: the first save deletes the rows it applied. A
    // row's line removed before the save takes the row with it no more.
    QSet<qint32> savedLines;
    for (const OrderLine &l : d.lines)
        savedLines.insert(l.key);
    if (!ScannedOrders::deleteApplied(d.scannedRows, savedLines))
        throw Refusal(QLatin1String(kScanGone), QLatin1String(kScanGoneTitle));

    const qint64 change = db::nextChangeNumber();
    out.orderId = writeHeader(d, change);
    writeLines(out.orderId, d.lines, written, storedShipped, stored.shippedAsStored, d.runsDirectSale());
    try {
        postCommitment(postings, out.orderId, out.newOrder, linesChanged);
    } catch (const StockLedger::FigureBeyond &) {
        throw CarriedBeyond{postings, d.lines};
    }
    if (d.runsDirectSale())
        out.invoiceId = DirectSale::write(d, out.orderId, change).invoiceId;
    else
        writeDownPayment(d, out.orderId);
    if (!d.voiding()) {
        QString order = QString::number(out.orderId);
        OrderStatus::UpdateOrderStatus(order, QString());
    }
    out.status = db::scalarCached(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {out.orderId}).toString();
    tx.commit();
    return out;
}

std::optional<DownPaymentWaiting> downPaymentWaiting(qint32 orderId)
{
    const QSqlRecord r = db::firstRowCached(
        QStringLiteral("SELECT o.Customer, (SELECT SUM(d.Amount) FROM SODownPayment d WHERE d.OrderID = o.ID AND "
                       "d.MovedToPayment = 0) FROM Orders o WHERE o.ID = ?"),
        {orderId});
    if (r.isEmpty())
        return std::nullopt;
    const Money amount = Money::fromVariant(r.value(1));
    if (amount.roundedToCents().isZero())
        return std::nullopt;
    return DownPaymentWaiting{amount, r.value(0).toString()};
}

QString downPaymentWaitingText(const DownPaymentWaiting &w)
{
    return QString::fromLatin1(kDownPaymentWaits).arg(formatStandard(w.amount), w.customer);
}

std::vector<Posting> commitment(const std::vector<OrderLine> &lines, const std::vector<OrderLine> &snapshot,
    const std::vector<OrderLine> &removed, const QString &storedLocation, const QString &location, bool newOrder)
{
    std::vector<Posting> out;
    if (newOrder) {
        commitEach(out, lines, 0, location, false);
        return out;
    }
    if (storedLocation != location) {
        // Shipments relieved the order's location of what they shipped: only the unshipped
        // part is committed there, and only that part moves.
        if (!storedLocation.isEmpty()) {
            for (const OrderLine &l : snapshot)
                out.push_back({l.itemId, storedLocation, -unshipped(l)});
            for (const OrderLine &l : removed)
                out.push_back({l.itemId, storedLocation, -unshipped(l)});
        }
        commitEach(out, lines, 0, location, true);
        return out;
    }
    const size_t common = std::min(snapshot.size(), lines.size());
    for (size_t i = 0; i < common; ++i) {
        if (lines[i].quantity != snapshot[i].quantity)
            out.push_back({lines[i].itemId, location, units(lines[i].quantity) - units(snapshot[i].quantity)});
    }
    commitEach(out, lines, snapshot.size(), location, false);
    for (const OrderLine &l : removed)
        out.push_back({l.itemId, location, -units(l.quantity)});
    return out;
}

std::vector<Posting> correction(const std::vector<Posting> &posted, const std::vector<OrderLine> &stored,
    const QString &storedLocation, const std::vector<OrderLine> &lines, const QString &location)
{
    // By location as spelt, then by item. An order touches one location, two when it moves; two
    // spellings of one stock row add up in the database.
    struct AtLocation {
        QString location;
        std::map<qint32, qint64> byItem;
    };
    std::vector<AtLocation> due;
    auto at = [&due](const QString &location) -> std::map<qint32, qint64> & {
        for (AtLocation &a : due)
            if (a.location == location)
                return a.byItem;
        due.push_back({location, {}});
        return due.back().byItem;
    };
    due.reserve(4);
    const QHash<qint32, qint32> shipped = shippedByNumber(stored);
    if (!storedLocation.isEmpty()) {
        auto &before = at(storedLocation);
        for (const OrderLine &l : stored)
            before[l.itemId] -= units(l.quantity) - l.shipped;
    }
    if (!location.isEmpty()) {
        auto &after = at(location);
        for (const OrderLine &l : lines)
            after[l.itemId] += units(l.quantity) - shipped.value(l.number, 0);
    }
    for (const Posting &p : posted)
        at(p.location)[p.item] -= p.change;
    std::vector<Posting> out;
    for (const AtLocation &a : due)
        for (const auto &[item, change] : a.byItem)
            if (change != 0)
                out.push_back({item, a.location, change});
    return out;
}

void postCommitment(
    const std::vector<Posting> &postings, qint32 orderId, bool newOrder, const std::vector<LinesChange> &linesChanged)
{
    const QString notes = newOrder ? StockLedger::notesOrderEntry(orderId) : StockLedger::notesOrderEdit(orderId);
    StockLedger::Postings stock;
    for (const Posting &p : postings)
        stock.post(p.item, p.location, StockFigure::SpokenFor, p.change, notes);
    for (const LinesChange &c : linesChanged)
        stock.linesChanged(c.item, c.location, c.change);
    stock.write();
}

qint64 shippedSum(const std::vector<OrderLine> &lines)
{
    qint64 sum = 0;
    for (const OrderLine &l : lines)
        sum += l.shipped;
    return sum;
}

bool anyShipped(const std::vector<OrderLine> &lines)
{
    for (const OrderLine &l : lines)
        if (l.shipped != 0)
            return true;
    return false;
}

void closeToShipped(std::vector<OrderLine> &lines)
{
    for (OrderLine &l : lines) {
        l.quantity = l.shipped;
        l.computeExtensions();
    }
}

Outcome save(const Draft &given)
{
    try {
        return db::retryOnce([&] { return saveOnce(given); });
    } catch (const CarriedBeyond &c) {
        throw figureCarriedBeyond(c);
    }
}

} // namespace OrderSave
