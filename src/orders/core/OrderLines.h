#pragma once
// The lines of the order in the entry window, with the snapshot of the stored lines as they
// were loaded and the stored lines removed since: what the grid shows, what the save writes
// and what the stock commitment compares. No widgets; row i here is grid row i + 1.

#include "platform/core/CentsRule.h"
#include "platform/core/Money.h"

#include <QString>
#include <QStringList>
#include <vector>

// One order line, in the grid's column order.
struct OrderLine {
    qint32 number = 0; // "#": OrderItems.ItemNumber
    QString item;      // item name
    QString vendorPartNumber;
    QString description;
    double quantity = 0;
    qint32 shipped = 0;
    Money priceEach, priceExt;
    double cubesEach = 0, cubesExt = 0;
    double weightEach = 0, weightExt = 0;
    qint32 itemId = 0;
    Money costEach, costExt;
    QString category;
    // The line's identity in the window, which stays with it when lines above it are removed
    // (not stored): a scanned row the line took is saved only with it.
    qint32 key = 0;

    // The four extensions from the unit values and the quantity; the price's in cents
    // (priceExtension).
    void computeExtensions();
    // The 16 grid cells as plain text, in column order.
    QStringList cells() const;
};

// The figures of "Order Total" that come from the lines.
struct LineTotals {
    Money subTotal;
    Money totalCost;
    double cubes = 0;
    double weight = 0;
};

class OrderLines {
public:
    static constexpr int kColumns = 16;
    static QStringList headers();

    int count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }
    const std::vector<OrderLine> &lines() const { return m_lines; }
    const OrderLine &at(int index) const { return m_lines.at(size_t(index)); }
    // The line whose number is n, or -1.
    int indexOfNumber(qint32 number) const;

    // The number a new line takes: 1, or the last line's number + 1.
    qint32 nextNumber() const;
    // Appends the line under the next number and a key of its own; returns its index.
    int append(OrderLine line);
    // A line edited in the entry fields (`typed`): it takes the quantity, price and description
    // typed, its extensions follow; its item, part number, cubes, weight, cost, category and
    // shipped stay as the line holds them, whatever the entry's hidden boxes say.
    void change(int index, const OrderLine &typed);
    // Adds to the last line's quantity (a kit member equal to it) and recomputes its extensions.
    void addToLast(double quantity);
    // Removes the line at index: the later lines move up into the numbers above them, so the
    // numbers stay in place. A line the caller found stored goes to the removed list; the
    // snapshot loses the row standing for the removed line, when it has one.
    void remove(int index, bool storedLine);
    // Replaces all lines at once (a loaded order, a container order); snapshot and removed
    // list are left alone. Lines keep their keys; a line without one, or with the key of a
    // line before it, gets one.
    void setLines(std::vector<OrderLine> lines);
    void clear() { m_lines.clear(); }

    // The snapshot of the stored lines (vsfgCopy) and the stored lines removed since
    // (vsfgDeleteItems). Taking a snapshot copies the lines and empties the removed list.
    void takeSnapshot();
    const std::vector<OrderLine> &snapshot() const { return m_snapshot; }
    const std::vector<OrderLine> &removedLines() const { return m_removed; }
    void clearSnapshot()
    {
        m_snapshot.clear();
        m_removed.clear();
    }

    LineTotals totals() const;

private:
    std::vector<OrderLine> m_lines;
    std::vector<OrderLine> m_snapshot;
    std::vector<OrderLine> m_removed;
    qint32 m_lastKey = 0; // never lowered: a key once given is not given to another line
};
