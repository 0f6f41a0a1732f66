#include "platform/core/CentsRule.h"

Money priceExtension(Money priceEach, double quantity)
{
    return priceEach.times(quantity).roundedToCents();
}

Money orderTotalBeforeRounding(Money subTotal, Money freight, Money misc, double discountPercent, double taxPercent)
{
    const Money beforeTax = misc + freight + subTotal - subTotal.times(discountPercent / 100.0);
    return beforeTax.times(taxPercent / 100.0 + 1.0);
}

Money orderTotal(Money subTotal, Money freight, Money misc, double discountPercent, double taxPercent)
{
    return orderTotalBeforeRounding(subTotal, freight, misc, discountPercent, taxPercent).roundedToCents();
}
