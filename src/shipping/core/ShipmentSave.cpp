#include "shipping/core/ShipmentSave.h"
#include "db/ChangeNumbers.h"
#include "db/ColumnValues.h"
#include "db/Schema.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RoundTrips.h"
#include "db/RowsWriter.h"
#include "db/UniqueNames.h"
#include "inventory/core/SpokenForLines.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/OrderStatus.h"
#include "orders/core/SalesOrders.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/AppState.h"
#include "platform/core/HeldNames.h"
#include "platform/core/Refusal.h"
#include "shipping/core/ScannedShipments.h"

#include <QSqlRecord>
#include <cstdlib>
#include <set>

namespace ShipmentSave {

namespace {
db::AddressColumns shipToColumns()
{
    return db::AddressColumns::prefixed(QStringLiteral("ShipTo"), QStringLiteral("ShipTo")).withoutPhoneAndFax();
}
db::AddressColumns billToColumns()
{
    return db::AddressColumns::prefixed(QStringLiteral("BillTo"), QStringLiteral("BillTo")).withoutPhoneAndFax();
}

QVariant nullableDate(const QDate &d)
{
    return d.isValid() ? QVariant(isoDate(d)) : QVariant(QMetaType(QMetaType::QString));
}

struct DownPayment {
    qint64 id = 0;
    Money amount;
    QString method, checkNo;
};

// The order's first open down payment, where `customer` paid it: a down payment is its order's
// customer's (the one the order names now, as the name column compares it; an order does not
// go to another customer while one waits, OrderSave), and goes onto no invoice billed to another
// customer; it waits for one billed to its own.
std::optional<DownPayment> firstOpenDownPayment(qint32 order, const QString &customer)
{
    // The lowest number first, so that the moves follow the order they were taken in.
    const QSqlRecord r = db::firstRowCached(
        db::limitOne(QStringLiteral("SELECT SODownPayment.ID, SODownPayment.Amount, SODownPayment.PaymentMethod, "
                                    "SODownPayment.CheckNo FROM SODownPayment JOIN Orders ON Orders.ID = SODownPayment.OrderID "
                                    "WHERE SODownPayment.OrderID = ? AND SODownPayment.MovedToPayment = 0 AND Orders.Customer = ? "
                                    "ORDER BY SODownPayment.ID")),
        {order, customer});
    if (r.isEmpty())
        return std::nullopt;
    return DownPayment{r.value(0).toLongLong(), Money::fromVariant(r.value(1)), r.value(2).toString(), r.value(3).toString()};
}
} // namespace

qint32 writeShipment(const ShipmentRecord &s)
{
    db::ColumnValues v;
    if (!s.id)
        v.set(QStringLiteral("OrderID"), s.orderId);
    v.set(QStringLiteral("Customer"), s.customer);
    v.set(QStringLiteral("ShipDate"), nullableDate(s.shipDate));
    v.set(QStringLiteral("Location"), s.location);
    v.set(QStringLiteral("Freight"), s.freight.toVariant());
    v.set(QStringLiteral("Miscellaneous"), s.misc.toVariant());
    v.setIfNotEmpty(QStringLiteral("FOB"), s.fob);
    v.setIfNotEmpty(QStringLiteral("ShipMethod"), s.shipMethod);
    v.setIfNotEmpty(QStringLiteral("TrackNumber"), s.trackNumber);
    v.setIfNotEmpty(QStringLiteral("Memo"), s.memo);
    db::writeAddress(v, s.shipTo, shipToColumns(), s.addressWrite);
    db::writeAddress(v, s.billTo, billToColumns(), s.addressWrite);
    v.set(QStringLiteral("TaxPercent"), s.taxPercent);
    v.set(QStringLiteral("DiscountPercent"), s.discountPercent);
    v.set(QStringLiteral("SubTotal"), s.subtotal.roundedToCents().toVariant());
    // Stored in cents, as the window and the invoice show it.
    v.set(QStringLiteral("Total"), s.total.roundedToCents().toVariant());
    v.set(QStringLiteral("Cubes"), s.cubes);
    v.set(QStringLiteral("Weight"), s.weight);
    v.set(QStringLiteral("TotalCost"), s.totalCost.toVariant());
    if (s.revision)
        v.set(QStringLiteral("Revision"), *s.revision);
    if (s.reverses && !s.id)
        v.set(QStringLiteral("ReversesShipment"), *s.reverses);
    v.set(QStringLiteral("EnteredBy"), s.enteredBy);
    v.set(QStringLiteral("ChangeNumber"), s.changeNumber);
    if (s.invoiced) {
        v.set(QStringLiteral("Invoiced"), 1);
        v.set(QStringLiteral("InvoiceDate"), nullableDate(s.invoiceDate));
    }
    if (s.id) {
        v.update(QStringLiteral("Shipment"), QStringLiteral("ID"), *s.id);
        return *s.id;
    }
    return qint32(v.insert(QStringLiteral("Shipment")));
}

void writeShipmentLines(qint32 shipment, qint32 order, const std::vector<ShipmentLineRecord> &lines)
{
    db::execCached(QStringLiteral("DELETE FROM ShipmentItemLayers WHERE ShipmentID = ?"), {shipment});
    db::execCached(QStringLiteral("DELETE FROM ShipmentItems WHERE ShipmentID = ?"), {shipment});
    db::RowsWriter layers = db::RowsWriter::insert(QStringLiteral("ShipmentItemLayers"),
        {QStringLiteral("ShipmentID"), QStringLiteral("OrderLineItem"), QStringLiteral("Layer"), QStringLiteral("Qty"),
            QStringLiteral("PriceExt"), QStringLiteral("CostExt")});
    db::RowsWriter rows = db::RowsWriter::insert(QStringLiteral("ShipmentItems"),
        {QStringLiteral("ShipmentID"), QStringLiteral("OrderID"), QStringLiteral("OrderLineItem"), QStringLiteral("Item"),
            QStringLiteral("ItemName"), QStringLiteral("Qty"), QStringLiteral("CostExt"), QStringLiteral("PriceEach"),
            QStringLiteral("PriceExt"), QStringLiteral("CostEach")});
    for (const ShipmentLineRecord &l : lines) {
        if (l.qty == 0)
            continue;
        db::checkWidth(QStringLiteral("ShipmentItems"), QStringLiteral("ItemName"), l.itemName);
        rows.add({shipment, order, l.orderLine, l.item, l.itemName, l.qty, l.costExt.toVariant(), l.priceEach.toVariant(),
            l.priceExt.toVariant(), l.costEach.toVariant()});
        const ShipmentBilling::Layers one{{1, l.qty, l.priceExt, l.costExt}};
        if (!l.layers.empty() && l.layers != one)
            for (const ShipmentBilling::Layer &k : l.layers)
                layers.add({shipment, l.orderLine, k.number, k.qty, k.priceExt.toVariant(), k.costExt.toVariant()});
    }
    rows.flush();
    layers.flush();
}

qint32 writeInvoice(const InvoiceRecord &i)
{
    const QVariant existing = db::scalarCached(
        db::limitOne(QStringLiteral("SELECT ID FROM Invoice WHERE Shipment = ? ORDER BY ID")), {i.shipment});
    db::ColumnValues v;
    v.set(QStringLiteral("InvoiceDate"), nullableDate(i.invoiceDate));
    v.set(QStringLiteral("DueDate"), nullableDate(i.dueDate));
    v.set(QStringLiteral("Freight"), i.freight.toVariant());
    v.set(QStringLiteral("Miscellaneous"), i.misc.toVariant());
    v.set(QStringLiteral("Tax"), i.taxPercent);
    v.set(QStringLiteral("Discount"), i.discountPercent);
    v.set(QStringLiteral("Subtotal"), i.subtotal.roundedToCents().toVariant());
    v.set(QStringLiteral("Total"), i.total.roundedToCents().toVariant());
    v.set(QStringLiteral("Shipment"), i.shipment);
    v.set(QStringLiteral("Customer"), i.customer);
    v.set(QStringLiteral("TermName"), i.termName);
    v.set(QStringLiteral("TermDueDays"), i.termDueDays);
    v.set(QStringLiteral("TermDiscountDays"), i.termDiscountDays);
    v.set(QStringLiteral("TermDiscount"), i.termDiscount);
    v.set(QStringLiteral("OrderID"), i.orderId);
    v.set(QStringLiteral("MemoField"), i.memo);
    v.set(QStringLiteral("TotalCost"), i.totalCost.toVariant());
    if (i.revision)
        v.set(QStringLiteral("Revision"), *i.revision);
    if (existing.isValid()) {
        v.update(QStringLiteral("Invoice"), QStringLiteral("ID"), existing);
        return qint32(existing.toLongLong());
    }
    return qint32(v.insert(QStringLiteral("Invoice")));
}

qint32 addPayment(const PaymentRecord &p)
{
    db::ColumnValues v;
    v.set(QStringLiteral("Invoice"), p.invoice);
    v.set(QStringLiteral("EntryDate"), nullableDate(p.entryDate));
    v.set(QStringLiteral("Amount"), p.amount.toVariant());
    v.set(QStringLiteral("Adjustment"), p.adjustment.toVariant());
    v.set(QStringLiteral("Method"), p.method);
    v.set(QStringLiteral("CheckNum"), p.checkNum);
    v.set(QStringLiteral("Customer"), p.customer);
    v.set(QStringLiteral("EnteredBy"), p.enteredBy);
    return qint32(v.insert(QStringLiteral("Payments")));
}

void markDownPaymentsMoved(const QVariantList &downPayments, qint32 payment)
{
    db::RowsWriter moved = db::RowsWriter::update(
        QStringLiteral("SODownPayment"), QStringLiteral("MovedToPayment = 1, PaymentID = ?"), {payment}, {QStringLiteral("ID")});
    for (const QVariant &id : downPayments)
        moved.add({id});
    moved.flush();
}

InvoiceTerms lookUpTerms(const QString &termName, qint32 order)
{
    QString name = termName;
    if (termName.isEmpty())
        name = db::scalarCached(QStringLiteral("SELECT Terms FROM Orders WHERE ID = ?"), {order}).toString();
    // The term the name finds, as Terms Entry finds it.
    const QSqlRecord r = db::uniquenames::findRow(
        db::uniquenames::Kind::Term, name, QStringLiteral("SELECT Name, DueDays, DiscountDays, Discount FROM Term"));
    InvoiceTerms t;
    t.name = name;
    if (r.isEmpty() || r.value(1).isNull() || r.value(2).isNull() || r.value(3).isNull())
        return t;
    t.name = r.value(0).toString();
    t.dueDays = r.value(1).toInt();
    t.discountDays = r.value(2).toInt();
    t.discount = r.value(3).toDouble();
    return t;
}

namespace {
// Each posting of the relief, as post(item, location, figure, change, notes): one place, so that
// the rows a save locks are the rows it posts to.
template <class Post>
void eachRelief(const Relief &r, Post &&item)
{
    // A line that names no item (a note an older build stored among the order's lines) moves no
    // stock, and makes no stock row.
    const auto post = [&item](qint32 id, const QString &location, StockFigure figure, qint64 change, const QString &notes) {
        if (SpokenForLines::namesItem(id))
            item(id, location, figure, change, notes);
    };
    // Committed stock always at the order's location: that is where the order committed it.
    const QString committedAt = r.orderLocation.isEmpty() ? r.shipFrom : r.orderLocation;
    if (!r.storedShipFrom) {
        const QString notes = r.directSale ? StockLedger::notesDirectSale(r.shipment)
                                           : StockLedger::notesShipmentEntry(r.shipment);
        for (const ReliefLine &l : r.lines) {
            if (l.qty == 0)
                continue;
            post(l.item, r.shipFrom, StockFigure::Quantity, -l.qty, notes);
            post(l.item, committedAt, StockFigure::SpokenFor, -l.qty, notes);
        }
        return;
    }
    const QString notes = StockLedger::notesShipmentEdit(r.shipment);
    const bool moved = *r.storedShipFrom != r.shipFrom;
    for (const ReliefLine &l : r.lines) {
        if (l.qty == 0 && l.savedQty == 0)
            continue;
        if (!moved) {
            const qint64 d = l.qty - l.savedQty;
            post(l.item, r.shipFrom, StockFigure::Quantity, -d, notes);
            post(l.item, committedAt, StockFigure::SpokenFor, -d, notes);
        } else {
            post(l.item, *r.storedShipFrom, StockFigure::Quantity, l.savedQty, notes);
            post(l.item, committedAt, StockFigure::SpokenFor, l.savedQty, notes);
            post(l.item, r.shipFrom, StockFigure::Quantity, -l.qty, notes);
            post(l.item, committedAt, StockFigure::SpokenFor, -l.qty, notes);
        }
    }
}
} // namespace

void relieveStock(const Relief &r)
{
    StockLedger::Postings stock;
    eachRelief(r, [&stock](qint32 item, const QString &location, StockFigure figure, qint64 change, const QString &notes) {
        stock.post(item, location, figure, change, notes);
    });
    // The order lines' shipped units move by what each line ships more or less than before, where
    // its lines count (SpokenForLines: not where the order names no location, though the relief
    // above goes to the ship-from then). A direct sale's lines were written shipped by its
    // order's save, which counted them.
    for (const ReliefLine &l : r.lines)
        if (!r.directSale && SpokenForLines::counts(r.orderLocation, l.item))
            stock.linesChanged(l.item, r.orderLocation, -ExactSum::ofUnits(l.qty - l.savedQty));
    stock.write();
}

QList<db::StockRow> reliefRows(const Relief &r)
{
    QList<db::StockRow> rows;
    rows.reserve(qsizetype(r.lines.size()) * 2);
    eachRelief(r, [&rows](qint32 item, const QString &location, StockFigure, qint64, const QString &) {
        if (rows.isEmpty() || rows.constLast() != db::StockRow{item, location})
            rows.append({item, location});
    });
    return rows;
}

bool hasOpenCredits(const QString &customer, qint32 shipment)
{
    QSqlQuery &q = db::execCached(
        QStringLiteral("SELECT Invoice.Total, SUM(COALESCE(Payments.Amount, 0)) + SUM(COALESCE(Payments.Adjustment, 0)) "
                       "FROM Invoice JOIN Payments ON Payments.Invoice = Invoice.ID "
                       "WHERE Invoice.Customer = ? AND (Invoice.Shipment IS NULL OR Invoice.Shipment <> ?) "
                       "GROUP BY Invoice.ID, Invoice.Total ORDER BY Invoice.ID"),
        {customer, shipment});
    while (q.next()) {
        const Money balance = Money::fromVariant(q.value(0)) - Money::fromVariant(q.value(1));
        if (balance.cents() < 0) {
            q.finish();
            return true;
        }
    }
    q.finish();
    return false;
}

Plan plan(const Draft &d, const Shipments::StoredBilling *own, const Shipments::StoredBilling *reversed,
    const QHash<int, Shipments::StoredLine> &order)
{
    Plan p;
    std::vector<ShipmentBilling::Line> lines;
    std::vector<std::optional<size_t>> billOf; // each draft line's place among `lines`
    lines.reserve(d.lines.size());
    std::set<int> ownTaken;
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const DraftLine &l = d.lines[i];
        const Shipments::BilledLine *mine = nullptr;
        if (own) {
            const auto it = own->lines.find(l.lineNumber);
            if (it != own->lines.end()) {
                if (it->second.item != l.item) {
                    // The order's line now holds another item than the shipment's line of that
                    // number: the shipment's line stays as stored, the order's adds nothing.
                    if (l.qty != 0)
                        throw Refusal(
                            QString::fromLatin1(kLineKept).arg(l.lineNumber).arg(it->second.itemName), QLatin1String(kLineKeptTitle));
                    billOf.push_back(std::nullopt);
                    continue;
                }
                mine = &it->second;
            }
        }
        ShipmentBilling::Line b;
        b.lineNumber = l.lineNumber;
        b.qty = l.qty;
        if (mine) {
            b.before = mine->layers;
            ownTaken.insert(l.lineNumber);
        }
        const auto ol = order.constFind(l.lineNumber);
        const bool onOrder = ol != order.constEnd() && ol->item == l.item;
        if (reversed) {
            // What the reversed shipment's line billed, to take back; a line it did not have
            // has nothing to take back (and the save refuses units there).
            const auto rl = reversed->lines.find(l.lineNumber);
            b.takesBack = rl != reversed->lines.end() && rl->second.item == l.item ? rl->second.layers : ShipmentBilling::Layers();
        }
        if (onOrder) {
            b.price = ol->priceEach;
            b.cost = ol->costEach;
            b.cubesEach = ol->cubesEach;
            b.weightEach = ol->weightEach;
        }
        if (!mine && !onOrder && l.qty != 0)
            throw changedElsewhere(QStringLiteral("order"), QLatin1String(kOrderChangedTitle));
        billOf.push_back(lines.size());
        lines.push_back(b);
        p.posted.push_back(i);
        p.records.push_back({l.lineNumber, mine ? mine->item : l.item, mine ? mine->itemName : l.itemName, l.qty, {}, {}, {}});
    }
    // The shipment's own lines the draft does not name stay as they were stored.
    if (own)
        for (const auto &[number, line] : own->lines) {
            if (ownTaken.count(number) || line.billed.qty == 0)
                continue;
            ShipmentBilling::Line b;
            b.lineNumber = number;
            b.qty = line.billed.qty;
            b.before = line.layers;
            lines.push_back(b);
            p.records.push_back({number, line.item, line.itemName, line.billed.qty, {}, {}, {}});
        }

