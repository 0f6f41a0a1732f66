#include "platform/core/ExactSum.h"
#include "platform/core/Format.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

[[noreturn]] void outOfRange()
{
    throw std::overflow_error("A quantity is too large to be held; nothing was stored.");
}

std::int64_t add(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out))
        outOfRange();
    return out;
}

// 1 - 0.digits, for digits without trailing zeros (not all zero): again without trailing zeros.
QByteArray complement(const QByteArray &digits)
{
    QByteArray out(digits.size(), '0');
    const qsizetype last = digits.size() - 1;
    for (qsizetype i = 0; i < last; ++i)
        out[i] = char('9' - (digits.at(i) - '0'));
    out[last] = char('0' + 10 - (digits.at(last) - '0'));
    return out;
}

void dropTrailingZeros(QByteArray &digits)
{
    qsizetype n = digits.size();
    while (n > 0 && digits.at(n - 1) == '0')
        --n;
    digits.truncate(n);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

ExactSum ExactSum::ofTicks(std::int64_t ticks)
{
    ExactSum s;
    s.m_ticks = ticks;
    return s;
}

ExactSum ExactSum::ofUnits(std::int64_t units)
{
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(units, kScale, &ticks))
        outOfRange();
    return ofTicks(ticks);
}

ExactSum ExactSum::fromText(QByteArrayView text, int shift)
{
    text = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < text.size() && text.at(i) == '-';
    if (i < text.size() && (text.at(i) == '-' || text.at(i) == '+'))
        ++i;
    // The digits, and the power of ten of the last one.
    QByteArray digits;
    qint64 power = shift;
    bool point = false, any = false;
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (isDigit(c)) {
            any = true;
            if (!digits.isEmpty() || c != '0')
                digits += c;
            if (point)
                --power;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) {
        // Infinity and NaN, as the server writes them and as a double reads them, are numbers
        // no figure holds (SpokenForLines::holds reads them so): never 0.
        const QByteArray word = text.sliced(i).toByteArray().toLower();
        if (word == "inf" || word == "infinity" || word == "nan")
            outOfRange();
        return {};
    }
    if (i < text.size() && (text.at(i) == 'e' || text.at(i) == 'E')) {
        QByteArrayView e = text.sliced(i + 1);
        const bool negativeExponent = e.startsWith('-');
        if (negativeExponent || e.startsWith('+'))
            e = e.sliced(1);
        if (e.isEmpty() || !std::all_of(e.begin(), e.end(), isDigit))
            return {};
        while (e.size() > 1 && e.front() == '0')
            e = e.sliced(1);
        // Past 100,000 (however many digits): a power no quantity has.
        bool ok = false;
        const qint64 magnitude = e.size() > 9 ? 0 : e.toByteArray().toLongLong(&ok);
        const bool huge = !ok || magnitude > 100000;
        if (huge && !negativeExponent && !digits.isEmpty())
            outOfRange();
        if (huge)
            return {};
        const qint64 exponent = negativeExponent ? -magnitude : magnitude;
        power += exponent;
    } else if (i < text.size()) {
        return {};
    }
    // The whole ten-thousandths and the digits below them.
    QByteArray whole, below;
    if (power >= 0) {
        whole = digits + QByteArray(qsizetype(digits.isEmpty() ? 0 : power), '0');
    } else {
        const qsizetype wholeDigits = digits.size() + qsizetype(power);
        if (wholeDigits > 0) {
            whole = digits.left(wholeDigits);
            below = digits.mid(wholeDigits);
        } else {
            below = QByteArray(-wholeDigits, '0') + digits;
        }
    }
    dropTrailingZeros(below);
    if (whole.size() > 18)
        outOfRange();
    ExactSum s;
    s.m_ticks = whole.isEmpty() ? 0 : whole.toLongLong();
    s.m_below = below;
    return negative ? -s : s;
}

