#include "inventory/core/StockLedger.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/AppState.h"

#include <QLocale>
#include <algorithm>
#include <iterator>

namespace StockLedger {

namespace {
const char *column(StockFigure f)
{
    switch (f) {
    case StockFigure::Quantity: return "Quantity";
    case StockFigure::SpokenFor: return "SpokenFor";
    case StockFigure::OnOrder: return "OnOrder";
    }
    return "Quantity";
}

const char *logColumn(StockFigure f)
{
    switch (f) {
    case StockFigure::Quantity: return "AdjQty";
    case StockFigure::SpokenFor: return "AdjAcFor";
    case StockFigure::OnOrder: return "AdjOrder";
    }
    return "AdjQty";
}

struct Statements {
    QString add, set, insert, log;
};

Statements make(StockFigure f)
{
    const QString col = QLatin1String(column(f));
    return {QStringLiteral("UPDATE ItemLocation SET %1 = %2 WHERE Item = ? AND Location = ?")
                .arg(col, db::heldFigure(QStringLiteral("COALESCE(%1, 0) + ?").arg(col))),
        QStringLiteral("UPDATE ItemLocation SET %1 = ? WHERE Item = ? AND Location = ?").arg(col),
        // Another workstation may add the same row meanwhile: it is made to exist, then changed.
        QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (?, ?) ON CONFLICT (Item, Location) DO NOTHING"),
        QStringLiteral("INSERT INTO Adjustments (EntryDate, Item, Location, %1, Notes, AdjBy) VALUES (?, ?, ?, ?, ?, ?)")
            .arg(QLatin1String(logColumn(f)))};
}

// Each figure's statements, written once: a save posts thousands of times.
const Statements &statements(StockFigure f)
{
    static const Statements all[] = {make(StockFigure::Quantity), make(StockFigure::SpokenFor), make(StockFigure::OnOrder)};
    return all[int(f)];
}

// Today, read from the clock once per transaction: one save has one date, and the clock is
// not asked again for each of its postings.
const QString &today()
{
    static quint64 transaction = 0;
    static QString date;
    const quint64 now = db::transactionNumber();
    if (now == 0 || now != transaction) {
        date = isoDate(Clock::today());
        transaction = now;
    }
    return date;
}

// A write of stock figures; one the database refuses for a figure beyond what it holds is the
// save's refusal.
template <class Write> void refusingBeyond(Write &&write)
{
    try {
        write();
    } catch (const db::Error &e) {
        if (db::figureBeyond(e))
            throw FigureBeyond();
        throw;
    }
}

// Find or add: the row is reached even where it is missing, so no change is lost.
void change(qint32 item, const QString &location, StockFigure figure, qint64 delta, bool absolute)
{
    const Statements &st = statements(figure);
    if (db::execWrite(absolute ? st.set : st.add, {delta, item, location}) > 0)
        return;
    db::execWrite(st.insert, {item, location});
    db::execWrite(absolute ? st.set : st.add, {delta, item, location});
}
} // namespace

FigureBeyond::FigureBeyond()
    : Refusal(QStringLiteral("A stock figure would go beyond what it can hold (at most %1 units). Nothing was saved.")
                  .arg(QLocale().toString(db::kLargestStockFigure)),
          QStringLiteral("Invalid Quantity"))
{
}

void post(qint32 item, const QString &location, StockFigure figure, qint64 delta, const QString &notes, const QDate &date)
{
    refusingBeyond([&] { change(item, location, figure, delta, false); });
    db::execWrite(statements(figure).log,
        {date.isValid() ? isoDate(date) : today(), QString::number(item), location, delta, notes, AppState::CurrentUser.Username});
}

Postings::Postings()
    : m_stock(db::RowsWriter::addTo(QStringLiteral("ItemLocation"),
          {QStringLiteral("Quantity"), QStringLiteral("SpokenFor"), QStringLiteral("OnOrder"), QStringLiteral("LineTicks")},
          {QStringLiteral("Item"), QStringLiteral("Location")}, false,
          {db::ColumnDef{QStringLiteral("LineTicks"), db::ColumnKind::Amount}})),
      m_log(db::RowsWriter::insert(QStringLiteral("Adjustments"),
          {QStringLiteral("EntryDate"), QStringLiteral("Item"), QStringLiteral("Location"), QStringLiteral("AdjQty"),
              QStringLiteral("AdjAcFor"), QStringLiteral("AdjOrder"), QStringLiteral("Notes"), QStringLiteral("AdjBy")}))
{
}

void Postings::post(qint32 item, const QString &location, StockFigure figure, qint64 delta, const QString &notes, const QDate &date)
{
    // Where rows run one at a time anyway, the posting's own statements: one figure, no list
    // of values built for the others.
    if (!m_stock.batched()) {
        StockLedger::post(item, location, figure, delta, notes, date);
        return;
    }
    // One figure a posting, summed with the save's others to the row, and its movement row.
    sumsOf(item, location).figures[int(figure)] += delta;
    QVariantList logged{QVariant(), QVariant(), QVariant()};
    logged[int(figure)] = delta;
    m_log.add(QVariantList{date.isValid() ? isoDate(date) : today(), QString::number(item), location} + logged
              + QVariantList{notes, AppState::CurrentUser.Username});
}

void Postings::linesChanged(qint32 item, const QString &location, const ExactSum &change)
{
    // Where the rebuild reads ahead (db::locksRows(): the server).
    if (!db::locksRows() || change.isZero())
        return;
    sumsOf(item, location).lines += change;
}

Postings::Sums &Postings::sumsOf(qint32 item, const QString &location)
{
    // By the location as given: two spellings of one stock row are summed by the statement, as the
    // database compares locations (db::RowsWriter::addTo), never joined here by a fold of our own.
    const auto [it, added] = m_sums.try_emplace({item, location});
    if (added) {
        it->second.location = location;
        if (!db::stockLocked(item, location))
            m_unlocked.append({item, location});
    }
    return it->second;
}

void Postings::write()
{
    // The rows the save did not lock at its start (it should have): made to exist, so no
    // change is lost, and locked in key order.
    db::lockStock(m_unlocked);
    m_unlocked.clear();
    // A row the save's postings leave as it is is not written.
    for (const auto &[key, sums] : m_sums)
        if (!sums.lines.isZero() || std::any_of(std::begin(sums.figures), std::end(sums.figures), [](qint64 v) { return v != 0; }))
            m_stock.add(
                {sums.figures[0], sums.figures[1], sums.figures[2], sums.lines.ticksVariant(), key.first, sums.location});
    m_sums.clear();
    refusingBeyond([this] { m_stock.flush(); });
    m_log.flush();
}

void setUnlogged(qint32 item, const QString &location, StockFigure figure, qint64 value)
{
    change(item, location, figure, value, true);
}

StockFigures figures(qint32 item, const QString &location)
{
    StockFigures f;
    QSqlQuery &q = db::execCached(
        QStringLiteral("SELECT COALESCE(Quantity, 0), COALESCE(SpokenFor, 0), COALESCE(OnOrder, 0) FROM ItemLocation "
                       "WHERE Item = ? AND Location = ?"),
        {item, location});
    if (q.next()) {
        f.Quantity = q.value(0).toLongLong();
        f.SpokenFor = q.value(1).toLongLong();
        f.OnOrder = q.value(2).toLongLong();
    }
    q.finish();
    return f;
}

QString notesOrderEntry(qint64 order)
{
    return QStringLiteral("Order %1 Entry").arg(order);
}
QString notesOrderEdit(qint64 order)
{
    return QStringLiteral("Order %1 Edit").arg(order);
}
QString notesDirectSale(qint64 shipment)
{
    return QStringLiteral("Shipment %1 Entry (Direct Sale)").arg(shipment);
}
QString notesShipmentEntry(qint64 shipment)
{
    return QStringLiteral("Shipment %1 Entry").arg(shipment);
}
QString notesShipmentEdit(qint64 shipment)
{
    return QStringLiteral("Shipment %1 Edit").arg(shipment);
}
QString notesPurchaseOrderEntry(qint64 po)
{
    return QStringLiteral("Purchase Order %1 Entry").arg(po);
}
QString notesPurchaseOrderEdit(qint64 po)
{
    return QStringLiteral("Purchase Order %1 Edit").arg(po);
}

} // namespace StockLedger
