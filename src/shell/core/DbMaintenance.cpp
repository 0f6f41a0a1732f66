#include "shell/core/DbMaintenance.h"
#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RowReader.h"
#include "db/RowsWriter.h"
#include "inventory/core/SpokenForLines.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/OrderStatus.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Format.h"
#include "platform/core/Money.h"

#include <QLocale>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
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
// work is stored (as one found after a commit, so no box says nothing was saved), also where the
// failure is one whose own commit may have stored its part too (a commit whose answer was lost).
// Only a database's failure is said to be finished by running again: any other would stop there
// again.
template <class Work> void inSteps(Work &&work)
{
    const quint64 before = db::commitsMade();
    const QString done = QStringLiteral("Part of the work was done and is saved; the rest was not changed.");
    try {
        work();
    } catch (const db::Error &e) {
        if (db::commitsMade() == before)
            throw;
        if (e.afterCommit())
            throw db::Error::afterCommitted(
                QStringLiteral("Part of the work was done and is saved; the part the failure below names may be saved too. "
                               "Running the command again is safe and finishes it.\n\n")
                + e.message());
        throw db::Error::afterCommitted(done + QStringLiteral(" Running the command again is safe and finishes it.\n\n") + e.message());
    } catch (const std::exception &e) {
        if (db::commitsMade() == before)
            throw;
        throw db::Error::afterCommitted(done + QStringLiteral("\n\n") + QString::fromUtf8(e.what()));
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

// The item, and its location as the database compares it (db::comparedText), as the statements
// read it: the rows and lines of one stock row, however spelt, and never those of two.
using SpokenForKey = std::pair<qint32, QString>;

// What lines leave, summed exactly, or found beyond what a sum holds (a quantity an older build
// stored that no figure holds): then it stays so, whatever is added.
struct Left {
    ExactSum sum;
    bool beyond = false;
    template <class Part> void add(Part &&part)
    {
        if (beyond)
            return;
        try {
            sum += part();
        } catch (const std::overflow_error &) {
            beyond = true;
        }
    }
    void add(const Left &o)
    {
        if (o.beyond)
            beyond = true;
        else
            add([&o] { return o.sum; });
    }
};

// What one item's stock at one location should have spoken for, by item and location as the
// database compares locations (SpokenForKey), under the first spelling met.
struct SpokenFor {
    qint32 item = 0;
    QString location;
    Left left; // what the lines leave, exactly (SpokenForLines)
    std::optional<qint64> stored; // nothing: no stock row, or an empty figure
    bool hasRow = false;
    // Their sum rounded once; nothing where a figure cannot hold it, which is left as stored.
    std::optional<qint64> due() const { return left.beyond ? std::nullopt : SpokenForLines::figure(left.sum); }
    // Figures nothing is outstanding for go back to 0 (an empty one too), so the result is
    // the same however often it runs; a second run writes nothing.
    bool toWrite() const
    {
        const std::optional<qint64> d = due();
        return d && stored != *d && (hasRow || *d != 0);
    }
};

class SpokenForFigures {
public:
    SpokenFor &at(qint32 item, const QString &location, const QString &key)
    {
        SpokenFor &f = m_figures[{item, key}];
        if (f.location.isEmpty()) {
            f.item = item;
            f.location = location;
        }
        return f;
    }
    const std::map<SpokenForKey, SpokenFor> &all() const { return m_figures; }

private:
    std::map<SpokenForKey, SpokenFor> m_figures;
};

// Every line counts, whatever its order's status. Lines whose order names no location (or has
// gone), or that name no item, have nowhere to be committed and are passed over
// (SpokenForLines::counts).
QString linesAtLocations(const QString &alsoWhere = {})
{
    return QStringLiteral("FROM OrderItems oi INNER JOIN Orders o ON oi.OrderID = o.ID WHERE %1%2")
        .arg(alsoWhere.isEmpty() ? QString() : alsoWhere + QStringLiteral(" AND "),
            SpokenForLines::countedWhere(QStringLiteral("o"), QStringLiteral("oi")));
}

// Every figure as one read saw them, outside any lock, once a run (on the server, where a batch
// holds its stock rows locked while it works): each stock row with its LineTicks, and what the
// lines leave at each location by item, exactly. A save that changes what an item's lines leave
// at a location (SpokenForLines) adds the change, exactly, to that row's LineTicks, having locked
// the row first and in the transaction that changes the lines; nothing else writes it (a
// receipt's or a purchase order's posting to the row does not). So a batch, holding the rows,
// takes what the lines left as this read found it plus what LineTicks moved since, exactly, for
// an item whose rows are the ones this read found (none added, none gone), and reads the lines
// of the other items only; the sum is rounded once. A save posts nothing, and adds nothing to
// LineTicks, where a stored line holds a quantity beyond what a line holds (OrderSave's
// rowsNotHeld), so the lines of an item that has such a line are read again too.
class FiguresRead {
public:
    FiguresRead()
    {
        db::Transaction read(db::Transaction::Access::ReadOnly);
        {
            db::RowReader r(QStringLiteral("SELECT s.Item, %1, %2 FROM ItemLocation s ORDER BY s.Item, s.Location")
                                .arg(db::comparedText(QStringLiteral("s.Location")),
                                    db::exactNumber(QStringLiteral("s.LineTicks"))));
            while (r.next()) {
                const qint32 item = qint32(r.integer(0));
                m_ticks[{item, r.text(1)}] = lineTicks(r, 2);
                ++m_sizes[item];
            }
        }
        // By the location as stored, every spelling apart (which the server sorts quicker), each
        // with the text the database compares it by.
        const QString location = db::exactText(QStringLiteral("o.Location"));
        db::RowReader r(QStringLiteral("SELECT %1, %2, oi.Item, %3, COUNT(*), SUM(CASE WHEN %4 THEN 1 ELSE 0 END) %5 "
                                       "GROUP BY %1, oi.Item ORDER BY %1, oi.Item")
                            .arg(location, db::comparedText(location), SpokenForLines::leftColumns(QStringLiteral("oi")),
                                SpokenForLines::beyondWhere(QStringLiteral("oi")), linesAtLocations()),
            SpokenForLines::beyondBinds());
        while (r.next()) {
            const qint32 item = qint32(r.integer(2));
            Due &d = m_due[{item, r.text(1)}];
            if (d.location.isEmpty())
                d.location = r.text(0);
            d.left.add([&r] { return SpokenForLines::leftRead(r, 3); });
            d.linesBeyond = d.linesBeyond || r.integer(6) > 0;
            m_sizes[item] += r.integer(5);
        }
        read.commit();
    }

    // The stock rows and lines of each item, as the batches are cut.
    const std::map<qint32, qint64> &sizes() const { return m_sizes; }

    // A stock row's LineTicks as the statement's column gives it (db::exactNumber).
    static Left lineTicks(const db::RowReader &r, int column)
    {
        Left ticks;
        ticks.add([&] { return ExactSum::fromText(r.utf8(column), 0); });
        return ticks;
    }
    // The stock row's LineTicks as read, nothing for a row it did not read.
    const Left *lineTicks(const SpokenForKey &key) const
    {
        const auto it = m_ticks.find(key);
        return it == m_ticks.end() ? nullptr : &it->second;
    }
    // Each stock row it read of the items numbered from..to (both included).
    template <class Each> void eachRow(qint32 from, qint32 to, Each &&each) const
    {
        for (auto it = m_ticks.lower_bound({from, QString()}); it != m_ticks.end() && it->first.first <= to; ++it)
            each(it->first);
    }

    // The figures the read found of the items numbered from..to (both included) that `taken`
    // holds.
    template <class Taken> void addDue(qint32 from, qint32 to, Taken &&taken, SpokenForFigures &figures) const
    {
        for (auto it = m_due.lower_bound({from, QString()}); it != m_due.end() && it->first.first <= to; ++it)
            if (taken(it->first.first))
                figures.at(it->first.first, it->second.location, it->first.second).left.add(it->second.left);
    }
    // Each item numbered from..to (both included) with a line the read found beyond what a line
    // holds, or a figure beyond what a sum holds: its lines are read again, so that a line
    // corrected since (whose save could not say by how much in LineTicks) is taken as it is now.
    template <class Each> void eachBeyond(qint32 from, qint32 to, Each &&each) const
    {
        for (auto it = m_due.lower_bound({from, QString()}); it != m_due.end() && it->first.first <= to; ++it)
            if (it->second.left.beyond || it->second.linesBeyond)
                each(it->first.first);
        for (auto it = m_ticks.lower_bound({from, QString()}); it != m_ticks.end() && it->first.first <= to; ++it)
            if (it->second.beyond)
                each(it->first.first);
    }

private:
    struct Due {
        QString location; // the first spelling
        Left left;
        bool linesBeyond = false; // a line beyond what a line holds (SpokenForLines::holds)
    };
    std::map<SpokenForKey, Left> m_ticks;
    std::map<SpokenForKey, Due> m_due;
    std::map<qint32, qint64> m_sizes;
};

// Runs `sql` (its "IN (%1)" taking the keys) for these keys, some hundreds a statement, and
// hands each row to `each`.
template <class Each> void readByKeys(const QString &sql, const std::vector<qint32> &keys, Each &&each)
{
    constexpr size_t kPerStatement = 500;
    for (size_t start = 0; start < keys.size(); start += kPerStatement) {
        QStringList marks;
        QVariantList binds;
        for (size_t i = start; i < std::min(keys.size(), start + kPerStatement); ++i) {
            marks << QStringLiteral("?");
            binds << keys[i];
        }
        db::RowReader r(sql.arg(marks.join(QStringLiteral(", "))), binds);
        while (r.next())
            each(r);
    }
}

// What the lines of these items (ascending, distinct) leave now, each line's order found by
// its key.
void addDueNow(const std::vector<qint32> &items, SpokenForFigures &figures)
{
    struct Line {
        qint32 item, order;
        Left left;
    };
    std::vector<Line> lines;
    std::vector<qint32> orders;
    readByKeys(QStringLiteral("SELECT oi.Item, oi.OrderID, %1 FROM OrderItems oi WHERE oi.Item IN (%2) "
                              "GROUP BY oi.Item, oi.OrderID ORDER BY oi.Item, oi.OrderID")
                   .arg(SpokenForLines::leftColumns(QStringLiteral("oi")), QStringLiteral("%1")),
        items, [&](const db::RowReader &r) {
            lines.push_back({qint32(r.integer(0)), qint32(r.integer(1)), {}});
            lines.back().left.add([&r] { return SpokenForLines::leftRead(r, 2); });
            orders.push_back(lines.back().order);
        });
    std::sort(orders.begin(), orders.end());
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    std::map<qint32, std::pair<QString, QString>> located; // the location, the text it is compared by
    readByKeys(QStringLiteral("SELECT ID, Location, %1 FROM Orders WHERE ID IN (%2) ORDER BY ID")
                   .arg(db::comparedText(QStringLiteral("Location")), QStringLiteral("%1")),
        orders, [&](const db::RowReader &r) { located[qint32(r.integer(0))] = {r.text(1), r.text(2)}; });
    for (const Line &l : lines)
        if (const auto it = located.find(l.order); it != located.end() && SpokenForLines::counts(it->second.first, l.item))
            figures.at(l.item, it->second.first, it->second.second).left.add(l.left);
}

// The figures of the items numbered from..to (both included) as the stored rows and lines give
// them now. With `read`, an item whose stock rows are the ones it found takes its figures and
// what each row's LineTicks moved since; the lines of the others are read.
SpokenForFigures spokenForOf(qint32 from, qint32 to, const FiguresRead *read)
{
    SpokenForFigures figures;
    const QVariantList range{from, to};
    std::vector<qint32> changed;             // items whose rows are not the ones `read` found
    std::vector<std::pair<SpokenFor *, Left>> moved; // each row's LineTicks since `read`
    {
        db::RowReader r(QStringLiteral("SELECT s.Item, s.Location, %1, s.SpokenFor, %2 FROM ItemLocation s "
                                       "WHERE s.Item >= ? AND s.Item <= ? ORDER BY s.Item, s.Location")
                            .arg(db::comparedText(QStringLiteral("s.Location")), db::exactNumber(QStringLiteral("s.LineTicks"))),
            range);
        while (r.next()) {
            const qint32 item = qint32(r.integer(0));
            const QString key = r.text(2);
            SpokenFor &f = figures.at(item, r.text(1), key);
            f.hasRow = true;
            if (!r.isNull(3))
                f.stored = r.integer(3);
            if (!read)
                continue;
            const Left *then = read->lineTicks({item, key});
            const Left now = then ? FiguresRead::lineTicks(r, 4) : Left();
            // A row added since, or whose LineTicks cannot say by how much its lines moved: the
            // item's lines are read.
            if (!then || then->beyond || now.beyond) {
                if (changed.empty() || changed.back() != item)
                    changed.push_back(item);
                continue;
            }
            Left since;
            since.add([&] { return now.sum - then->sum; });
            moved.push_back({&f, since});
        }
    }
    if (read) {
        // A row the read found that is gone: its item is read again too.
        const auto readAgain = [&changed](qint32 item) {
            if (!std::binary_search(changed.cbegin(), changed.cend(), item))
                changed.insert(std::upper_bound(changed.begin(), changed.end(), item), item);
        };
        read->eachRow(from, to, [&](const SpokenForKey &key) {
            if (!figures.all().contains(key))
                readAgain(key.first);
        });
        read->eachBeyond(from, to, readAgain);
        const auto taken = [&changed](qint32 item) { return !std::binary_search(changed.cbegin(), changed.cend(), item); };
        read->addDue(from, to, taken, figures);
        for (const auto &[f, ticks] : moved)
            if (taken(f->item))
                f->left.add(ticks);
        addDueNow(changed, figures);
        return figures;
    }
    // Grouped as the column compares locations.
    db::RowReader r(QStringLiteral("SELECT o.Location, oi.Item, %1, %2 %3 GROUP BY o.Location, oi.Item "
                                   "ORDER BY o.Location, oi.Item")
                        .arg(db::comparedText(QStringLiteral("o.Location")), SpokenForLines::leftColumns(QStringLiteral("oi")),
                            linesAtLocations(
                                db::withinByIndex(QStringLiteral("OrderItems"), QStringLiteral("oi"), QStringLiteral("Item")))),
        range);
    while (r.next())
        figures.at(qint32(r.integer(1)), r.text(0), r.text(2)).left.add([&r] { return SpokenForLines::leftRead(r, 3); });
    return figures;
}

// The spoken-for batches as ranges of item numbers (both ends included), the first and the
// last open-ended: items added while it runs fall in one too. Cut from each item's stock rows
// and lines, as `read` counted them or as read here, without a lock.
std::vector<std::pair<qint32, qint32>> spokenForBatches(const FiguresRead *read)
{
    std::map<qint32, qint64> counted;
    if (!read) {
        for (const QString &sql : {QStringLiteral("SELECT Item, COUNT(*) FROM ItemLocation GROUP BY Item ORDER BY Item"),
                 QStringLiteral("SELECT Item, COUNT(*) FROM OrderItems WHERE Item IS NOT NULL GROUP BY Item ORDER BY Item")}) {
            QSqlQuery q = db::exec(sql);
            while (q.next())
                counted[qint32(q.value(0).toLongLong())] += q.value(1).toLongLong();
        }
    }
    std::vector<std::pair<qint32, qint32>> batches;
    qint32 from = std::numeric_limits<qint32>::min();
    qint64 taken = 0;
    for (const auto &[item, count] : read ? read->sizes() : counted) {
        if (taken > 0 && taken + count > kSpokenForRows) {
            batches.push_back({from, qint32(item - 1)});
            from = item;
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
std::vector<SpokenForKey> rebuildSpokenForOf(qint32 from, qint32 to, const FiguresRead *read)
{
    std::map<SpokenForKey, db::StockRow> wanted;
    for (;;) {
        db::Transaction tx;
        std::map<SpokenForKey, db::StockRow> locked = wanted;
        if (db::locksRows()) {
            // Where no row is wanted beyond the stored ones (nearly always), the stored rows are
            // locked by the statement that finds them, in the order the saves lock stock: the
            // batch holds them for fewer statements. The figures are read after it, so a row a
            // save made while it waited is seen there, and the batch starts again to lock it.
            QSqlQuery q = db::exec(QStringLiteral("SELECT Item, Location, %1 FROM ItemLocation WHERE Item >= ? AND Item <= ? "
                                                  "ORDER BY Item, Location%2")
                                       .arg(db::comparedText(QStringLiteral("Location")),
                                           wanted.empty() ? QStringLiteral(" FOR UPDATE") : QString()),
                {from, to});
            while (q.next()) {
                const qint32 item = qint32(q.value(0).toLongLong());
                locked.insert({{item, q.value(2).toString()}, {item, q.value(1).toString()}});
            }
            if (!wanted.empty()) {
                QList<db::StockRow> rows;
                for (const auto &[key, row] : locked)
                    rows.append(row);
                db::lockStock(rows);
            }
        }
        const SpokenForFigures figures = spokenForOf(from, to, read);
        if (db::locksRows()) {
            const qsizetype before = qsizetype(wanted.size());
            for (const auto &[key, f] : figures.all())
                if (f.toWrite() && !locked.contains(key))
                    wanted.insert({key, {f.item, f.location}});
            if (qsizetype(wanted.size()) != before)
                continue;
            // Every row written is stored and locked: one statement for all of them.
            db::RowsWriter w = db::RowsWriter::set(
                QStringLiteral("ItemLocation"), {QStringLiteral("SpokenFor")}, {QStringLiteral("Item"), QStringLiteral("Location")});
            for (const auto &[key, f] : figures.all())
                if (f.toWrite())
                    w.add({*f.due(), f.item, f.location});
            w.flush();
        } else {
            for (const auto &[key, f] : figures.all())
                if (f.toWrite())
                    StockLedger::setUnlogged(f.item, f.location, StockFigure::SpokenFor, *f.due());
        }
        tx.commit();
        std::vector<SpokenForKey> notHeld;
        for (const auto &[key, f] : figures.all())
            if (!f.due())
                notHeld.push_back({f.item, f.location});
        return notHeld;
    }
}

// The orders to name for a figure whose lines leave more than it holds: those whose line of the
// item at the location holds a quantity beyond what a line holds, else the few with its largest
// lines. Each line's quantity read as every reader reads it (SpokenForLines::holds).
FigureNotHeld namedFor(qint32 item, const QString &location)
{
    FigureNotHeld out{item, db::scalar(QStringLiteral("SELECT Name FROM Item WHERE ID = ?"), {item}).toString(), location, {}, true};
    std::map<qint64, double> largest; // by order, its largest line
    QSet<qint64> beyond;
    db::RowReader r(QStringLiteral("SELECT o.ID, %1 FROM OrderItems oi INNER JOIN Orders o ON oi.OrderID = o.ID WHERE oi.Item = ? "
                                   "AND o.Location = ? AND %2 ORDER BY o.ID, oi.ItemNumber")
                        .arg(db::exactNumber(QStringLiteral("oi.Quantity")),
                            SpokenForLines::countedWhere(QStringLiteral("o"), QStringLiteral("oi"))),
        {item, location});
    while (r.next()) {
        const qint64 order = r.integer(0);
        if (!SpokenForLines::holds(r.value(1)))
            beyond.insert(order);
        double &most = largest[order];
        most = std::max(most, std::fabs(storedNumber(r, 1)));
    }
    if (!beyond.isEmpty()) {
        out.orders = QList<qint64>(beyond.cbegin(), beyond.cend());
        std::sort(out.orders.begin(), out.orders.end());
        return out;
    }
    out.linesBeyond = false;
    std::vector<std::pair<double, qint64>> byLine;
    for (const auto &[order, most] : largest)
        byLine.push_back({-most, order});
    std::sort(byLine.begin(), byLine.end());
    for (size_t i = 0; i < byLine.size() && i < 5; ++i)
        out.orders.append(byLine[i].second);
    return out;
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
                const double quantity = storedNumber(q.value(2));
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

std::vector<FigureNotHeld> rebuildSpokenFor()
{
    std::vector<SpokenForKey> notHeld;
    // A batch of items a transaction, cut by the lines and stock rows it reads: each batch's
    // stock locked as a save locks the stock it posts, and its figures set from the lines read
    // under that lock. Stopped half way, every item's figures are as one batch left them.
    inSteps([&] {
        // On the server a batch holds its stock rows locked while it reads: every figure is read
        // once beforehand, and a batch reads the lines only of an item with a stock row added or
        // gone since, or a figure beyond what it holds. The file's write transaction holds the
        // whole file anyway: a batch there reads its lines.
        std::optional<FiguresRead> read;
        if (db::locksRows())
            read.emplace();
        const FiguresRead *first = read ? &*read : nullptr;
        // The highest items first. A save locks its stock rows by ascending item: once it has
        // waited for the batch that holds one of them, the batches after it hold lower items
        // only, which the save has locked already or does not need. Going up, a save of items
        // far apart would meet the batches one after another and wait for each.
        const std::vector<std::pair<qint32, qint32>> batches = spokenForBatches(first);
        for (auto b = batches.crbegin(); b != batches.crend(); ++b) {
            std::vector<SpokenForKey> batch;
            db::retryOnce([from = b->first, to = b->second, first, &batch] { batch = rebuildSpokenForOf(from, to, first); });
            notHeld.insert(notHeld.end(), batch.begin(), batch.end());
        }
    });
    std::sort(notHeld.begin(), notHeld.end());
    // Named once every batch is done, outside any lock: the words only.
    std::vector<FigureNotHeld> out;
    for (const auto &[item, location] : notHeld)
        out.push_back(namedFor(item, location));
    return out;
}

QString notHeldText(const std::vector<FigureNotHeld> &figures)
{
    QStringList each;
    for (const FigureNotHeld &f : figures) {
        QStringList orders;
        for (const qint64 o : f.orders)
            orders << QString::number(o);
        const QString item = f.itemName.isEmpty() ? QStringLiteral("Item %1").arg(f.item)
                                                  : QStringLiteral("%1 (item %2)").arg(f.itemName).arg(f.item);
        each << (f.linesBeyond
                    ? QStringLiteral("%1 at %2: a line of order %3 holds a quantity beyond what a line holds.")
                    : QStringLiteral("%1 at %2: its lines together leave more than a figure holds; the largest are on order %3."))
                    .arg(item, f.location, orders.join(QStringLiteral(", ")));
    }
    return QStringLiteral("Every other figure was rebuilt and saved. These were left as they are stored, because what their "
                          "order lines leave is beyond what a spoken-for figure can hold (at most %1 units):\n\n%2\n\n"
                          "Correct the quantity on those orders' lines, then run the command again.")
        .arg(QLocale().toString(SpokenForLines::kLargestFigure), each.join(QLatin1Char('\n')));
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
