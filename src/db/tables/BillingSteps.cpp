// What the schema steps fill in of what shipments billed: the price of each stored shipment line
// (step 10), what every stored amount of a shipment holds in cents (step 11); and the customer
// each older shipment billed and every order's figures in cents as its invoice bills them
// (step 18).
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/RowReader.h"
#include "db/RowsWriter.h"
#include "db/tables/BilledCustomers.h"
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"
#include "platform/core/CentsRule.h"
#include "platform/core/Money.h"
#include "platform/core/OrderStatusRule.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace db::tables {

namespace {

// ---- What each shipment line billed, from the shipment's stored invoice.

struct PricedLine {
    qint64 line = 0, qty = 0, item = 0;
    Money costExt;
    std::optional<Money> orderPrice; // the order line's price each now
    std::optional<Money> ext;        // billed already (a line priced by an earlier run)
    Money orderCost;
};

struct PricedShipment {
    qint64 id = 0;
    std::optional<qint64> reverses;
    std::optional<Money> billed; // the invoice's subtotal (or the shipment's), in cents
    std::vector<PricedLine> lines;
    std::vector<Money> ext; // as priced here
    bool exact = false;     // at prices the stored documents show
};

// What a line bills at its order line's price now (or as priced already).
Money atOrderPrice(const PricedLine &l)
{
    return l.ext ? *l.ext : l.orderPrice.value_or(Money()) * l.qty;
}

// True when the lines at their order lines' prices add up, in cents, to what was billed.
bool atOrderPrices(const std::vector<PricedLine> &lines, const std::optional<Money> &billed)
{
    Money sum;
    for (const PricedLine &l : lines)
        sum += atOrderPrice(l);
    return !billed || sum.sameCents(*billed);
}

// The lines' extensions: at the order's prices where they add up to the billed subtotal (in
// cents), else the subtotal shared among the unpriced lines in proportion to what the order's
// prices give them (by quantity where that is nothing), the last taking what rounding leaves,
// so that they always add up to what was billed.
std::vector<Money> billedExtensions(const std::vector<PricedLine> &lines, const std::optional<Money> &billed)
{
    std::vector<Money> ext;
    ext.reserve(lines.size());
    for (const PricedLine &l : lines)
        ext.push_back(atOrderPrice(l));
    if (atOrderPrices(lines, billed))
        return ext;
    std::vector<size_t> open;
    Money left = *billed;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].ext)
            left -= *lines[i].ext;
        else
            open.push_back(i);
    }
    if (open.empty())
        return ext;
    std::int64_t whole = 0;
    for (size_t i : open)
        whole += ext[i].ticks();
    const bool byQuantity = whole == 0;
    if (byQuantity)
        for (size_t i : open)
            whole += lines[i].qty;
    Money given;
    for (size_t k = 0; k < open.size(); ++k) {
        const size_t i = open[k];
        if (k + 1 == open.size() || whole == 0) {
            ext[i] = k + 1 == open.size() ? left - given : Money();
        } else {
            ext[i] = left.scaled(byQuantity ? lines[i].qty : ext[i].ticks(), whole);
        }
        given += ext[i];
    }
    return ext;
}

// The extensions of lines some of which are fixed: the others share what `billed` leaves, in
// cents, in proportion to `weight` (by quantity where the weights give nothing), the last taking
// what rounding leaves. Nothing where a line would bill on the other side of nothing from the
// shipment, or cents would be left with no line to take them.
std::optional<std::vector<Money>> sharedAround(const std::vector<qint64> &qty, const std::vector<std::optional<Money>> &fixed,
    const std::vector<Money> &weight, Money billed)
{
    const qint64 sign = billed < Money() ? -1 : 1;
    std::vector<Money> ext(qty.size());
    std::vector<size_t> open;
    Money left = billed;
    for (size_t i = 0; i < qty.size(); ++i) {
        if (!fixed[i]) {
            open.push_back(i);
            continue;
        }
        if (*fixed[i] * sign < Money())
            return std::nullopt;
        ext[i] = *fixed[i];
        left -= ext[i];
    }
    if ((left * sign).cents() < 0 || (open.empty() && left.cents() != 0))
        return std::nullopt;
    std::int64_t whole = 0;
    bool byQuantity = false;
    for (size_t i : open) {
        byQuantity = byQuantity || weight[i] * sign < Money();
        whole += weight[i].ticks();
    }
    byQuantity = byQuantity || whole == 0;
    if (byQuantity) {
        whole = 0;
        for (size_t i : open)
            whole += qty[i];
    }
    Money given;
    for (size_t k = 0; k < open.size(); ++k) {
        const size_t i = open[k];
        ext[i] = k + 1 == open.size() ? left - given : left.centsShare(byQuantity ? qty[i] : weight[i].ticks(), whole);
        if (ext[i] * sign < Money())
            return std::nullopt;
        given += ext[i];
    }
    return ext;
}

// The extension a line of `qty` units bills at the price each a reversal's line of `reversalQty`
// units credited `credited` at: exactly minus it where it took the whole line back.
Money atReversalPrice(qint64 qty, qint64 reversalQty, Money credited)
{
    return reversalQty == -qty ? -credited : (-credited).centsShare(qty, -reversalQty);
}

// The prices a shipment's linked reversal fixes: each line it takes back (the same order line
// and item, no more units than the line has), at the price each it credited.
std::vector<std::optional<Money>> fixedBy(const std::vector<PricedLine> &lines, const std::vector<PricedLine> &reversal,
    const std::vector<Money> &credited)
{
    std::vector<std::optional<Money>> fixed(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].ext) {
            fixed[i] = lines[i].ext;
            continue;
        }
        for (size_t k = 0; k < reversal.size(); ++k) {
            const PricedLine &r = reversal[k];
            if (r.line != lines[i].line || r.item != lines[i].item || r.qty == 0 || (r.qty > 0) == (lines[i].qty > 0)
                || std::llabs(r.qty) > std::llabs(lines[i].qty))
                continue;
            fixed[i] = atReversalPrice(lines[i].qty, r.qty, credited[k]);
        }
    }
    return fixed;
}

