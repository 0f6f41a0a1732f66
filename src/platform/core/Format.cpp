/*
 * Turns stored or typed values into numbers and formats numbers and dates for display.
 * leadingNumberText pulls the leading number out of free text. storedNumber and storedUnits read
 * database values: native numbers directly, and text through ExactSum, so every reader rounds a
 * text figure the same way. formatMoney and formatNumber turn a value into integer ticks for
 * formatTicks, which applies a pattern of up to three semicolon-separated sections (positive,
 * negative, zero) through parseSection and render. The date helpers write ISO, M/d/yyyy and
 * MM/dd/yyyy forms, and read ISO or M/d/yyyy.
 */
#include "platform/core/Format.h"
#include "db/RowReader.h"
#include "platform/core/ExactSum.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
bool isSkippable(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}
} // namespace

QString leadingNumberText(const QString &text)
{
    // Spaces, tabs and line breaks anywhere are dropped first, so "1 2" reads 12 and "- 5" reads
    // -5.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isSkippable(c))
            s += c;
    int i = 0;
    QString out;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        out += s[i++];
    int digits = 0;
    // Only ASCII digits count, since isDigit also accepts digits of other scripts.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        out += s[i++];
        ++digits;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        QString frac;
        int j = i + 1;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128)
            frac += s[j++];
        // A point with no digit on either side is not taken, so "." and "-." give empty text,
        // while "5." keeps its point and ".5" is read.
        if (digits || !frac.isEmpty()) {
            out += QLatin1Char('.') + frac;
            digits += int(frac.size());
            i = j;
        }
    }
    // Text with no digit gives empty text, which leadingNumber reads as 0.
    if (!digits)
        return {};
    // A D exponent is read like E and written as "e", so "1.5D2" yields "1.5e2"; a marker with no
    // digits after it is left off, keeping the number before it.
    if (i < s.size()
        && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E') || s[i] == QLatin1Char('d') || s[i] == QLatin1Char('D'))) {
        int j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < s.size() && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+')))
            exp += s[j++];
        int expDigits = 0;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128) {
            exp += s[j++];
            ++expDigits;
        }
        if (expDigits)
            out += exp;
    }
    return out;
}

double leadingNumber(const QString &text)
{
    const QString t = leadingNumberText(text);
    // "12abc" gives 12; "abc" and "" give 0.
    return t.isEmpty() ? 0.0 : t.toDouble();
}

QString storedNumberText(QStringView text)
{
    QStringView word = text.trimmed();
    const bool negative = word.startsWith(u'-');
    if (negative || word.startsWith(u'+'))
        word = word.sliced(1);
    // Infinity and NaN words come back in a fixed spelling, so storedNumber can map them to the
    // double values instead of reading them as no number.
    if (word.compare(u"inf", Qt::CaseInsensitive) == 0 || word.compare(u"infinity", Qt::CaseInsensitive) == 0)
        return negative ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (word.compare(u"nan", Qt::CaseInsensitive) == 0)
        return QStringLiteral("nan");
    return leadingNumberText(text.toString());
}

double storedNumber(const QVariant &v)
{
    if (v.isNull())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return v.toDouble();
    default: break;
    }
    const QString t = v.toString();
    // A number as the server writes it ("12", "-0.5000") reads as it stands.
    bool plain = !t.isEmpty();
    for (qsizetype i = 0; plain && i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        plain = (c >= u'0' && c <= u'9') || c == u'.' || (i == 0 && c == u'-');
    }
    if (plain) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
    }
    // Any other text, such as " 12 kg" or "1,5", is read by its leading number (12 and 1).
    const QString number = storedNumberText(t);
    if (number.isEmpty())
        return 0.0;
    if (number == QLatin1String("inf") || number == QLatin1String("-inf"))
        return number.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                   : std::numeric_limits<double>::infinity();
    if (number == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    // Rounded once to whole ten-thousandths, as ExactSum::ofStoredText reads it: a double then
    // holds the figure every exact reader takes, however many digits the text carries.
    try {
        return double(ExactSum::fromText(number.toLatin1()).nearestTicks()) / double(ExactSum::kScale);
    } catch (const std::overflow_error &) {
        // A figure ExactSum refuses (more than 18 digits of whole ten-thousandths) is read as a
        // plain double instead.
        return number.toDouble();
    }
}

