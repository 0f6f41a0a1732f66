/*
 * Keeps a purchase order's lines in three lists: the lines shown, the snapshot of stored lines as
 * loaded, and the stored lines removed since. Rows are 1-based, and every method taking a row
 * checks it through line() first. Keys come from m_lastKey, which load() raises to the largest
 * loaded key and nextKey() only counts up. remove() shifts the snapshot in step with the shown
 * lines, so the first snapshot.size() rows stay the stored ones. The rules at the end read typed
 * texts into the whole numbers these methods take.
 */
#include "purchasing/core/PurchaseOrderLines.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

const PurchaseOrderLine *PurchaseOrderLines::line(int r) const
{
    // Row 0, a negative row or a row past the end gives nullptr.
    return r >= 1 && r <= count() ? &m_lines[size_t(r - 1)] : nullptr;
}

void PurchaseOrderLines::load(std::vector<PurchaseOrderLine> lines, bool keepSnapshot)
{
    // Raising m_lastKey over every loaded key first keeps nextKey() from handing out a key a
    // loaded line already holds. With keys 3, 0, 3: the second line gets 4 and the third, a repeat
    // of 3, gets 5.
    for (const PurchaseOrderLine &l : lines)
        m_lastKey = std::max(m_lastKey, l.key);
    std::vector<qint32> seen;
    for (PurchaseOrderLine &l : lines) {
        if (l.key <= 0 || std::find(seen.begin(), seen.end(), l.key) != seen.end())
            l.key = nextKey();
        seen.push_back(l.key);
    }
    m_lines = std::move(lines);
    // Copied after the keys are settled, so a stored line and its snapshot row carry the same key.
    m_snapshot = keepSnapshot ? m_lines : std::vector<PurchaseOrderLine>{};
    m_removed.clear();
}

void PurchaseOrderLines::clear()
{
    m_lines.clear();
    m_snapshot.clear();
    m_removed.clear();
}

bool PurchaseOrderLines::containsItem(const QString &itemName) const
{
    for (const PurchaseOrderLine &l : m_lines)
        if (l.itemName == itemName)
            return true;
    return false;
}

PurchaseOrderLines::AddResult PurchaseOrderLines::add(PurchaseOrderLine line)
{
    // The item name must match exactly, letter case included.
    if (containsItem(line.itemName))
        return AddResult::AlreadyExists;
    line.number = m_lines.empty() ? 1 : m_lines.back().number + 1;
    line.key = nextKey();
    line.received = 0;
    m_lines.push_back(std::move(line));
    return AddResult::Added;
}

void PurchaseOrderLines::append(std::vector<PurchaseOrderLine> lines)
{
    // Numbered on rather than kept: line r stays in row r and no two lines share a number.
    qint32 number = m_lines.empty() ? 0 : m_lines.back().number;
    for (PurchaseOrderLine &l : lines) {
        l.number = ++number;
        l.key = nextKey();
        l.received = 0;
        m_lines.push_back(std::move(l));
    }
}

PurchaseOrderLines::ChangeResult PurchaseOrderLines::change(int r, const PurchaseOrderLine &edited)
{
    const PurchaseOrderLine *current = line(r);
    if (!current)
        return ChangeResult::NotChanged;
    // An entry equal in item, quantity and price is NotChanged before the item check runs.
    if (current->itemName == edited.itemName && current->quantity == edited.quantity && current->priceEach == edited.priceEach)
        return ChangeResult::NotChanged;
    if (current->itemName != edited.itemName)
        return ChangeResult::ItemChanged;
    // Against the received the line holds now: a Received cell typed after the line was chosen
    // counts, and is what the line keeps.
    if (edited.quantity < current->received)
        return ChangeResult::BelowReceived;
    // Only quantity and price are copied; every other field of the line stays as it is.
    PurchaseOrderLine &l = m_lines[size_t(r - 1)];
    l.quantity = edited.quantity;
    l.priceEach = edited.priceEach;
    return ChangeResult::Changed;
}

bool PurchaseOrderLines::hasStoredReceipts(int r) const
{
    // Stored lines keep the first rows, in step with the snapshot.
    return r >= 1 && r <= int(m_snapshot.size()) && m_snapshot[size_t(r - 1)].received != 0;
}

namespace {
// Rows from r on move up one row; the numbers stay with the rows.
void removeRow(std::vector<PurchaseOrderLine> &rows, int r)
{
    // The numbers are taken before the erase, so each row that moves up takes the number of the
    // row it moves into. With numbers 1, 2, 3, removing row 2 leaves the former row 3 numbered 2.
    std::vector<qint32> numbers;
    numbers.reserve(rows.size());
    for (const PurchaseOrderLine &l : rows)
        numbers.push_back(l.number);
    rows.erase(rows.begin() + (r - 1));
    for (size_t i = size_t(r - 1); i < rows.size(); ++i)
        rows[i].number = numbers[i];
}
} // namespace

