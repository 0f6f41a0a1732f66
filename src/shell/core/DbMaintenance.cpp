#include "shell/core/DbMaintenance.h"
#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RowsWriter.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/OrderStatus.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Format.h"
#include "platform/core/Money.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace DbMaintenance {

namespace {

// The documents one transaction takes: short enough that a save waiting for one of them (or,
// on SQLite, for the file) waits a moment, not for the whole run.
constexpr qsizetype kBatch = 100;

qint64 skipOneNumber(const QString &table)
{
    db::Transaction tx;
    const qint64 id = db::insert(table, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::ident(table)));
    // Delete the row just added by its number, never "the last row".
    db::exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(db::ident(table)), {id});
    tx.commit();
    return id;
}

QList<qint64> numbers(const QString &sql, const QVariantList &binds = {})
{
    QList<qint64> out;
    QSqlQuery q = db::exec(sql, binds);
    while (q.next())
        out.append(q.value(0).toLongLong());
    return out;
}

// Runs `work` on the orders listed, a batch a transaction: each batch's orders locked first,
// in the order of their numbers, as a save locks its order, and the batch run again when the
// server ends it to break a deadlock. Stopped half way, every order is as one batch left it.
// A batch failing after the first leaves the earlier ones committed: the error says so, as
// one found after a commit, so that no box tells the user nothing was saved.
template <class Work> void inOrderBatches(const QList<qint64> &orders, Work &&work)
{
    for (qsizetype start = 0; start < orders.size(); start += kBatch) {
        const QList<qint64> batch = orders.mid(start, kBatch);
        try {
            db::retryOnce([&] {
                db::Transaction tx;
                db::lockDocuments(QStringLiteral("Orders"), QStringLiteral("ID"), batch);
                work(batch);
                tx.commit();
            });
        } catch (const db::Error &e) {
            if (start == 0)
                throw;
            // Found after this batch's own commit, the batch itself may be stored too.
            const QString rest = e.afterCommit()
                                     ? QStringLiteral("the orders after order %1 were not changed").arg(batch.back())
                                     : QStringLiteral("order %1 and the orders after it were not changed").arg(batch.front());
            throw db::Error::afterCommitted(
                QStringLiteral("The orders before order %1 were done and are saved; %2. Running the command again is safe "
                               "and finishes it.\n\n%3")
                    .arg(QString::number(batch.front()), rest, e.message()));
        }
    }
}

// A command that commits in steps: a failure after one of its commits says that part of the
// work is stored (as one found after a commit, so no box says nothing was saved).
template <class Work> void inSteps(Work &&work)
{
    const quint64 before = db::commitsMade();
    try {
        work();
    } catch (const db::Error &e) {
        if (e.afterCommit() || db::commitsMade() == before)
            throw;
        throw db::Error::afterCommitted(QStringLiteral("Part of the work was done and is saved; the rest was not changed. "
                                                       "Running the command again is safe and finishes it.\n\n")
                                        + e.message());
    }
}

bool inBatch(const QList<qint64> &batch, qint64 id)
{
    return std::binary_search(batch.cbegin(), batch.cend(), id);
}

// The documents whose lines changed take one change number: order entry and shipment entry
// write back what they show, and their open windows refuse instead.
void stamp(const QString &table, const QString &assignments, const QSet<qint64> &ids)
{
    if (ids.isEmpty())
        return;
    const qint64 change = db::nextChangeNumber();
    QVariantList values;
    for (qsizetype i = 0; i < assignments.count(QLatin1Char('?')); ++i)
        values << change;
    QList<qint64> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    db::RowsWriter w = db::RowsWriter::update(table, assignments, values, {QStringLiteral("ID")});
    for (const qint64 id : std::as_const(sorted))
        w.add({id});
    w.flush();
}

void stampOrders(const QSet<qint64> &ids)
{
    stamp(QStringLiteral("Orders"), QStringLiteral("ChangeNumber = ?, EditNumber = ?"), ids);
}

