#pragma once
// The system's number and date rules: the leading-number reading and the display formats.

#include "platform/core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {
class RowReader;
}

// The leading-number rule: blanks, tabs and line feeds are skipped wherever they stand;
// the number ends at the first character that cannot continue it (a comma or a currency
// sign ends it; the decimal point is a period); no leading number reads as 0.
double leadingNumber(const QString &text);
// A number as the database stored it: a number as it is (an infinity too), the server's words
// for an infinity or NaN as those, other text as its leading number, empty as 0. A stored
// quantity no figure holds so reads as one, never as 0. Every reader of a stored quantity reads
// it so: the windows and the saves, the reports, and exactly the spoken-for figures
// (ExactSum::ofStoredText, the file's exact sum among them).
// Text with more digits than a double keeps is read to whole ten-thousandths, as the exact
// readers read it (ExactSum::ofStoredText).
double storedNumber(const QVariant &v);
double storedNumber(const db::RowReader &r, int column);
// The same in whole units, rounded once from the exact reading, half away from zero: one line's
// quantity as a stock figure takes it, and a shipped mark (on the file in a statement by
// db::storedUnitsOf).
qint64 storedUnits(const QVariant &v);
qint64 storedUnits(const db::RowReader &r, int column);
// The same written out, for exact readers: the leading number's text ("-12.5", "" when there is
// none), or "inf", "-inf" or "nan" for those words.
QString storedNumberText(QStringView text);
// The leading number as text ("-12.5", "" when there is none), for exact readers.
QString leadingNumberText(const QString &text);
// True when the whole text (blanks around it allowed) reads as a number: sign,
// decimal point and thousands separators allowed; an empty text is not a number.
bool isNumeric(const QString &text);
// A whole number read by the leading-number rule (fraction dropped toward zero... as the
// rule is for counts, rounded half away from zero).
qint64 leadingInteger(const QString &text);

// Numeric display formats, given as the patterns the windows and reports name ("#,##0.00",
// "$#,###.##", "#,###.##", "$#,##0.00;($#,##0.00)"): '0' a required digit, '#' an optional one,
// ',' thousands grouping, a literal prefix and suffix, up to three ';' sections.
QString formatNumber(double value, const QString &pattern);
QString formatMoney(Money value, const QString &pattern);
inline QString formatStandard(Money value)
{
    return formatMoney(value, QStringLiteral("#,##0.00"));
}

// Plain decimal text of a number (no grouping, no trailing zeros).
QString plainNumber(double value);
// A figure computed from what is being typed, as plain text: nothing for an amount that could
// not be held (Money::held) or a measure that is not finite.
QString plainTextOrNothing(const std::optional<Money> &amount);
QString plainTextOrNothing(double measure);

// Dates: stored as ISO text, shown "mm/dd/yyyy" or as the short date text.
QString isoDate(const QDate &d);
QDate fromIsoDate(const QVariant &v);
QString formatDateMDY(const QDate &d); // "mm/dd/yyyy"
QString shortDate(const QDate &d);     // the system's short date text (M/d/yyyy)
// Date and time stored as ISO text ("yyyy-MM-dd HH:mm:ss") and read back (a bare date too).
QString isoDateTime(const QDateTime &t);
QDateTime fromIsoDateTime(const QVariant &v);
// The general date and time text ("12/13/2026 3:04:05 PM"; the date alone at midnight).
QString generalDateTime(const QDateTime &t);
