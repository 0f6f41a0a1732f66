// Changes to existing tables (a column added later, say), each with its version.
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/RowReader.h"
#include "db/RowsWriter.h"
#include "db/UniqueNames.h"
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"
#include "platform/core/Money.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace db::tables {

namespace {

// ---- Reversals stored before they named the shipment they reverse.

// A shipment as the link reads it: what Reverse copies from the shipment it reverses.
struct LinkShipment {
    qint64 id = 0;
    QString shipDate, memo, trackNumber;
    Money tax, freight, misc, subtotal;
    std::map<qint64, std::pair<qint64, qint64>> lines; // order line: item and quantity (not 0)
    std::optional<qint64> reverses;                    // the link as stored
    std::optional<int> revision;
    // +1: ships (no line takes units back), -1: takes back (no line ships units), 0: neither or both.
    int direction = 0;
};

int directionOf(const LinkShipment &s)
{
    bool ships = false, takesBack = false;
    for (const auto &[line, itemQty] : s.lines)
        (itemQty.second > 0 ? ships : takesBack) = true;
    if (!s.lines.empty())
        return ships == takesBack ? 0 : (ships ? 1 : -1);
    // Freight and miscellaneous alone.
    const Money zero;
    if (s.freight >= zero && s.misc >= zero && (s.freight > zero || s.misc > zero))
        return 1;
    if (s.freight <= zero && s.misc <= zero && (s.freight < zero || s.misc < zero))
        return -1;
    return 0;
}

// True when `part` lies between 0 and minus `whole`: all of a charge taken back, or part of it.
bool takesBackPartOf(Money part, Money whole)
{
    const Money zero;
    const Money all = -whole;
    return all >= zero ? part >= zero && part <= all : part <= zero && part >= all;
}

// How well a reversal matches an earlier shipment of its order, or none when it cannot be that
// shipment's reversal: each of its lines takes back the same item from a line of that shipment,
// no more than that line shipped, and its freight and miscellaneous no more than that shipment's.
// Higher is better, in order of weight: the ship date, memo, tracking number and tax copied
// (how many of them), the prices copied, every line taken back whole, the charges taken back whole.
std::optional<int> reversalFit(const LinkShipment &reversal, const LinkShipment &shipment)
{
    if (reversal.id <= shipment.id || !takesBackPartOf(reversal.freight, shipment.freight)
        || !takesBackPartOf(reversal.misc, shipment.misc))
        return std::nullopt;
    bool wholeLines = reversal.lines.size() == shipment.lines.size();
    for (const auto &[line, itemQty] : reversal.lines) {
        const auto it = shipment.lines.find(line);
        if (it == shipment.lines.end() || it->second.first != itemQty.first || -itemQty.second > it->second.second)
            return std::nullopt;
        wholeLines = wholeLines && -itemQty.second == it->second.second;
    }
    const int copied = int(reversal.shipDate == shipment.shipDate) + int(reversal.memo == shipment.memo)
                       + int(reversal.trackNumber == shipment.trackNumber) + int(reversal.tax == shipment.tax);
    // Prices: the subtotals, compared where the lines tell (2 the same, 0 not, 1 cannot tell).
    int prices = 1;
    if (wholeLines) {
        prices = reversal.subtotal.sameCents(-shipment.subtotal) ? 2 : 0;
    } else if (shipment.lines.size() == 1 && reversal.lines.size() == 1) {
        // One line: its price each from the shipment's subtotal, to within a cent of rounding.
        const double shipped = double(shipment.lines.begin()->second.second);
        const double takenBack = double(-reversal.lines.begin()->second.second);
        const double expected = -double(shipment.subtotal.cents()) * takenBack / shipped;
        prices = std::abs(double(reversal.subtotal.cents()) - expected) <= 1.0 ? 2 : 0;
    }
    const bool wholeCharges = reversal.freight == -shipment.freight && reversal.misc == -shipment.misc;
    return ((copied * 3 + prices) * 2 + int(wholeLines)) * 2 + int(wholeCharges);
}

// A cost compared in order of its parts; the assignment below adds and subtracts them part by part.
struct LinkCost {
    std::array<qint64, 4> part{};
    LinkCost operator+(const LinkCost &o) const
    {
        LinkCost c;
        for (size_t i = 0; i < part.size(); ++i)
            c.part[i] = part[i] + o.part[i];
        return c;
    }
    LinkCost operator-(const LinkCost &o) const
    {
        LinkCost c;
        for (size_t i = 0; i < part.size(); ++i)
            c.part[i] = part[i] - o.part[i];
        return c;
    }
    LinkCost &operator+=(const LinkCost &o) { return *this = *this + o; }
    LinkCost &operator-=(const LinkCost &o) { return *this = *this - o; }
    auto operator<=>(const LinkCost &) const = default;
};

// The column of each row (or -1) that makes the total cost least, each column taken at most once;
// `cost` has a row per row and at least as many columns as rows (the Hungarian method).
std::vector<int> cheapestAssignment(const std::vector<std::vector<LinkCost>> &cost)
{
    const int n = int(cost.size());
    const int m = n ? int(cost.front().size()) : 0;
    const LinkCost far{{qint64(1) << 50, 0, 0, 0}};
    std::vector<LinkCost> u(size_t(n) + 1), v(size_t(m) + 1);
    std::vector<int> rowOf(size_t(m) + 1, 0), way(size_t(m) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        rowOf[0] = i;
        int j0 = 0;
        std::vector<LinkCost> least(size_t(m) + 1, far);
        std::vector<char> used(size_t(m) + 1, 0);
        do {
            used[size_t(j0)] = 1;
            const int i0 = rowOf[size_t(j0)];
            LinkCost delta = far;
            int j1 = 0;
            for (int j = 1; j <= m; ++j) {
                if (used[size_t(j)])
                    continue;
                const LinkCost c = cost[size_t(i0) - 1][size_t(j) - 1] - u[size_t(i0)] - v[size_t(j)];
                if (c < least[size_t(j)]) {
                    least[size_t(j)] = c;
                    way[size_t(j)] = j0;
                }
                if (least[size_t(j)] < delta) {
                    delta = least[size_t(j)];
                    j1 = j;
                }
            }
            for (int j = 0; j <= m; ++j) {
                if (used[size_t(j)]) {
                    u[size_t(rowOf[size_t(j)])] += delta;
                    v[size_t(j)] -= delta;
                } else {
                    least[size_t(j)] -= delta;
                }
            }
            j0 = j1;
        } while (rowOf[size_t(j0)] != 0);
        do {
            const int j1 = way[size_t(j0)];
            rowOf[size_t(j0)] = rowOf[size_t(j1)];
            j0 = j1;
        } while (j0 != 0);
    }
    std::vector<int> columnOf(size_t(n), -1);
    for (int j = 1; j <= m; ++j)
        if (rowOf[size_t(j)] != 0)
            columnOf[size_t(rowOf[size_t(j)]) - 1] = j - 1;
    return columnOf;
}

// True when `copy` is what Reverse makes of `shipment`: its header copied, every line and charge
// negated, one revision higher.
bool reverseCopyOf(const LinkShipment &copy, const LinkShipment &shipment)
{
    if (copy.shipDate != shipment.shipDate || copy.memo != shipment.memo || copy.trackNumber != shipment.trackNumber
        || copy.tax != shipment.tax || copy.freight != -shipment.freight || copy.misc != -shipment.misc
        || !copy.subtotal.sameCents(-shipment.subtotal) || copy.revision != shipment.revision.value_or(0) + 1
        || copy.lines.size() != shipment.lines.size())
        return false;
    for (const auto &[line, itemQty] : copy.lines) {
        const auto it = shipment.lines.find(line);
        if (it == shipment.lines.end() || it->second.first != itemQty.first || it->second.second != -itemQty.second)
            return false;
    }
    return true;
}

// The links one order's shipments are to have, by the shipment's number (none: no link): each
// reversal's, and those of other shipments that the rule clears.
void linkOrder(const std::vector<LinkShipment> &shipments, std::map<qint64, std::optional<qint64>> &links)
{
    std::map<qint64, const LinkShipment *> byId;
    for (const LinkShipment &s : shipments)
        byId[s.id] = &s;
    std::vector<const LinkShipment *> reversals, shipped;
    std::set<qint64> named; // by a link that stays as it is
    for (const LinkShipment &s : shipments) {
        const auto found = s.reverses ? byId.find(*s.reverses) : byId.end();
        const LinkShipment *target = found != byId.end() ? found->second : nullptr;
        if (s.direction < 0 && (!s.reverses || (target && target->direction > 0)))
            reversals.push_back(&s);
        else if (s.reverses && s.direction >= 0 && !(target && reverseCopyOf(s, *target)))
            links[s.id] = std::nullopt; // a shipment that ships units is no reversal, unless Reverse made it of one
        else if (s.reverses)
            named.insert(*s.reverses);
    }
    for (const LinkShipment &s : shipments)
        if (s.direction > 0 && !named.count(s.id))
            shipped.push_back(&s);
    if (shipped.empty()) {
        for (const LinkShipment *r : reversals)
            links[r->id] = std::nullopt;
        return;
    }
    // In order of weight: as many reversals linked as can be (each takes one shipment's Reverse
    // away), the best fits, the links stored, then the lower-numbered shipment for the earlier
    // reversal. A "none" column for each reversal.
    const LinkCost never{{qint64(1) << 40, 0, 0, 0}};
    const size_t columns = shipped.size() + reversals.size();
    std::vector<std::vector<LinkCost>> cost(reversals.size(), std::vector<LinkCost>(columns, LinkCost{}));
    for (size_t i = 0; i < reversals.size(); ++i) {
        const LinkShipment &r = *reversals[i];
        for (size_t j = 0; j < shipped.size(); ++j) {
            const bool stored = r.reverses == shipped[j]->id;
            std::optional<int> fit = reversalFit(r, *shipped[j]);
            // A stored link that no longer fits stays while no other link needs its reversal.
            if (!fit && stored)
                fit = 0;
            cost[i][j] = fit ? LinkCost{{-1, -qint64(*fit), stored ? -1 : 0, qint64(j * (reversals.size() - i))}} : never;
        }
    }
    const std::vector<int> chosen = cheapestAssignment(cost);
    for (size_t i = 0; i < reversals.size(); ++i) {
        const size_t j = size_t(chosen[i]);
        links[reversals[i]->id] = j < shipped.size() && cost[i][j] < LinkCost{} ? std::optional<qint64>(shipped[j]->id)
                                                                                : std::nullopt;
    }
}

// Links each stored reversal to the shipment it reverses (the rule is the notes' below), and
// clears the links the rule does not keep.
void linkOlderReversals()
{
    std::map<qint64, std::optional<qint64>> stored, links;
    {
        std::map<qint64, std::map<qint64, std::pair<qint64, qint64>>> lines;
        RowReader l(QStringLiteral("SELECT ShipmentID, OrderLineItem, Item, Qty FROM ShipmentItems WHERE Qty <> 0 "
                                   "ORDER BY ShipmentID, OrderLineItem"));
        while (l.next())
            lines[l.integer(0)][l.integer(1)] = {l.integer(2), l.integer(3)};
        std::vector<LinkShipment> order;
        qint64 orderId = 0;
        RowReader r(QStringLiteral("SELECT ID, OrderID, ShipDate, Memo, TrackNumber, TaxPercent, Freight, Miscellaneous, "
                                   "SubTotal, ReversesShipment, Revision FROM Shipment WHERE OrderID IS NOT NULL "
                                   "ORDER BY OrderID, ID"));
        while (true) {
            const bool more = r.next();
            if (!more || r.integer(1) != orderId) {
                linkOrder(order, links);
                order.clear();
                if (!more)
                    break;
                orderId = r.integer(1);
            }
            LinkShipment s;
            s.id = r.integer(0);
            s.shipDate = r.text(2);
            s.memo = r.text(3);
            s.trackNumber = r.text(4);
            if (!r.isNull(9))
                s.reverses = r.integer(9);
            if (!r.isNull(10))
                s.revision = int(r.integer(10));
            stored[s.id] = s.reverses;
            // An amount no shipment can hold: the shipment is neither a reversal nor reversed here.
            const auto amounts = Money::held([&] {
                s.tax = Money::fromVariant(r.value(5));
                s.freight = Money::fromVariant(r.value(6));
                s.misc = Money::fromVariant(r.value(7));
                s.subtotal = Money::fromVariant(r.value(8));
                return std::array<Money, 3>{-s.freight, -s.misc, -s.subtotal}; // negated in the comparisons
            });
            if (const auto it = lines.find(s.id); it != lines.end())
                s.lines = std::move(it->second);
            s.direction = amounts ? directionOf(s) : 0;
            order.push_back(std::move(s));
        }
    }

    // On a server one statement for all the links (and one for those cleared first, so that no
    // shipment is named twice on the way).
    RowsWriter cleared = RowsWriter::update(
        QStringLiteral("Shipment"), QStringLiteral("ReversesShipment = NULL"), {}, {QStringLiteral("ID")});
    RowsWriter linked = RowsWriter::set(QStringLiteral("Shipment"), {QStringLiteral("ReversesShipment")}, {QStringLiteral("ID")},
        {whole(QStringLiteral("ReversesShipment"))});
    for (const auto &[shipment, link] : links) {
        const std::optional<qint64> before = stored[shipment];
        if (before == link)
            continue;
        if (before)
            cleared.add({shipment});
        if (link)
            linked.add({*link, shipment});
    }
    cleared.flush();
    linked.flush();
}

const QString kReversalLinkNote = QStringLiteral(
    "a shipment that takes units back (or only freight and miscellaneous) and ships none is linked to the "
    "earlier shipment of its order that it reverses: one that shipped each of its items on the same order "
    "line, at least as many as it takes back, and at least its freight and miscellaneous. Of several, the one "
    "whose ship date, memo, tracking number and tax it copies (the more of them the better), then the one "
    "whose prices it copies, then the one it takes back whole. Each shipment is reversed at most once, and as "
    "many reversals are linked as can be: where the history is ambiguous, a shipment that may have been "
    "reversed is taken rather than left to be reversed again. Among equal choices the lower-numbered shipment "
    "goes to the earlier reversal. A shipment that ships units is never taken for a reversal.");

// What a workstation sees when the database refuses what it writes.
const QString kUnpricedLine = QStringLiteral(
    "A shipment line must store the price it billed (PriceEach and PriceExt); this one has none, so nothing was saved. "
    "A workstation that stores such lines runs an older Varnock: start the newer one there.");

// Step 11's triggers on one engine.
QStringList billingGuards(Engine e)
{
    QStringList out = requiredColumnsStatements(
        QStringLiteral("ShipmentItems"), {QStringLiteral("PriceEach"), QStringLiteral("PriceExt")}, kUnpricedLine, e);
    return out
           + schemaGuardStatements({QStringLiteral("Shipment"), QStringLiteral("ShipmentItems"),
                                       QStringLiteral("ShipmentItemLayers"), QStringLiteral("Invoice"), QStringLiteral("Payments")},
               schema::olderBuildWords(), e);
}

// ---- Scanner rows and purchase order lines known by what does not move.

// One purchase order's lines and receipt rows as the line keys see them.
struct KeyedLine {
    qint64 number = 0;          // ItemNumber
    std::optional<qint64> item; // Item
    std::optional<qint64> key;  // LineKey
    qint64 received = 0;        // Received
};
struct KeyedReceipt {
    QVariant date;                // ReceiptDate, as stored
    qint64 count = 0, number = 0; // PODateCount, ItemNumber
    std::optional<qint64> item, key;
    qint64 received = 0;
};

std::optional<qint64> optionalInteger(const RowReader &r, int col)
{
    return r.isNull(col) ? std::nullopt : std::optional<qint64>(r.integer(col));
}

// The keys one purchase order's lines and receipt rows are to have, where they change: by line
// number, and by the receipt row's place in `receipts`. The rules are the note's below.
void keyOrder(std::vector<KeyedLine> &lines, std::vector<KeyedReceipt> &receipts, std::map<qint64, qint64> &lineKeys,
    std::map<size_t, std::optional<qint64>> &receiptKeys)
{
    qint64 highest = 0;
    bool anyKey = false;
    for (const KeyedLine &l : lines)
        if (l.key) {
            highest = std::max(highest, *l.key);
            anyKey = true;
        }
    for (const KeyedReceipt &r : receipts)
        if (r.key) {
            highest = std::max(highest, *r.key);
            anyKey = true;
        }
    // Of lines sharing a key, one keeps it: one whose key is not its line number (a key an
    // earlier upgrade gave was the line number), else the lowest line number.
    std::map<qint64, std::vector<KeyedLine *>> byKey;
    for (KeyedLine &l : lines)
        if (l.key)
            byKey[*l.key].push_back(&l);
    std::vector<KeyedLine *> unkeyed;
    for (auto &[key, sharing] : byKey) {
        if (sharing.size() < 2)
            continue;
        std::stable_sort(sharing.begin(), sharing.end(), [key = key](const KeyedLine *a, const KeyedLine *b) {
            return std::pair(a->number == key, a->number) < std::pair(b->number == key, b->number);
        });
        for (size_t i = 1; i < sharing.size(); ++i) {
            sharing[i]->key.reset();
            unkeyed.push_back(sharing[i]);
        }
    }
    for (KeyedLine &l : lines)
        if (!l.key && std::find(unkeyed.begin(), unkeyed.end(), &l) == unkeyed.end())
            unkeyed.push_back(&l);
    std::sort(unkeyed.begin(), unkeyed.end(), [](const KeyedLine *a, const KeyedLine *b) { return a->number < b->number; });
    // A purchase order without keys takes its line numbers (unique in it), as the first upgrade
    // gave them; otherwise each key is above every key the purchase order holds.
    for (KeyedLine *l : unkeyed) {
        l->key = anyKey ? ++highest : l->number;
        lineKeys[l->number] = *l->key;
    }

    std::map<qint64, const KeyedLine *> lineOf;
    for (const KeyedLine &l : lines)
        lineOf[*l.key] = &l;
    // The units each key that names no line holds: a line removed had nothing received.
    std::map<qint64, qint64> unnamed;
    for (const KeyedReceipt &r : receipts)
        if (r.key && !lineOf.contains(*r.key))
            unnamed[*r.key] += r.received;
    std::map<std::optional<qint64>, std::vector<const KeyedLine *>> holding; // the lines of each item
    for (const KeyedLine &l : lines)
        holding[l.item].push_back(&l);
    // Each receipt's line as first found: the one its key names where that holds its item; else
    // the one line of its item, or among several the one with its line number. A receipt naming
    // a line removed stays as it is.
    std::vector<std::optional<qint64>> found(receipts.size());
    std::vector<char> stays(receipts.size(), 0);
    for (size_t i = 0; i < receipts.size(); ++i) {
        const KeyedReceipt &r = receipts[i];
        const auto named = r.key ? lineOf.find(*r.key) : lineOf.end();
        const bool removedLine = r.key && named == lineOf.end() && unkeyed.empty() && unnamed[*r.key] == 0;
        const std::vector<const KeyedLine *> &ofItem = holding[r.item];
        if (removedLine)
            stays[i] = 1;
        else if (named != lineOf.end() && named->second->item == r.item)
            found[i] = r.key;
        else if (ofItem.size() == 1)
            found[i] = ofItem.front()->key;
        else
            for (const KeyedLine *l : ofItem)
                if (l->number == r.number)
                    found[i] = l->key;
    }
    // Among several lines of its item, what a receipt came in on is sure only where the receipts
    // found for its line add up to what the line received; otherwise none of them is tied, and a
    // take-back beyond the line's own receipts is refused in words.
    std::map<qint64, qint64> sums; // by line key
    for (size_t i = 0; i < receipts.size(); ++i)
        if (found[i])
            sums[*found[i]] += receipts[i].received;
    std::set<qint64> unsure;
    for (const auto &[item, ofItem] : holding)
        if (ofItem.size() > 1)
            for (const KeyedLine *l : ofItem)
                if (sums[*l->key] != l->received)
                    unsure.insert(*l->key);
    for (size_t i = 0; i < receipts.size(); ++i) {
        if (stays[i])
            continue;
        if (found[i] && unsure.contains(*found[i]))
            found[i].reset();
        if (found[i] != receipts[i].key)
            receiptKeys[i] = found[i];
    }
}

// Every purchase order line and receipt row its line key (kLineKeysNote).
void fillLineKeys()
{
    std::map<qint64, std::vector<KeyedLine>> lines;
    {
        RowReader r(
            QStringLiteral("SELECT PO, ItemNumber, Item, LineKey, Received FROM PurchaseOrderItems ORDER BY PO, ItemNumber"));
        while (r.next())
            lines[r.integer(0)].push_back({r.integer(1), optionalInteger(r, 2), optionalInteger(r, 3), r.integer(4)});
    }
    std::map<qint64, std::vector<KeyedReceipt>> receipts;
    {
        RowReader r(QStringLiteral("SELECT PO, ReceiptDate, PODateCount, ItemNumber, Item, LineKey, Received "
                                   "FROM PurchaseOrderReceiptHistory ORDER BY PO, ReceiptDate, PODateCount, ItemNumber"));
        while (r.next())
            receipts[r.integer(0)].push_back(
                {r.value(1), r.integer(2), r.integer(3), optionalInteger(r, 4), optionalInteger(r, 5), r.integer(6)});
    }
    const QList<ColumnDef> lineKey{whole(QStringLiteral("LineKey"))};
    RowsWriter keyedLines = RowsWriter::set(QStringLiteral("PurchaseOrderItems"), {QStringLiteral("LineKey")},
        {QStringLiteral("PO"), QStringLiteral("ItemNumber")}, lineKey);
    RowsWriter keyedReceipts = RowsWriter::set(QStringLiteral("PurchaseOrderReceiptHistory"), {QStringLiteral("LineKey")},
        {QStringLiteral("PO"), QStringLiteral("ReceiptDate"), QStringLiteral("PODateCount"), QStringLiteral("ItemNumber")},
        lineKey);
    std::vector<KeyedLine> none;
    std::vector<KeyedReceipt> noReceipts;
    std::set<qint64> orders;
    for (const auto &[po, l] : lines)
        orders.insert(po);
    for (const auto &[po, r] : receipts)
        orders.insert(po);
    for (const qint64 po : orders) {
        const auto l = lines.find(po);
        const auto r = receipts.find(po);
        std::vector<KeyedLine> &poLines = l != lines.end() ? l->second : none;
        std::vector<KeyedReceipt> &poReceipts = r != receipts.end() ? r->second : noReceipts;
        std::map<qint64, qint64> lineKeys;
        std::map<size_t, std::optional<qint64>> receiptKeys;
        keyOrder(poLines, poReceipts, lineKeys, receiptKeys);
        for (const auto &[number, key] : lineKeys)
            keyedLines.add({key, po, number});
        for (const auto &[i, key] : receiptKeys) {
            const KeyedReceipt &k = poReceipts[i];
            keyedReceipts.add({key ? QVariant(*key) : QVariant(), po, k.date, k.count, k.number});
        }
        none.clear();
        noReceipts.clear();
    }
    keyedLines.flush();
    keyedReceipts.flush();
}

const QString kLineKeysNote = QStringLiteral(
    "A line without a LineKey, or sharing one with another line of its purchase order (of those, the line whose key is "
    "not its line number keeps it, else the lowest line number), takes its line number where its purchase order holds no "
    "key yet, and otherwise one above every key its lines and receipt rows hold, in line number order. A receipt row is "
    "tied to the line of its own item: the one its key names where that line holds its item, else the one line of its "
    "purchase order holding its item, or among several the one with its line number and item, and otherwise none. Where "
    "its purchase order holds its item on several lines, the receipt rows so found for a line stay tied to it only where "
    "they add up to what the line received; otherwise none of them is tied (what each came in on cannot be told, and a "
    "take-back beyond a line's own receipts is then refused in words). A key that names a line removed (its rows adding "
    "up to nothing, in a purchase order whose lines all kept their keys) stays.");

// The line keys' columns where they are not yet, and every line and receipt row its key.
void giveLineKeys()
{
    addColumnOnce(QStringLiteral("PurchaseOrderItems"), whole(QStringLiteral("LineKey")));
    addColumnOnce(QStringLiteral("PurchaseOrderReceiptHistory"), whole(QStringLiteral("LineKey")));
    fillLineKeys();
}

// The scanner tables' rows get a number never given again, and every purchase order line and
// receipt row a line key: a receipt row names its line by it, whatever number the line has now.
void keyScansAndLines()
{
    for (const char *table : {"OrderItemBC", "ShipmentItemsBC", "PurchaseOrderItemsBC", "InventoryCountBC"})
        keepRowidsForGood(QString::fromLatin1(table));
    giveLineKeys();
}

// The sum of the saves' changes to what the lines leave, on every stock row (Rebuild Spoken For,
// DbMaintenance.cpp).
void addLineTicks()
{
    addColumnOnce(QStringLiteral("ItemLocation"), amount(QStringLiteral("LineTicks")).required().byDefault(QStringLiteral("0")));
}

// Step 18's fill: what each older row holds read by the rule that wrote it, or left untied.
void olderRowsByTheirRules()
{
    documentsUnderTheirCustomer();
    ordersInCents();
    giveLineKeys();
}

// ---- Every table a workstation writes guarded against an older build.

// Step 14's guard: every table of this step the saves write, on one engine (on the server the
// change counter is a view of a sequence, which nothing writes).
QStringList everySavedTableGuarded(Engine e)
{
    QStringList tables;
    for (const TableDef &t : tableDefs())
        if (t.since <= 14 && !writtenOutsideTheSaves(t)
            && !(e == Engine::PostgreSQL && t.name == QLatin1String("ChangeCounter")))
            tables << t.name;
    return schemaGuardStatements(tables, schema::olderBuildWords(), e);
}

// ---- The commit marks' rights.

// Step 20's grant: a database user other than the owner whom the owner let save (INSERT on one
// of Varnock's tables) may write, read and prune the marks its saves leave, as the owner may.
// Granted again, the rights stay as they are.
QString grantMarksStatement()
{
    QStringList tables;
    for (const TableDef &t : tableDefs())
        if (!t.workTable && !t.serverOnly)
            tables << QLatin1Char('\'') + t.name.toLower() + QLatin1Char('\'');
    return QStringLiteral("DO $$ DECLARE r oid; BEGIN "
                          "FOR r IN SELECT DISTINCT a.grantee FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a "
                          "WHERE c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
                          "AND c.relkind = 'r' AND c.relname IN (%1) AND a.privilege_type = 'INSERT' AND a.grantee <> c.relowner "
                          "LOOP EXECUTE 'GRANT SELECT, INSERT, DELETE ON commitmarks TO ' "
                          "|| CASE WHEN r = 0 THEN 'PUBLIC' ELSE CAST(CAST(r AS regrole) AS text) END; "
                          "END LOOP; END $$")
        .arg(tables.join(QStringLiteral(", ")));
}

// Step 21's grant: every database user that may save in Varnock's tables may write, read and
// prune the marks its saves leave, whoever ran the update: each owner of those tables (so the
// members of an owning group too) and each role holding INSERT on one of them, PUBLIC included;
// all but the marks' own owner, the role that made them. Granted again, the rights stay as they
// are. (Step 20's grant of the older marks left out the tables' owner.)
QString grantSaveMarksStatement()
{
    QStringList tables;
    for (const TableDef &t : tableDefs())
        if (!t.workTable && !t.serverOnly)
            tables << QLatin1Char('\'') + t.name.toLower() + QLatin1Char('\'');
    const QString ours = QStringLiteral("c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
                                        "AND c.relkind = 'r' AND c.relname IN (%1)")
                             .arg(tables.join(QStringLiteral(", ")));
    return QStringLiteral("DO $$ DECLARE r oid; who text; BEGIN "
                          "FOR r IN SELECT c.relowner FROM pg_class c WHERE %1 "
                          "UNION SELECT a.grantee FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a "
                          "WHERE %1 AND a.privilege_type = 'INSERT' "
                          "EXCEPT SELECT c.relowner FROM pg_class c WHERE c.relnamespace = "
                          "(SELECT oid FROM pg_namespace WHERE nspname = current_schema()) AND c.relname = 'savemarks' "
                          "LOOP who := CASE WHEN r = 0 THEN 'PUBLIC' ELSE CAST(CAST(r AS regrole) AS text) END; "
                          "EXECUTE 'GRANT SELECT, INSERT, DELETE ON savemarks TO ' || who; "
                          "EXECUTE 'GRANT SELECT, UPDATE ON savemarkspruned TO ' || who; "
                          "END LOOP; END $$")
        .arg(ours);
}

} // namespace