// A stored name against the item's: exactly, an empty one (NULL) only equal to another.
bool sameName(const QVariant &a, const QVariant &b)
{
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

// Copies the items' names onto the lines the query gives: document, its two key columns, the
// line's name, the item's name. The lines whose name changes are written; the documents whose
// shown names change are returned (an empty name and none show alike).
QSet<qint64> copyNames(const QString &select, const QVariantList &binds, const QString &table, const QStringList &key,
    const std::function<bool(qint64)> &take)
{
    QSet<qint64> shown;
    db::RowsWriter w = db::RowsWriter::set(table, {QStringLiteral("ItemName")}, key);
    QSqlQuery q = db::exec(select, binds);
    while (q.next()) {
        const QVariant stored = q.value(3), name = q.value(4);
        if (!take(q.value(0).toLongLong()) || sameName(stored, name))
            continue;
        w.add({name.isNull() ? QVariant(QMetaType(QMetaType::QString)) : name, q.value(1), q.value(2)});
        if (stored.toString() != name.toString())
            shown.insert(q.value(0).toLongLong());
    }
    w.flush();
    return shown;
}

// The stock rows and order lines one spoken-for batch reads at most (an item's own are never
// parted, so one item with more takes a batch alone).
constexpr qint64 kSpokenForRows = 10000;

// What one item's stock at one location should have spoken for, by item and location as the
// database compares locations (letter case aside), under the first spelling met.
struct SpokenFor {
    qint32 item = 0;
    QString location;
    qint64 due = 0;
    std::optional<qint64> stored; // nothing: no stock row, or an empty figure
    bool hasRow = false;
    // Figures nothing is outstanding for go back to 0 (an empty one too), so the result is
    // the same however often it runs; a second run writes nothing.
    bool toWrite() const { return stored != due && (hasRow || due != 0); }
};
using SpokenForKey = std::pair<qint32, QString>; // the item, its location case-folded

// The figures of the items numbered from..to (both included), as the stored rows and lines
// give them now.
std::map<SpokenForKey, SpokenFor> spokenForOf(qint32 from, qint32 to)
{
    std::map<SpokenForKey, SpokenFor> figures;
    auto at = [&figures](qint32 item, const QString &location) -> SpokenFor & {
        SpokenFor &f = figures[{item, location.toCaseFolded()}];
        if (f.location.isEmpty()) {
            f.item = item;
            f.location = location;
        }
        return f;
    };
    const QVariantList range{from, to};
    {
        QSqlQuery q = db::exec(
            QStringLiteral("SELECT Item, Location, SpokenFor FROM ItemLocation WHERE Item >= ? AND Item <= ? ORDER BY Item, Location"),
            range);
        while (q.next()) {
            SpokenFor &f = at(qint32(q.value(0).toLongLong()), q.value(1).toString());
            f.hasRow = true;
            if (!q.value(2).isNull())
                f.stored = q.value(2).toLongLong();
        }
    }
    // Every line counts, whatever its order's status. Lines whose order names no location (or
    // has gone) have nowhere to be committed and are passed over.
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT o.Location, oi.Item, SUM(COALESCE(oi.Quantity, 0) - COALESCE(oi.Shipped, 0)) "
                       "FROM OrderItems oi INNER JOIN Orders o ON oi.OrderID = o.ID "
                       "WHERE %1 AND o.Location IS NOT NULL AND o.Location <> '' "
                       "GROUP BY o.Location, oi.Item ORDER BY o.Location, oi.Item")
            .arg(db::withinByIndex(QStringLiteral("OrderItems"), QStringLiteral("oi"), QStringLiteral("Item"))),
        range);
    while (q.next())
        at(qint32(q.value(1).toLongLong()), q.value(0).toString()).due += qRound64(q.value(2).toDouble());
    return figures;
}

