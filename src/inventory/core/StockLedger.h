#pragma once
// The stock figures per item and location, and their movement log. The only code that
// changes ItemLocation or writes Adjustments: every stock-changing save calls it inside
// its own transaction.

#include "db/RowsWriter.h"
#include "platform/core/ExactSum.h"
#include "platform/core/Refusal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <map>
#include <utility>

enum class StockFigure { Quantity, SpokenFor, OnOrder };

struct StockFigures {
    qint64 Quantity = 0;
    qint64 SpokenFor = 0;
    qint64 OnOrder = 0;
    qint64 available() const { return Quantity - SpokenFor; }
};

namespace StockLedger {

// A posting that would carry a stock figure beyond what it holds (db::kLargestStockFigure): the
// database refuses its statement (db::heldFigure), and the save is refused in these words, with
// nothing saved.
class FigureBeyond : public Refusal {
public:
    FigureBeyond();
};

// Adds `change` to one figure of one item at one location, creating the stock row when
// it is missing, and writes one movement row (the change as applied, one figure per row).
// The date is today unless given; AdjBy is the logged-in user's login name.
void post(qint32 item, const QString &location, StockFigure figure, qint64 change, const QString &notes, const QDate &date = {});
// A save's postings, each as post() makes it, written together: on a server the stock rows and
// the movement rows of all of them take a few statements, whatever their number. Call write()
// before the save reads the figures again. On a server the save locks the rows first, all in
// one phase (db::lockStock, before any other stock write); a row it did not lock is made and
// locked by write(), as late as that is.
class Postings {
public:
    Postings();
    void post(qint32 item, const QString &location, StockFigure figure, qint64 change, const QString &notes,
        const QDate &date = {});
    // What the item's order lines leave at the location changed by `change` (SpokenForLines: a
    // line's quantity, shipped units or item, a line added or removed, its order moved): added,
    // exactly, to the row's LineTicks, with no movement row. On a server only, where Rebuild
    // Spoken For reads every figure beforehand and adds what LineTicks moved since; the file's
    // rebuild reads the lines under the file's lock.
    void linesChanged(qint32 item, const QString &location, const ExactSum &change);
    void write();

private:
    // What a stock row gets, summed over the save's postings to it (Quantity, SpokenFor,
    // OnOrder; LineTicks): one row of the statement each.
    struct Sums {
        QString location;
        qint64 figures[3] = {};
        ExactSum lines;
    };
    Sums &sumsOf(qint32 item, const QString &location);

    db::RowsWriter m_stock, m_log;
    std::map<std::pair<qint32, QString>, Sums> m_sums; // by item and location as given
    QList<std::pair<qint32, QString>> m_unlocked;
};

// Sets one figure outright, without a movement row (the spoken-for rebuild).
void setUnlogged(qint32 item, const QString &location, StockFigure figure, qint64 value);

// The figures of an item at a location (all 0 without a row).
StockFigures figures(qint32 item, const QString &location);

// The Notes texts of the movement log.
QString notesOrderEntry(qint64 order);
QString notesOrderEdit(qint64 order);
QString notesDirectSale(qint64 shipment);
QString notesShipmentEntry(qint64 shipment);
QString notesShipmentEdit(qint64 shipment);
QString notesPurchaseOrderEntry(qint64 po);
QString notesPurchaseOrderEdit(qint64 po);

} // namespace StockLedger
