#pragma once
// What a shipment bills: each line's price and cost extensions, and the shipment's figures.
// A line keeps what it billed for the units it had; units beyond them are billed at a rate:
// the order line's price and cost of the day, or for a reversal what its shipment billed for
// its units. Shipment Entry shows these figures and the save stores them, from these functions.

#include "platform/core/Money.h"

#include <map>
#include <optional>
#include <vector>

namespace ShipmentBilling {

// Units and what they bill (or billed).
struct Billed {
    qint64 qty = 0;
    Money priceExt, costExt;

    Billed negated() const { return {-qty, -priceExt, -costExt}; }
};
// One unit at a price and cost: the order line's of the day.
inline Billed each(Money price, Money cost)
{
    return {1, price, cost};
}

// A line as the shipment bills it now.
struct Line {
    int lineNumber = 0; // OrderItems.ItemNumber
    qint64 qty = 0;
    Billed before; // what the stored line billed (nothing for a line the shipment did not have)
    Billed rate;   // units beyond `before` bill rate.priceExt (and rate.costExt) per rate.qty units
    double cubesEach = 0, weightEach = 0;
};
struct LineBill {
    Money priceEach, priceExt; // price each: the extension over the units, to four decimals
    Money costEach, costExt;
};
// Units within what the line billed before (of the same sign) bill their share of it; units
// beyond it bill at the rate. A line with no units shows the price each it would bill at.
LineBill bill(const Line &l);

struct Charges {
    Money freight, misc;
    double discountPercent = 0, taxPercent = 0;
};
struct Figures {
    Money subtotal; // the sum of the price extensions, not rounded
    Money total;    // (misc + freight + subtotal - subtotal x discount / 100) x (1 + tax / 100), in cents
    double cubes = 0, weight = 0;
    Money totalCost;
};
// What a stored shipment and its invoice hold.
struct Stored {
    std::map<int, qint64> qty; // by order line, lines with units only
    Charges charges;
    Figures figures;
    std::optional<Money> invoiceSubtotal, invoiceTotal, invoiceTotalCost, invoiceFreight, invoiceMisc;
};

struct Billing {
    std::vector<LineBill> lines; // in the order of the lines given
    Figures figures;
    // As the invoice stores them: subtotal and total in cents.
    Money invoiceSubtotal, invoiceTotal, invoiceTotalCost, invoiceFreight, invoiceMisc;
};
// The shipment's lines and figures. Where its lines and charges are exactly those of the stored
// shipment `same` times `sign` (1: billed again as it stood; -1: a whole reversal of it), its
// figures are that shipment's stored ones times `sign`, to the cent, also where an older rule
// stored them; otherwise they are computed. Throws std::overflow_error (Money) for amounts too
// large to hold.
Billing billing(const std::vector<Line> &lines, const Charges &charges, const Stored *same = nullptr, int sign = 1);

} // namespace ShipmentBilling
