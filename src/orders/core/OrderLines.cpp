/*
 * Holds the order's lines in a vector, numbered from 1, with window keys drawn from a counter that
 * only rises; extensions are recomputed from the unit values whenever the quantity or price
 * changes, and totals sum those extensions. Removal shifts later rows' contents up while each row
 * keeps its number, and it is applied to both the lines and the loaded snapshot so that row i of
 * each still lines up. Stored lines that are removed go to the removed list. setLines replaces
 * everything and repairs missing or repeated keys.
 */
#include "orders/core/OrderLines.h"

#include "platform/core/Format.h"

#include <algorithm>
#include <cmath>

void OrderLine::computeExtensions()
{
    // A quantity an older build stored that is no number to count with (an infinity, NaN): shown
    // as stored with nothing extended, and refused by the save until it is corrected.
    if (!std::isfinite(quantity)) {
        priceExt = costExt = Money();
        cubesExt = weightExt = 0;
        return;
    }
    priceExt = priceExtension(priceEach, quantity);
    costExt = costEach.times(quantity);
    cubesExt = cubesEach * quantity;
    weightExt = weightEach * quantity;
}

QStringList OrderLine::cells() const
{
    return {QString::number(number), item, vendorPartNumber, description, plainNumber(quantity), QString::number(shipped),
        priceEach.toPlainText(), priceExt.toPlainText(), plainNumber(cubesEach), plainNumber(cubesExt), plainNumber(weightEach),
        plainNumber(weightExt), QString::number(itemId), costEach.toPlainText(), costExt.toPlainText(), category};
}

QStringList OrderLines::headers()
{
    return {QStringLiteral("#"), QStringLiteral("Item"), QStringLiteral("Part No."), QStringLiteral("Description"),
        QStringLiteral("Qty"), QStringLiteral("Shipped"), QStringLiteral("Price Each"), QStringLiteral("Price Ext."),
        QStringLiteral("Cubes Each"), QStringLiteral("Cubes Ext."), QStringLiteral("Weight Each"), QStringLiteral("Weight Ext."),
        QStringLiteral("ID"), QStringLiteral("Cost Each"), QStringLiteral("CostExt"), QStringLiteral("Category")};
}

int OrderLines::indexOfNumber(qint32 number) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].number == number)
            return int(i);
    return -1;
}

qint32 OrderLines::nextNumber() const
{
    // Follows the last row, not the largest number: rows numbered 1, 2, 5 give 6.
    return m_lines.empty() ? 1 : m_lines.back().number + 1;
}

int OrderLines::append(OrderLine line)
{
    line.number = nextNumber();
    // Pre-increment makes the first key 1, so a key of 0 or below can mean "none", as setLines
    // treats it.
    line.key = ++m_lastKey;
    m_lines.push_back(std::move(line));
    return count() - 1;
}

void OrderLines::change(int index, const OrderLine &typed)
{
    // A bad index throws from at() instead of editing some other line.
    OrderLine &l = m_lines.at(size_t(index));
    l.quantity = typed.quantity;
    l.priceEach = typed.priceEach;
    l.description = typed.description;
    l.computeExtensions();
}

void OrderLines::addToLast(double quantity)
{
    // Callers must hold at least one line; the kit member is added to whichever line was appended
    // last.
    OrderLine &last = m_lines.back();
    last.quantity += quantity;
    last.computeExtensions();
}

namespace {
// Moves the contents after index up by one, each row keeping its own number, and drops the last.
void closeUp(std::vector<OrderLine> &rows, size_t index)
{
    // Rows (1,A),(2,B),(3,C) with index 1 become (1,A),(2,C).
    for (size_t i = index; i + 1 < rows.size(); ++i) {
        const qint32 number = rows[i].number;
        rows[i] = rows[i + 1];
        rows[i].number = number;
    }
    rows.pop_back();
}
} // namespace

void OrderLines::remove(int index, bool storedLine)
{
    const size_t i = size_t(index);
    // A negative index converts to a huge size_t, so it is ignored here too.
    if (i >= m_lines.size())
        return;
    if (storedLine)
        m_removed.push_back(m_lines[i]);
    closeUp(m_lines, i);
    // A line added after loading has no snapshot row.
    if (i < m_snapshot.size())
        closeUp(m_snapshot, i);
}

void OrderLines::setLines(std::vector<OrderLine> lines)
{
    // The first pass raises the counter past every key given, so a key made below never matches a
    // later line's key: keys 0,3,3 become 4,3,5.
    for (const OrderLine &l : lines)
        m_lastKey = std::max(m_lastKey, l.key);
    std::vector<qint32> seen;
    for (OrderLine &l : lines) {
        if (l.key <= 0 || std::find(seen.begin(), seen.end(), l.key) != seen.end())
            l.key = ++m_lastKey;
        seen.push_back(l.key);
    }
    m_lines = std::move(lines);
}

void OrderLines::takeSnapshot()
{
    m_snapshot = m_lines;
    m_removed.clear();
}

LineTotals OrderLines::totals() const
{
    LineTotals t;
    // Sums unrounded extensions; rounding to cents is left to the caller.
    for (const OrderLine &l : m_lines) {
        t.subTotal += l.priceExt;
        t.totalCost += l.costExt;
        t.cubes += l.cubesExt;
        t.weight += l.weightExt;
    }
    return t;
}
