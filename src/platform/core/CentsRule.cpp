/*
 * Computes order figures in Money and rounds to cents once at the end, and recognises totals that
 * earlier builds stored with other rounding. orderTotal and the first check of
 * storedRoundingOfTotal share totalToFourDecimals. The second check redoes the formula in 128-bit
 * integers at 10^-16 of a unit, so nothing is rounded before the comparison. checkedAdd and
 * checkedMul report overflow through Money::outOfRange.
 */
#include "platform/core/CentsRule.h"

namespace {

// The total to four decimals, before its rounding to cents.
Money totalToFourDecimals(Money subTotal, Money freight, Money misc, double discountPercent, double taxPercent)
{
    const Money beforeTax = misc + freight + subTotal - subTotal.times(discountPercent / 100.0);
    return beforeTax.times(taxPercent / 100.0 + 1.0);
}

__int128 checkedMul(__int128 a, __int128 b)
{
    __int128 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        Money::outOfRange();
    return r;
}

__int128 checkedAdd(__int128 a, __int128 b)
{
    __int128 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        Money::outOfRange();
    return r;
}

} // namespace

Money priceExtension(Money priceEach, double quantity)
{
    return priceEach.times(quantity).roundedToCents();
}

Money orderTotal(Money subTotal, Money freight, Money misc, double discountPercent, double taxPercent)
{
    return totalToFourDecimals(subTotal, freight, misc, discountPercent, taxPercent).roundedToCents();
}

bool storedRoundingOf(Money stored, Money figure)
{
    // Ticks are ten-thousandths, so 50 is half a cent: a figure of 12.3450 matches a stored 12.34
    // and a stored 12.35, but only because both are whole cents.
    const std::int64_t halfCent = 50;
    return stored == figure || (stored == stored.roundedToCents() && (stored - figure).ticks() <= halfCent
                                   && (figure - stored).ticks() <= halfCent);
}

bool storedRoundingOfTotal(Money stored, Money subTotal, Money freight, Money misc, double discountPercent, double taxPercent)
{
    if (storedRoundingOf(stored, totalToFourDecimals(subTotal, freight, misc, discountPercent, taxPercent)))
        return true;
    // Exactly, in 10^-16: amounts are in ten-thousandths, percentages taken to four decimals
    // (10^-6 of the whole). Before tax: ((misc + freight + subtotal) x 10^6 - subtotal x
    // discount) in 10^-10; times (10^6 + tax) in 10^-6.
    const __int128 discount = Money::fromDouble(discountPercent).ticks(), tax = Money::fromDouble(taxPercent).ticks();
    const __int128 charges = checkedAdd(checkedAdd(misc.ticks(), freight.ticks()), subTotal.ticks());
    const __int128 beforeTax = checkedAdd(checkedMul(charges, 1000000), -checkedMul(subTotal.ticks(), discount));
    // Example: subtotal 100.00 and 10% discount give charges 1,000,000 x 10^6 minus 1,000,000 x
    // 100,000, which is 9 x 10^11 (90 units); with 5% tax the factor is 1,050,000, so exact is
    // 9.45 x 10^17, that is 94.50.
    const __int128 exact = checkedMul(beforeTax, checkedAdd(1000000, tax));
    const __int128 scale = 1000000000000; // 10^-4 in 10^-16
    const __int128 storedExact = checkedMul(stored.ticks(), scale);
    // Only a stored value in whole cents may sit up to half a cent from the exact figure; any
    // other value must match its four-decimal rounding below.
    if (stored == stored.roundedToCents()) {
        const __int128 halfCent = 50 * scale, diff = storedExact - exact;
        if (diff <= halfCent && -diff <= halfCent)
            return true;
    }
    // Stored to four decimals, half away from zero.
    __int128 q = exact / scale;
    // Integer division truncates toward zero and the remainder takes exact's sign, so the quotient
    // steps one further from zero when the remainder is at least half: 12.34565 gives 123457
    // ticks.
    const __int128 r = exact % scale;
    if (2 * (r < 0 ? -r : r) >= scale)
        q += exact < 0 ? -1 : 1;
    return q == stored.ticks();
}