ExactSum ExactSum::ofStoredText(QStringView text)
{
    // A number as the server writes one ("12", "-0.5000") is its own leading number.
    bool plain = false, point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            plain = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else if (i != 0 || c != u'-') {
            plain = false;
            break;
        }
    }
    if (plain)
        return fromText(text.toLatin1());
    return ofTicks(fromText(storedNumberText(text).toLatin1()).nearestTicks());
}

ExactSum ExactSum::ofDouble(double value)
{
    if (!std::isfinite(value))
        outOfRange();
    // Most quantities have four decimals or fewer: then the double is the one nearest such a
    // number of ten-thousandths, which is also its shortest decimal.
    const double ticks = value * double(kScale);
    if (std::fabs(ticks) < 1e15) {
        const double nearest = std::nearbyint(ticks);
        if (nearest / double(kScale) == value)
            return ofTicks(std::int64_t(nearest));
    }
    return fromText(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

ExactSum ExactSum::fromVariant(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return ofDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: return ofUnits(v.toLongLong());
    case QMetaType::QByteArray: return ofStoredText(QString::fromUtf8(v.toByteArray()));
    default: return ofStoredText(v.toString());
    }
}

ExactSum &ExactSum::operator+=(const ExactSum &o)
{
    m_ticks = add(m_ticks, o.m_ticks);
    if (o.m_below.isEmpty())
        return *this;
    const qsizetype n = std::max(m_below.size(), o.m_below.size());
    QByteArray a = m_below.leftJustified(n, '0'), b = o.m_below.leftJustified(n, '0');
    int carry = 0;
    for (qsizetype i = n - 1; i >= 0; --i) {
        const int d = (a.at(i) - '0') + (b.at(i) - '0') + carry;
        a[i] = char('0' + d % 10);
        carry = d / 10;
    }
    if (carry)
        m_ticks = add(m_ticks, 1);
    dropTrailingZeros(a);
    m_below = a;
    return *this;
}

ExactSum ExactSum::operator-() const
{
    ExactSum s;
    if (m_below.isEmpty()) {
        s.m_ticks = add(0, -m_ticks);
        return s;
    }
    s.m_ticks = add(-m_ticks, -1);
    s.m_below = complement(m_below);
    return s;
}

std::int64_t ExactSum::wholeUnits() const
{
    constexpr std::int64_t half = kScale / 2;
    if (m_ticks >= 0)
        return add(m_ticks, half) / kScale;
    // Below zero: a part below a ten-thousandth takes the value nearer zero, so that an exact half
    // alone goes away from it.
    const std::int64_t beyond = add(half, -m_ticks);
    return -((m_below.isEmpty() ? beyond : beyond - 1) / kScale);
}

std::int64_t ExactSum::nearestTicks() const
{
    if (m_below.isEmpty())
        return m_ticks;
    // The part below is 0.m_below of a tick above m_ticks: up from a half (half away from zero
    // above zero); below zero away from zero is down, so only a part beyond a half goes up.
    const bool half = m_below.at(0) >= '5';
    const bool beyondHalf = half && m_below != "5";
    return (m_ticks >= 0 ? half : beyondHalf) ? add(m_ticks, 1) : m_ticks;
}

QByteArray ExactSum::toText(int shift) const
{
    const bool negative = m_ticks < 0;
    QByteArray whole, below = m_below;
    if (!negative) {
        whole = QByteArray::number(m_ticks);
    } else if (below.isEmpty()) {
        whole = QByteArray::number(-m_ticks);
    } else {
        whole = QByteArray::number(-(m_ticks + 1));
        below = complement(below);
    }
    // The point moved `shift` places to the left.
    if (whole.size() <= shift)
        whole = QByteArray(shift - whole.size() + 1, '0') + whole;
    below = whole.right(shift) + below;
    whole.chop(shift);
    dropTrailingZeros(below);
    QByteArray out = negative ? QByteArrayLiteral("-") : QByteArray();
    out += whole;
    if (!below.isEmpty())
        out += '.' + below;
    return out;
}

QVariant ExactSum::ticksVariant() const
{
    if (m_below.isEmpty())
        return QVariant(qint64(m_ticks));
    return QVariant(QString::fromLatin1(toText(0)));
}
