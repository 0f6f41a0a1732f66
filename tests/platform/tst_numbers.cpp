// The leading-number rule, the display formats and the money type.
#include "platform/core/ExactSum.h"
#include "platform/core/Format.h"
#include "platform/core/Money.h"
#include "platform/core/NumberText.h"

#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

// Checks, through Qt Test data tables, how text becomes numbers and money and how both are shown.
// It covers the leading-number reading, the stored-quantity reading that storedNumber and ExactSum
// must agree on, display patterns for Money and for a double, Money's exact arithmetic and its
// refusals, the amount box's limit, and date strings. Each data function adds named rows whose
// columns the matching slot fetches by name, so the names and types must match. This declaration
// lets a std::function returning Money be a column, so each overflowing case runs only in the test
// slot.
Q_DECLARE_METATYPE(std::function<Money()>)

class tst_numbers : public QObject {
    Q_OBJECT
private slots:
    // Blanks are skipped anywhere. Reading stops at the first character that cannot continue a
    // number. Text with no number, including empty text or a lone point, reads as zero.
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12" << 12.0;
        QTest::newRow("decimal") << "12.50" << 12.5;
        QTest::newRow("blanks anywhere") << " 1 2\t3\n" << 123.0;
        QTest::newRow("letters end it") << "7abc" << 7.0;
        // A comma is not taken as grouping, so "1,234.5" stops right after the 1.
        QTest::newRow("comma ends it") << "1,234.5" << 1.0;
        // A currency sign before the digits gives zero, not 5; only a minus sign may lead.
        QTest::newRow("currency sign") << "$5" << 0.0;
        QTest::newRow("negative") << "-3.25x" << -3.25;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        // An exponent written with e is read in, so "1e3" gives 1000.
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("lone point") << "." << 0.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // The global qualifier reaches the free function, which this slot of the same name would
        // otherwise hide.
        QCOMPARE(::leadingNumber(text), value);
    }

    // A quantity as stored (text an older build left in the file's column among them) has one
    // reading: as a number (storedNumber, the windows and saves) and exactly (ExactSum, the
    // rebuild's sums), "beyond" where no figure holds it.
    void storedQuantityOneReading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("number");
        // ExactSum's text, or "beyond" where it throws.
        QTest::addColumn<QString>("exactly");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("a unit after it") << "12 units" << 12.0 << "12";
        QTest::newRow("a fraction, letters straight after") << "2.5kg" << 2.5 << "2.5";
        QTest::newRow("blanks inside") << "1 000" << 1000.0 << "1000";
        QTest::newRow("a second point ends it") << "1.2.3" << 1.2 << "1.2";
        // A d also marks an exponent, so "2.5d1" is 2.5 times ten in both readings.
        QTest::newRow("an exponent written with d") << "2.5d1" << 25.0 << "25";
        // Text with more digits than a double keeps: both read it to whole ten-thousandths, so
        // that each rounds it to the same figure.
        QTest::newRow("more digits than a double keeps") << "0.12344999999999999999 x" << 0.1234 << "0.1234";
        // At four decimals 2.49999999999999999 rounds up to 2.5, since the digit after the fourth
        // is a 9.
        QTest::newRow("just below a half, many digits") << "2.49999999999999999 units" << 2.5 << "2.5";
        // An exact half of a ten-thousandth rounds away from zero, to -0.0001 rather than zero.
        QTest::newRow("a half of a ten-thousandth below zero") << "-0.00005 x" << -0.0001 << "-0.0001";
        QTest::newRow("just below that half") << "-0.000049999 x" << 0.0 << "0";
        // Only a whole infinity word counts. "info" reads as no number at all, so the 3 after it
        // is never reached.
        QTest::newRow("a word that begins like infinity") << "info 3" << 0.0 << "0";
        // Infinities give a signed infinite double, but ExactSum refuses them.
        QTest::newRow("minus infinity") << "-inf" << -inf << "beyond";
        QTest::newRow("the server's infinity") << "Infinity" << inf << "beyond";
        // An exponent too large for a double gives infinity, even one whose digits overflow any
        // integer, never a wrapped value.
        QTest::newRow("an exponent no double holds") << "1e400 units" << inf << "beyond";
        QTest::newRow("an exponent of many digits") << "1e99999999999999999999" << inf << "beyond";
        // An exponent too small for a double gives zero in both readings.
        QTest::newRow("a tiny one of many digits") << "1e-99999999999999999999" << 0.0 << "0";
    }
    void storedQuantityOneReading()
    {
        QFETCH(QString, stored);
        QFETCH(double, number);
        QFETCH(QString, exactly);
        QCOMPARE(storedNumber(QVariant(stored)), number);
        QString exact;
        // ExactSum signals a value no figure holds by throwing std::overflow_error. It becomes
        // "beyond" here, so one column covers both outcomes.
        try {
            exact = QString::fromLatin1(ExactSum::fromVariant(QVariant(stored)).toText());
        } catch (const std::overflow_error &) {
            exact = QStringLiteral("beyond");
        }
        QCOMPARE(exact, exactly);
    }

    // formats() checks each row twice, once through Money and once through a double, so both paths
    // must give identical text. The part after a semicolon is the pattern for negatives.
    void formats_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        QTest::newRow("standard") << "1234.5"
                                  << "#,##0.00"
                                  << "1,234.50";
        QTest::newRow("standard zero") << "0"
                                       << "#,##0.00"
                                       << "0.00";
        QTest::newRow("standard negative") << "-1234567.891"
                                           << "#,##0.00"
                                           << "-1,234,567.89";
        QTest::newRow("standard rounds half away") << "2.345"
                                                   << "#,##0.00"
                                                   << "2.35";
        QTest::newRow("standard rounds negative half away") << "-2.345"
                                                            << "#,##0.00"
                                                            << "-2.35";
        // Even with # after the point, the grid patterns pad to two decimals: 12 shows as "$12.00"
        // and zero as "$0.00".
        QTest::newRow("grid money") << "1234.5"
                                    << "$#,###.##"
                                    << "$1,234.50";
        QTest::newRow("grid money cents") << "19.99"
                                          << "$#,###.##"
                                          << "$19.99";
        QTest::newRow("grid money whole") << "12"
                                          << "$#,###.##"
                                          << "$12.00";
        QTest::newRow("grid money zero") << "0"
                                         << "$#,###.##"
                                         << "$0.00";
        // 0.004 rounds down to no cents, and nothing marks the lost fraction.
        QTest::newRow("grid money below a cent") << "0.004"
                                                 << "$#,###.##"
                                                 << "$0.00";
        // Without a negative section, the minus sign goes before the currency sign.
        QTest::newRow("grid money negative") << "-3"
                                             << "$#,###.##"
                                             << "-$3.00";
        QTest::newRow("grid money negative cents") << "-0.5"
                                                   << "$#,###.##"
                                                   << "-$0.50";
        QTest::newRow("grid weight") << "1234.567"
                                     << "#,###.##"
                                     << "1,234.57";
        QTest::newRow("grid weight zero") << "0"
                                          << "#,###.##"
                                          << "0.00";
        QTest::newRow("grid weight tenths") << "12.5"
                                            << "#,###.##"
                                            << "12.50";
        // The "0" pattern shows whole numbers: 12.5 rounds half away from zero to 13.
        QTest::newRow("whole number") << "12.5"
                                      << "0"
                                      << "13";
        // The negative section's parentheses take the place of the minus sign.
        QTest::newRow("parentheses negative") << "-12.5"
                                              << "$#,##0.00;($#,##0.00)"
                                              << "($12.50)";
        QTest::newRow("parentheses positive") << "12.5"
                                              << "$#,##0.00;($#,##0.00)"
                                              << "$12.50";
    }
    void formats()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        QCOMPARE(formatMoney(Money::fromText(value), pattern), shown);
        QCOMPARE(formatNumber(value.toDouble(), pattern), shown);
    }

    void moneyIsExact()
    {
        // Ten additions of 0.10 make exactly 100 cents, with no drift.
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += Money::fromText(QStringLiteral("0.10"));
        QCOMPARE(sum, Money::fromCents(100));
        QVERIFY((Money::fromText(QStringLiteral("0.10")) + Money::fromText(QStringLiteral("0.20")))
                    .sameCents(Money::fromText(QStringLiteral("0.30"))));
        // cents() rounds half away from zero on both signs: 2.005 gives 201 and -2.005 gives -201.
        QCOMPARE(Money::fromText(QStringLiteral("2.005")).cents(), 201);
        QCOMPARE(Money::fromText(QStringLiteral("-2.005")).cents(), -201);
        // fromText reads by the leading-number rule and keeps more than cents. toPlainText drops
        // trailing zeros.
        QCOMPARE(Money::fromText(QStringLiteral("12.5abc")).toPlainText(), QStringLiteral("12.5"));
        // Whole numbers read the same on their short path.
        QCOMPARE(Money::fromText(QStringLiteral("-12")).toPlainText(), QStringLiteral("-12"));
        // Leading zeros go, a lone minus sign is zero, and blanks are skipped even between digits.
        QCOMPARE(Money::fromText(QStringLiteral("007")).toPlainText(), QStringLiteral("7"));
        QCOMPARE(Money::fromText(QStringLiteral("-")).toPlainText(), QStringLiteral("0"));
        QCOMPARE(Money::fromText(QStringLiteral("12 ")).toPlainText(), QStringLiteral("12"));
        QCOMPARE(Money::fromText(QStringLiteral("1 2")).toPlainText(), QStringLiteral("12"));
        // A double 0.3 comes back as 0.3, not as its binary expansion.
        QCOMPARE(Money::fromVariant(QVariant(0.3)).toPlainText(), QStringLiteral("0.3"));
        // times gives 3 times 1.15 as exactly 3.45. dividedBy gives 10 over 4 as 2.5, and dividing
        // by zero Money gives zero rather than throwing.
        QCOMPARE(Money::fromText(QStringLiteral("3")).times(Money::fromText(QStringLiteral("1.15"))).toPlainText(),
            QStringLiteral("3.45"));
        QCOMPARE(Money::fromText(QStringLiteral("10")).dividedBy(Money::fromText(QStringLiteral("4"))).toPlainText(),
            QStringLiteral("2.5"));
        QCOMPARE(Money::fromText(QStringLiteral("10")).dividedBy(Money()), Money());
        // A share of an extension: exact to the last tick, rounded half away from zero, and all of
        // it (or its negative) back whole.
        const Money ext = Money::fromText(QStringLiteral("35"));
        // scaled(n, d) is the amount times n over d, kept to four decimals. 35 times 2 over 3 is
        // 23.33333, shown as 23.3333. 35 times -1 over 3 is -11.66666, which rounds away from zero
        // to -11.6667.
        QCOMPARE(ext.scaled(2, 3).toPlainText(), QStringLiteral("23.3333"));
        QCOMPARE(ext.scaled(-1, 3).toPlainText(), QStringLiteral("-11.6667"));
        QCOMPARE(ext.scaled(-3, 3), -ext);
        // Half of one tick rounds away from zero to a whole tick, on either sign.
        QCOMPARE(Money::fromTicks(1).scaled(1, 2), Money::fromTicks(1));
        QCOMPARE(Money::fromTicks(-1).scaled(1, 2), Money::fromTicks(-1));
        // At the largest tick count, 3 over 3 returns it unchanged, so multiplying by n must not
        // overflow before dividing by d.
        QCOMPARE(Money::fromTicks(std::numeric_limits<std::int64_t>::max()).scaled(3, 3).ticks(),
            std::numeric_limits<std::int64_t>::max());
        // A zero denominator gives zero Money instead of failing.
        QCOMPARE(ext.scaled(1, 0), Money());
        // The same share in whole cents, rounded once (not to four decimals first).
        QCOMPARE(Money::fromText(QStringLiteral("40.10")).centsShare(1, 2).toPlainText(), QStringLiteral("20.05"));
        QCOMPARE(Money::fromText(QStringLiteral("30.02")).centsShare(-1, 3).toPlainText(), QStringLiteral("-10.01"));
        // 0.0099 over 2 is 0.00495, which rounds to no cents. Rounding to cents first would give
        // 0.01, then 0.005, then 0.01 again.
        QCOMPARE(Money::fromText(QStringLiteral("0.0099")).centsShare(1, 2), Money());
        // -0.01 over 2 is -0.005, which rounds away from zero to -0.01.
        QCOMPARE(Money::fromText(QStringLiteral("-0.01")).centsShare(1, 2).toPlainText(), QStringLiteral("-0.01"));
        QCOMPARE(ext.centsShare(3, 3), ext);
        QCOMPARE(ext.centsShare(1, 0), Money());
    }

    // What Money cannot hold is refused, never wrapped; what a money box takes stops at
    // 999,999,999.99 either way.
    void moneyRefusesWhatItCannotHold_data()
    {
        QTest::addColumn<std::function<Money()>>("make");
        // big is five ticks below the int64 maximum, so adding or subtracting one cent must
        // overflow.
        const Money big = Money::fromTicks(std::numeric_limits<std::int64_t>::max() - 5);
        QTest::newRow("fifteen nines and four decimals") << std::function<Money()>([] {
            // Fifteen digits before the point are more than Money holds, so the text is refused
            // rather than cut.
            return Money::fromText(QStringLiteral("999999999999999"));
        });
        QTest::newRow("twenty digits")
            << std::function<Money()>([] { return Money::fromText(QStringLiteral("12345678901234567890.5")); });
        QTest::newRow("exponent text") << std::function<Money()>([] { return Money::fromText(QStringLiteral("1e308")); });
        // NaN and infinite doubles are refused the same way as values too large.
        QTest::newRow("NaN") << std::function<Money()>([] { return Money::fromDouble(std::nan("")); });
        QTest::newRow("infinity") << std::function<Money()>([] { return Money::fromDouble(-HUGE_VAL); });
        QTest::newRow("a sum") << std::function<Money()>([big] { return big + Money::fromCents(1); });
        QTest::newRow("a difference") << std::function<Money()>([big] { return -big - Money::fromCents(1); });
        // 100,000,000,000 cents times a million is 10^17 cents.
        QTest::newRow("a product") << std::function<Money()>([] { return Money::fromCents(100'000'000'000) * 1'000'000; });
        QTest::newRow("times a rate") << std::function<Money()>([big] { return big.times(2.0); });
        QTest::newRow("times an amount") << std::function<Money()>([big] { return big.times(Money::fromCents(200)); });
    }
    void moneyRefusesWhatItCannotHold()
    {
        QFETCH(std::function<Money()>, make);
        // make() runs only here, inside the check that expects overflow_error.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, make());
    }

    // What an amount box reads, and, for what it refuses, whether that is a number too large
    // (answered as such) or a text that is no number.
    void amountLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read"); // empty: refused
        QTest::addColumn<bool>("tooLarge");
        // Grouping commas, a currency sign and parentheses for negatives are accepted.
        // 999,999,999.99 is the limit on either side of zero.
        QTest::newRow("largest") << "999,999,999.99"
                                 << "999999999.99" << false;
        QTest::newRow("largest negative") << "($999,999,999.99)"
                                          << "-999999999.99" << false;
        // One cent past the limit reads as nothing and is flagged too large.
        QTest::newRow("a cent more") << "1000000000.00"
                                     << "" << true;
        QTest::newRow("a billion negative") << "-1,000,000,000"
                                            << "" << true;
        QTest::newRow("fourteen nines") << "99999999999999"
                                        << "" << true;
        QTest::newRow("fifteen nines") << "999999999999999"
                                       << "" << true;
        // Three hundred digits are flagged too large, never wrapped.
        QTest::newRow("three hundred nines") << QString(300, QLatin1Char('9')) << "" << true;
        QTest::newRow("exponent") << "1e308"
                                  << "" << true;
        // An exponent beyond any double still counts as too large, not as a non-number.
        QTest::newRow("exponent beyond a double") << "-$1E999"
                                                  << "" << true;
        // Small exponents are refused but are not flagged too large, even below what a double
        // holds.
        QTest::newRow("small exponent") << "1e-5"
                                        << "" << false;
        QTest::newRow("tiny beyond a double") << "1e-999"
                                              << "" << false;
        QTest::newRow("NaN") << "NaN"
                             << "" << false;
        QTest::newRow("infinity") << "inf"
                                  << "" << false;
        QTest::newRow("letters") << "abc"
                                 << "" << false;
        // Unlike leadingNumber, the box refuses trailing letters instead of reading 12.
        QTest::newRow("trailing letters") << "12x"
                                          << "" << false;
        QTest::newRow("exponent without digits") << "e5"
                                                 << "" << false;
    }
    void amountLimit()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        // readAmount gives an empty optional for any refusal, and that is compared with an empty
        // string.
        const std::optional<Money> m = NumberText::readAmount(text);
        QCOMPARE(m ? m->toPlainText() : QString(), read);
        // QTEST compares the result with the row's tooLarge column.
        QTEST(NumberText::tooLarge(text), "tooLarge");
    }

    void dates()
    {
        // A day and month below ten show the difference between the two formats: formatDateMDY
        // pads them to two digits, shortDate does not.
        const QDate d(2026, 3, 7);
        QCOMPARE(formatDateMDY(d), QStringLiteral("03/07/2026"));
        QCOMPARE(shortDate(d), QStringLiteral("3/7/2026"));
        // isoDate and fromIsoDate round-trip a date, and a null QVariant gives an invalid QDate.
        QCOMPARE(fromIsoDate(isoDate(d)), d);
        QCOMPARE(fromIsoDate(QVariant()), QDate());
    }
};

// The generated main creates no application object, so nothing tested here may need one.
QTEST_APPLESS_MAIN(tst_numbers)
#include "tst_numbers.moc"