std::vector<PricedShipment> unpricedShipments()
{
    const QString invoiceSubtotal =
        limitOne(QStringLiteral("SELECT i.Subtotal FROM Invoice i WHERE i.Shipment = si.ShipmentID ORDER BY i.ID"));
    RowReader r(QStringLiteral("SELECT si.ShipmentID, si.OrderLineItem, si.Qty, oi.PriceEach, si.PriceExt, "
                               "COALESCE((%1), s.SubTotal), si.CostExt, oi.CostEach, si.Item, s.ReversesShipment "
                               "FROM ShipmentItems si LEFT JOIN Shipment s ON s.ID = si.ShipmentID "
                               "LEFT JOIN OrderItems oi ON oi.OrderID = si.OrderID AND oi.ItemNumber = si.OrderLineItem "
                               "WHERE si.ShipmentID IN (SELECT ShipmentID FROM ShipmentItems WHERE PriceExt IS NULL) "
                               "ORDER BY si.ShipmentID, si.OrderLineItem")
                    .arg(invoiceSubtotal));
    std::vector<PricedShipment> out;
    while (r.next()) {
        if (out.empty() || out.back().id != r.integer(0)) {
            PricedShipment s;
            s.id = r.integer(0);
            if (!r.isNull(5))
                s.billed = Money::fromVariant(r.value(5)).roundedToCents();
            if (!r.isNull(9))
                s.reverses = r.integer(9);
            out.push_back(std::move(s));
        }
        PricedLine l;
        l.line = r.integer(1);
        l.qty = r.integer(2);
        if (!r.isNull(3))
            l.orderPrice = Money::fromVariant(r.value(3));
        if (!r.isNull(4))
            l.ext = Money::fromVariant(r.value(4));
        l.costExt = Money::fromVariant(r.value(6));
        l.orderCost = Money::fromVariant(r.value(7));
        l.item = r.isNull(8) ? 0 : r.integer(8);
        out.back().lines.push_back(l);
    }
    return out;
}

} // namespace

void priceShipmentLines()
{
    const QList<ColumnDef> added{
        amount(QStringLiteral("PriceEach")), amount(QStringLiteral("PriceExt")), amount(QStringLiteral("CostEach"))};
    QStringList names;
    for (const ColumnDef &c : added) {
        addColumnOnce(QStringLiteral("ShipmentItems"), c);
        names << c.name;
    }
    std::vector<PricedShipment> shipments = unpricedShipments();
    // At the order's prices where they add up to what was billed, or one line left to take it all.
    std::map<qint64, std::vector<const PricedShipment *>> reversalsOf;
    for (PricedShipment &s : shipments) {
        s.ext = billedExtensions(s.lines, s.billed);
        const auto open = std::count_if(s.lines.begin(), s.lines.end(), [](const PricedLine &l) { return !l.ext; });
        s.exact = atOrderPrices(s.lines, s.billed) || open <= 1;
    }
    for (const PricedShipment &s : shipments)
        if (s.reverses && s.exact)
            reversalsOf[*s.reverses].push_back(&s);
    // Otherwise a linked reversal priced so fixes the price of each line it took back; the
    // shipment's other lines share the rest.
    for (PricedShipment &s : shipments) {
        if (s.exact || !s.billed)
            continue;
        const auto found = reversalsOf.find(s.id);
        if (found == reversalsOf.end())
            continue;
        for (const PricedShipment *r : found->second) {
            const std::vector<std::optional<Money>> fixed = fixedBy(s.lines, r->lines, r->ext);
            std::vector<qint64> qty;
            std::vector<Money> weight;
            for (const PricedLine &l : s.lines) {
                qty.push_back(l.qty);
                weight.push_back(l.orderPrice.value_or(Money()) * l.qty);
            }
            if (const auto ext = sharedAround(qty, fixed, weight, *s.billed)) {
                s.ext = *ext;
                break;
            }
        }
    }
    RowsWriter priced = RowsWriter::set(
        QStringLiteral("ShipmentItems"), names, {QStringLiteral("ShipmentID"), QStringLiteral("OrderLineItem")}, added);
    for (const PricedShipment &s : shipments)
        for (size_t i = 0; i < s.lines.size(); ++i) {
            const PricedLine &l = s.lines[i];
            if (l.ext)
                continue;
            const Money each = l.qty != 0 ? s.ext[i].scaled(1, l.qty) : l.orderPrice.value_or(Money());
            const Money costEach = l.qty != 0 ? l.costExt.scaled(1, l.qty) : l.orderCost;
            priced.add({each.toVariant(), s.ext[i].toVariant(), costEach.toVariant(), s.id, l.line});
        }
    priced.flush();
}

const QString kPriceShipmentLinesNote = QStringLiteral(
    "ShipmentItems gains PriceEach, PriceExt and CostEach (amounts). A stored line takes its order line's price "
    "each where the shipment's lines at those prices add up, in cents, to the subtotal of its invoice (or of the "
    "shipment, without one), or the whole subtotal where it is the one line left to price. Otherwise, where a "
    "reversal linked to the shipment was priced so, each line the reversal took back takes the price each it "
    "credited, and the shipment's other lines share the rest; otherwise the lines share the subtotal. Shared, "
    "they take it in proportion to what the order's prices give them (by quantity where that is nothing), the "
    "last line taking what rounding leaves, so that a line never bills more than its shipment did. PriceEach is "
    "PriceExt over the quantity and CostEach CostExt over it, to four decimals.");

