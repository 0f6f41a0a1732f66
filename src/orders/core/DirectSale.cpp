#include "orders/core/DirectSale.h"

#include "db/ColumnValues.h"
#include "db/Database.h"
#include "inventory/core/StockLedger.h"
#include "platform/core/Format.h"
#include "platform/core/AppState.h"

namespace DirectSale {

namespace {

// An empty box stores an empty text, not Null.
QString textOrEmpty(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The address block of a shipment or invoice: written also when empty.
void writeBlock(db::ColumnValues &v, const QString &prefix, const db::Address &a)
{
    v.set(prefix, textOrEmpty(a.name));
    v.set(prefix + QStringLiteral("Address1"), textOrEmpty(a.address1));
    v.set(prefix + QStringLiteral("Address2"), textOrEmpty(a.address2));
    v.set(prefix + QStringLiteral("City"), textOrEmpty(a.city));
    v.set(prefix + QStringLiteral("State"), textOrEmpty(a.state));
    v.set(prefix + QStringLiteral("Zip"), textOrEmpty(a.zip));
}

qint32 writeShipment(const OrderSave::Draft &d, qint32 orderId)
{
    const QString user = MainMod::CurrentUser.Username;
    db::ColumnValues v;
    v.set(QStringLiteral("OrderID"), orderId);
    v.set(QStringLiteral("Customer"), d.customer);
    v.set(QStringLiteral("Location"), d.location);
    v.set(QStringLiteral("ShipDate"), isoDate(d.orderDate));
    v.set(QStringLiteral("Invoiced"), 1);
    v.set(QStringLiteral("InvoiceDate"), isoDate(d.orderDate));
    // The freight is billed on the invoice; the shipment's total still includes it.
    v.set(QStringLiteral("Freight"), 0);
    v.set(QStringLiteral("Miscellaneous"), d.misc.value_or(Money()).toVariant());
    v.setIfNotEmpty(QStringLiteral("FOB"), d.fob);
    writeBlock(v, QStringLiteral("ShipTo"), d.shipTo);
    writeBlock(v, QStringLiteral("BillTo"), d.billTo);
    v.set(QStringLiteral("TaxPercent"), d.taxPercent.value_or(0.0));
    v.set(QStringLiteral("DiscountPercent"), d.discountPercent.value_or(0.0));
    v.set(QStringLiteral("SubTotal"), d.subTotal.toVariant());
    v.set(QStringLiteral("Total"), d.total.toVariant());
    v.set(QStringLiteral("TotalCost"), d.totalCost.toVariant());
    v.set(QStringLiteral("Cubes"), d.cubes);
    v.set(QStringLiteral("Weight"), d.weight);
    v.set(QStringLiteral("Memo"), textOrEmpty(d.memo));
    v.set(QStringLiteral("EnteredBy"), user);
    const qint32 shipment = qint32(v.insert(QStringLiteral("Shipment")));

    for (const OrderLine &l : d.lines)
        db::execCached(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Qty, Item, ItemName, "
                                      "CostExt) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {shipment, orderId, l.number, l.shipped, l.itemId, l.item, l.costExt.toVariant()});
    return shipment;
}

qint32 writeInvoice(const OrderSave::Draft &d, qint32 orderId, qint32 shipment)
{
    db::ColumnValues v;
    v.set(QStringLiteral("Shipment"), shipment);
    v.set(QStringLiteral("OrderID"), orderId);
    v.set(QStringLiteral("Customer"), d.customer);
    v.set(QStringLiteral("InvoiceDate"), isoDate(d.orderDate));
    v.set(QStringLiteral("DueDate"), isoDate(d.orderDate));
    v.set(QStringLiteral("Freight"), d.freight.value_or(Money()).toVariant());
    v.set(QStringLiteral("Miscellaneous"), d.misc.value_or(Money()).toVariant());
    v.set(QStringLiteral("Discount"), d.discountPercent.value_or(0.0));
    v.set(QStringLiteral("Tax"), d.taxPercent.value_or(0.0));
    // Stored in cents like every other invoice, so its payments can settle it exactly.
    v.set(QStringLiteral("Subtotal"), d.subTotal.roundedToCents().toVariant());
    v.set(QStringLiteral("Total"), d.total.roundedToCents().toVariant());
    v.set(QStringLiteral("TermName"), QStringLiteral("Direct Sale"));
    v.set(QStringLiteral("TermDueDays"), 0);
    v.set(QStringLiteral("TermDiscountDays"), 0);
    v.set(QStringLiteral("TermDiscount"), 0);
    v.set(QStringLiteral("MemoField"), textOrEmpty(d.memo));
    v.set(QStringLiteral("TotalCost"), d.totalCost.toVariant());
    return qint32(v.insert(QStringLiteral("Invoice")));
}

void writePayment(const OrderSave::Draft &d, qint32 invoice)
{
    db::ColumnValues v;
    v.set(QStringLiteral("Invoice"), invoice);
    v.set(QStringLiteral("Customer"), d.customer);
    v.set(QStringLiteral("EntryDate"), isoDate(d.orderDate));
    v.set(QStringLiteral("Amount"), Money::fromText(d.payment.trimmed()).toVariant());
    v.set(QStringLiteral("Adjustment"), 0);
    v.set(QStringLiteral("Method"), d.paymentType);
    v.set(QStringLiteral("CheckNum"), textOrEmpty(d.checkNumber));
    v.set(QStringLiteral("EnteredBy"), MainMod::CurrentUser.Username);
    v.insert(QStringLiteral("Payments"));
}

void relieveStock(const OrderSave::Draft &d, qint32 shipment)
{
    const QString notes = StockLedger::notesDirectSale(shipment);
    for (const OrderLine &l : d.lines) {
        StockLedger::post(l.itemId, d.location, StockFigure::Quantity, -qint64(l.shipped), notes);
        StockLedger::post(l.itemId, d.location, StockFigure::SpokenFor, -qint64(l.shipped), notes);
    }
}

} // namespace

Result write(const OrderSave::Draft &d, qint32 orderId)
{
    Result r;
    r.shipmentId = writeShipment(d, orderId);
    r.invoiceId = writeInvoice(d, orderId, r.shipmentId);
    writePayment(d, r.invoiceId);
    relieveStock(d, r.shipmentId);
    return r;
}

} // namespace DirectSale
