#include "shipping/core/ShipmentBilling.h"
#include "orders/core/OrderLines.h"

#include <algorithm>
#include <cstdlib>

namespace ShipmentBilling {

namespace {

int nextNumber(const Layers &layers)
{
    int n = 0;
    for (const Layer &l : layers)
        n = std::max(n, l.number);
    return n + 1;
}

// What `units` of a layer of `qty` units billing `ext` bill: where the layer bills what its
// units bill at `each` (the order line's price or cost of the day), `each` x units, in cents;
// else (billed at a price since changed) what is left of it after the other units' cents share.
// A pure function of `units`, so units taken back and added again come back to the same cents.
Money billsFor(Money ext, qint64 qty, Money each, qint64 units)
{
    if (units == qty)
        return ext;
    if ((each * qty).roundedToCents() == ext)
        return (each * units).roundedToCents();
    return ext - ext.centsShare(qty - units, qty);
}

bool billedAt(const Layer &l, Money price)
{
    return (price * l.qty).roundedToCents() == l.priceExt;
}

// Gives back `units` (of the layers' sign) from the latest billed layers; a layer given back in
// part keeps what its remaining units bill.
void giveBackLatest(Layers &layers, qint64 units, Money price, Money cost)
{
    while (units != 0 && !layers.empty()) {
        Layer &top = layers.back();
        if (std::llabs(top.qty) <= std::llabs(units)) {
            units -= top.qty;
            layers.pop_back();
            continue;
        }
        const qint64 left = top.qty - units;
        top.priceExt = billsFor(top.priceExt, top.qty, price, left);
        top.costExt = billsFor(top.costExt, top.qty, cost, left);
        top.qty = left;
        units = 0;
    }
}

// A shipment's own line: units given back leave the latest billed first, units added are a
// layer at the order's price and cost of the day; added at the price the latest layer bills
// at, they rejoin it.
Layers edited(const Layers &before, qint64 qty, Money price, Money cost)
{
    Layers out = before;
    qint64 held = sumOf(before).qty;
    if (qty == held)
        return out;
    if (held != 0 && (qty == 0 || (qty > 0) != (held > 0))) {
        out.clear();
        held = 0;
    }
    if (held != 0 && std::llabs(qty) < std::llabs(held)) {
        giveBackLatest(out, held - qty, price, cost);
    } else if (qty != held) {
        const qint64 n = qty - held;
        if (!out.empty() && billedAt(out.back(), price)) {
            Layer &top = out.back();
            const bool atCost = (cost * top.qty).roundedToCents() == top.costExt;
            top.costExt = atCost ? (cost * (top.qty + n)).roundedToCents() : top.costExt + (cost * n).roundedToCents();
            top.qty += n;
            top.priceExt = (price * top.qty).roundedToCents();
        } else {
            out.push_back({nextNumber(out), n, (price * n).roundedToCents(), (cost * n).roundedToCents()});
        }
    }
    return out;
}

// A reversal's line: `qty` (of the opposite sign to `source`) taken back from its shipment's
// line, the latest billed layers first; units given back leave the layers taken last first.
// A layer of which the reversal now holds other units than before takes what leaves that
// layer's remaining units billing what they bill (billsFor): all of it once all its units are
// back. A layer the reversal holds as before keeps what it took.
Layers takenBack(const Layers &own, const Layers &source, qint64 qty, Money price, Money cost)
{
    const qint64 s = sumOf(source).qty < 0 ? -1 : 1;
    // What the reversal took of each layer: units counted positive, amounts as the layer bills them.
    std::map<int, Layer> taken;
    for (const Layer &o : own) {
        Layer &t = taken[o.number];
        t.number = o.number;
        t.qty -= o.qty * s;
        t.priceExt -= o.priceExt;
        t.costExt -= o.costExt;
    }
    const std::map<int, Layer> before = taken;
    qint64 held = 0;
    for (const auto &[n, t] : taken)
        held += t.qty;
    const qint64 want = -qty * s;
    if (want > held) {
        qint64 need = want - held;
        for (auto it = source.rbegin(); it != source.rend() && need > 0; ++it) {
            Layer &t = taken[it->number];
            t.number = it->number;
            const qint64 u = std::min(it->qty * s - t.qty, need);
            if (u <= 0)
                continue;
            t.qty += u;
            need -= u;
        }
        // Beyond what the shipment's line holds: nothing to take back them at (the save refuses).
        if (need > 0) {
            const int n = nextNumber(source) + int(taken.size());
            taken[n].number = n;
            taken[n].qty += need;
        }
    } else if (want < held) {
        qint64 give = held - want;
        for (auto it = taken.begin(); it != taken.end() && give > 0; ++it) {
            const qint64 u = std::min(std::max<qint64>(it->second.qty, 0), give);
            it->second.qty -= u;
            give -= u;
        }
    }
    Layers out;
    for (auto &[n, t] : taken) {
        if (t.qty == 0)
            continue;
        const auto was = before.find(n);
        if (was == before.end() || was->second.qty != t.qty) {
            const auto src = std::find_if(source.begin(), source.end(), [n](const Layer &l) { return l.number == n; });
            if (src != source.end()) {
                const qint64 left = src->qty - t.qty * s;
                t.priceExt = src->priceExt - billsFor(src->priceExt, src->qty, price, left);
                t.costExt = src->costExt - billsFor(src->costExt, src->qty, cost, left);
            }
        }
        out.push_back({n, -t.qty * s, -t.priceExt, -t.costExt});
    }
    return out;
}

bool sameCharges(const Charges &c, const Stored &s, int sign)
{
    return c.freight == s.charges.freight * sign && c.misc == s.charges.misc * sign
           && c.discountPercent == s.charges.discountPercent && c.taxPercent == s.charges.taxPercent;
}

bool sameAs(const std::vector<Line> &lines, const Charges &c, const Stored &s)
{
    if (!sameCharges(c, s, 1))
        return false;
    size_t withUnits = 0;
    for (const Line &l : lines) {
        if (l.qty == 0)
            continue;
        ++withUnits;
        const auto it = s.qty.find(l.lineNumber);
        if (it == s.qty.end() || it->second != l.qty)
            return false;
    }
    return withUnits == s.qty.size();
}

// True when the lines take back every unit the reversed shipment shipped, line by line.
bool allTakenBack(const std::vector<Line> &lines, const Stored &reversed)
{
    size_t withUnits = 0;
    for (const Line &l : lines) {
        if (l.qty == 0)
            continue;
        ++withUnits;
        const auto it = reversed.qty.find(l.lineNumber);
        if (!l.takesBack || it == reversed.qty.end() || it->second != -l.qty || sumOf(*l.takesBack).qty != -l.qty)
            return false;
    }
    return withUnits == reversed.qty.size() && withUnits > 0;
}

LineBill billOf(const Line &l, Layers layers)
{
    LineBill b;
    const Billed sum = sumOf(layers);
    b.priceExt = sum.priceExt;
    b.costExt = sum.costExt;
    if (l.qty != 0) {
        b.priceEach = b.priceExt.scaled(1, l.qty);
        b.costEach = b.costExt.scaled(1, l.qty);
    } else {
        const Billed before = sumOf(l.before);
        const Billed source = l.takesBack ? sumOf(*l.takesBack) : Billed{};
        if (before.qty != 0) {
            b.priceEach = before.priceExt.scaled(1, before.qty);
            b.costEach = before.costExt.scaled(1, before.qty);
        } else if (l.takesBack) {
            b.priceEach = source.priceExt.scaled(1, source.qty);
            b.costEach = source.costExt.scaled(1, source.qty);
        } else {
            b.priceEach = l.price;
            b.costEach = l.cost;
        }
    }
    b.layers = std::move(layers);
    return b;
}

} // namespace

Billed sumOf(const Layers &layers)
{
    Billed b;
    for (const Layer &l : layers) {
        b.qty += l.qty;
        b.priceExt += l.priceExt;
        b.costExt += l.costExt;
    }
    return b;
}

Layers negated(const Layers &layers)
{
    Layers out = layers;
    for (Layer &l : out) {
        l.qty = -l.qty;
        l.priceExt = -l.priceExt;
        l.costExt = -l.costExt;
    }
    return out;
}

LineBill bill(const Line &l)
{
    if (l.takesBack)
        return billOf(
            l, l.qty == sumOf(l.before).qty ? l.before : takenBack(l.before, *l.takesBack, l.qty, l.price, l.cost));
    return billOf(l, edited(l.before, l.qty, l.price, l.cost));
}

Billing billing(const std::vector<Line> &lines, const Charges &charges, const Stored *own, const Stored *reversed)
{
    Billing out;
    out.lines.reserve(lines.size());
    const bool keep = own && sameAs(lines, charges, *own);
    const bool wholeBack = !keep && reversed && allTakenBack(lines, *reversed);
    Figures &f = out.figures;
    for (const Line &l : lines) {
        if (keep)
            out.lines.push_back(billOf(l, l.before));
        else if (wholeBack && l.qty != 0)
            out.lines.push_back(billOf(l, negated(*l.takesBack)));
        else
            out.lines.push_back(bill(l));
        f.subtotal += out.lines.back().priceExt;
        f.totalCost += out.lines.back().costExt;
        f.cubes += double(l.qty) * l.cubesEach;
        f.weight += double(l.qty) * l.weightEach;
    }
    const Stored *same = keep ? own : (wholeBack && sameCharges(charges, *reversed, -1) ? reversed : nullptr);
    if (same) {
        const int sign = keep ? 1 : -1;
        const Figures &s = same->figures;
        f = {s.subtotal * sign, s.total.roundedToCents() * sign, s.cubes * sign, s.weight * sign, s.totalCost * sign};
        out.invoiceSubtotal = same->invoiceSubtotal.value_or(s.subtotal).roundedToCents() * sign;
        out.invoiceTotal = same->invoiceTotal.value_or(s.total).roundedToCents() * sign;
        out.invoiceTotalCost = same->invoiceTotalCost.value_or(s.totalCost) * sign;
        out.invoiceFreight = same->invoiceFreight.value_or(same->charges.freight) * sign;
        out.invoiceMisc = same->invoiceMisc.value_or(same->charges.misc) * sign;
        return out;
    }
    f.total = orderTotal(f.subtotal, charges.freight, charges.misc, charges.discountPercent, charges.taxPercent);
    out.invoiceSubtotal = f.subtotal.roundedToCents();
    out.invoiceTotal = f.total;
    out.invoiceTotalCost = f.totalCost;
    out.invoiceFreight = charges.freight;
    out.invoiceMisc = charges.misc;
    return out;
}

} // namespace ShipmentBilling
