#pragma once
// Fixed-point money: four decimals, like a currency type. Never summed in binary floating point.
// A value it cannot hold (beyond about 922 trillion, not a number, infinite) is refused with a
// std::overflow_error rather than wrapped: the caller's handler shows it and nothing is stored.

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <type_traits>

class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromTicks(std::int64_t ticks)
    {
        Money m;
        m.m_ticks = ticks;
        return m;
    }
    static constexpr Money fromCents(std::int64_t cents) { return fromTicks(checkedMul(cents, 100)); }
    static Money fromDouble(double value); // rounded half away from zero to 4 decimals
    // Exact decimal reading by the leading-number rule ("12.345abc" -> 12.345, "x" -> 0).
    static Money fromText(const QString &text);
    // A database value: numbers exactly, text by the leading-number rule, null as 0.
    static Money fromVariant(const QVariant &v);

    std::int64_t ticks() const { return m_ticks; }
    double toDouble() const { return double(m_ticks) / double(kScale); }
    // Rounded half away from zero to whole cents.
    std::int64_t cents() const;
    Money roundedToCents() const { return fromCents(cents()); }
    // Plain decimal text ("1234.5", "-0.25", "3").
    QString toPlainText() const;
    // For binding: the value as a double with at most four decimals.
    QVariant toVariant() const { return QVariant(toDouble()); }

    Money operator+(Money o) const { return fromTicks(checkedAdd(m_ticks, o.m_ticks)); }
    Money operator-(Money o) const { return fromTicks(checkedSub(m_ticks, o.m_ticks)); }
    Money operator-() const { return fromTicks(checkedSub(0, m_ticks)); }
    Money &operator+=(Money o)
    {
        m_ticks = checkedAdd(m_ticks, o.m_ticks);
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_ticks = checkedSub(m_ticks, o.m_ticks);
        return *this;
    }
    Money operator*(std::int64_t n) const { return fromTicks(checkedMul(m_ticks, n)); }
    // Times a quantity or rate given as a decimal, rounded half away from zero to 4 decimals.
    Money times(double factor) const;
    Money times(Money factor) const;
    Money dividedBy(Money divisor) const; // 0 when the divisor is 0
    // This amount times numerator / denominator, exactly, then rounded half away from zero to 4
    // decimals: a share of an extension, with no price each rounded on the way (0 when the
    // denominator is 0).
    Money scaled(std::int64_t numerator, std::int64_t denominator) const;
    // The same share rounded once, half away from zero, to whole cents: the part of an amount in
    // cents that some of its units take, so that the parts and the rest add up to it exactly.
    Money centsShare(std::int64_t numerator, std::int64_t denominator) const;

    bool isZero() const { return m_ticks == 0; }
    // Amounts are compared in cents.
    bool sameCents(Money o) const { return cents() == o.cents(); }
    auto operator<=>(const Money &o) const = default;

    // Thrown for a value Money cannot hold.
    [[noreturn]] static void outOfRange();
    // What the calculation gives, or nothing when an amount it meets cannot be held: for what a
    // window computes while the user types, which shows nothing then rather than throw.
    template <class Calculation> static auto held(Calculation &&calculation)
        -> std::optional<std::decay_t<decltype(calculation())>>
    {
        try {
            return calculation();
        } catch (const std::overflow_error &) {
            return std::nullopt;
        }
    }

private:
    static constexpr std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r))
            outOfRange();
        return r;
    }
    static constexpr std::int64_t checkedSub(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            outOfRange();
        return r;
    }
    static constexpr std::int64_t checkedMul(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r))
            outOfRange();
        return r;
    }

    std::int64_t m_ticks = 0;
};
