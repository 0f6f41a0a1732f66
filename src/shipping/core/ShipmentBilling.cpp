#include "shipping/core/ShipmentBilling.h"

namespace ShipmentBilling {

namespace {

Money atRate(Money rateExt, qint64 rateQty, qint64 qty)
{
    return rateQty == 0 ? Money() : rateExt.scaled(qty, rateQty);
}

Money extension(qint64 qty, qint64 beforeQty, Money beforeExt, qint64 rateQty, Money rateExt)
{
    if (beforeQty == 0 || qty == 0 || (qty > 0) != (beforeQty > 0))
        return atRate(rateExt, rateQty, qty);
    if ((qty > 0 ? qty : -qty) <= (beforeQty > 0 ? beforeQty : -beforeQty))
        return beforeExt.scaled(qty, beforeQty);
    return beforeExt + atRate(rateExt, rateQty, qty - beforeQty);
}

Money eachOf(qint64 qty, Money ext, qint64 beforeQty, Money beforeExt, qint64 rateQty, Money rateExt)
{
    if (qty != 0)
        return ext.scaled(1, qty);
    if (beforeQty != 0)
        return beforeExt.scaled(1, beforeQty);
    return atRate(rateExt, rateQty, 1);
}

bool sameAs(const std::vector<Line> &lines, const Charges &c, const Stored &s, int sign)
{
    if (c.freight != s.charges.freight * sign || c.misc != s.charges.misc * sign
        || c.discountPercent != s.charges.discountPercent || c.taxPercent != s.charges.taxPercent)
        return false;
    size_t withUnits = 0;
    for (const Line &l : lines) {
        if (l.qty == 0)
            continue;
        ++withUnits;
        const auto it = s.qty.find(l.lineNumber);
        if (it == s.qty.end() || it->second * sign != l.qty)
            return false;
    }
    return withUnits == s.qty.size();
}

} // namespace

LineBill bill(const Line &l)
{
    LineBill b;
    b.priceExt = extension(l.qty, l.before.qty, l.before.priceExt, l.rate.qty, l.rate.priceExt);
    b.costExt = extension(l.qty, l.before.qty, l.before.costExt, l.rate.qty, l.rate.costExt);
    b.priceEach = eachOf(l.qty, b.priceExt, l.before.qty, l.before.priceExt, l.rate.qty, l.rate.priceExt);
    b.costEach = eachOf(l.qty, b.costExt, l.before.qty, l.before.costExt, l.rate.qty, l.rate.costExt);
    return b;
}

Billing billing(const std::vector<Line> &lines, const Charges &charges, const Stored *same, int sign)
{
    Billing out;
    out.lines.reserve(lines.size());
    Figures &f = out.figures;
    for (const Line &l : lines) {
        out.lines.push_back(bill(l));
        f.subtotal += out.lines.back().priceExt;
        f.totalCost += out.lines.back().costExt;
        f.cubes += double(l.qty) * l.cubesEach;
        f.weight += double(l.qty) * l.weightEach;
    }
    if (same && sameAs(lines, charges, *same, sign)) {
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
