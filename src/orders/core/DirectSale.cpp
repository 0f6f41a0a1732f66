/*
 * Records a direct sale as an already shipped and invoiced sale of the order draft. write bills
 * the draft's lines through ShipmentBilling, writes the shipment to get its id, then the shipment
 * lines, the invoice, the payments and the stock relief, each needing an id written before it. The
 * payment goes on the new invoice, and each open down payment of the order is marked as moved to a
 * payment. The shipment and invoice ids come back in Result.
 */
#include "orders/core/DirectSale.h"

#include "db/Database.h"
#include "platform/core/AppState.h"
#include "platform/core/NumberText.h"
#include "shipping/core/ShipmentBilling.h"
#include "shipping/core/ShipmentSave.h"

namespace DirectSale {

namespace {

// An empty box is stored as an empty text, not Null.
QString textOrEmpty(const QString &s)
{
    // A null text becomes an empty one; an empty non-null text passes through unchanged.
    return s.isNull() ? QStringLiteral("") : s;
}

db::Address emptyNotNull(db::Address a)
{
    // All eight parts of the address get the same treatment.
    for (QString *part : {&a.name, &a.address1, &a.address2, &a.city, &a.state, &a.zip, &a.phone, &a.fax})
        *part = textOrEmpty(*part);
    return a;
}

} // namespace

// change is stored on the shipment as its change number; every line is billed and relieved with
// its shipped quantity.
Result write(const OrderSave::Draft &d, qint32 orderId, qint64 change)
{
    const QString user = AppState::CurrentUser.Username;

    // Billed as Shipment Entry bills a new shipment: each line in cents at the order's price, and
    // the shipment keeps every charge its invoice bills.
    std::vector<ShipmentBilling::Line> billedLines;
    billedLines.reserve(d.lines.size());
    for (const OrderLine &l : d.lines) {
        ShipmentBilling::Line b;
        b.lineNumber = l.number;
        // The billed quantity is the shipped one, not the ordered one.
        b.qty = l.shipped;
        b.price = l.priceEach;
        b.cost = l.costEach;
        b.cubesEach = l.cubesEach;
        b.weightEach = l.weightEach;
        billedLines.push_back(std::move(b));
    }
    // Missing freight or misc count as zero money, and missing percents as 0.
    const ShipmentBilling::Charges charges{d.freight.value_or(Money()), d.misc.value_or(Money()),
        d.discountPercent.value_or(0.0), d.taxPercent.value_or(0.0)};
    const ShipmentBilling::Billing billing = ShipmentBilling::billing(billedLines, charges);

    ShipmentSave::ShipmentRecord s;
    s.orderId = orderId;
    s.customer = d.customer;
    s.shipDate = d.orderDate;
    s.location = d.location;
    s.fob = d.fob;
    s.memo = d.memo;
    s.shipTo = emptyNotNull(d.shipTo);
    s.billTo = emptyNotNull(d.billTo);
    s.addressWrite = db::AddressWrite::Every;
    s.freight = charges.freight;
    s.misc = charges.misc;
    s.taxPercent = charges.taxPercent;
    s.discountPercent = charges.discountPercent;
    s.subtotal = billing.figures.subtotal;
    s.total = billing.figures.total;
    s.totalCost = billing.figures.totalCost;
    s.cubes = billing.figures.cubes;
    s.weight = billing.figures.weight;
    s.enteredBy = user;
    // The shipment is saved as invoiced, dated the order date.
    s.invoiced = true;
    s.invoiceDate = d.orderDate;
    s.changeNumber = change;

    Result r;
    r.shipmentId = ShipmentSave::writeShipment(s);

    std::vector<ShipmentSave::ShipmentLineRecord> lines;
    lines.reserve(d.lines.size());
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const OrderLine &l = d.lines[i];
        // The billing's lines are paired with the draft's lines by index.
        const ShipmentBilling::LineBill &b = billing.lines[i];
        lines.push_back({.orderLine = l.number,
            .item = l.itemId,
            .itemName = l.item,
            .qty = l.shipped,
            .costExt = b.costExt,
            .priceEach = b.priceEach,
            .priceExt = b.priceExt,
            .costEach = b.costEach,
            .layers = b.layers});
    }
    ShipmentSave::writeShipmentLines(r.shipmentId, orderId, lines);

    ShipmentSave::InvoiceRecord i;
    i.shipment = r.shipmentId;
    i.orderId = orderId;
    i.customer = d.customer;
    i.invoiceDate = d.orderDate;
    // Due the day it is invoiced.
    i.dueDate = d.orderDate;
    i.subtotal = billing.invoiceSubtotal;
    i.freight = billing.invoiceFreight;
    i.misc = billing.invoiceMisc;
    i.total = billing.invoiceTotal;
    i.totalCost = billing.invoiceTotalCost;
    i.discountPercent = charges.discountPercent;
    i.taxPercent = charges.taxPercent;
    i.termName = QStringLiteral("Direct Sale");
    i.memo = textOrEmpty(d.memo);
    r.invoiceId = ShipmentSave::writeInvoice(i);

    // Each payment is on the new invoice, dated the order date, with no adjustment; the lambda
    // returns the new payment's id.
    const auto pay = [&](Money amount, const QString &method, const QString &checkNum) {
        return ShipmentSave::addPayment({.invoice = r.invoiceId,
            .customer = d.customer,
            .entryDate = d.orderDate,
            .amount = amount,
            .adjustment = Money(),
            .method = method,
            .checkNum = textOrEmpty(checkNum),
            .enteredBy = user});
    };
    // The payment box (the save refused any other text). The down payment it showed, the
    // order's loaded one, is this payment: no later shipment moves it again. Any other open
    // down payment of the order becomes a payment of its own amount, so none is lost.
    const qint32 payment = pay(NumberText::readAmount(d.payment).value_or(Money()), d.paymentType, d.checkNumber);
    for (const QSqlRecord &row : db::rows(QStringLiteral("SELECT ID, Amount, PaymentMethod, CheckNo FROM SODownPayment "
                                                         "WHERE OrderID = ? AND MovedToPayment = 0 ORDER BY ID"),
             {orderId})) {
        // With no shown down payment, every open one is paid out on its own. Example: open down
        // payments 11 (the shown one) and 12 for 50; 11 is marked moved to the main payment, while
        // 12 gets a new payment of 50 and is marked moved to it.
        const bool shown = d.downPaymentId ? row.value(0).toLongLong() == *d.downPaymentId : false;
        const qint32 movedTo =
            shown ? payment : pay(Money::fromVariant(row.value(1)), row.value(2).toString(), row.value(3).toString());
        // Each row is marked on its own, to the payment it became.
        ShipmentSave::markDownPaymentsMoved({row.value(0)}, movedTo);
    }

    // Stock is relieved at the order's location for each line's shipped quantity, flagged as a
    // direct sale.
    ShipmentSave::Relief relief;
    relief.shipment = r.shipmentId;
    relief.shipFrom = d.location;
    relief.orderLocation = d.location;
    relief.directSale = true;
    relief.lines.reserve(d.lines.size());
    for (const OrderLine &l : d.lines)
        relief.lines.push_back({.item = l.itemId, .qty = l.shipped});
    ShipmentSave::relieveStock(relief);
    return r;
}

} // namespace DirectSale
