#include "inventory/core/Adjustments.h"
#include "db/Database.h"
#include "db/RoundTrips.h"
#include "db/RowLocks.h"
#include "inventory/core/StockLedger.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"

#include <climits>
#include <cmath>

namespace Adjustments {

std::vector<GridItem> activeItemsAt(const QString &location)
{
    std::vector<GridItem> out;
    // At most one stock row per item and location, so the join adds no rows.
    QSqlQuery q = db::exec(QStringLiteral("SELECT Item.ID, Item.Name, ItemLocation.Quantity, Item.Description, Item.Category, "
                                          "Item.Vendor FROM Item LEFT JOIN ItemLocation ON ItemLocation.Item = Item.ID "
                                          "AND ItemLocation.Location = ? WHERE Item.Inactive <> 1 ORDER BY Item.Name"),
        {location});
    while (q.next()) {
        GridItem i;
        i.id = q.value(0).toInt();
        i.name = q.value(1).toString();
        i.quantity = q.value(2).toLongLong();
        i.description = q.value(3).toString();
        i.category = q.value(4).toString();
        i.vendor = q.value(5).toString();
        out.push_back(std::move(i));
    }
    return out;
}

std::optional<qint32> parseAdjustment(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            return std::nullopt;
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QStringList countDates()
{
    QStringList out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT DISTINCT CountDate FROM InventoryCountBC ORDER BY CountDate"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::vector<CountRow> countRows(const QString &countDate)
{
    std::vector<CountRow> out;
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT rowid, ItemID, ItemName, Qty, CountDate FROM InventoryCountBC WHERE CountDate = ? "
                       "ORDER BY ItemName, rowid"),
        {countDate});
    while (q.next()) {
        CountRow r;
        r.loaded = {q.value(0).toLongLong(), {q.value(4), q.value(1), q.value(2), q.value(3)}};
        const double number = leadingNumber(q.value(1).toString());
        if (number == std::floor(number) && number >= INT_MIN && number <= INT_MAX)
            r.itemId = qint32(number);
        r.itemName = q.value(2).toString();
        r.qty = leadingInteger(q.value(3).toString());
        out.push_back(std::move(r));
    }
    return out;
}

CountApplied applyCount(const std::vector<CountRow> &rows, const QSet<qint32> &listed)
{
    CountApplied out;
    for (const CountRow &r : rows) {
        if (!r.itemId || !listed.contains(*r.itemId)) {
            out.notApplied.push_back(r);
            continue;
        }
        out.counted[*r.itemId] += r.qty;
        out.applied.push_back(r.loaded);
    }
    return out;
}

void save(
    const QDate &date, const QString &location, const QString &description, const QList<Line> &lines, const LoadedCount &count)
{
    db::Transaction tx;
    // On a server its stock rows, and those of the counted items, locked in one phase, in the
    // order every save locks them: what they hold is then what the save posts against.
    if (db::locksRows()) {
        QList<db::StockRow> rows;
        for (const Line &l : lines)
            if (l.adjustment != 0)
                rows.append({l.itemId, location});
        for (auto c = count.onHand.cbegin(); c != count.onHand.cend(); ++c)
            rows.append({c.key(), location});
        db::lockStock(rows);
    }
    // A count is applied once: the save that finds its loaded rows still there deletes them.
    if (!db::deleteLoaded(QStringLiteral("InventoryCountBC"),
            {QStringLiteral("CountDate"), QStringLiteral("ItemID"), QStringLiteral("ItemName"), QStringLiteral("Qty")},
            count.rows))
        throw Refusal(QLatin1String(kCountGone), QLatin1String(kCountGoneTitle));
    // A count brings an item to what was counted only from the on-hand its adjustment was
    // worked out against: stock moved since (another workstation's count of it, a receipt, a
    // shipment) would be counted over.
    for (auto c = count.onHand.cbegin(); c != count.onHand.cend(); ++c)
        if (StockLedger::figures(c.key(), location).Quantity != c.value())
            throw Refusal(QString::fromLatin1(kCountedItemMoved)
                              .arg(db::scalarCached(QStringLiteral("SELECT Name FROM Item WHERE ID = ?"), {c.key()}).toString()),
                QLatin1String(kCountedItemMovedTitle));
    for (const Line &l : lines)
        if (l.adjustment != 0)
            StockLedger::post(l.itemId, location, StockFigure::Quantity, l.adjustment, description, date);
    tx.commit();
}

} // namespace Adjustments