bool isMarksTable(const TableDef &t)
{
    return t.name == QLatin1String(kCommitMarks) || t.name == QLatin1String(kSaveMarks)
           || t.name == QLatin1String(kSaveMarksPruned);
}

bool writtenOutsideTheSaves(const TableDef &t)
{
    static const QStringList outside{QStringLiteral("OrderItemBC"), QStringLiteral("ShipmentItemsBC"),
        QStringLiteral("PurchaseOrderItemsBC"), QStringLiteral("InventoryCountBC"), QStringLiteral("OrderReqs"),
        QStringLiteral("OrderReqItems"), QStringLiteral("Permission"), QStringLiteral("UserType"), QStringLiteral("SalesType")};
    return t.workTable || outside.contains(t.name);
}

std::vector<SchemaStep> steps()
{
    return {
        // Orders by customer and order number, in place of customer alone.
        {3, {createIndex(QStringLiteral("Orders"), {QStringLiteral("Customer"), QStringLiteral("OrderNumber")}),
                QStringLiteral("DROP INDEX IF EXISTS ixOrdersCustomer")}},
        // Change numbers (from ChangeCounter) on the documents that several workstations edit:
        // ChangeNumber on every write; the order's EditNumber only when what Sales Order Entry
        // shows and writes changes (not its status), so that only such a change refuses its save.
        {4, {QStringLiteral("ALTER TABLE Orders ADD COLUMN ChangeNumber INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("ALTER TABLE Orders ADD COLUMN EditNumber INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("ALTER TABLE Shipment ADD COLUMN ChangeNumber INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("ALTER TABLE PurchaseOrder ADD COLUMN ChangeNumber INTEGER NOT NULL DEFAULT 0")}},
        // The payment a down payment was moved to (a shipment's, or the direct sale's that took
        // its place), so that no down payment is ever counted twice. Empty in older rows.
        {5, {QStringLiteral("ALTER TABLE SODownPayment ADD COLUMN PaymentID INTEGER")}},
        // The shipment a reversing shipment reverses: each shipment is reversed at most once.
        {6,
            {QStringLiteral("ALTER TABLE Shipment ADD COLUMN ReversesShipment INTEGER"),
                QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uxShipmentReversesShipment ON Shipment (ReversesShipment)")},
            {}, linkOlderReversals, kReversalLinkNote},
        // On a server, change numbers from a sequence (db/ChangeNumbers.h): saves no longer
        // queue for the one counter row. It goes on from the counter's last number, which the
        // view of the same name shows from then on. Nothing changes in an SQLite file. Run
        // again, the step leaves what it made as it is.
        {7, {},
            {QStringLiteral("CREATE SEQUENCE IF NOT EXISTS ChangeNumbers AS bigint MINVALUE 0 START WITH 1"),
                QStringLiteral("SELECT setval('changenumbers', COALESCE((SELECT MAX(LastNumber) FROM ChangeCounter), 0), true)"),
                QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_class WHERE oid = to_regclass('changecounter') "
                               "AND relkind = 'r') THEN DROP TABLE changecounter; END IF; END $$"),
                QStringLiteral("CREATE OR REPLACE VIEW ChangeCounter AS SELECT last_value AS LastNumber FROM ChangeNumbers")}},
        // The reversals linked again: an earlier rule of step 6 took the lowest-numbered shipment
        // a reversal cancelled exactly, whatever its date, memo or tax, and a new shipment for a
        // reversal of a reversal. The links Reverse stored since fit their shipments best and stay.
        {8, {}, {}, linkOlderReversals,
            QStringLiteral("the rule of step 6 again, over the links stored: a reversal's link stays where no other "
                           "shipment fits it better and no other reversal needs it; a shipment that ships units keeps "
                           "its link only where Reverse made it of the reversal it names (ship date, memo, tracking "
                           "number and tax copied, every line and charge negated, one revision higher). The rule: ")
                + kReversalLinkNote},
        // On a server, the transaction that stamped an order's ChangeNumber, so that a search
        // can tell the orders saved since it read without waiting for any save
        // (db/ChangeNumbers.h). Empty in older rows, which every later search has seen. Nothing
        // changes in an SQLite file. Run again, the step leaves what it made as it is.
        {9, {},
            {QStringLiteral("ALTER TABLE Orders ADD COLUMN IF NOT EXISTS ChangeTransaction bigint"),
                QStringLiteral("CREATE OR REPLACE FUNCTION varnock_change_transaction() RETURNS trigger LANGUAGE plpgsql AS $$ "
                               "BEGIN IF TG_OP = 'INSERT' OR NEW.ChangeNumber IS DISTINCT FROM OLD.ChangeNumber THEN "
                               "NEW.ChangeTransaction := CAST(CAST(pg_current_xact_id() AS text) AS bigint); END IF; "
                               "RETURN NEW; END $$"),
                QStringLiteral("DROP TRIGGER IF EXISTS OrdersChangeTransaction ON Orders"),
                QStringLiteral("CREATE TRIGGER OrdersChangeTransaction BEFORE INSERT OR UPDATE OF ChangeNumber ON Orders "
                               "FOR EACH ROW EXECUTE FUNCTION varnock_change_transaction()")}},
        // What each shipment line billed, so that a reversal, an edit, a reprint and every sales
        // figure read the shipment rather than its order as it is now. Run again, the step adds
        // nothing it made and prices only lines without a price.
        {10, {}, {}, priceShipmentLines, kPriceShipmentLinesNote},
        // Each unit keeps the price it was billed at (ShipmentItemLayers), every amount of a
        // shipment is in cents, a direct sale's shipment holds the freight it billed; the
        // database refuses a shipment line without its price, and the writes of a build older
        // than its schema to the tables of what was billed and paid.
        {11, billingGuards(Engine::SQLite), billingGuards(Engine::PostgreSQL), billShipmentsInCents, kBillShipmentsInCentsNote},
        // A scan or count row is known by a number never given again, and a receipt row by the
        // line it received on. Run again, the step leaves the tables as they are and fills only
        // the keys still empty.
        {12, {}, {}, keyScansAndLines,
            QStringLiteral("On SQLite, OrderItemBC, ShipmentItemsBC, PurchaseOrderItemsBC and InventoryCountBC are made again "
                           "with their rowid as a column `rowid INTEGER PRIMARY KEY AUTOINCREMENT` after their own columns "
                           "(rows, rowids and indexes kept, numbered on from the highest rowid held; the scanner stations "
                           "insert the same columns as before), so that the number of a row deleted is never given to a "
                           "later row; on the server their rowid is an "
                           "identity column already. PurchaseOrderItems and PurchaseOrderReceiptHistory gain LineKey (whole): "
                           "a line's key stays with the line when lines above it are removed, and a new line takes one above "
                           "every key its purchase order held. A stored line takes its line number; a receipt row the key of "
                           "the one line of its purchase order holding its item, or, among several, of the line that has "
                           "its line number and item; otherwise it stays empty. The rule as it stands now is step 15's.")},
        // The names the windows find a user, a term, a location or a list's entry by, each
        // stored once (db/UniqueNames.h): two workstations adding one name at once store it once.
        {13, {}, {}, uniquenames::makeUnique, QString::fromLatin1(uniquenames::kStepNote)},
        // The guard of step 11 on every table the saves write, so that a workstation left open
        // across an upgrade stores nothing whose meaning the upgrade changed; the lines and
        // receipts such a workstation stored without a line key since step 12 are given theirs.
        {14, everySavedTableGuarded(Engine::SQLite), everySavedTableGuarded(Engine::PostgreSQL), giveLineKeys,
            QStringLiteral("PurchaseOrderItems and PurchaseOrderReceiptHistory rows still without a LineKey (stored by "
                           "an older build since step 12) take one by step 15's rule (an earlier rule gave a line its line "
                           "number even beside lines keyed already). The guard stands on every table "
                           "but the work tables, the fixed rows (Permission, UserType, SalesType) and the tables other "
                           "programs write, which tell no step: the scanner stations' (OrderItemBC, ShipmentItemsBC, "
                           "PurchaseOrderItemsBC, InventoryCountBC) and the web application's (OrderReqs, OrderReqItems). "
                           "On SQLite a connection of this build fires no trigger; it refuses a save itself, in the "
                           "save's transaction, when the database is at a later step than it knows.")},
        // The line keys of step 14 given again: under its earlier rule an unkeyed line took its
        // line number even where a keyed line of its purchase order held that key, and receipt
        // rows so came to name another item's line. A database that step brought up to date has
        // them mended; on one it brings up to date now, nothing is left to do.
        {15, {}, {}, giveLineKeys, QStringLiteral("Every line and receipt row keyed again where needed: ") + kLineKeysNote},
        // Names brought to the rule every save and look-up now reads them by: a name stored with
        // blanks around it is stored without them where that leaves it unique, the rows that hold
        // it carried along; each name column is indexed by the name without its blanks. On a
        // server the tables it rewrites are locked first, in the saves' order.
        {17, uniquenames::trimStatements(Engine::SQLite), uniquenames::trimStatements(Engine::PostgreSQL),
            uniquenames::trimStoredNames, QString::fromLatin1(uniquenames::kTrimNote)},
        // Rows older builds left, read by the rule that wrote them: a shipment and its invoice
        // under the customer they billed, an order's figures in cents as its invoice bills them,
        // and the receipts step 15 tied to a line of their item without knowing it theirs untied.
        {18, {}, {}, olderRowsByTheirRules,
            kDocumentsUnderTheirCustomerNote + QLatin1Char(' ') + kOrdersInCentsNote
                + QStringLiteral(" Every line and receipt row keyed again by step 15's rule as it stands now (an earlier form "
                                 "counted a receipt tied wherever its key named a line of its item): ")
                + kLineKeysNote},
        // On each stock row, what the saves changed of what the item's order lines leave there,
        // summed exactly: on the server Rebuild Spoken For takes what the lines left from its read
        // beforehand and what this sum moved since, without reading the lines again. Run again,
        // the step leaves the column as it is.
        {19, {}, {}, addLineTicks,
            QStringLiteral("ItemLocation gains LineTicks (amount, required, 0 in every row): on the server every save that "
                           "changes what the item's order lines leave unshipped at the location (a line's quantity, "
                           "shipped units or item, a line added or removed, its order moved to another location) adds "
                           "the change, in ten-thousandths of a unit, exactly (every digit of the quantities, whole "
                           "units or not); nothing else writes it. Only its change between two reads counts.")},
        // On a server, the commit marks (CommitMarks, made at step 16) may be written, read and
        // pruned by every database user the owner let save in Varnock's tables, however far the
        // database had come when the marks were made. Nothing changes in an SQLite file.
        {20, {}, {grantMarksStatement()}},
        // On a server, the saves' marks kept where the question after a lost answer and the prune
        // each read only what they need (by transaction id), and the prune's record of how far it
        // went, so that a mark it deleted is never taken for a save not stored; granted to every
        // database user that saves, the tables' owners among them, whoever runs the update. The
        // marks of step 16 stay for the builds before. Nothing changes in an SQLite file.
        {21, {}, {grantSaveMarksStatement()}},
    };
}

} // namespace db::tables
