/*
 * Loads one sales order's stored header, lines and first down payment into the value types order
 * entry works with, and answers its smaller questions: the sale types, whether a customer order
 * number is taken, whether the order's lines appear in shipments or are stored, and how an item is
 * priced for a new line. Nothing here writes to the database. Columns are read by name through
 * small helpers, so a null column comes back as empty text or as 0 for the plain numbers.
 */
#include "orders/core/SalesOrders.h"

#include "db/Database.h"
#include "db/UniqueNames.h"
#include "platform/core/Format.h"

#include <QSqlRecord>

namespace SalesOrders {

namespace {
QString textOf(const QSqlRecord &r, const char *column)
{
    return r.value(QLatin1String(column)).toString();
}
// A null column is 0; any other value goes through leadingNumber() on its text.
double numberOf(const QSqlRecord &r, const char *column)
{
    const QVariant v = r.value(QLatin1String(column));
    return v.isNull() ? 0.0 : leadingNumber(v.toString());
}
Money moneyOf(const QSqlRecord &r, const char *column)
{
    return Money::fromVariant(r.value(QLatin1String(column)));
}
} // namespace

std::optional<OrderHeader> find(qint32 id)
{
    // The LEFT JOIN keeps an order whose SalesRep names no user, leaving SalesRepName null and so
    // an empty text; the User table's name goes through db::ident because USER is an SQL keyword.
    const QSqlRecord r = db::firstRow(
        QStringLiteral("SELECT Orders.*, %1.Name AS SalesRepName FROM Orders LEFT JOIN %1 ON Orders.SalesRep = %1.ID "
                       "WHERE Orders.ID = ?")
            .arg(db::ident(QStringLiteral("User"))),
        {id});
    if (r.isEmpty())
        return std::nullopt;
    OrderHeader h;
    h.id = qint32(r.value(QStringLiteral("ID")).toLongLong());
    h.status = textOf(r, "Status");
    h.customer = textOf(r, "Customer");
    h.orderNumber = textOf(r, "OrderNumber");
    h.orderDate = fromIsoDate(r.value(QStringLiteral("OrderDate")));
    h.shipDate = textOf(r, "ShipDate");
    h.requestedShipDate = textOf(r, "RequestedShipDate");
    h.requestedDeliveryDate = textOf(r, "RequestedDeliveryDate");
    h.eta = textOf(r, "ETA");
    h.dateAdded = fromIsoDate(r.value(QStringLiteral("DateAdded")));
    h.enteredBy = textOf(r, "EnteredBy");
    h.location = textOf(r, "Location");
    h.salesType = textOf(r, "SalesType");
    h.productCategory = textOf(r, "ProductCategory");
    // Any nonzero stored value counts as a direct sale.
    h.directSale = r.value(QStringLiteral("DirectSale")).toLongLong() != 0;
    const QVariant rep = r.value(QStringLiteral("SalesRep"));
    // Both a null and an empty SalesRep leave the order without a rep.
    if (!rep.isNull() && !rep.toString().isEmpty())
        h.salesRep = qint32(rep.toLongLong());
    h.salesRepName = textOf(r, "SalesRepName");
    h.terms = textOf(r, "Terms");
    h.fob = textOf(r, "FOB");
    h.shipMethod = textOf(r, "ShipMethod");
    h.shipTo = db::readAddress(r, db::AddressColumns::prefixed(QStringLiteral("ShipTo"), QStringLiteral("ShipTo")));
    h.billTo = db::readAddress(r, db::AddressColumns::prefixed(QStringLiteral("BillTo"), QStringLiteral("BillTo")));
    h.shipToContact = textOf(r, "ShipToContact");
    h.billToContact = textOf(r, "BillToContact");
    h.freight = moneyOf(r, "Freight");
    h.miscellaneous = moneyOf(r, "Miscellaneous");
    h.discountPercent = numberOf(r, "DiscountPercent");
    h.taxPercent = numberOf(r, "TaxPercent");
    h.subTotal = moneyOf(r, "SubTotal");
    h.total = moneyOf(r, "Total");
    h.totalCost = moneyOf(r, "TotalCost");
    h.memo = textOf(r, "Memo");
    h.changeNumber = r.value(QStringLiteral("ChangeNumber")).toLongLong();
    h.editNumber = r.value(QStringLiteral("EditNumber")).toLongLong();
    return h;
}

std::vector<OrderLine> lines(qint32 orderId)
{
    std::vector<OrderLine> out;
    for (const QSqlRecord &r :
        db::rows(QStringLiteral("SELECT * FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber"), {orderId})) {
        OrderLine l;
        l.number = qint32(r.value(QStringLiteral("ItemNumber")).toLongLong());
        l.item = textOf(r, "ItemName");
        l.vendorPartNumber = textOf(r, "VendorPartNumber");
        l.description = textOf(r, "ItemDescription");
        l.quantity = storedNumber(r.value(QStringLiteral("Quantity")));
        l.shipped = qint32(storedUnits(r.value(QStringLiteral("Shipped"))));
        l.priceEach = moneyOf(r, "PriceEach");
        l.cubesEach = numberOf(r, "CubesEach");
        l.weightEach = numberOf(r, "WeightEach");
        l.itemId = qint32(r.value(QStringLiteral("Item")).toLongLong());
        l.costEach = moneyOf(r, "CostEach");
        l.category = textOf(r, "Category");
        // The price, cubes and weight extensions come from the unit values set above, so those
        // fields must be filled before this call.
        l.computeExtensions();
        l.costExt = moneyOf(r, "CostExt"); // the stored cost extension stands
        out.push_back(std::move(l));
    }
    return out;
}

std::optional<DownPayment> firstDownPayment(qint32 orderId)
{
    // With the rows ordered by ID and limited to one, the down payment with the lowest ID is
    // returned and any later ones are not read.
    const QSqlRecord r = db::firstRow(
        db::limitOne(QStringLiteral("SELECT * FROM SODownPayment WHERE OrderID = ? ORDER BY ID")), {orderId});
    if (r.isEmpty())
        return std::nullopt;
    DownPayment d;
    d.id = qint32(r.value(QStringLiteral("ID")).toLongLong());
    d.orderId = orderId;
    d.amount = moneyOf(r, "Amount");
    d.paymentMethod = textOf(r, "PaymentMethod");
    d.checkNo = textOf(r, "CheckNo");
    d.movedToPayment = r.value(QStringLiteral("MovedToPayment")).toLongLong() != 0;
    return d;
}

QStringList salesTypes()
{
    return db::column(QStringLiteral("SELECT Name FROM SalesType ORDER BY Name"));
}

bool orderNumberUsed(const QString &orderNumber, std::optional<qint32> exceptOrder)
{
    // When an existing order is edited, its own ID is excluded so keeping its own number is no
    // clash; without an ID, any order with an equal number counts.
    const QVariant found = exceptOrder ? db::scalar(
                               db::limitOne(QStringLiteral("SELECT ID FROM Orders WHERE OrderNumber = ? AND ID <> ?")),
                               {orderNumber, *exceptOrder})
                                       : db::scalar(db::limitOne(QStringLiteral("SELECT ID FROM Orders WHERE OrderNumber = ?")),
                                           {orderNumber});
    return found.isValid();
}

bool anyLineInShipments(qint32 orderId)
{
    // The scanned shipment table is read only when no stored shipment line names the order.
    return db::scalar(db::limitOne(QStringLiteral("SELECT 1 FROM ShipmentItems WHERE OrderID = ?")), {orderId}).isValid()
           || db::scalar(db::limitOne(QStringLiteral("SELECT 1 FROM ShipmentItemsBC WHERE OrderID = ?")), {orderId}).isValid();
}

bool lineStored(qint32 orderId, qint32 itemNumber)
{
    return db::scalar(
        db::limitOne(QStringLiteral("SELECT 1 FROM OrderItems WHERE OrderID = ? AND ItemNumber = ?")), {orderId, itemNumber})
        .isValid();
}

bool isRegular(const QString &salesType)
{
    return salesType == QLatin1String(kRegular);
}

std::optional<ItemForLine> itemForLine(const QString &name, const QString &salesType)
{
    // The name is resolved by db::uniquenames::findRow over this column list; an empty record
    // means no item, and nothing is returned.
    const QSqlRecord r = db::uniquenames::findRow(db::uniquenames::Kind::Item, name,
        QStringLiteral("SELECT ID, Name, FactoryCost, LandedCost, FOBPrice, WarehousePrice, VendorPartNumber, Weight, Cubes, "
                       "Category, Description FROM Item"));
    if (r.isEmpty())
        return std::nullopt;
    const bool regular = isRegular(salesType);
    ItemForLine i;
    i.id = qint32(r.value(QStringLiteral("ID")).toLongLong());
    i.name = textOf(r, "Name");
    // For example, the sale type "Container", or "regular" in lower case, takes FOBPrice and
    // FactoryCost; only exactly "Regular" takes WarehousePrice and LandedCost.
    i.price = moneyOf(r, regular ? "WarehousePrice" : "FOBPrice");
    i.cost = moneyOf(r, regular ? "LandedCost" : "FactoryCost");
    i.cubes = numberOf(r, "Cubes");
    i.weight = numberOf(r, "Weight");
    i.vendorPartNumber = textOf(r, "VendorPartNumber");
    i.category = textOf(r, "Category");
    i.description = textOf(r, "Description");
    return i;
}

} // namespace SalesOrders