// The spoken-for batches as ranges of item numbers (both ends included), the first and the
// last open-ended: items added while it runs fall in one too. Read without a lock.
std::vector<std::pair<qint32, qint32>> spokenForBatches()
{
    std::map<qint64, qint64> read; // an item's stock rows and lines
    for (const QString &sql : {QStringLiteral("SELECT Item, COUNT(*) FROM ItemLocation GROUP BY Item ORDER BY Item"),
             QStringLiteral("SELECT Item, COUNT(*) FROM OrderItems WHERE Item IS NOT NULL GROUP BY Item ORDER BY Item")}) {
        QSqlQuery q = db::exec(sql);
        while (q.next())
            read[q.value(0).toLongLong()] += q.value(1).toLongLong();
    }
    std::vector<std::pair<qint32, qint32>> batches;
    qint32 from = std::numeric_limits<qint32>::min();
    qint64 taken = 0;
    for (const auto &[item, count] : read) {
        if (taken > 0 && taken + count > kSpokenForRows) {
            batches.push_back({from, qint32(item - 1)});
            from = qint32(item);
            taken = 0;
        }
        taken += count;
    }
    batches.push_back({from, std::numeric_limits<qint32>::max()});
    return batches;
}

// One batch: its stock rows locked first, all in one phase in the saves' order, then its
// figures read under the locks and written where they differ. A save that posts to one of
// them waits for the batch, and the batch reads after the saves before it: none of their
// lines is missed. A figure the read finds to write on a row not locked (one a save made
// meanwhile, or one the lines want and none is stored for) starts the batch again, that row
// made and locked with the others.
void rebuildSpokenForOf(qint32 from, qint32 to)
{
    std::map<SpokenForKey, db::StockRow> wanted;
    for (;;) {
        db::Transaction tx;
        std::map<SpokenForKey, db::StockRow> locked = wanted;
        if (db::locksRows()) {
            QSqlQuery q = db::exec(QStringLiteral("SELECT Item, Location FROM ItemLocation WHERE Item >= ? AND Item <= ? "
                                                  "ORDER BY Item, Location"),
                {from, to});
            while (q.next()) {
                const qint32 item = qint32(q.value(0).toLongLong());
                const QString location = q.value(1).toString();
                locked.insert({{item, location.toCaseFolded()}, {item, location}});
            }
            QList<db::StockRow> rows;
            for (const auto &[key, row] : locked)
                rows.append(row);
            db::lockStock(rows);
        }
        const std::map<SpokenForKey, SpokenFor> figures = spokenForOf(from, to);
        if (db::locksRows()) {
            const qsizetype before = qsizetype(wanted.size());
            for (const auto &[key, f] : figures)
                if (f.toWrite() && !locked.contains(key))
                    wanted.insert({key, {f.item, f.location}});
            if (qsizetype(wanted.size()) != before)
                continue;
        }
        for (const auto &[key, f] : figures)
            if (f.toWrite())
                StockLedger::setUnlogged(f.item, f.location, StockFigure::SpokenFor, f.due);
        tx.commit();
        return;
    }
}

} // namespace

