/*
 * Implements Money's readings and arithmetic on a count of ten-thousandths (ticks). Each result
 * reaches fromTicks only after a checked step: the 64-bit helpers of Money.h, or 128-bit
 * intermediates narrowed here. A result outside int64 therefore calls outOfRange and throws
 * std::overflow_error instead of wrapping. Rounding is half away from zero, done by hand on
 * quotient and remainder because C++ integer division truncates toward zero. Text is read digit by
 * digit, and only exponent forms go through a double.
 */
#include "platform/core/Money.h"
#include "platform/core/Format.h"

#include <cmath>
#include <limits>

namespace {
// Brings a 128-bit product or quotient back to 64 bits, throwing rather than truncating.
std::int64_t narrow(__int128 v)
{
    if (v < std::numeric_limits<std::int64_t>::min() || v > std::numeric_limits<std::int64_t>::max())
        Money::outOfRange();
    return std::int64_t(v);
}

// Called here with a positive divisor only. For example, roundDiv(-150, 100) gives q = -1 and r =
// -50; since 2*50 >= 100, the result is -2.
std::int64_t roundDiv(std::int64_t value, std::int64_t divisor)
{
    // Half away from zero.
    const std::int64_t q = value / divisor;
    const std::int64_t r = value % divisor;
    if (2 * (r < 0 ? -r : r) >= divisor)
        return value < 0 ? q - 1 : q + 1;
    return q;
}
} // namespace

void Money::outOfRange()
{
    throw std::overflow_error("An amount is too large to be held (or is not a number); nothing was stored.");
}

Money Money::fromDouble(double value)
{
    // The value is scaled first and then rounded by hand, so 1.23456 becomes 12345.6 and then
    // 12346 ticks.
    const double scaled = value * double(kScale);
    const double rounded = scaled < 0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5);
    // 2^63 itself is out of range; NaN fails both comparisons.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        outOfRange();
    return fromTicks(std::int64_t(rounded));
}

Money Money::fromText(const QString &text)
{
    // Plain whole numbers (grid quantities) are read without building the number's text.
    if (!text.isEmpty() && text.size() <= 15) {
        const bool negative = text.at(0) == QLatin1Char('-');
        qsizetype i = negative ? 1 : 0;
        std::int64_t whole = 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                break;
            whole = whole * 10 + (c - u'0'); // at most 15 digits: no overflow yet
        }
        if (i == text.size() && text.size() > (negative ? 1 : 0))
            return fromTicks(checkedMul(negative ? -whole : whole, kScale));
    }
    // No leading number reads as a zero amount.
    const QString lead = leadingNumberText(text);
    if (lead.isEmpty())
        return {};
    // Exponent forms fall back to double reading.
    if (lead.contains(QLatin1Char('e'), Qt::CaseInsensitive) || lead.contains(QLatin1Char('d'), Qt::CaseInsensitive))
        return fromDouble(leadingNumber(text));
    bool negative = false;
    int i = 0;
    if (lead[0] == QLatin1Char('-') || lead[0] == QLatin1Char('+')) {
        negative = lead[0] == QLatin1Char('-');
        ++i;
    }
    std::int64_t whole = 0;
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    bool inFrac = false;
    // Digits past the fourth decimal are dropped, except the fifth, which decides the rounding.
    // "1.23456" gives whole 1, frac 2345 and roundUp, so 12346 ticks. The round-up is added to the
    // magnitude before the sign is applied, which keeps it away from zero.
    for (; i < lead.size(); ++i) {
        const QChar c = lead[i];
        if (c == QLatin1Char('.')) {
            inFrac = true;
            continue;
        }
        const int d = c.digitValue();
        if (!inFrac) {
            whole = checkedAdd(checkedMul(whole, 10), d);
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == 4) {
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    // Pads the fraction to four places, so ".5" holds frac 5 and becomes 5000.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    const std::int64_t ticks = checkedAdd(checkedMul(whole, kScale), frac + (roundUp ? 1 : 0));
    return fromTicks(negative ? -ticks : ticks);
}

Money Money::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return fromTicks(checkedMul(v.toLongLong(), kScale));
    case QMetaType::Double:
    case QMetaType::Float: return fromDouble(v.toDouble());
    default: return fromText(v.toString());
    }
}