namespace {

// ---- Every amount of a shipment in cents.

struct CentsLine {
    qint64 line = 0, qty = 0, item = 0;
    Money priceEach, ext, costEach, cost;
    std::optional<Money> orderPrice;
    bool changed = false;
};
struct CentsShipment {
    std::optional<qint64> reverses;
    std::optional<Money> billed; // the invoice's subtotal (or the shipment's), in cents
    std::vector<CentsLine> lines;
};

// True when a reversal's line credits more than its shipment's line billed, in cents.
bool overCredits(Money credited, Money billed)
{
    return billed >= Money() ? (-credited).cents() > billed.cents() : (-credited).cents() < billed.cents();
}

// A shipment priced by an estimate (its lines at the order's prices do not add up to what it
// billed) whose linked reversal credits one of its lines more than the line bills: the lines the
// reversal took back take the price each it credited, the others share the rest in proportion to
// what they bill. Left as stored where that cannot be.
void repriceAround(CentsShipment &s, const CentsShipment &reversal)
{
    if (!s.billed)
        return;
    bool over = false;
    Money atOrder;
    std::vector<PricedLine> lines, taken;
    std::vector<Money> credited;
    for (const CentsLine &l : s.lines) {
        atOrder += l.orderPrice.value_or(Money()) * l.qty;
        lines.push_back({l.line, l.qty, l.item, l.cost, l.orderPrice, std::nullopt, {}});
        for (const CentsLine &r : reversal.lines)
            over = over || (r.line == l.line && r.item == l.item && overCredits(r.ext, l.ext));
    }
    if (!over || atOrder.sameCents(*s.billed))
        return;
    for (const CentsLine &r : reversal.lines) {
        taken.push_back({r.line, r.qty, r.item, r.cost, r.orderPrice, std::nullopt, {}});
        credited.push_back(r.ext);
    }
    const std::vector<std::optional<Money>> fixed = fixedBy(lines, taken, credited);
    std::vector<qint64> qty;
    std::vector<Money> weight;
    for (const CentsLine &l : s.lines) {
        qty.push_back(l.qty);
        weight.push_back(l.ext);
    }
    const std::optional<std::vector<Money>> ext = sharedAround(qty, fixed, weight, *s.billed);
    if (!ext)
        return;
    for (size_t i = 0; i < s.lines.size(); ++i) {
        if ((*ext)[i] == s.lines[i].ext)
            continue;
        s.lines[i].ext = (*ext)[i];
        s.lines[i].changed = true;
    }
}

// The amounts in cents, adding up to `target` where they did before, to the cent: the cents
// rounding leaves over go to the amounts that rounding moved furthest the other way.
std::vector<Money> inCents(const std::vector<Money> &amounts, const std::optional<Money> &target)
{
    std::vector<Money> out;
    Money sum, rounded;
    for (const Money &a : amounts) {
        out.push_back(a.roundedToCents());
        sum += a;
        rounded += out.back();
    }
    if (!target || !sum.sameCents(*target))
        return out;
    const std::int64_t diff = target->cents() - rounded.cents();
    if (diff == 0 || std::size_t(std::llabs(diff)) > out.size())
        return out;
    std::vector<size_t> order(out.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Up: those rounded down the most first; down: those rounded up the most.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Money ra = amounts[a] - out[a], rb = amounts[b] - out[b];
        return diff > 0 ? ra > rb : ra < rb;
    });
    for (std::int64_t k = 0; k < std::llabs(diff); ++k)
        out[order[size_t(k)]] += Money::fromCents(diff > 0 ? 1 : -1);
    return out;
}

// Each row's amounts in `columns` rounded to cents, where they hold fractions of a cent.
void amountsInCents(const QString &table, const QStringList &columns)
{
    RowsWriter rows = RowsWriter::set(table, columns, {QStringLiteral("ID")});
    RowReader r(QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY ID").arg(columns.join(QStringLiteral(", ")), table));
    while (r.next()) {
        QVariantList values;
        bool fractions = false;
        for (int c = 0; c < columns.size(); ++c) {
            if (r.isNull(c + 1)) {
                values << QVariant(QMetaType(QMetaType::Double));
                continue;
            }
            const Money m = Money::fromVariant(r.value(c + 1));
            fractions = fractions || m != m.roundedToCents();
            values << m.roundedToCents().toVariant();
        }
        if (fractions)
            rows.add(values << r.integer(0));
    }
    rows.flush();
}

} // namespace