void updateOrderItemCosts(const QDate &from, const QDate &to)
{
    // A stored date may carry a time of day; everything before the day after "to" is in.
    const QVariantList range{isoDate(from), isoDate(to.addDays(1))};
    const QString inRange = QStringLiteral("o.OrderDate >= ? AND o.OrderDate < ? AND o.SalesType IN ('Container', 'Regular')");
    const QList<qint64> orders = numbers(QStringLiteral("SELECT o.ID FROM Orders o WHERE %1 ORDER BY o.ID").arg(inRange), range);
    inOrderBatches(orders, [&](const QList<qint64> &batch) {
        // Read once the batch is locked: the quantities and costs as stored now, the order's
        // date and sales type too.
        QSqlQuery q = db::exec(
            QStringLiteral("SELECT oi.OrderID, oi.ItemNumber, oi.Quantity, "
                           "CASE WHEN o.SalesType = 'Container' THEN it.FactoryCost ELSE it.LandedCost END, oi.CostEach, "
                           "oi.CostExt FROM OrderItems oi INNER JOIN Orders o ON oi.OrderID = o.ID "
                           "LEFT JOIN Item it ON oi.Item = it.ID WHERE o.ID >= ? AND o.ID <= ? AND %1 "
                           "ORDER BY oi.OrderID, oi.ItemNumber")
                .arg(inRange),
            QVariantList{batch.front(), batch.back()} + range);
        db::RowsWriter costs = db::RowsWriter::set(
            QStringLiteral("OrderItems"), {QStringLiteral("CostEach"), QStringLiteral("CostExt")},
            {QStringLiteral("OrderID"), QStringLiteral("ItemNumber")});
        QSet<qint64> changed;
        while (q.next()) {
            const qint64 order = q.value(0).toLongLong();
            if (!inBatch(batch, order))
                continue;
            const QVariant cost = q.value(3), storedEach = q.value(4), storedExt = q.value(5);
            // No such item (or no cost): the line gets no cost, as a join onto nothing gives.
            QVariant each, ext;
            bool same = storedEach.isNull() && storedExt.isNull();
            if (!cost.isNull()) {
                const double quantity = q.value(2).isNull() ? 0.0 : q.value(2).toDouble();
                const Money e = Money::fromVariant(cost);
                const Money x = e.times(quantity);
                each = e.toVariant();
                ext = x.toVariant();
                same = !storedEach.isNull() && !storedExt.isNull() && Money::fromVariant(storedEach) == e
                       && Money::fromVariant(storedExt) == x;
            } else {
                each = ext = QVariant(QMetaType(QMetaType::Double));
            }
            if (same)
                continue;
            costs.add({each, ext, order, q.value(1)});
            changed.insert(order);
        }
        costs.flush();
        // Costs are what order entry shows and writes.
        stampOrders(changed);
    });
}

qint64 addOneToInvoice()
{
    return skipOneNumber(QStringLiteral("Invoice"));
}

qint64 addOneToPackingSlip()
{
    return skipOneNumber(QStringLiteral("Shipment"));
}

QList<qint64> voidOrderList()
{
    // An INI value with commas comes back as a list; a single number as text.
    const QVariant v = AppSettings::value(QStringLiteral("Maintenance/VoidOrders"));
    QStringList parts;
    if (v.typeId() == QMetaType::QStringList)
        parts = v.toStringList();
    else
        parts = v.toString().split(QLatin1Char(','));
    QList<qint64> out;
    for (const QString &p : parts) {
        bool ok = false;
        const qint64 n = p.trimmed().toLongLong(&ok);
        if (ok && n > 0)
            out << n;
    }
    return out;
}

void updateOrderStatus(const QList<qint64> &voidOrders)
{
    inSteps([&] {
        OrderStatus::updateAll();
        if (voidOrders.isEmpty())
            return;
        QList<qint64> listed = voidOrders;
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        inOrderBatches(listed, [](const QList<qint64> &batch) {
            // A void is no status the rule derives: an order window open on it refuses to save
            // rather than store its own status over it. One void already stays as it is.
            QSet<qint64> toVoid;
            QStringList marks;
            QVariantList ids;
            for (const qint64 id : batch) {
                marks << QStringLiteral("?");
                ids << id;
            }
            QSqlQuery q = db::exec(
                QStringLiteral("SELECT ID, Status FROM Orders WHERE ID IN (%1) ORDER BY ID").arg(marks.join(QStringLiteral(", "))),
                ids);
            while (q.next())
                if (q.value(1).isNull() || q.value(1).toString() != QLatin1String("Void"))
                    toVoid.insert(q.value(0).toLongLong());
            stamp(QStringLiteral("Orders"), QStringLiteral("Status = 'Void', ChangeNumber = ?, EditNumber = ?"), toVoid);
        });
    });
}

void rebuildSpokenFor()
{
    // A batch of items a transaction, cut by the lines and stock rows it reads: each batch's
    // stock locked as a save locks the stock it posts, and its figures set from the lines read
    // under that lock. Stopped half way, every item's figures are as one batch left them.
    inSteps([] {
        for (const auto &[from, to] : spokenForBatches())
            db::retryOnce([from = from, to = to] { rebuildSpokenForOf(from, to); });
    });
}

