#pragma once
// Strict reading of a number box at save time: the whole text must stand for a number.
// (The leading-number rule of Format.h reads anything, which a save must not.)

#include "platform/core/Money.h"

#include <QString>
#include <optional>

namespace NumberText {

// A money text as a money box shows it: a currency sign, thousands separators, a minus sign
// or parentheses around a negative amount are allowed; blanks around it too. Anything else,
// the empty text included, gives nothing.
std::optional<Money> readAmount(const QString &text);
// The same forms read as a plain number (weights, cubes).
std::optional<double> readMeasure(const QString &text);
// A whole number in the 32-bit range (same forms, no fraction).
std::optional<qint32> readWhole(const QString &text);

} // namespace NumberText
