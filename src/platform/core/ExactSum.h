#pragma once
// A sum of quantities kept exact, in ten-thousandths of a unit: the whole ten-thousandths and the
// digits below them, however many. A quantity has the decimals it was typed or stored with; a
// stock figure is such a sum rounded once to whole units. A value beyond about 922 trillion
// units is refused with a std::overflow_error.

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>
#include <cstdint>

class ExactSum {
public:
    static constexpr std::int64_t kScale = 10000; // ten-thousandths a unit

    ExactSum() = default;
    static ExactSum ofTicks(std::int64_t ticks);
    static ExactSum ofUnits(std::int64_t units);
    // A decimal number written out ("-12.345678", "3", "1e-05"), in units, or with `shift` 0 in
    // ten-thousandths. Text that is no number ("", "abc") is 0; infinity and NaN ("inf",
    // "-Infinity", "NaN") are beyond what is held (std::overflow_error), as a double's are.
    static ExactSum fromText(QByteArrayView text, int shift = 4);
    // A quantity stored as text, read as storedNumber reads it: a number as the server writes one
    // exactly; other text (an older build's, on the file) as its leading number rounded once, half
    // away from zero, to whole ten-thousandths, so that a double holds it and every reader, exact
    // or not, takes the same figure of it.
    static ExactSum ofStoredText(QStringView text);
    // A double as the database holds it: its shortest decimal that reads back as the same
    // number, which is what the engines are given of it (db::dialect::serverText) and what the
    // file keeps.
    static ExactSum ofDouble(double value);
    // A stored or bound value: a number as above, text as ofStoredText, empty as 0.
    static ExactSum fromVariant(const QVariant &v);

    ExactSum &operator+=(const ExactSum &o);
    ExactSum &operator-=(const ExactSum &o) { return *this += -o; }
    ExactSum operator+(const ExactSum &o) const { return ExactSum(*this) += o; }
    ExactSum operator-(const ExactSum &o) const { return ExactSum(*this) += -o; }
    ExactSum operator-() const;
    bool operator==(const ExactSum &o) const = default;
    bool isZero() const { return m_ticks == 0 && m_below.isEmpty(); }

    // Rounded once, half away from zero, to whole units.
    std::int64_t wholeUnits() const;
    // Rounded once, half away from zero, to whole ten-thousandths.
    std::int64_t nearestTicks() const;
    // The value written out exactly, in units, or with `shift` 0 in ten-thousandths ("-0.00015").
    QByteArray toText(int shift = 4) const;
    // For binding a figure in ten-thousandths: a whole number where it is one, else its text.
    QVariant ticksVariant() const;

private:
    std::int64_t m_ticks = 0; // the whole ten-thousandths at or below the value
    QByteArray m_below;       // the digits of the part below them (0 <= it < 1), without trailing zeros
};
