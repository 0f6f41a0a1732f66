#pragma once
// What order lines leave unshipped, and where it counts. Rebuild Spoken For sums it by item and
// location (shell/core/DbMaintenance.cpp); every save that changes it (an order's, a shipment's)
// adds the change to the stock row's LineTicks (StockLedger::Postings::linesChanged), so that a
// rebuild's read taken before the save is brought up to date without reading the lines again.
// One reading for all of them: where they disagreed, a figure would be left wrong.

#include "db/Dialect.h"
#include "platform/core/ExactSum.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class RowReader;
}

namespace SpokenForLines {

// A line names an item where its Item is neither empty nor 0 (no item is numbered 0; an older
// build stored a note among the lines with none, which reads as 0).
bool namesItem(qint64 item);
// A line counts at its order's location where the order names one and the line an item.
bool counts(const QString &orderLocation, qint64 item);
// The same as a statement's condition on the order (`order`) and its line (`line`).
QString countedWhere(const QString &order, const QString &line);

// The largest stock figure, either way: the server's stock columns hold 32 bits. A line's
// quantity beyond it (an older build took any number, a barcode scanned into the box among them)
// cannot be committed as it stands, and a figure its lines sum beyond it (or beyond what an
// ExactSum holds) is left as stored by Rebuild Spoken For, which names the line's order.
inline constexpr qint64 kLargestFigure = db::kLargestStockFigure;
bool holds(const QVariant &quantity);
// The same as a statement's condition on the line `line` (its two values bound by beyondBinds()),
// true where the line holds a quantity beyond what a line holds, for the server's numeric column
// (its NaN above every number): on the file a text left in the column compares above every number,
// so a reader there judges each line by holds().
QString beyondWhere(const QString &line);
QVariantList beyondBinds();
// What lines leave as a stock figure, rounded once; nothing where a figure cannot hold it.
std::optional<qint64> figure(const ExactSum &left);

// What one line leaves: its quantity as stored or written (its exact decimal text as the
// server holds it, db::exactNumber, or a number) less its shipped units.
ExactSum left(const QVariant &quantity, qint64 shipped);
// What the lines of a group leave, as a statement's two columns on the line `line`, and as read
// from them (the first at `column`).
QString leftColumns(const QString &line);
ExactSum leftRead(const db::RowReader &r, int column);

} // namespace SpokenForLines