namespace {
// Whole units of a number a double holds, half away from zero; beyond what they hold, the
// nearest they hold (NaN as 0).
qint64 unitsOf(double d)
{
    if (std::isnan(d))
        return 0;
    // 9.2e18 lies just under the qint64 limit of about 9.22e18, so llround is called only where
    // the result fits.
    if (std::fabs(d) >= 9.2e18)
        return d < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return std::llround(d);
}
} // namespace

qint64 storedUnits(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return unitsOf(v.toDouble());
    default: break;
    }
    if (v.isNull())
        return 0;
    try {
        // Text is read exactly and rounded once, half away from zero: "2.5" gives 3 and "-2.5"
        // gives -3.
        return ExactSum::fromVariant(v).wholeUnits();
    } catch (const std::overflow_error &) {
        // Beyond what ExactSum holds, the double reading is clamped by unitsOf.
        return unitsOf(storedNumber(v));
    }
}

qint64 storedUnits(const db::RowReader &r, int column)
{
    // The column's storage type is read first, so integer and real columns skip any text
    // conversion.
    switch (r.type(column)) {
    case db::RowReader::Type::Null: return 0;
    case db::RowReader::Type::Integer: return r.integer(column);
    case db::RowReader::Type::Real: return unitsOf(r.real(column));
    default: return storedUnits(r.value(column));
    }
}

double storedNumber(const db::RowReader &r, int column)
{
    switch (r.type(column)) {
    case db::RowReader::Type::Null: return 0.0;
    case db::RowReader::Type::Integer: return double(r.integer(column));
    case db::RowReader::Type::Real: return r.real(column);
    default: return storedNumber(r.value(column));
    }
}

