#pragma once
// Strict reading of a number box at save time: the whole text must stand for a number.
// (The leading-number rule of Format.h reads anything, which a save must not.)

#include "platform/core/Money.h"

#include <QString>
#include <optional>

namespace NumberText {

// The largest amount a money box takes, either way (999,999,999.99).
inline constexpr Money kLargestAmount = Money::fromTicks(9'999'999'999'900);
inline bool withinAmountLimit(Money m)
{
    return m >= -kLargestAmount && m <= kLargestAmount;
}

// A money text as a money box shows it: a currency sign, thousands separators, a minus sign
// or parentheses around a negative amount are allowed; blanks around it too. Anything else,
// the empty text, an exponent, "NaN" and an amount beyond kLargestAmount included, gives
// nothing. Every money box and every save that takes an amount as text reads it here.
std::optional<Money> readAmount(const QString &text);
// The same forms read as a plain number (weights, cubes).
std::optional<double> readMeasure(const QString &text);
// A whole number in the 32-bit range (same forms, no fraction).
std::optional<qint32> readWhole(const QString &text);

// The largest measure readMeasure takes, either way (thirteen whole digits).
inline constexpr double kLargestMeasure = 9'999'999'999'999.0;
// True when the whole text has the shape of a number: the forms above, also with an exponent
// ("1e308") and with more digits than the reads take. Such a text that a read refuses is a
// number too large for the box, not a text that is no number.
bool isNumber(const QString &text);
// A number (isNumber) beyond `limit` either way: a money box's largest amount unless given.
bool tooLarge(const QString &text, double limit = kLargestAmount.toDouble());
// The answers to a number too large, for the box's caption: an amount beyond kLargestAmount, a
// measure (a weight, a percentage) beyond kLargestMeasure.
QString tooLargeAmountText(const QString &caption);
QString tooLargeMeasureText(const QString &caption);
// A line quantity (or the extension it gives) beyond what a line holds.
QString tooLargeQuantityText();

} // namespace NumberText