void billShipmentsInCents()
{
    // Lines an older build stored without a price after step 10 ran: priced by its rule.
    priceShipmentLines();
    // The freight a direct sale's invoice billed (its shipment stored 0), and so its reversal's.
    exec(QStringLiteral("UPDATE Shipment SET Freight = (%1) WHERE COALESCE(Freight, 0) = 0 AND COALESCE((%1), 0) <> 0")
             .arg(limitOne(QStringLiteral("SELECT i.Freight FROM Invoice i WHERE i.Shipment = Shipment.ID ORDER BY i.ID"))));

    std::map<qint64, CentsShipment> shipments;
    {
        const QString invoiceSubtotal =
            limitOne(QStringLiteral("SELECT i.Subtotal FROM Invoice i WHERE i.Shipment = si.ShipmentID ORDER BY i.ID"));
        RowReader r(QStringLiteral("SELECT si.ShipmentID, si.OrderLineItem, si.Item, si.Qty, si.PriceEach, si.PriceExt, "
                                   "si.CostEach, si.CostExt, oi.PriceEach, COALESCE((%1), s.SubTotal), s.ReversesShipment "
                                   "FROM ShipmentItems si LEFT JOIN Shipment s ON s.ID = si.ShipmentID "
                                   "LEFT JOIN OrderItems oi ON oi.OrderID = si.OrderID AND oi.ItemNumber = si.OrderLineItem "
                                   "ORDER BY si.ShipmentID, si.OrderLineItem")
                        .arg(invoiceSubtotal));
        while (r.next()) {
            CentsShipment &s = shipments[r.integer(0)];
            if (s.lines.empty()) {
                if (!r.isNull(9))
                    s.billed = Money::fromVariant(r.value(9)).roundedToCents();
                if (!r.isNull(10))
                    s.reverses = r.integer(10);
            }
            CentsLine l;
            l.line = r.integer(1);
            l.item = r.isNull(2) ? 0 : r.integer(2);
            l.qty = r.integer(3);
            l.priceEach = Money::fromVariant(r.value(4));
            l.ext = Money::fromVariant(r.value(5));
            l.costEach = Money::fromVariant(r.value(6));
            l.cost = Money::fromVariant(r.value(7));
            if (!r.isNull(8))
                l.orderPrice = Money::fromVariant(r.value(8));
            s.lines.push_back(l);
        }
    }
    for (const auto &[id, reversal] : shipments)
        if (reversal.reverses)
            if (const auto it = shipments.find(*reversal.reverses); it != shipments.end())
                repriceAround(it->second, reversal);

    const QList<ColumnDef> added{
        amount(QStringLiteral("PriceEach")), amount(QStringLiteral("PriceExt")), amount(QStringLiteral("CostEach"))};
    RowsWriter lines = RowsWriter::set(QStringLiteral("ShipmentItems"),
        {QStringLiteral("PriceEach"), QStringLiteral("PriceExt"), QStringLiteral("CostEach"), QStringLiteral("CostExt")},
        {QStringLiteral("ShipmentID"), QStringLiteral("OrderLineItem")}, added);
    for (auto &[id, s] : shipments) {
        std::vector<Money> ext, cost;
        Money costs;
        for (const CentsLine &l : s.lines) {
            ext.push_back(l.ext);
            cost.push_back(l.cost);
            costs += l.cost;
        }
        const std::vector<Money> extCents = inCents(ext, s.billed);
        const std::vector<Money> costCents = inCents(cost, costs.roundedToCents());
        for (size_t i = 0; i < s.lines.size(); ++i) {
            CentsLine &l = s.lines[i];
            const bool priceMoved = l.changed || extCents[i] != l.ext;
            const bool costMoved = costCents[i] != l.cost;
            if (!priceMoved && !costMoved)
                continue;
            if (priceMoved && l.qty != 0)
                l.priceEach = extCents[i].scaled(1, l.qty);
            if (costMoved && l.qty != 0)
                l.costEach = costCents[i].scaled(1, l.qty);
            lines.add({l.priceEach.toVariant(), extCents[i].toVariant(), l.costEach.toVariant(), costCents[i].toVariant(), id,
                l.line});
        }
    }
    lines.flush();
    amountsInCents(QStringLiteral("Shipment"), {QStringLiteral("SubTotal"), QStringLiteral("Total"), QStringLiteral("TotalCost")});
    amountsInCents(QStringLiteral("Invoice"), {QStringLiteral("Subtotal"), QStringLiteral("Total"), QStringLiteral("TotalCost")});
}

const QString kBillShipmentsInCentsNote = QStringLiteral(
    "new table ShipmentItemLayers (a line stored before has no rows there: it is one layer, of its own figures). "
    "Lines still without "
    "a price are priced by step 10's rule. A shipment whose Freight is 0 while its invoice billed freight (a direct "
    "sale, and a reversal of one) takes the invoice's. A shipment whose lines at the order's prices do not add up "
    "to what it billed, and whose linked reversal credits one of its lines more than the line bills, is priced "
    "again: each line the reversal took back at the price each it credited, the other lines sharing the rest in "
    "proportion to what they bill (where that leaves no line on the other side of nothing). Then every line's "
    "PriceExt and CostExt are rounded to cents, a shipment's lines still adding up to the subtotal it billed where "
    "they did before (the cents rounding leaves over going to the lines rounding moved furthest the other way), PriceEach and "
    "CostEach of a line whose extension moved following it; SubTotal, Total and TotalCost of Shipment and Invoice "
    "are rounded to cents. The triggers above refuse a ShipmentItems row without PriceEach or PriceExt, and "
    "every write to Shipment, ShipmentItems, ShipmentItemLayers, Invoice and Payments from a workstation whose "
    "build knows an older schema step than the database's (each connection of this build tells it the step it "
    "knows; an older build tells nothing). Run again, the step changes nothing.");

