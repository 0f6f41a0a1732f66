/*
 * Builds the drafts that the order, shipment and purchase order saves take, the way the entry
 * windows fill them. Each reader gathers its rows inside one read-only transaction and returns
 * nothing when the order or shipment is missing. The shipment readers share shipmentOf to lay out
 * the order's lines, and editShipment and turnIntoReversal then adjust that draft. The purchase
 * order helpers hand the save a draft whose `lines` points at a PurchaseOrderLines model, which
 * must live as long as the draft is used.
 */
#include "Drafts.h"

#include "db/Database.h"
#include "orders/core/SalesOrders.h"
#include "platform/core/Clock.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "shipping/core/Shipments.h"

namespace drafts {

void computeTotals(OrderSave::Draft &d)
{
    // Reset before summing so calling it again does not add twice; missing freight, miscellaneous,
    // discount or tax count as zero.
    d.subTotal = Money();
    d.totalCost = Money();
    for (const OrderLine &l : d.lines) {
        d.subTotal += l.priceExt;
        d.totalCost += l.costExt;
    }
    d.total = orderTotal(d.subTotal, d.freight.value_or(Money()), d.misc.value_or(Money()), d.discountPercent.value_or(0),
        d.taxPercent.value_or(0));
}

std::optional<OrderSave::Draft> openOrder(qint32 id)
{
    // Read in one go, as a window opening the order sees one state of it.
    db::Transaction tx(db::Transaction::Access::ReadOnly);
    const auto h = SalesOrders::find(id);
    if (!h)
        return std::nullopt;
    OrderSave::Draft d;
    d.id = id;
    d.openedEditNumber = h->editNumber;
    // An empty stored status is shown as open.
    d.statusShown = h->status.isEmpty() ? QLatin1String(SalesOrders::kOpen) : h->status;
    d.customer = h->customer;
    d.location = d.storedLocation = h->location;
    d.orderNumber = h->orderNumber;
    d.fob = h->fob;
    d.terms = h->terms;
    d.salesType = h->salesType;
    d.orderDate = h->orderDate;
    d.shipDate = h->shipDate;
    d.memo = h->memo;
    d.freight = h->freight;
    d.misc = h->miscellaneous;
    d.discountPercent = h->discountPercent;
    d.taxPercent = h->taxPercent;
    d.lines = d.snapshot = SalesOrders::lines(id);
    // Only the first down payment fills the payment fields.
    if (const auto dp = SalesOrders::firstDownPayment(id)) {
        d.downPaymentId = dp->id;
        d.payment = dp->amount.toPlainText();
        d.paymentType = dp->paymentMethod;
    }
    tx.commit();
    // Totals are recomputed from the lines and charges after the transaction, not read from the
    // header.
    computeTotals(d);
    return d;
}

namespace {

ShipmentSave::Draft shipmentOf(const Shipments::OrderHeader &h, qint32 order, const std::vector<Shipments::Line> &lines)
{
    ShipmentSave::Draft d;
    d.orderId = order;
    d.customer = h.customer;
    d.shipDate = Clock::today();
    d.location = h.location;
    d.discountPercent = h.discountPercent;
    d.taxPercent = h.taxPercent;
    d.terms = h.terms;
    for (const Shipments::Line &l : lines)
        d.lines.push_back({l.lineNumber, l.item, l.itemName, 0, 0, l.costEach, l.ordered, l.priceEach});
    return d;
}

} // namespace

std::optional<ShipmentSave::Draft> newShipment(qint32 order)
{
    db::Transaction tx(db::Transaction::Access::ReadOnly);
    const auto h = Shipments::order(order);
    if (!h)
        return std::nullopt;
    ShipmentSave::Draft d = shipmentOf(*h, order, Shipments::orderLines(order));
    tx.commit();
    return d;
}

std::optional<ShipmentSave::Draft> editShipment(qint32 shipment)
{
    db::Transaction tx(db::Transaction::Access::ReadOnly);
    const auto s = Shipments::shipment(shipment);
    if (!s)
        return std::nullopt;
    const auto h = Shipments::order(s->orderId);
    if (!h)
        return std::nullopt;
    // Starts from the order's current lines, then takes the header fields as the shipment stored
    // them.
    ShipmentSave::Draft d = shipmentOf(*h, s->orderId, Shipments::orderLines(s->orderId));
    d.shipmentId = shipment;
    d.editing = true;
    d.openedShipment = shipment;
    d.openedChangeNumber = s->changeNumber;
    d.openedRevision = s->revision;
    d.customer = s->customer;
    d.shipDate = s->shipDate.isValid() ? s->shipDate : Clock::today();
    d.location = s->location;
    d.freight = s->freight;
    d.misc = s->misc;
    d.discountPercent = s->discountPercent;
    d.taxPercent = s->taxPercent;
    d.terms = s->termName;
    const auto stored = Shipments::storedBilling(shipment)->lines;
    for (ShipmentSave::DraftLine &l : d.lines) {
        const auto it = stored.find(l.lineNumber);
        l.qty = l.savedQty = it != stored.end() && it->second.item == l.item ? it->second.billed.qty : 0;
    }
    tx.commit();
    return d;
}

void turnIntoReversal(ShipmentSave::Draft &d)
{
    // Quantity 5 and freight 10 become -5 and -10; the id is cleared and savedQty goes to 0, so
    // the save writes a new shipment that names the old one in `reverses`.
    d.reverses = d.shipmentId;
    d.shipmentId.reset();
    d.editing = false;
    d.freight = -d.freight;
    d.misc = -d.misc;
    for (ShipmentSave::DraftLine &l : d.lines) {
        l.qty = -l.qty;
        l.savedQty = 0;
    }
}

qint32 saveNewPurchaseOrder(const QString &vendor, const QString &location, const std::vector<PurchaseOrderLine> &lines)
{
    PurchaseOrderLines model;
    model.load(lines, false);
    PurchaseOrderSave::Draft d;
    d.header.vendor = vendor;
    d.header.location = location;
    d.header.poDate = d.header.shipDate = Clock::today();
    // `model` lives only for this call, so the pointer is used only by the save below.
    d.lines = &model;
    return PurchaseOrderSave::save(d).po;
}

std::unique_ptr<Receipt> receipt(qint32 po, int row, qint32 more)
{
    const std::optional<PurchaseOrders::Stored> stored = PurchaseOrders::load(po);
    auto r = std::make_unique<Receipt>();
    r->lines.load(stored->lines, true);
    // `row` counts from 1; with 2 already received and `more` of 3, the line shows 5.
    r->lines.setReceived(row, r->lines.line(row)->received + more, false);
    r->draft.header = stored->header;
    r->draft.originalLocation = stored->header.location;
    r->draft.openedChangeNumber = stored->changeNumber;
    // The draft points at the Receipt's own lines, which is why the Receipt is handed out on the
    // heap: a moved Receipt would leave the pointer behind.
    r->draft.lines = &r->lines;
    return r;
}

} // namespace drafts
