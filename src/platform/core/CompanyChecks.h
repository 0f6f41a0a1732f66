#pragma once
// The checks of the company's number entries, which the print dialogs apply to their own
// copy counts too.

#include <QString>

namespace Company {

// The number entries. Each gives the message for a text it refuses, or an empty text.
// A value below 1 by the leading-number rule is refused; so is a text the number column
// cannot hold (letters after the number, a count beyond 32767).
QString printQtyProblem(const QString &text);
QString keyPressDelayProblem(const QString &text);
// True when the value read by the leading-number rule is below 1 (the check of a box
// that loses the focus).
bool belowOne(const QString &text);

inline const char *kPrintQtyMessage = "Print quantity must be greater than 0.";
inline const char *kQuantityMessage = "Quantity must be greater than 0.";
inline const char *kInvalidEntry = "Invalid Entry";

} // namespace Company