namespace {

// ---- Each older document under the customer it billed.

// The shipments stored under no customer (NULL or empty), or whose invoice, or a payment on it,
// is.
const char *const kShipmentsHoldingNoCustomer =
    "SELECT ID FROM Shipment WHERE COALESCE(Customer, '') = '' "
    "UNION SELECT Shipment FROM Invoice WHERE COALESCE(Customer, '') = '' AND Shipment IS NOT NULL "
    "UNION SELECT i.Shipment FROM Payments p JOIN Invoice i ON i.ID = p.Invoice "
    "WHERE COALESCE(p.Customer, '') = '' AND i.Shipment IS NOT NULL";

// "spelled AS (...)": each customer name `names` (a statement of one column, Name) reads that no
// customer record holds, with the lowest spelling (character by character) among them that the
// database takes for it, so that names it takes for one read as one.
QString spellingsOf(const QString &names)
{
    return QStringLiteral("spelled AS (SELECT n.Name, MIN(%1) AS Spelling FROM (%2) n WHERE n.Name IS NOT NULL AND NOT EXISTS "
                          "(SELECT 1 FROM Customer c WHERE c.Name = n.Name) GROUP BY n.Name)")
        .arg(exactText(QStringLiteral("n.Name")), names);
}

// The customer the documents of `aliases` ("s", "o", "i", "p": shipment, order, invoice,
// payment) name, in that order, as the database compares names: the customer record's own
// spelling where one holds the name, else its spelling in `spelled` (spellingsOf); NULL where it
// names none. With the joins they read.
std::pair<QStringList, QString> customersNamed(std::initializer_list<const char *> aliases)
{
    QStringList customers, joins;
    for (const char *alias : aliases) {
        const QString column = QLatin1String(alias) + QStringLiteral(".Customer"), a = QLatin1String(alias);
        customers << QStringLiteral("CASE WHEN COALESCE(%1, '') = '' THEN NULL ELSE COALESCE(r%2.Name, n%2.Spelling) END")
                         .arg(column, a);
        joins << QStringLiteral(" LEFT JOIN Customer r%2 ON r%2.Name = %1 LEFT JOIN spelled n%2 ON n%2.Name = %1").arg(column, a);
    }
    return {customers, joins.join(QString())};
}

std::optional<qint64> numberOrNone(const RowReader &r, int col)
{
    return r.isNull(col) ? std::nullopt : std::optional<qint64>(r.integer(col));
}

QString nameOrNone(const RowReader &r, int col)
{
    return r.isNull(col) ? QString() : r.text(col);
}

// The shipments holding no customer, each group a shipment and those linked to it by reversals,
// with their invoices and the payments on them.
std::vector<BilledDocuments> shipmentsHoldingNoCustomer()
{
    // Reversal links, both ways: a reversal bills the customer its shipment billed.
    std::map<qint64, std::vector<qint64>> linked;
    {
        RowReader r(QStringLiteral("SELECT ID, ReversesShipment FROM Shipment WHERE ReversesShipment IS NOT NULL ORDER BY ID"));
        while (r.next()) {
            linked[r.integer(0)].push_back(r.integer(1));
            linked[r.integer(1)].push_back(r.integer(0));
        }
    }
    std::map<qint64, size_t> groupOf; // shipment -> its group
    std::vector<BilledDocuments> groups;
    {
        RowReader r(QString::fromLatin1(kShipmentsHoldingNoCustomer) + QStringLiteral(" ORDER BY 1"));
        while (r.next()) {
            if (groupOf.count(r.integer(0)))
                continue;
            // The shipment and every one linked to it, down the chains both ways.
            std::vector<qint64> open{r.integer(0)};
            groupOf.emplace(r.integer(0), groups.size());
            while (!open.empty()) {
                const qint64 s = open.back();
                open.pop_back();
                if (const auto it = linked.find(s); it != linked.end())
                    for (const qint64 other : it->second)
                        if (groupOf.emplace(other, groups.size()).second)
                            open.push_back(other);
            }
            groups.emplace_back();
        }
    }
    if (groups.empty())
        return groups;
    // Their documents, in one read among those of every shipment that holds no customer or is
    // linked: each shipment with its invoices and the payments on them.
    const QString candidates = QString::fromLatin1(kShipmentsHoldingNoCustomer)
                               + QStringLiteral(" UNION SELECT ID FROM Shipment WHERE ReversesShipment IS NOT NULL "
                                                "UNION SELECT ReversesShipment FROM Shipment WHERE ReversesShipment IS NOT NULL");
    // The shipments read, worked out once: the names their documents store are gathered from them.
    const auto [customers, joins] = customersNamed({"s", "o", "i", "p"});
    const QString shipments = QStringLiteral("SELECT ID FROM candidates");
    RowReader r(withComputedOnce(QStringLiteral("candidates"), candidates)
                + QStringLiteral(", %1 SELECT s.ID, s.OrderID, %2, %3, i.ID, %4, p.ID, %5 FROM Shipment s "
                                 "LEFT JOIN Orders o ON o.ID = s.OrderID LEFT JOIN Invoice i ON i.Shipment = s.ID "
                                 "LEFT JOIN Payments p ON p.Invoice = i.ID%6 WHERE s.ID IN (%7) ORDER BY s.ID, i.ID, p.ID")
                      .arg(spellingsOf(QStringLiteral(
                               "SELECT s.Customer AS Name FROM candidates c JOIN Shipment s ON s.ID = c.ID "
                               "UNION ALL SELECT o.Customer FROM candidates c JOIN Shipment s ON s.ID = c.ID JOIN Orders o ON o.ID = s.OrderID "
                               "UNION ALL SELECT i.Customer FROM candidates c JOIN Invoice i ON i.Shipment = c.ID "
                               "UNION ALL SELECT p.Customer FROM candidates c JOIN Invoice i ON i.Shipment = c.ID "
                               "JOIN Payments p ON p.Invoice = i.ID")),
                          customers[0], customers[1], customers[2], customers[3], joins, shipments));
    qint64 shipment = 0, invoice = 0;
    BilledDocuments *g = nullptr;
    while (r.next()) {
        if (!g || r.integer(0) != shipment) {
            shipment = r.integer(0);
            invoice = 0;
            const auto it = groupOf.find(shipment);
            g = it == groupOf.end() ? nullptr : &groups[it->second];
            if (!g)
                continue;
            g->documents.push_back({BilledDocument::Kind::Shipment, shipment, nameOrNone(r, 2), numberOrNone(r, 1)});
            g->orders.emplace_back(numberOrNone(r, 1), nameOrNone(r, 3));
        }
        if (r.isNull(4))
            continue;
        if (r.integer(4) != invoice) {
            invoice = r.integer(4);
            g->documents.push_back({BilledDocument::Kind::Invoice, invoice, nameOrNone(r, 5), numberOrNone(r, 1)});
        }
        if (!r.isNull(6))
            g->documents.push_back({BilledDocument::Kind::Payment, r.integer(6), nameOrNone(r, 7), invoice});
    }
    // A shipment an invoice names that is not stored holds no documents here: the invoice is
    // read with those on no shipment.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const BilledDocuments &g) { return g.documents.empty(); }),
        groups.end());
    return groups;
}