void fixItemNames()
{
    inSteps([&] {
        // An order's lines and the lines of its shipments, a batch of orders a transaction: a
        // shipment's save locks its order first, as an order's does.
        inOrderBatches(numbers(QStringLiteral("SELECT ID FROM Orders ORDER BY ID")), [](const QList<qint64> &batch) {
            const QVariantList range{batch.front(), batch.back()};
            auto taken = [&batch](qint64 order) { return inBatch(batch, order); };
            stampOrders(copyNames(QStringLiteral("SELECT oi.OrderID, oi.OrderID, oi.ItemNumber, oi.ItemName, it.Name "
                                                 "FROM OrderItems oi LEFT JOIN Item it ON it.ID = oi.Item "
                                                 "WHERE oi.OrderID >= ? AND oi.OrderID <= ? ORDER BY oi.OrderID, oi.ItemNumber"),
                range, QStringLiteral("OrderItems"), {QStringLiteral("OrderID"), QStringLiteral("ItemNumber")}, taken));
            // Known by their order here; the shipment is the document stamped.
            QSet<qint64> shipments;
            {
                QSqlQuery q = db::exec(
                    QStringLiteral("SELECT ID, OrderID FROM Shipment WHERE OrderID >= ? AND OrderID <= ? ORDER BY ID"), range);
                while (q.next())
                    if (taken(q.value(1).toLongLong()))
                        shipments.insert(q.value(0).toLongLong());
            }
            stamp(QStringLiteral("Shipment"), QStringLiteral("ChangeNumber = ?"),
                copyNames(QStringLiteral("SELECT si.ShipmentID, si.ShipmentID, si.OrderLineItem, si.ItemName, it.Name "
                                         "FROM ShipmentItems si INNER JOIN Shipment s ON s.ID = si.ShipmentID "
                                         "LEFT JOIN Item it ON it.ID = si.Item WHERE s.OrderID >= ? AND s.OrderID <= ? "
                                         "ORDER BY si.ShipmentID, si.OrderLineItem"),
                    range, QStringLiteral("ShipmentItems"), {QStringLiteral("ShipmentID"), QStringLiteral("OrderLineItem")},
                    [&shipments](qint64 shipment) { return shipments.contains(shipment); }));
        });
        // Lines of no stored order, which no save writes: one transaction of their own.
        db::retryOnce([] {
            db::Transaction tx;
            const auto all = [](qint64) { return true; };
            copyNames(QStringLiteral(
                          "SELECT oi.OrderID, oi.OrderID, oi.ItemNumber, oi.ItemName, it.Name FROM OrderItems oi "
                          "LEFT JOIN Item it ON it.ID = oi.Item WHERE NOT EXISTS (SELECT 1 FROM Orders o WHERE o.ID = oi.OrderID) "
                          "ORDER BY oi.OrderID, oi.ItemNumber"),
                {}, QStringLiteral("OrderItems"), {QStringLiteral("OrderID"), QStringLiteral("ItemNumber")}, all);
            stamp(QStringLiteral("Shipment"), QStringLiteral("ChangeNumber = ?"),
                copyNames(QStringLiteral("SELECT si.ShipmentID, si.ShipmentID, si.OrderLineItem, si.ItemName, it.Name "
                                         "FROM ShipmentItems si LEFT JOIN Shipment s ON s.ID = si.ShipmentID "
                                         "LEFT JOIN Item it ON it.ID = si.Item "
                                         "WHERE NOT EXISTS (SELECT 1 FROM Orders o WHERE o.ID = s.OrderID) "
                                         "ORDER BY si.ShipmentID, si.OrderLineItem"),
                    {}, QStringLiteral("ShipmentItems"), {QStringLiteral("ShipmentID"), QStringLiteral("OrderLineItem")}, all));
            tx.commit();
        });
    });
}

} // namespace DbMaintenance
