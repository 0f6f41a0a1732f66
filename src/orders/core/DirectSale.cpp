#include "orders/core/DirectSale.h"

#include "db/Database.h"
#include "platform/core/AppState.h"
#include "platform/core/NumberText.h"
#include "shipping/core/ShipmentSave.h"

namespace DirectSale {

namespace {

// An empty box is stored as an empty text, not Null.
QString textOrEmpty(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

db::Address emptyNotNull(db::Address a)
{
    for (QString *part : {&a.name, &a.address1, &a.address2, &a.city, &a.state, &a.zip, &a.phone, &a.fax})
        *part = textOrEmpty(*part);
    return a;
}

} // namespace

Result write(const OrderSave::Draft &d, qint32 orderId, qint64 change)
{
    const QString user = AppState::CurrentUser.Username;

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
    // The freight is billed on the invoice; the shipment's total still includes it.
    s.freight = Money();
    s.misc = d.misc.value_or(Money());
    s.taxPercent = d.taxPercent.value_or(0.0);
    s.discountPercent = d.discountPercent.value_or(0.0);
    s.subtotal = d.subTotal;
    s.total = d.total;
    s.totalCost = d.totalCost;
    s.cubes = d.cubes;
    s.weight = d.weight;
    s.enteredBy = user;
    s.invoiced = true;
    s.invoiceDate = d.orderDate;
    s.changeNumber = change;

    Result r;
    r.shipmentId = ShipmentSave::writeShipment(s);

    std::vector<ShipmentSave::ShipmentLineRecord> lines;
    lines.reserve(d.lines.size());
    for (const OrderLine &l : d.lines)
        lines.push_back({.orderLine = l.number, .item = l.itemId, .itemName = l.item, .qty = l.shipped, .costExt = l.costExt});
    ShipmentSave::writeShipmentLines(r.shipmentId, orderId, lines);

    ShipmentSave::InvoiceRecord i;
    i.shipment = r.shipmentId;
    i.orderId = orderId;
    i.customer = d.customer;
    i.invoiceDate = d.orderDate;
    i.dueDate = d.orderDate;
    i.subtotal = d.subTotal;
    i.freight = d.freight.value_or(Money());
    i.misc = d.misc.value_or(Money());
    i.total = d.total;
    i.totalCost = d.totalCost;
    i.discountPercent = d.discountPercent.value_or(0.0);
    i.taxPercent = d.taxPercent.value_or(0.0);
    i.termName = QStringLiteral("Direct Sale");
    i.memo = textOrEmpty(d.memo);
    r.invoiceId = ShipmentSave::writeInvoice(i);

    const qint32 payment = ShipmentSave::addPayment({.invoice = r.invoiceId,
        .customer = d.customer,
        .entryDate = d.orderDate,
        .amount = NumberText::readAmount(d.payment).value_or(Money()), // the save refused any other text
        .adjustment = Money(),
        .method = d.paymentType,
        .checkNum = textOrEmpty(d.checkNumber),
        .enteredBy = user});
    // A stored order's down payment is what the payment box showed: this payment takes its
    // place, so no later shipment of the order moves it again.
    QVariantList open;
    for (const QSqlRecord &row :
        db::rows(QStringLiteral("SELECT ID FROM SODownPayment WHERE OrderID = ? AND MovedToPayment = 0 ORDER BY ID"), {orderId}))
        open << row.value(0);
    ShipmentSave::markDownPaymentsMoved(open, payment);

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