// The invoices on no shipment (none named, or one not stored) that hold no customer, or whose
// payment holds none, each with its payments; then the payments under no customer on no invoice.
// No order is theirs to bill: only their own documents name the customer.
std::vector<BilledDocuments> documentsOnNoShipmentHoldingNoCustomer()
{
    std::vector<BilledDocuments> groups;
    {
        const auto [customers, joins] = customersNamed({"i", "p"});
        const QString invoices = QStringLiteral("SELECT ID FROM invoices");
        RowReader r(withComputedOnce(QStringLiteral("invoices"),
                        QStringLiteral("SELECT i.ID FROM Invoice i WHERE NOT EXISTS (SELECT 1 FROM Shipment s WHERE s.ID = i.Shipment) "
                                       "AND (COALESCE(i.Customer, '') = '' OR EXISTS (SELECT 1 FROM Payments n "
                                       "WHERE n.Invoice = i.ID AND COALESCE(n.Customer, '') = ''))"))
                    + QStringLiteral(", %1 SELECT i.ID, i.OrderID, %2, p.ID, %3 FROM Invoice i LEFT JOIN Payments p ON p.Invoice = i.ID%4 "
                                     "WHERE i.ID IN (%5) ORDER BY i.ID, p.ID")
                          .arg(spellingsOf(QStringLiteral("SELECT Customer AS Name FROM Invoice WHERE ID IN (%1) "
                                                          "UNION ALL SELECT Customer FROM Payments WHERE Invoice IN (%1)")
                                               .arg(invoices)),
                              customers[0], customers[1], joins, invoices));
        while (r.next()) {
            if (groups.empty() || groups.back().documents.front().id != r.integer(0)) {
                groups.emplace_back();
                groups.back().documents.push_back(
                    {BilledDocument::Kind::Invoice, r.integer(0), nameOrNone(r, 2), numberOrNone(r, 1)});
            }
            if (!r.isNull(3))
                groups.back().documents.push_back({BilledDocument::Kind::Payment, r.integer(3), nameOrNone(r, 4), r.integer(0)});
        }
    }
    RowReader r(QStringLiteral("SELECT p.ID, p.Invoice FROM Payments p WHERE COALESCE(p.Customer, '') = '' "
                               "AND NOT EXISTS (SELECT 1 FROM Invoice i WHERE i.ID = p.Invoice) ORDER BY p.ID"));
    while (r.next())
        groups.push_back({{{BilledDocument::Kind::Payment, r.integer(0), QString(), numberOrNone(r, 1)}}, {}});
    return groups;
}

// Every group of documents holding one under no customer, as stored now.
std::vector<BilledDocuments> groupsHoldingNoCustomer()
{
    std::vector<BilledDocuments> groups = shipmentsHoldingNoCustomer();
    for (BilledDocuments &g : documentsOnNoShipmentHoldingNoCustomer())
        groups.push_back(std::move(g));
    return groups;
}

// The customer they billed: the one their documents name, else the one their orders name now;
// empty where the documents name several, or none and the orders none or several. Names read
// as the database compares them (customersNamed), so equal text is one customer.
QString billedCustomer(const BilledDocuments &g)
{
    QStringList named;
    for (const BilledDocument &d : g.documents)
        if (!d.customer.isEmpty() && !named.contains(d.customer))
            named << d.customer;
    if (named.isEmpty())
        for (const auto &[order, customer] : g.orders)
            if (!named.contains(customer))
                named << customer;
    return named.size() == 1 ? named.front() : QString();
}

} // namespace

std::vector<BilledDocuments> documentsUnderNoCustomer()
{
    return groupsHoldingNoCustomer();
}

void documentsUnderTheirCustomer()
{
    static const char *const tables[] = {"Shipment", "Invoice", "Payments"};
    std::vector<RowsWriter> writers;
    for (const char *table : tables)
        writers.push_back(RowsWriter::set(QLatin1String(table), {QStringLiteral("Customer")}, {QStringLiteral("ID")}));
    for (const BilledDocuments &g : groupsHoldingNoCustomer()) {
        const QString customer = billedCustomer(g);
        if (customer.isEmpty())
            continue; // left as stored: Database Maintenance lists it (documentsUnderNoCustomer)
        for (const BilledDocument &d : g.documents)
            if (d.customer.isEmpty())
                writers[size_t(d.kind)].add({customer, d.id});
    }
    for (RowsWriter &w : writers)
        w.flush();
}

const QString kDocumentsUnderTheirCustomerNote = QStringLiteral(
    "A shipment, its reversals (down the chain of reversals both ways), their invoices and the payments on them bill "
    "one customer; so do an invoice on no shipment and the payments on it. Where one of them is stored with no "
    "customer (NULL or empty), each of them so stored takes the customer the others name, compared as the database "
    "compares names (the customer record's own spelling stored where one holds the name, else the lowest spelling "
    "of it, character by character, among the documents and orders read); where none names one, the one customer their shipments' orders name now. Where they name more "
    "than one customer, or none and their orders none or several, they are left as stored; \"Find Documents Without "
    "a Customer\" in Database Maintenance lists every shipment, invoice and payment stored under no customer with the "
    "customer each of their documents names. Every reader of a shipment's customer reads the stored one "
    "(Shipments::kBilledCustomer).");