qint64 leadingInteger(const QString &text)
{
    const double v = leadingNumber(text);
    // Half away from zero: 2.5 gives 3 and -2.5 gives -3.
    return qint64(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

bool isNumeric(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    t.remove(QLatin1Char(','));
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

QString plainNumber(double value)
{
    // Whole values below 10^15 print without a point; others get ten decimals with trailing zeros
    // cut, so 2.5 gives "2.5" and 1e-11 gives "0".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString s = QString::number(value, 'f', 10);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString plainTextOrNothing(const std::optional<Money> &amount)
{
    return amount ? amount->toPlainText() : QString();
}

QString plainTextOrNothing(double measure)
{
    // An infinite or NaN measure gives empty text.
    return std::isfinite(measure) ? plainNumber(measure) : QString();
}

namespace {
// One section of a display pattern: the literal text before the first and after the last
// placeholder, and the digit counts that render pads or trims to.
struct Section {
    QString prefix, suffix;
    int minInt = 0;  // count of '0' in the integer part
    int minFrac = 0; // count of '0' in the fraction
    int maxFrac = 0; // count of '0' and '#' in the fraction
    bool grouping = false;
    bool hasPoint = false;
};

Section parseSection(const QString &p)
{
    Section s;
    int start = -1, end = -1;
    // Finds the span from the first to the last placeholder character (#, 0, comma, point);
    // anything outside it is literal prefix or suffix.
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (start < 0)
                start = i;
            end = i;
        }
    }
    // A section with no placeholder is kept whole as the prefix; render then appends only the
    // integer digits, and none for zero.
    if (start < 0) {
        s.prefix = p;
        return s;
    }
    s.prefix = p.left(start);
    s.suffix = p.mid(end + 1);
    bool frac = false;
    for (int i = start; i <= end; ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('.')) {
            frac = true;
            s.hasPoint = true;
        } else if (c == QLatin1Char(',')) {
            // A comma after the point is ignored; one before it turns on thousands grouping
            // wherever it stands.
            if (!frac)
                s.grouping = true;
        } else if (c == QLatin1Char('0')) {
            if (frac) {
                ++s.minFrac;
                ++s.maxFrac;
            } else {
                ++s.minInt;
            }
        } else if (c == QLatin1Char('#') && frac) {
            ++s.maxFrac;
        }
    }
    // A section of optional digits only ("$#,###.##") is a money column: it shows every
    // decimal it names and a digit before the point, so 12 reads "$12.00" and 0 "$0.00".
    if (s.hasPoint && s.minInt == 0 && s.minFrac == 0 && s.maxFrac > 0) {
        s.minInt = 1;
        s.minFrac = s.maxFrac;
    }
    return s;
}

// digits: the absolute value scaled by 10^maxFrac and rounded, as a decimal string.
QString render(const Section &s, const QString &digits)
{
    // formatTicks pads digits to at least maxFrac+1 characters, so this split always leaves an
    // integer part.
    QString intPart = digits.left(digits.size() - s.maxFrac);
    QString fracPart = digits.right(s.maxFrac);
    // Leading zeros are removed and then restored up to minInt: with ".00" the value 0.5 shows as
    // ".50", with "0.00" as "0.50".
    while (intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    while (intPart.size() < s.minInt)
        intPart.prepend(QLatin1Char('0'));
    // Optional fraction digits shed trailing zeros down to minFrac: with "0.0##" the value 1.2
    // comes as "1200" and shows "1.2".
    while (fracPart.size() > s.minFrac && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    if (s.grouping) {
        // Commas go every three digits counted from the right, so "1234567" becomes "1,234,567".
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    }
    QString out = s.prefix + intPart;
    if (s.hasPoint)
        out += QLatin1Char('.') + fracPart;
    return out + s.suffix;
}

QString formatTicks(__int128 ticks, int scaleDigits, const QString &pattern)
{
    // A section the pattern lacks falls back to the first.
    const QStringList sections = pattern.split(QLatin1Char(';'));
    const bool negative = ticks < 0;
    __int128 a = negative ? -ticks : ticks;
    Section pos = parseSection(sections.value(0));
    // With its own negative section the sign is left to that section's literal text; otherwise a
    // minus is added at the end.
    const bool ownNegative = negative && sections.size() > 1;
    Section s = ownNegative ? parseSection(sections.value(1)) : pos;
    // Scale to maxFrac decimals, rounding half away from zero.
    int shift = scaleDigits - s.maxFrac;
    if (shift > 0) {
        __int128 div = 1;
        for (int i = 0; i < shift; ++i)
            div *= 10;
        __int128 q = a / div, r = a % div;
        // Rounding works on the absolute value, so a half goes away from zero for either sign.
        if (2 * r >= div)
            ++q;
        a = q;
    } else {
        for (int i = 0; i < -shift; ++i)
            a *= 10;
    }
    QString digits;
    if (a == 0)
        digits = QStringLiteral("0");
    while (a > 0) {
        digits.prepend(QChar(char('0' + int(a % 10))));
        a /= 10;
    }
    // Padding keeps one integer digit: at two decimals, 0.05 is "5" and becomes "005".
    while (digits.size() < s.maxFrac + 1)
        digits.prepend(QLatin1Char('0'));
    // The zero section is chosen after rounding, so a value that rounds to zero at the decimals
    // shown, such as 0.001 at two, uses it.
    if (sections.size() > 2 && digits.count(QLatin1Char('0')) == digits.size())
        return render(parseSection(sections.value(2)), digits);
    QString out = render(s, digits);
    bool allZero = true;
    for (QChar c : digits)
        if (c != QLatin1Char('0'))
            allZero = false;
    // A negative value that rounds to zero gets no minus, so -0.001 with "0.00" shows "0.00".
    if (negative && !ownNegative && !allZero)
        out.prepend(QLatin1Char('-'));
    return out;
}
} // namespace

QString formatMoney(Money value, const QString &pattern)
{
    return formatTicks(value.ticks(), 4, pattern);
}

QString formatNumber(double value, const QString &pattern)
{
    // Eight decimals is beyond every pattern in use.
    const double scaled = value * 1e8;
    // Rounded half away from zero to whole hundred-millionths before the integer formatting.
    const __int128 ticks = (__int128)(scaled < 0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5));
    return formatTicks(ticks, 8, pattern);
}

QString isoDate(const QDate &d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QDate fromIsoDate(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    // Only the first ten characters are tried as an ISO date, so a date-time text yields its date;
    // failing that, the M/d/yyyy form is tried.
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("M/d/yyyy"));
    return d;
}

QString formatDateMDY(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QString shortDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("M/d/yyyy")) : QString();
}

QString isoDateTime(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QDateTime fromIsoDateTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString text = v.toString().trimmed();
    // The stored form with a space is tried first, then Qt's ISO form, then a bare ISO date at
    // midnight.
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            t = QDateTime(d, QTime(0, 0));
    }
    return t;
}

QString generalDateTime(const QDateTime &t)
{
    if (!t.isValid())
        return {};
    // Midnight counts as no time, so a date-only value shows its short date alone.
    if (t.time() == QTime(0, 0))
        return shortDate(t.date());
    // The English locale keeps the AM/PM marker the same whatever the system locale.
    return shortDate(t.date()) + QLatin1Char(' ') + QLocale(QLocale::English).toString(t.time(), QStringLiteral("h:mm:ss AP"));
}
