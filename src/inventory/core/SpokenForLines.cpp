/*
 * Keeps, in one place, the rules for what order lines leave unshipped: which lines count, which
 * quantities fit a stock figure, and a quantity less its shipped units. Each rule is given both as
 * C++ and as SQL fragments that other statements embed.
 */
#include "inventory/core/SpokenForLines.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "platform/core/Format.h"

#include <cmath>
#include <stdexcept>

namespace SpokenForLines {

bool namesItem(qint64 item)
{
    return item != 0;
}

bool counts(const QString &orderLocation, qint64 item)
{
    return !orderLocation.isEmpty() && namesItem(item);
}

QString countedWhere(const QString &order, const QString &line)
{
    // The same rule as counts(), in SQL: a null or empty location and a null or 0 item are both
    // excluded.
    return QStringLiteral("%1.Location IS NOT NULL AND %1.Location <> '' AND %2.Item IS NOT NULL AND %2.Item <> 0").arg(order, line);
}

bool holds(const QVariant &quantity)
{
    const double q = storedNumber(quantity);
    // A NaN or infinite reading fails isfinite, so it never holds.
    return std::isfinite(q) && std::fabs(q) <= double(kLargestFigure);
}

QString beyondWhere(const QString &line)
{
    return QStringLiteral("(%1.Quantity > ? OR %1.Quantity < ?)").arg(line);
}

QVariantList beyondBinds()
{
    return {kLargestFigure, -kLargestFigure};
}

std::optional<qint64> figure(const ExactSum &left)
{
    try {
        const qint64 units = left.wholeUnits();
        // Units just beyond kLargestFigure either way, or an overflow_error from wholeUnits(),
        // give nothing.
        if (units >= -kLargestFigure && units <= kLargestFigure)
            return units;
    } catch (const std::overflow_error &) {
    }
    return std::nullopt;
}

ExactSum left(const QVariant &quantity, qint64 shipped)
{
    return ExactSum::fromVariant(quantity) - ExactSum::ofUnits(shipped);
}

QString leftColumns(const QString &line)
{
    // Quantities and shipped units apart: on the file a quantity less its units in binary would
    // no longer be the decimal it stands for.
    // Shipped marks as every reader reads them (db::storedUnitsOf).
    return QStringLiteral("%1, SUM(COALESCE(%2, 0))")
        .arg(db::exactSum(QStringLiteral("COALESCE(%1.Quantity, 0)").arg(line)),
            db::storedUnitsOf(QStringLiteral("%1.Shipped").arg(line)));
}

ExactSum leftRead(const db::RowReader &r, int column)
{
    // Reads the pair leftColumns() produces: the exact decimal sum at column and the shipped units
    // at column + 1.
    return ExactSum::fromText(r.utf8(column)) - ExactSum::ofUnits(r.integer(column + 1));
}

} // namespace SpokenForLines