void PurchaseOrderLines::remove(int r)
{
    if (!line(r))
        return;
    // Only rows within the snapshot are stored lines. Their stored form goes to the removed list,
    // and the snapshot shifts like the shown lines so both stay aligned.
    if (r <= int(m_snapshot.size())) {
        m_removed.push_back(m_snapshot[size_t(r - 1)]);
        removeRow(m_snapshot, r);
    }
    removeRow(m_lines, r);
}

QStringList PurchaseOrderLines::addKit(const std::vector<PurchaseOrderItemValues> &members, qint32 k)
{
    QStringList refused;
    for (const PurchaseOrderItemValues &m : members) {
        // Only the last line merges. Members A, A with k = 2 give one line of 4. A member held by
        // an earlier line that is not the last is refused by add().
        if (!m_lines.empty() && m_lines.back().itemName == m.name) {
            m_lines.back().quantity += k;
            continue;
        }
        PurchaseOrderLine l;
        l.itemId = m.id;
        l.itemName = m.name;
        l.vendorPartNumber = m.vendorPartNumber;
        l.quantity = k;
        l.priceEach = m.factoryCost;
        l.cubesEach = m.cubes;
        l.weightEach = m.weight;
        if (add(l) == AddResult::AlreadyExists)
            refused << m.name;
    }
    return refused;
}

void PurchaseOrderLines::setReceived(int r, qint32 received, bool raiseOrder)
{
    if (!line(r))
        return;
    PurchaseOrderLine &l = m_lines[size_t(r - 1)];
    l.received = received;
    // With 10 ordered and 12 typed, raiseOrder makes both 12; otherwise received is capped at 10.
    if (l.received > l.quantity) {
        if (raiseOrder)
            l.quantity = l.received;
        else
            l.received = l.quantity;
    }
}

void PurchaseOrderLines::receiveAll()
{
    for (PurchaseOrderLine &l : m_lines)
        l.received = l.quantity;
}

void PurchaseOrderLines::closeAll()
{
    for (PurchaseOrderLine &l : m_lines)
        l.quantity = l.received;
}

void PurchaseOrderLines::restoreStored()
{
    m_lines = m_snapshot;
}

int PurchaseOrderLines::applyScan(
    qint32 lineNumber, qint32 itemId, qint32 quantity, const std::function<bool(qint32)> &askIncrease)
{
    int r = 0;
    // The scan's line number counts only when that row holds the item; otherwise the first row
    // holding it is used.
    if (line(lineNumber) && m_lines[size_t(lineNumber - 1)].itemId == itemId) {
        r = lineNumber;
    } else {
        for (size_t i = 0; i < m_lines.size() && r == 0; ++i)
            if (m_lines[i].itemId == itemId)
                r = int(i) + 1;
    }
    if (r == 0)
        return 0;
    PurchaseOrderLine &l = m_lines[size_t(r - 1)];
    // Summed in 64 bits, so a total outside the 32-bit range is refused rather than wrapped.
    const qint64 after = qint64(l.received) + quantity;
    if (after > std::numeric_limits<qint32>::max() || after < std::numeric_limits<qint32>::min())
        return 0;
    // With 10 ordered, 8 received and a scan of 3, the sum is 11. If askIncrease agrees, both
    // become 11; otherwise received stops at 10.
    if (l.quantity >= after) {
        l.received = qint32(after);
    } else if (askIncrease(l.number)) {
        l.received = qint32(after);
        l.quantity = l.received;
    } else {
        l.received = l.quantity;
    }
    return r;
}

PurchaseOrderTotals PurchaseOrderLines::totals(Money freight, Money misc) const
{
    PurchaseOrderTotals t;
    for (const PurchaseOrderLine &l : m_lines) {
        t.totalCubes += l.cubesExt();
        t.totalWeight += l.weightExt();
        t.subTotal += l.priceExt();
    }
    t.total = freight + misc + t.subTotal;
    return t;
}

namespace PurchaseOrderRules {

std::optional<qint32> kitQuantity(const QString &text)
{
    const std::optional<double> v = NumberText::readMeasure(text);
    if (!v)
        return std::nullopt;
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. A text such as "0.4" rounds
    // to 0 and is refused.
    const double k = std::nearbyint(*v); // half to even
    if (k == 0 || k > std::numeric_limits<qint32>::max() || k < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(k);
}

std::optional<qint32> lineQuantity(const QString &text)
{
    return NumberText::readWhole(text);
}

qint32 receivedFromText(const QString &text)
{
    const double v = leadingNumber(text);
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp keeps the cast to
    // qint32 within range.
    const double whole = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    return qint32(std::clamp(whole, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())));
}

} // namespace PurchaseOrderRules