std::int64_t Money::cents() const
{
    // For example, 12350 ticks (1.235) gives 124 cents.
    return roundDiv(m_ticks, 100);
}

// Builds the text from the magnitude and puts the minus sign back at the end. The fraction is
// zero-padded to four places and its trailing zeros are chopped, so -2500 ticks gives "-0.25".
QString Money::toPlainText() const
{
    const std::int64_t a = m_ticks < 0 ? -m_ticks : m_ticks;
    QString s = QString::number(a / kScale);
    std::int64_t frac = a % kScale;
    if (frac) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return m_ticks < 0 ? QLatin1Char('-') + s : s;
}

Money Money::times(double factor) const
{
    return fromDouble(toDouble() * factor);
}

// A product of two tick counts carries the scale twice, so it is divided by kScale once. For 2.5 ×
// 1.5: 25000 × 15000 = 375,000,000, divided by 10000 gives 37500 ticks, which is 3.75.
Money Money::times(Money factor) const
{
    // ticks * ticks / scale, in 128 bits to keep large amounts exact.
    const __int128 p = (__int128)m_ticks * factor.m_ticks;
    __int128 q = p / kScale;
    __int128 r = p % kScale;
    if (2 * (r < 0 ? -r : r) >= kScale)
        q += p < 0 ? -1 : 1;
    return fromTicks(narrow(q));
}

// The sign of the quotient depends on both signs, so the step away from zero is chosen from n and
// the denominator together. For 10000 ticks × 1/3: q = 3333, r = 1, so the result is 3333 ticks.
Money Money::scaled(std::int64_t numerator, std::int64_t denominator) const
{
    if (denominator == 0)
        return {};
    const __int128 n = (__int128)m_ticks * numerator;
    __int128 q = n / denominator;
    const __int128 r = n % denominator;
    const __int128 d = denominator < 0 ? -(__int128)denominator : denominator;
    if (2 * (r < 0 ? -r : r) >= d)
        q += ((n < 0) != (denominator < 0)) ? -1 : 1;
    return fromTicks(narrow(q));
}

// Dividing by denominator × 100 makes the quotient whole cents directly. For 1.00 × 1/3: d = 300,
// q = 33, r = 100, and 200 < 300, so the result is 33 cents.
Money Money::centsShare(std::int64_t numerator, std::int64_t denominator) const
{
    if (denominator == 0)
        return {};
    const __int128 n = (__int128)m_ticks * numerator;
    const __int128 d = (__int128)denominator * 100;
    __int128 q = n / d;
    const __int128 r = n % d;
    const __int128 ad = d < 0 ? -d : d;
    if (2 * (r < 0 ? -r : r) >= ad)
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return fromCents(narrow(q));
}

// The numerator is scaled by kScale so the quotient stays in ticks. For 1.00 / 3.00: 100,000,000 /
// 30000 gives q = 3333, r = 10000, and 20000 < 30000, so the result is 0.3333.
Money Money::dividedBy(Money divisor) const
{
    if (divisor.m_ticks == 0)
        return {};
    const __int128 n = (__int128)m_ticks * kScale;
    __int128 q = n / divisor.m_ticks;
    __int128 r = n % divisor.m_ticks;
    const __int128 d = divisor.m_ticks < 0 ? -(__int128)divisor.m_ticks : divisor.m_ticks;
    if (2 * (r < 0 ? -r : r) >= d)
        q += ((n < 0) != (divisor.m_ticks < 0)) ? -1 : 1;
    return fromTicks(narrow(q));
}