namespace {

// ---- Every order's figures as its invoice bills them.

// Orders are read, written and decided again a batch at a time: the step holds no more than a
// batch's lines on either engine (the server hands a statement's rows over all at once).
constexpr int kOrdersABatch = 5000;

struct OrderInCents {
    qint64 id = 0;
    std::optional<Money> subTotal, total; // as stored
    Money freight, misc;
    double discountPercent = 0, taxPercent = 0;
};

struct OrderLineInCents {
    qint64 number = 0;
    Money priceEach, stored; // stored: its extension as stored
    double quantity = 0;
};

struct CentsFigures {
    Money subTotal, total;
    std::vector<std::pair<qint64, Money>> moved; // line number and extension, where it moves
};

// The order's lines, subtotal and total by the cents rule where its rounding accounts for what
// the order stores, else nothing (the order stays as stored). Accounted for: every line's stored
// extension is in the same cent as the rule's; the stored subtotal is, as storedRoundingOf says,
// the lines' extensions added up as stored, each to the cent (the rule's) or each to four
// decimals; the stored total is, as storedRoundingOfTotal says, the total of the stored subtotal
// or of one of those sums. Throws where an amount cannot be held.
std::optional<CentsFigures> centsFigures(const OrderInCents &o, const std::vector<OrderLineInCents> &lines)
{
    CentsFigures out;
    Money asStored, fourDecimals;
    for (const OrderLineInCents &l : lines) {
        const Money ext = priceExtension(l.priceEach, l.quantity);
        if (!l.stored.sameCents(ext))
            return std::nullopt;
        asStored += l.stored;
        out.subTotal += ext;
        fourDecimals += l.priceEach.times(l.quantity);
        if (l.stored != ext)
            out.moved.emplace_back(l.number, ext);
    }
    const Money sub = o.subTotal.value_or(Money()), total = o.total.value_or(Money());
    const Money sums[] = {asStored, out.subTotal, fourDecimals};
    if (std::none_of(std::begin(sums), std::end(sums), [&](Money s) { return storedRoundingOf(sub, s); }))
        return std::nullopt;
    const auto gives = [&](Money s) { return storedRoundingOfTotal(total, s, o.freight, o.misc, o.discountPercent, o.taxPercent); };
    if (!gives(sub) && std::none_of(std::begin(sums), std::end(sums), gives))
        return std::nullopt;
    out.total = orderTotal(out.subTotal, o.freight, o.misc, o.discountPercent, o.taxPercent);
    return out;
}

// True where the cents rule may move the order, from its stored figures and its lines' (their
// stored extensions added up exactly, and how many hold a fraction of a cent or are no number):
// centsFigures moves no line of a whole cent (its stored extension in the same cent as the
// rule's, a whole cent too, is the rule's), so where none holds a fraction the rule's subtotal
// is their sum and its total orderTotal of it; the order moves only where these are not what it
// stores. An amount that cannot be held leaves the decision to centsFigures.
bool mayMove(const OrderInCents &o, std::optional<Money> linesAsStored, qint64 linesWithFractions)
{
    if (linesWithFractions > 0 || !o.subTotal || !o.total || !linesAsStored)
        return true;
    return Money::held([&] {
        return *o.subTotal != *linesAsStored
               || *o.total != orderTotal(*linesAsStored, o.freight, o.misc, o.discountPercent, o.taxPercent);
    }).value_or(true);
}

// The orders numbered above `after` and up to `upTo` (either open).
void ordersInCentsBetween(std::optional<qint64> after, std::optional<qint64> upTo)
{
    // The range on both tables: so the server reads the batch's lines by their key, rather than
    // every line to join them.
    QStringList orderRange{QStringLiteral("1 = 1")}, lineRange;
    QVariantList binds;
    const auto bound = [&](const char *test, qint64 id) {
        orderRange << QStringLiteral("o.ID %1 ?").arg(QLatin1String(test));
        lineRange << QStringLiteral(" AND i.OrderID %1 ?").arg(QLatin1String(test));
        binds << id;
    };
    if (after)
        bound(">", *after);
    if (upTo)
        bound("<=", *upTo);
    const auto amountOrNothing = [](const RowReader &r, int col) {
        return r.isNull(col) ? std::nullopt : std::optional<Money>(Money::fromVariant(r.value(col)));
    };

    // Each order's stored figures, with its lines' added up by the database, and those the rule
    // may move (mayMove). An empty amount is 0, as Sales Order Entry reads it.
    std::vector<OrderInCents> read;
    {
        const QString fraction = QStringLiteral("i.PriceExt <> ") + rounded(QStringLiteral("i.PriceExt"), 2);
        RowReader r(QStringLiteral("SELECT o.ID, o.SubTotal, o.Total, o.Freight, o.Miscellaneous, o.DiscountPercent, "
                                   "o.TaxPercent, %1, SUM(CASE WHEN %2 THEN 1 ELSE 0 END) FROM Orders o "
                                   "LEFT JOIN OrderItems i ON i.OrderID = o.ID%3 WHERE %4 GROUP BY o.ID, o.SubTotal, o.Total, "
                                   "o.Freight, o.Miscellaneous, o.DiscountPercent, o.TaxPercent ORDER BY o.ID")
                        .arg(exactSum(QStringLiteral("i.PriceExt")), fraction, lineRange.join(QString()),
                            orderRange.join(QStringLiteral(" AND "))),
            binds + binds);
        while (r.next()) {
            const auto o = Money::held([&] {
                OrderInCents o;
                o.id = r.integer(0);
                o.subTotal = amountOrNothing(r, 1);
                o.total = amountOrNothing(r, 2);
                o.freight = Money::fromVariant(r.value(3));
                o.misc = Money::fromVariant(r.value(4));
                o.discountPercent = r.real(5);
                o.taxPercent = r.real(6);
                return o;
            });
            if (!o) // an amount that cannot be held: the order stays as stored
                continue;
            const std::optional<Money> lines =
                r.isNull(7) ? std::optional<Money>(Money()) : Money::held([&] { return Money::fromText(r.text(7)); });
            if (mayMove(*o, lines, r.integer(8)))
                read.push_back(*o);
        }
    }
    if (read.empty())
        return;

    // What differs, gathered while the lines are read and written once the reading is done.
    std::vector<std::tuple<Money, qint64, qint64>> lines; // extension, order, line number
    std::vector<std::tuple<Money, Money, qint64>> orders; // subtotal, total, order
    // Those whose total moves, with the total stored before: their status follows where the rule set it.
    std::map<qint64, Money> moved;
    {
        QVariantList ids;
        for (const OrderInCents &o : read)
            ids << o.id;
        RowReader r(QStringLiteral("SELECT i.OrderID, i.ItemNumber, i.PriceEach, i.Quantity, i.PriceExt FROM OrderItems i "
                                   "WHERE i.OrderID IN (%1) ORDER BY i.OrderID, i.ItemNumber")
                        .arg(QStringList(ids.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            ids);
        bool more = r.next();
        for (const OrderInCents &o : read) {
            std::vector<OrderLineInCents> orderLines;
            bool held = true;
            for (; more && r.integer(0) == o.id; more = r.next()) {
                const auto line = Money::held([&] {
                    return OrderLineInCents{r.integer(1), Money::fromVariant(r.value(2)), Money::fromVariant(r.value(4)), r.real(3)};
                });
                held = held && line;
                if (line)
                    orderLines.push_back(*line);
            }
            const auto figures = held ? Money::held([&] { return centsFigures(o, orderLines); }) : std::nullopt;
            if (!figures || !*figures)
                continue;
            const CentsFigures &f = **figures;
            for (const auto &[number, ext] : f.moved)
                lines.emplace_back(ext, o.id, number);
            if (o.subTotal == f.subTotal && o.total == f.total)
                continue;
            orders.emplace_back(f.subTotal, f.total, o.id);
            if (o.total != f.total)
                moved.emplace(o.id, o.total.value_or(Money()));
        }
    }
    RowsWriter lineWriter = RowsWriter::set(
        QStringLiteral("OrderItems"), {QStringLiteral("PriceExt")}, {QStringLiteral("OrderID"), QStringLiteral("ItemNumber")});
    for (const auto &[ext, order, number] : lines)
        lineWriter.add({ext.toVariant(), order, number});
    lineWriter.flush();
    RowsWriter orderWriter =
        RowsWriter::set(QStringLiteral("Orders"), {QStringLiteral("SubTotal"), QStringLiteral("Total")}, {QStringLiteral("ID")});
    for (const auto &[subTotal, total, order] : orders)
        orderWriter.add({subTotal.toVariant(), total.toVariant(), order});
    orderWriter.flush();
    if (moved.empty())
        return;

    // A status the rule decided from the total stored before is decided again from the new one;
    // any other (Closed, one older data holds) stays as stored.
    std::map<QString, QList<qint64>> byStatus;
    for (const OrderStatus::OrderRow &row : OrderStatus::readInputs(moved.begin()->first, moved.rbegin()->first, false)) {
        const auto before = moved.find(row.id);
        if (before == moved.end())
            continue;
        OrderStatus::Inputs was = row.in;
        was.total = before->second;
        const QString now = OrderStatus::decide(row.in);
        if (row.stored.toString() == OrderStatus::decide(was) && row.stored.toString() != now)
            byStatus[now].append(row.id);
    }
    for (const auto &[status, ids] : byStatus) {
        RowsWriter w = RowsWriter::update(QStringLiteral("Orders"), QStringLiteral("Status = ?"), {status}, {QStringLiteral("ID")});
        for (const qint64 id : ids)
            w.add({id});
        w.flush();
    }
}

} // namespace

void ordersInCents()
{
    // The batches' bounds: every so many orders' number, counted by the database.
    std::vector<qint64> bounds;
    {
        RowReader r(QStringLiteral("SELECT ID FROM (SELECT ID, ROW_NUMBER() OVER (ORDER BY ID) AS n FROM Orders) b "
                                   "WHERE n % %1 = 0 ORDER BY ID")
                        .arg(kOrdersABatch));
        while (r.next())
            bounds.push_back(r.integer(0));
    }
    std::optional<qint64> after;
    for (const qint64 upTo : bounds) {
        ordersInCentsBetween(after, upTo);
        after = upTo;
    }
    ordersInCentsBetween(after, std::nullopt);
}

const QString kOrdersInCentsNote = QStringLiteral(
    "An order's figures move to the cents rule only where its rounding accounts for the difference, in any form a "
    "build before it rounded the same lines: every line's stored PriceExt is in the same cent as its PriceEach times "
    "its Quantity rounded once to cents; the stored SubTotal is, as it is or rounded to cents (either way at a half), "
    "the sum of the stored PriceExt, of those extensions in cents or of PriceEach times Quantity unrounded; and the "
    "stored Total is, so stored, (Miscellaneous + Freight + S - DiscountPercent of S) x (1 + TaxPercent) worked "
    "exactly or to four decimals, S being the stored SubTotal or one of those sums (an empty amount or quantity "
    "counting as 0). Such an order's lines then take that PriceExt, its SubTotal their sum and its Total the same "
    "formula of it rounded once to cents: what its invoice bills and Sales Order Entry shows (priceExtension, "
    "orderTotal). Any other order (a line with no price beside a stored extension, a Total its lines do not give) is "
    "left as stored, its lines and Status with it. An order whose Total moved and whose Status the order status rule "
    "had decided from the Total stored before takes the status the rule decides now; other statuses stay. Orders are "
    "read and written 5,000 at a time, the lines only of those whose figures the rule does not already give. Only the "
    "figures that differ are written: run again, the step changes nothing.");

} // namespace db::tables