    // A stored shipment keeps its discount and tax; a reversal takes its shipment's.
    ShipmentBilling::Charges charges{d.freight, d.misc, d.discountPercent, d.taxPercent};
    if (own) {
        charges.discountPercent = own->charges.discountPercent;
        charges.taxPercent = own->charges.taxPercent;
    } else if (reversed) {
        charges.discountPercent = reversed->charges.discountPercent;
        charges.taxPercent = reversed->charges.taxPercent;
    }
    p.billing = ShipmentBilling::billing(lines, charges, own && own->figures ? &*own->figures : nullptr,
        reversed && reversed->figures ? &*reversed->figures : nullptr);
    for (size_t i = 0; i < p.records.size(); ++i) {
        const ShipmentBilling::LineBill &b = p.billing.lines[i];
        p.records[i].priceEach = b.priceEach;
        p.records[i].priceExt = b.priceExt;
        p.records[i].costExt = b.costExt;
        p.records[i].costEach = b.costEach;
        p.records[i].layers = b.layers;
    }
    p.bills.reserve(d.lines.size());
    for (const std::optional<size_t> &k : billOf)
        p.bills.push_back(k ? p.billing.lines[*k] : ShipmentBilling::LineBill{});
    return p;
}

namespace {

// What the save decides from, read inside its transaction.
struct StoredBase {
    QHash<int, qint64> base;                           // what an edit posts against: its lines as stored now
    QString orderStatus;
    QString customer;                                  // what the shipment is stored under
    QString orderLocation;                             // where the order committed its stock
    std::optional<QString> storedShipFrom;             // an edit's ship-from as stored
    std::optional<Shipments::StoredBilling> own;       // the edited shipment
    std::optional<Shipments::StoredBilling> reversed;  // the shipment a reversal takes back
    bool reversal = false;                             // it reverses a shipment (found or not)
    QHash<int, Shipments::StoredLine> orderLines;
};

// Every line this save ships more (or less) of must stand in the order as the window read it,
// units it bills at the order's price must be at the price the window showed, no line may ship
// more than its order has left, counted from the stored shipped quantities, and no line's
// shipments may add up to less than nothing.
void checkAgainstOrder(const Draft &d, const Plan &p, const StoredBase &stored)
{
    const QHash<int, qint64> inShipments = Shipments::shippedByLine(d.orderId);
    for (size_t i : p.posted) {
        const DraftLine &l = d.lines[i];
        const qint64 saved = stored.base.value(l.lineNumber, 0);
        if (l.qty == saved)
            continue;
        const auto it = stored.orderLines.constFind(l.lineNumber);
        if (it == stored.orderLines.constEnd() || it->item != l.item || (l.ordered && it->ordered != *l.ordered))
            throw changedElsewhere(QStringLiteral("order"), QLatin1String(kOrderChangedTitle));
        // Units beyond what the line billed are billed at the order's price of the day.
        const bool atOrderPrice = !stored.reversed && (saved == 0 || (l.qty > 0) != (saved > 0) || std::abs(l.qty) > std::abs(saved));
        if (atOrderPrice && (it->costEach != l.costEach || (l.priceEach && it->priceEach != *l.priceEach)))
            throw changedElsewhere(QStringLiteral("order"), QLatin1String(kOrderChangedTitle));
        const qint64 more = l.qty - saved;
        if (more > 0 && it->shipped + more > it->ordered)
            throw Refusal(
                QStringLiteral("%1\n\n%2 (line %3): %4 ordered, %5 shipped, %6 more in this shipment. Nothing was saved.")
                    .arg(QLatin1String(kExcess), l.itemName)
                    .arg(l.lineNumber)
                    .arg(it->ordered)
                    .arg(it->shipped)
                    .arg(more),
                QLatin1String(kExcessTitle));
        const qint64 total = inShipments.value(l.lineNumber, 0);
        if (more < 0 && total + more < 0)
            throw Refusal(QStringLiteral("%1\n\n%2 (line %3): %4 shipped, %5 in this shipment. Nothing was saved.")
                              .arg(QLatin1String(kBelowZero), l.itemName)
                              .arg(l.lineNumber)
                              .arg(total)
                              .arg(more),
                QLatin1String(kBelowZeroTitle));
    }
}

// True when `part` lies between 0 and minus `whole`: all of a charge taken back, or part of it.
bool takesBackPartOf(Money part, Money whole)
{
    const Money all = -whole;
    return all >= Money() ? part >= Money() && part <= all : part <= Money() && part >= all;
}

// True when `credited` takes back more than `billed`, in cents.
bool creditsMoreThan(Money credited, Money billed)
{
    return billed >= Money() ? (-credited).cents() > billed.cents() : (-credited).cents() < billed.cents();
}

// A reversal takes back, line by line, at most what its shipment shipped, and ships nothing of
// its own; a reversal that changes must still take something back, so that its shipment counts
// as reversed exactly while it does. Lines and charges it does not change are not judged: an
// older reversal stays as stored.
void checkReversal(const Draft &d, const Plan &p, const StoredBase &stored)
{
    const Shipments::StoredBilling &shipment = *stored.reversed;
    bool changed = false, takesBack = false;
    for (size_t i : p.posted) {
        const DraftLine &l = d.lines[i];
        const qint64 saved = stored.base.value(l.lineNumber, 0);
        takesBack = takesBack || l.qty != 0;
        if (l.qty == saved)
            continue;
        changed = true;
        const auto it = shipment.lines.find(l.lineNumber);
        const bool found = it != shipment.lines.end() && it->second.item == l.item;
        const qint64 shipped = found ? it->second.billed.qty : 0;
        const bool within = l.qty == 0 || (shipped != 0 && (l.qty > 0) != (shipped > 0) && std::abs(l.qty) <= std::abs(shipped));
        if (!within)
            throw Refusal(QStringLiteral("%1\n\n%2 (line %3): %4 in the shipment it reverses, %5 in this one. Nothing was saved.")
                              .arg(QLatin1String(kReversalBeyond), l.itemName)
                              .arg(l.lineNumber)
                              .arg(shipped)
                              .arg(l.qty),
                QLatin1String(kReversalTitle));
        const Money billed = found ? it->second.billed.priceExt : Money();
        const Money credited = p.bills[i].priceExt;
        if (creditsMoreThan(credited, billed))
            throw Refusal(QStringLiteral("%1\n\n%2 (line %3): %4 billed, %5 credited. Nothing was saved.")
                              .arg(QLatin1String(kReversalOverCredit), l.itemName)
                              .arg(l.lineNumber)
                              .arg(formatStandard(billed), formatStandard(credited)),
                QLatin1String(kReversalTitle));
    }
    // In all: a reversal that changes credits no more than its shipment billed, unless an older
    // rule already let it credit more and this save adds nothing to that.
    if (changed && shipment.figures) {
        const Money billed = shipment.figures->figures.subtotal;
        const Money credited = p.billing.figures.subtotal;
        const bool grew = !stored.own || !stored.own->figures || creditsMoreThan(credited, -stored.own->figures->figures.subtotal);
        if (creditsMoreThan(credited, billed) && grew)
            throw Refusal(QStringLiteral("%1\n\n%2 billed, %3 credited. Nothing was saved.")
                              .arg(QLatin1String(kReversalOverCredit), formatStandard(billed), formatStandard(credited)),
                QLatin1String(kReversalTitle));
    }
    const Money freight = stored.own ? stored.own->charges.freight : Money();
    const Money misc = stored.own ? stored.own->charges.misc : Money();
    const bool chargesChanged = !stored.own || d.freight != freight || d.misc != misc;
    if (chargesChanged
        && (!takesBackPartOf(d.freight, shipment.charges.freight) || !takesBackPartOf(d.misc, shipment.charges.misc)))
        throw Refusal(QStringLiteral("%1\n\nFreight %2 and Misc. %3 of %4 and %5 billed. Nothing was saved.")
                          .arg(QLatin1String(kReversalBeyond), d.freight.toPlainText(), d.misc.toPlainText(),
                              shipment.charges.freight.toPlainText(), shipment.charges.misc.toPlainText()),
            QLatin1String(kReversalTitle));
    takesBack = takesBack || !d.freight.isZero() || !d.misc.isZero();
    if ((changed || chargesChanged) && !takesBack)
        throw Refusal(QLatin1String(kReversalEmpty), QLatin1String(kReversalTitle));
}

// The stock the save relieves, each posted line against `base` (an edit's stored quantities).
Relief reliefOf(const Draft &d, const Plan &p, qint32 shipment, const StoredBase &stored)
{
    Relief r{shipment, d.location, stored.orderLocation, stored.storedShipFrom, {}, false};
    r.lines.reserve(p.posted.size());
    for (size_t i : p.posted) {
        const DraftLine &l = d.lines[i];
        r.lines.push_back({l.item, l.qty, stored.base.value(l.lineNumber, 0)});
    }
    return r;
}

// Where the customer a shipment bills is read: a new shipment's is its order's, a reversal's its
// shipment's, an edit's the one it is stored under (the order's customer may change after a
// whole reversal; what its earlier documents billed stays with the customer they billed), each
// stored shipment's as Shipment Entry shows it (Shipments::kBilledCustomer).
bool billsOrdersCustomer(const Draft &d, bool editing)
{
    return !editing && !d.reverses;
}

std::pair<QString, QVariant> billedTo(const Draft &d, bool editing)
{
    static const QString stored =
        QStringLiteral("SELECT %1 FROM Shipment WHERE Shipment.ID = ?").arg(QLatin1String(Shipments::kBilledCustomer));
    if (!billsOrdersCustomer(d, editing))
        return {stored, editing ? *d.shipmentId : *d.reverses};
    return {QStringLiteral("SELECT Customer FROM Orders WHERE ID = ?"), d.orderId};
}

// The customer read again under the order's lock is not the one held: the order went to
// another customer (or a rename took it) between the first look and the lock. The save runs
// again from the start, so that the customer the order names now is held first, as every save
// holds it.
struct ShipmentCustomerMoved {};

// Locks what the save writes, then reads what it decides from, before anything is written.
StoredBase readStored(const Draft &d, bool editing)
{
    // The shipment is stored under the customer it bills, not the window's (billedTo). Held
    // first (the saves' lock order), so that a rename waits for the save or the save for the rename.
    const auto [customerSql, customerOf] = billedTo(d, editing);
    const QString customer = db::scalarCached(customerSql, {customerOf}).toString();
    HeldNames::hold(HeldNames::Party::Customer, customer);
    // On a server: the order (whose lines every shipment of it writes), then every stock row the
    // relief posts to (the ship-from, the order's location, an edit's stored ship-from).
    db::lockDocument(QStringLiteral("Orders"), QStringLiteral("ID"), d.orderId);
    // A new shipment's customer is read again with the order's row, one statement fewer.
    const bool ordersCustomer = billsOrdersCustomer(d, editing);
    const QSqlRecord order = db::firstRowCached(ordersCustomer
            ? QStringLiteral("SELECT Status, Location, Customer FROM Orders WHERE ID = ?")
            : QStringLiteral("SELECT Status, Location FROM Orders WHERE ID = ?"),
        {d.orderId});
    StoredBase stored;
    stored.orderStatus = order.value(0).toString();
    stored.orderLocation = order.value(1).toString();
    stored.customer =
        (ordersCustomer ? order.value(2) : db::scalarCached(customerSql, {customerOf})).toString();
    // Moved or renamed in between: the name held is no longer the one it bills. A document
    // stored under a name nobody has (older data) is saved under it still.
    if (stored.customer != customer)
        throw ShipmentCustomerMoved{};
    if (editing) {
        stored.own = Shipments::storedBilling(*d.shipmentId);
        if (!stored.own)
            throw changedElsewhere(QStringLiteral("shipment"), QLatin1String(kShipmentChangedTitle));
        for (const auto &[number, line] : stored.own->lines)
            stored.base.insert(number, line.billed.qty);
        // Read before anything is written: a second save from the same window must find the
        // ship-from the first one stored, not the one the window was filled with.
        stored.storedShipFrom =
            db::scalarCached(QStringLiteral("SELECT Location FROM Shipment WHERE ID = ?"), {*d.shipmentId}).toString();
    }
    const std::optional<qint32> reverses = editing ? stored.own->reverses : d.reverses;
    stored.reversal = reverses.has_value();
    if (reverses)
        stored.reversed = Shipments::storedBilling(*reverses);
    stored.orderLines = Shipments::storedLines(d.orderId);
    return stored;
}

// Decides from what is stored, before anything is written.
void checkStored(const Draft &d, bool editing, const StoredBase &stored, const Plan &p)
{
    if (db::locksRows())
        db::lockStock(reliefRows(reliefOf(d, p, 0, stored)));
    if (d.openedShipment) {
        const QVariant changed = db::scalarCached(
            QStringLiteral("SELECT ChangeNumber FROM Shipment WHERE ID = ?"), {*d.openedShipment});
        if (!changed.isValid() || changed.toLongLong() != d.openedChangeNumber)
            throw changedElsewhere(QStringLiteral("shipment"), QLatin1String(kShipmentChangedTitle));
    }
    // Once only: another workstation may have saved a reversal of it since the window read it.
    // Nor is a reversed shipment edited: its reversal takes back what it held when reversed, and
    // saving the reversal left its change number as it was.
    if ((d.reverses && Shipments::reversed(*d.reverses)) || (editing && Shipments::reversed(*d.shipmentId)))
        throw Refusal(QLatin1String(kAlreadyReversed), QLatin1String(kAlreadyReversedTitle));
    if (stored.orderStatus == QLatin1String(SalesOrders::kVoid))
        throw Refusal(QLatin1String(kOrderVoid), QLatin1String(kOrderVoidTitle));
    if (stored.reversed)
        checkReversal(d, p, stored);
    checkAgainstOrder(d, p, stored);
    if (!ScannedShipments::deleteLoaded(d.scanRows))
        throw Refusal(QLatin1String(kScanGone), QLatin1String(kScanGoneTitle));
}

ShipmentRecord shipmentRecordOf(
    const Draft &d, const Plan &p, std::optional<qint32> id, std::optional<int> revision, qint64 change)
{
    const ShipmentBilling::Figures &f = p.billing.figures;
    ShipmentRecord s;
    s.id = id;
    s.orderId = d.orderId;
    s.customer = d.customer;
    s.shipDate = d.shipDate;
    s.location = d.location;
    s.fob = d.fob;
    s.shipMethod = d.shipMethod;
    s.trackNumber = d.trackNumber;
    s.memo = d.memo;
    s.shipTo = d.shipTo;
    s.billTo = d.billTo;
    s.freight = d.freight;
    s.misc = d.misc;
    s.taxPercent = d.taxPercent;
    s.discountPercent = d.discountPercent;
    s.subtotal = f.subtotal;
    s.total = f.total;
    s.cubes = f.cubes;
    s.weight = f.weight;
    s.totalCost = f.totalCost;
    s.revision = revision;
    s.reverses = d.reverses;
    s.enteredBy = AppState::CurrentUser.Username;
    s.changeNumber = change;
    return s;
}

// The shipment's lines, the order lines' Shipped and the stock they relieve, each against the
// stored base (an edit's stored quantities).
void writeLinesAndStock(const Draft &d, const Plan &p, qint32 shipment, const StoredBase &stored)
{
    writeShipmentLines(shipment, d.orderId, p.records);

    // Shipped by line number: an order may hold one item on several lines.
    db::RowsWriter shippedLines = db::RowsWriter::addTo(QStringLiteral("OrderItems"), {QStringLiteral("Shipped")},
        {QStringLiteral("OrderID"), QStringLiteral("ItemNumber")}, false);
    for (size_t i : p.posted) {
        const DraftLine &l = d.lines[i];
        const qint64 shipped = l.qty - stored.base.value(l.lineNumber, 0);
        if (shipped == 0)
            continue;
        shippedLines.add({shipped, d.orderId, l.lineNumber});
    }
    shippedLines.flush();

    relieveStock(reliefOf(d, p, shipment, stored));
}

// The terms the invoice was billed with (an edit's own, a reversal's shipment's) unless others
// are chosen; a new shipment's as chosen, or the order's.
InvoiceTerms invoiceTermsOf(const Draft &d, qint32 shipment)
{
    const std::optional<qint32> billedBy = d.reverses ? d.reverses : std::optional<qint32>(shipment);
    const QSqlRecord stored = db::firstRowCached(
        db::limitOne(QStringLiteral("SELECT TermName, TermDueDays, TermDiscountDays, TermDiscount "
                                    "FROM Invoice WHERE Shipment = ? ORDER BY ID")),
        {*billedBy});
    if (stored.isEmpty()
        || (!d.terms.isEmpty() && d.terms.compare(stored.value(0).toString(), Qt::CaseInsensitive) != 0))
        return lookUpTerms(d.terms, d.orderId);
    InvoiceTerms terms;
    terms.name = stored.value(0).toString();
    terms.dueDays = stored.value(1).toInt();
    terms.discountDays = stored.value(2).toInt();
    terms.discount = stored.value(3).toDouble();
    return terms;
}

InvoiceRecord invoiceRecordOf(
    const Draft &d, const Plan &p, qint32 shipment, const InvoiceTerms &terms, std::optional<int> revision)
{
    InvoiceRecord inv;
    inv.shipment = shipment;
    inv.orderId = d.orderId;
    inv.customer = d.customer;
    inv.invoiceDate = d.shipDate;
    inv.dueDate = d.shipDate.addDays(terms.dueDays);
    inv.subtotal = p.billing.invoiceSubtotal;
    inv.freight = p.billing.invoiceFreight;
    inv.misc = p.billing.invoiceMisc;
    inv.total = p.billing.invoiceTotal;
    inv.totalCost = p.billing.invoiceTotalCost;
    inv.discountPercent = d.discountPercent;
    inv.taxPercent = d.taxPercent;
    inv.termName = terms.name;
    inv.termDueDays = terms.dueDays;
    inv.termDiscountDays = terms.discountDays;
    inv.termDiscount = terms.discount;
    inv.memo = d.memo;
    inv.revision = revision;
    return inv;
}

} // namespace

