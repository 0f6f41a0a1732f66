#pragma once
// What a shipment bills: each line's price and cost extensions, and the shipment's figures.
// A line keeps what each of its units was billed at, as layers: the units billed together, in
// the order billed, each layer with its extensions in cents. Shipment Entry shows these figures
// and the save stores them, from these functions.
//
// The rule: units a line gives back leave at the price they were billed at, the latest billed
// first; units it adds bill at the order line's price and cost of the day. A layer whose cents
// are what its units bill at the order line's price of the day (price each x units, in cents)
// is taken to be billed at that price: given back in part it keeps exactly what its remaining
// units bill at it, and units added at that price rejoin it when it is the latest layer, the
// layer then billing price each x all its units. Units added otherwise are a layer of their own,
// and a layer billed at a price since changed keeps, given back in part, the rest of its cents
// after the part leaving takes its cents share. Either way what a layer holds is a function of
// its units alone, so units taken back and added again at the same price come back to the same
// cents, however many times. A reversal takes back its shipment's units by the same rule, latest
// billed first: what it takes of a layer leaves the layer's remaining units billing what they
// bill, and all of a layer taken back takes exactly all of it, so a reversal completed in any
// number of steps is exactly minus its shipment.

#include "platform/core/Money.h"

#include <map>
#include <optional>
#include <vector>

namespace ShipmentBilling {

// Units billed together at one price, in cents. A shipment line's layers are numbered from 1 in
// the order billed; a reversal's layer takes the number of the layer of its shipment's line it
// takes back.
struct Layer {
    int number = 1;
    qint64 qty = 0;
    Money priceExt, costExt;

    bool operator==(const Layer &) const = default;
};
using Layers = std::vector<Layer>;

// Units and what they bill (or billed): a line's layers added up.
struct Billed {
    qint64 qty = 0;
    Money priceExt, costExt;
};
Billed sumOf(const Layers &layers);

// A line as the shipment bills it now.
struct Line {
    int lineNumber = 0; // OrderItems.ItemNumber
    qint64 qty = 0;
    Layers before; // what the stored line billed (nothing for a line the shipment did not have)
    // Units beyond `before`: at the order line's price and cost of the day, or, for a reversal
    // (`takesBack` set), taken back from these layers of its shipment's line (the price and
    // cost of the day then tell which layers bill at them).
    Money price, cost;
    std::optional<Layers> takesBack;
    double cubesEach = 0, weightEach = 0;
};
struct LineBill {
    Money priceEach, priceExt; // price each: the extension over the units, to four decimals
    Money costEach, costExt;
    Layers layers;
};
// The line's layers by the rule above, and its figures. A line with no units shows the price
// each it would bill at.
LineBill bill(const Line &l);
// The layers of a shipment's line all taken back: each negated.
Layers negated(const Layers &layers);

struct Charges {
    Money freight, misc;
    double discountPercent = 0, taxPercent = 0;
};
struct Figures {
    Money subtotal; // the sum of the price extensions, in cents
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
// The shipment's lines and figures. `own` is the stored shipment being edited, `reversed` the
// one a reversal takes back (each may be null).
// - Where the lines and charges are exactly those of `own`, every line keeps its layers and the
//   figures are `own`'s stored ones, also where an older rule stored them.
// - Otherwise, where the lines take back every unit `reversed` shipped, each line is its line
//   of `reversed` negated, and where the charges are its charges negated too, the figures are
//   its stored figures negated, to the cent: a whole reversal is exactly minus its shipment.
// - Otherwise each line is billed by the rule above and the figures are computed.
// Throws std::overflow_error (Money) for amounts too large to hold.
Billing billing(const std::vector<Line> &lines, const Charges &charges, const Stored *own = nullptr,
    const Stored *reversed = nullptr);

} // namespace ShipmentBilling
