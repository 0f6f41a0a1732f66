#pragma once
// The lines of one purchase order as the entry window holds them: the lines shown, the stored
// lines as loaded (the snapshot, which the save compares and reverses) and the stored lines
// removed since. Line numbers are positions: line r is the r-th line.

#include "platform/core/Money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

struct PurchaseOrderLine {
    qint32 number = 0; // "#", PurchaseOrderItems.ItemNumber
    // PurchaseOrderItems.LineKey: the line's identity, which stays with it when lines above it
    // are removed. A line new in the window has one of the window's own, unique among its lines;
    // the save gives it a key of the purchase order.
    qint32 key = 0;
    qint32 itemId = 0;
    QString itemName;
    QString vendorPartNumber;
    qint32 quantity = 0; // ordered
    qint32 received = 0; // received so far, over all receipts
    Money priceEach;
    double cubesEach = 0;
    double weightEach = 0;

    Money priceExt() const { return priceEach * quantity; }
    double cubesExt() const { return cubesEach * quantity; }
    double weightExt() const { return weightEach * quantity; }
    qint32 open() const { return quantity - received; }
    bool operator==(const PurchaseOrderLine &) const = default;
};

struct PurchaseOrderTotals {
    double totalCubes = 0;
    double totalWeight = 0;
    Money subTotal;
    Money total; // freight + miscellaneous + subtotal
};

// An item as a new line takes it over (the item lookup).
struct PurchaseOrderItemValues {
    qint32 id = 0;
    QString name;
    QString vendorPartNumber;
    Money factoryCost;
    double cubes = 0;
    double weight = 0;
};

class PurchaseOrderLines {
public:
    const std::vector<PurchaseOrderLine> &lines() const { return m_lines; }
    const std::vector<PurchaseOrderLine> &snapshot() const { return m_snapshot; }
    const std::vector<PurchaseOrderLine> &removed() const { return m_removed; }
    int count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }
    // Line r (1-based), or nullptr.
    const PurchaseOrderLine *line(int r) const;

    // A stored purchase order opened for editing keeps its lines as the snapshot; a copy (and a
    // purchase order taken from elsewhere) has none. The removed lines start empty either way.
    // Lines keep their keys; a line without one, or with the key of a line before it, gets one.
    void load(std::vector<PurchaseOrderLine> lines, bool keepSnapshot);
    void clear();

    bool containsItem(const QString &itemName) const;

    // A new line at the end, numbered after the last line, nothing received.
    enum class AddResult { Added, AlreadyExists };
    AddResult add(PurchaseOrderLine line);
    // Lines taken from elsewhere (a sales order's), after the lines held and numbered on from
    // the last one, nothing received. An item already held may come again, as it came there.
    void append(std::vector<PurchaseOrderLine> lines);

    // Line r takes the quantity and price of the entry fields (`edited`); refused when nothing
    // changed, the item differs or the quantity would fall below what the line holds as received
    // now. What the line received, its item, part number, cubes and weight stay as the line holds
    // them, whatever the entry's hidden values say.
    enum class ChangeResult { Changed, NotChanged, ItemChanged, BelowReceived };
    ChangeResult change(int r, const PurchaseOrderLine &edited);

    // Stored receipts: line r is a stored line whose stored Received is not 0.
    bool hasStoredReceipts(int r) const;
    // Takes line r out; the lines below move up and take the numbers of the rows they move
    // into. A stored line goes to the removed list as it was stored (what was posted for it).
    void remove(int r);

    // The members of a kit in their order, each k times: a member equal to the last line's
    // item adds k to that line, any other is added as a new line. Returns the members refused
    // because an earlier line holds them.
    QStringList addKit(const std::vector<PurchaseOrderItemValues> &members, qint32 k);

    // Received typed into line r's cell. Above the ordered quantity: raiseOrder decides
    // between raising the order to it and capping it at the order.
    void setReceived(int r, qint32 received, bool raiseOrder);
    void receiveAll();
    void closeAll();      // ordered := received on every line
    void restoreStored(); // the lines as loaded (void)

    // A scanned quantity of an item goes to the line that holds the item; the scan's line number
    // only chooses among lines holding it (it moves when a line above is removed). When it would
    // take the line beyond its order, askIncrease(line number) decides (true: the order rises to
    // the new received quantity; false: received is capped at the order). Returns the row it
    // went to, or 0 when no line holds the item (or the sum would not fit): nothing changed.
    int applyScan(qint32 lineNumber, qint32 itemId, qint32 quantity, const std::function<bool(qint32)> &askIncrease);

    PurchaseOrderTotals totals(Money freight, Money misc) const;

private:
    qint32 nextKey() { return ++m_lastKey; }

    std::vector<PurchaseOrderLine> m_lines, m_snapshot, m_removed;
    qint32 m_lastKey = 0; // never lowered: a key once given is not given to another line
};

namespace PurchaseOrderRules {
// A kit quantity: a number rounded half to even that fits 32 bits and is not 0.
std::optional<qint32> kitQuantity(const QString &text);
// An item line's quantity: a whole number in the 32-bit range.
std::optional<qint32> lineQuantity(const QString &text);
// A received cell as typed: the whole number the text reads as (half away from zero), 0 when
// it reads as none; clamped to the 32-bit range.
qint32 receivedFromText(const QString &text);
} // namespace PurchaseOrderRules