// The save itself; save() runs it again once when the server ended it to break a deadlock.
static Outcome saveOnce(const Draft &given)
{
    const bool editing = given.editing && given.shipmentId.has_value();
    const std::optional<int> revision =
        given.openedRevision ? std::optional<int>(*given.openedRevision + 1) : std::optional<int>(0);

    db::Transaction tx;
    const StoredBase stored = readStored(given, editing);
    // A stored shipment keeps its discount and tax; a reversal takes its shipment's.
    Draft d = given;
    d.customer = stored.customer;
    if (stored.own) {
        d.discountPercent = stored.own->charges.discountPercent;
        d.taxPercent = stored.own->charges.taxPercent;
    } else if (stored.reversed) {
        d.discountPercent = stored.reversed->charges.discountPercent;
        d.taxPercent = stored.reversed->charges.taxPercent;
    }
    const Plan p = plan(d, stored.own ? &*stored.own : nullptr, stored.reversed ? &*stored.reversed : nullptr, stored.orderLines);
    checkStored(d, editing, stored, p);
    Outcome out;
    out.changeNumber = db::nextChangeNumber();

    out.shipmentId = writeShipment(
        shipmentRecordOf(d, p, editing || d.shipmentId ? d.shipmentId : std::nullopt, revision, out.changeNumber));
    writeLinesAndStock(d, p, out.shipmentId, stored);
    // Shipped and the ship date are what order entry shows and writes: its open windows refuse.
    db::execCached(QStringLiteral("UPDATE Orders SET ShipDate = ?, ChangeNumber = ?, EditNumber = ? WHERE ID = ?"),
        {shortDate(d.shipDate), out.changeNumber, out.changeNumber, d.orderId});

    out.invoiceId = writeInvoice(invoiceRecordOf(d, p, out.shipmentId, invoiceTermsOf(d, out.shipmentId), revision));
    db::execCached(QStringLiteral("UPDATE Shipment SET Invoiced = 1, InvoiceDate = ? WHERE ID = ?"),
        {isoDate(Clock::today()), out.shipmentId});

    // A reversal (or an edit of one) credits what its shipment billed: a down payment waits for
    // a shipment that bills.
    const std::optional<DownPayment> dp = stored.reversal ? std::nullopt : firstOpenDownPayment(d.orderId, d.customer);
    if (dp) {
        const qint32 payment = addPayment({out.invoiceId, d.customer, d.shipDate, dp->amount, Money(), dp->method, dp->checkNo,
            AppState::CurrentUser.Username});
        markDownPaymentsMoved({dp->id}, payment);
        out.downPaymentMoved = true;
    }
    out.printDocuments = out.downPaymentMoved || !d.saveBeforeOrder;

    OrderStatus::update(d.orderId);

    out.openCredits = hasOpenCredits(d.customer, out.shipmentId);
    tx.commit();
    return out;
}

Outcome save(const Draft &d)
{
    // Run once more when the order moved to another customer under the first run; moved again
    // under the second, the save is refused as one whose order changed meanwhile.
    for (int run = 0;; ++run) {
        try {
            return db::retryOnce([&] { return saveOnce(d); });
        } catch (const ShipmentCustomerMoved &) {
            if (run > 0)
                throw changedElsewhere(QStringLiteral("order"), QLatin1String(kOrderChangedTitle));
        }
    }
}

} // namespace ShipmentSave
