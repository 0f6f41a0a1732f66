#include "platform/core/NumberText.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>

namespace NumberText {

namespace {
// The box text without blanks, sign, parentheses and currency sign; nothing when those do not
// stand where a money box shows them.
std::optional<QString> withoutSign(const QString &text, bool &negative)
{
    QString t = text.trimmed();
    negative = false;
    // Parentheses mark a negative only when they wrap the whole trimmed text; "(5" keeps its
    // parenthesis and later fails the shape.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    // A sign inside parentheses is refused, so "(-5)" gives nothing. "-$-5" fails at the second
    // call because the first sign already made the text negative.
    auto takeSign = [&]() -> bool {
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
            if (negative)
                return false;
            negative = t.startsWith(QLatin1Char('-'));
            t = t.mid(1).trimmed();
        }
        return true;
    };
    if (!takeSign())
        return std::nullopt;
    if (t.startsWith(QLatin1Char('$'))) {
        t = t.mid(1).trimmed();
        if (!takeSign())
            return std::nullopt;
    }
    return t;
}

bool hasDigit(const QString &t)
{
    return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The box text reduced to "-1234.5" form, or nothing when it is not a number.
std::optional<QString> plainDecimal(const QString &text)
{
    bool negative = false;
    std::optional<QString> stripped = withoutSign(text, negative);
    if (!stripped)
        return std::nullopt;
    QString t = *stripped;
    // Commas may stand anywhere after the first digit ("1,2,3" passes). ".5" and "5." pass, while
    // a lone "." matches the shape but has no digit.
    static const QRegularExpression shape(QStringLiteral("^(\\d[\\d,]*)?(\\.\\d*)?$"));
    if (t.isEmpty() || !shape.match(t).hasMatch() || !hasDigit(t))
        return std::nullopt;
    t.remove(QLatin1Char(','));
    // Beyond this the fixed-point amount would overflow; no price or weight comes near it.
    if (t.indexOf(QLatin1Char('.')) > 13 || (!t.contains(QLatin1Char('.')) && t.size() > 13))
        return std::nullopt;
    return negative ? QLatin1Char('-') + t : t;
}

} // namespace

std::optional<Money> readAmount(const QString &text)
{
    const auto plain = plainDecimal(text);
    if (!plain)
        return std::nullopt;
    const Money m = Money::fromText(*plain);
    // plainDecimal admits up to thirteen whole digits, so this check is what limits readAmount:
    // "1000000000" is read and then refused here.
    if (!withinAmountLimit(m))
        return std::nullopt;
    return m;
}

std::optional<double> readMeasure(const QString &text)
{
    const auto plain = plainDecimal(text);
    if (!plain)
        return std::nullopt;
    bool ok = false;
    const double v = plain->toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<qint32> readWhole(const QString &text)
{
    // Whole numbers reach beyond the amount limit (up to 2,147,483,647).
    const auto plain = plainDecimal(text);
    if (!plain)
        return std::nullopt;
    // Read through Money so that "5.0000" counts as whole and "5.5" gives nothing. The fifth
    // decimal rounds first: "5.00001" reads as 5, while "5.00005" gives nothing.
    const Money amount = Money::fromText(*plain);
    if (amount.ticks() % Money::kScale != 0)
        return std::nullopt;
    const qint64 v = amount.ticks() / Money::kScale;
    // Thirteen whole digits fit in qint64 ticks, so the value is bounded only here.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}

bool isNumber(const QString &text)
{
    bool negative = false;
    const std::optional<QString> t = withoutSign(text, negative);
    if (!t || t->isEmpty())
        return false;
    static const QRegularExpression shape(QStringLiteral("^(\\d[\\d,]*)?(\\.\\d*)?([eE][+-]?\\d+)?$"));
    const QRegularExpressionMatch m = shape.match(*t);
    // The digit test looks at the mantissa alone, so "e5" matches the shape but is not a number.
    return m.hasMatch() && hasDigit(m.captured(1) + m.captured(2));
}

bool tooLarge(const QString &text, double limit)
{
    // Text that is no number gives false here, not true.
    if (!isNumber(text))
        return false;
    bool negative = false;
    QString t = withoutSign(text, negative).value_or(QString());
    t.remove(QLatin1Char(','));
    const QByteArray digits = t.toLatin1();
    double v = 0;
    // The sign is already stripped, so v is the magnitude. from_chars takes the exponent too.
    const std::from_chars_result r = std::from_chars(digits.constData(), digits.constData() + digits.size(), v);
    // Beyond the double range: too large, unless the exponent made it too small.
    if (r.ec == std::errc::result_out_of_range)
        return !t.contains(QLatin1String("e-"), Qt::CaseInsensitive);
    // With the default limit of 999999999.99, "1,000,000,000" reads as 1e9 and is too large.
    return !(std::fabs(v) <= limit);
}

QString tooLargeAmountText(const QString &caption)
{
    // These ranges match kLargestAmount and kLargestMeasure in NumberText.h.
    return QStringLiteral("%1 must be an amount from -999,999,999.99 to 999,999,999.99.").arg(caption);
}

QString tooLargeMeasureText(const QString &caption)
{
    return QStringLiteral("%1 must be a number from -9,999,999,999,999 to 9,999,999,999,999.").arg(caption);
}

QString tooLargeQuantityText()
{
    return QStringLiteral("Quantity is too large for this line.");
}

} // namespace NumberText
