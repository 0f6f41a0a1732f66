#include "shipping/core/ShipmentBilling.h"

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

// Gives back `units` (of the layers' sign) from the latest billed layers.
void giveBackLatest(Layers &layers, qint64 units)
{
    while (units != 0 && !layers.empty()) {
        Layer &top = layers.back();
        if (std::llabs(top.qty) <= std::llabs(units)) {
            units -= top.qty;
            layers.pop_back();
            continue;
        }
        top.priceExt -= top.priceExt.centsShare(units, top.qty);
        top.costExt -= top.costExt.centsShare(units, top.qty);
        top.qty -= units;
        units = 0;
    }
}

// A shipment's own line: units given back leave the latest billed first, units added are a
// layer at the order's price and cost of the day.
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
        giveBackLatest(out, held - qty);
    } else if (qty != held) {
        const qint64 n = qty - held;
        out.push_back({nextNumber(out), n, (price * n).roundedToCents(), (cost * n).roundedToCents()});
    }
    return out;
}

// What a reversal line has taken back of one layer of its shipment's line, counted in that
// line's sign (positive units for a shipment that shipped units).
struct Taken {
    qint64 units = 0;
    Money price, cost;
};

// A reversal's line: `qty` (of the opposite sign to `source`) taken back from its shipment's
// line, the latest billed layers first. Units added take their cents share of what is left of
// a layer (all of what is left when they finish it); units given back leave the layers taken
// last first, each taking its cents share of what the layer had taken.
Layers takenBack(const Layers &own, const Layers &source, qint64 qty)
{
    const qint64 s = sumOf(source).qty < 0 ? -1 : 1;
    std::map<int, Taken> taken;
    for (const Layer &o : own) {
        Taken &t = taken[o.number];
        t.units -= o.qty * s;
        t.price -= o.priceExt * s;
        t.cost -= o.costExt * s;
    }
    qint64 held = 0;
    for (const auto &[n, t] : taken)
        held += t.units;
    const qint64 want = -qty * s;
    if (want > held) {
        qint64 need = want - held;
        for (auto it = source.rbegin(); it != source.rend() && need > 0; ++it) {
            Taken &t = taken[it->number];
            const qint64 avail = it->qty * s - t.units;
            if (avail <= 0)
                continue;
            const qint64 u = std::min(avail, need);
            if (u == avail) {
                t.price = it->priceExt * s;
                t.cost = it->costExt * s;
            } else {
                t.price += (it->priceExt * s - t.price).centsShare(u, avail);
                t.cost += (it->costExt * s - t.cost).centsShare(u, avail);
            }
            t.units += u;
            need -= u;
        }
        // Beyond what the shipment's line holds: nothing to take back them at (the save refuses).
        if (need > 0)
            taken[nextNumber(source) + int(taken.size())].units += need;
    } else if (want < held) {
        qint64 give = held - want;
        for (auto it = taken.begin(); it != taken.end() && give > 0;) {
            Taken &t = it->second;
            if (t.units <= 0) {
                ++it;
                continue;
            }
            const qint64 u = std::min(t.units, give);
            give -= u;
            if (u == t.units) {
                it = taken.erase(it);
                continue;
            }
            t.price -= t.price.centsShare(u, t.units);
            t.cost -= t.cost.centsShare(u, t.units);
            t.units -= u;
            ++it;
        }
    }
    Layers out;
    for (const auto &[n, t] : taken)
        if (t.units != 0)
            out.push_back({n, -t.units * s, -t.price * s, -t.cost * s});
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
        return billOf(l, l.qty == sumOf(l.before).qty ? l.before : takenBack(l.before, *l.takesBack, l.qty));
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
    const Money base = charges.misc + charges.freight + f.subtotal - f.subtotal.times(charges.discountPercent / 100.0);
    f.total = base.times(1.0 + charges.taxPercent / 100.0).roundedToCents();
    out.invoiceSubtotal = f.subtotal.roundedToCents();
    out.invoiceTotal = f.total;
    out.invoiceTotalCost = f.totalCost;
    out.invoiceFreight = charges.freight;
    out.invoiceMisc = charges.misc;
    return out;
}

} // namespace ShipmentBilling
