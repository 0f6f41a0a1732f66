/*
 * Builds the SELECT statements behind the printed sales order, pick ticket, invoice, packing slip,
 * purchase order and purchase order receipt. It also builds an invoice's payment text and the
 * number lists the pickers offer. Each statement is bound to one record number and returned
 * unread, for the layout to walk row by row. The name of the sales-rep table comes from db::ident
 * and is spliced in with QString::arg, as is the shipped-line join condition from Shipments. Each
 * document query starts from its header table and LEFT JOINs the lines and lookups, so a header
 * with no lines still yields one row with null line fields.
 */
#include "reports/core/DocumentQueries.h"
#include "db/Database.h"
#include "platform/core/Format.h"
#include "platform/core/Money.h"
#include "shipping/core/Shipments.h"

namespace DocumentQueries {

namespace {
QString user()
{
    // The identifier db::ident gives for "User" names the table joined on Orders.SalesRep, whose
    // Name column prints as the rep.
    return db::ident(QStringLiteral("User"));
}

// Collects the first column of each row as an int, in the statement's order.
QList<qint32> numbers(const QString &sql)
{
    QList<qint32> out;
    QSqlQuery q = db::exec(sql);
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// A contact or phone an invoice prints: its order's while the order is still the billed
// customer's (as the order entered it), else the billed customer's own, never another customer's.
QString billedContact(const char *orderColumn, const char *customerColumn)
{
    // If the order was entered for customer A and invoiced to A, the order's own column prints. If
    // the invoice bills B, B's column from the Customer row aliased Billed prints instead. When no
    // order row joins, Orders.Customer is null, the comparison is not true, and the billed
    // customer's value is used.
    return QStringLiteral("CASE WHEN Orders.Customer = Invoice.Customer THEN Orders.%1 ELSE Billed.%2 END")
        .arg(QLatin1String(orderColumn), QLatin1String(customerColumn));
}

// The order columns the pick ticket and the back order document group by.
QString pickTicketColumns()
{
    // The text holds three markers: %1 is the rep table, %2 is an optional alias after the rep
    // name, and %3 is an optional alias after the item description. Filling the markers
    // differently gives both the select list and the matching GROUP BY list from one text.
    return QStringLiteral(
        "Orders.ID, OrderNumber, OrderDate, ShipDate, RequestedShipDate, ETA, Customer.Name, Customer.Address1, "
        "Customer.Address2, Customer.City, Customer.State, Customer.Zip, Customer.Phone, Orders.ShipTo, "
        "Orders.ShipToAddress1, Orders.ShipToAddress2, Orders.ShipToCity, Orders.ShipToState, Orders.ShipToZip, "
        "Orders.BillTo, Orders.BillToAddress1, Orders.BillToAddress2, Orders.BillToCity, Orders.BillToState, "
        "Orders.BillToZip, Orders.Terms, Orders.Status, Orders.Memo, Orders.DateAdded, Orders.FOB, Orders.ShipMethod, "
        "Orders.SalesType, %1.Name%2, Orders.EnteredBy, Orders.Subtotal, Orders.Freight, Orders.Miscellaneous, "
        "Orders.DiscountPercent, Orders.TaxPercent, Orders.Total, OrderItems.ItemNumber, OrderItems.Item, "
        "OrderItems.ItemName, OrderItems.ItemDescription%3");
}
} // namespace

// The down payment is a correlated subquery summed per order, not a join, so several down payments
// never repeat a line. The sum is null when an order has none. QString::arg fills every %1, so one
// call names the rep table in the select list and in the join.
QSqlQuery salesOrder(qint32 order)
{
    const QString sql = QStringLiteral(
        "SELECT Orders.ID, OrderNumber, OrderDate, ShipDate, RequestedShipDate, ETA, Customer.Name, Customer.Address1, "
        "Customer.Address2, Customer.City, Customer.State, Customer.Zip, Customer.Phone, Orders.ShipTo, "
        "Orders.ShipToAddress1, Orders.ShipToAddress2, Orders.ShipToCity, Orders.ShipToState, Orders.ShipToZip, "
        "Orders.ShipToContact, Orders.ShipToPhone, Orders.BillTo, Orders.BillToAddress1, Orders.BillToAddress2, "
        "Orders.BillToCity, Orders.BillToState, Orders.BillToZip, Orders.BillToPhone, Orders.BillToContact, Orders.FOB, "
        "Orders.Terms, Orders.Status, Orders.Memo, Orders.ShipMethod, Orders.SalesType, %1.Name AS Rep, "
        "Orders.Subtotal, Orders.Freight, Orders.Miscellaneous, Orders.DiscountPercent, Orders.TaxPercent, Orders.Total, "
        "OrderItems.ItemNumber, OrderItems.Item, OrderItems.ItemName, OrderItems.ItemDescription AS Description, "
        "OrderItems.Quantity, OrderItems.Shipped, OrderItems.Category, OrderItems.PriceEach, OrderItems.PriceExt, "
        "OrderItems.WeightEach, OrderItems.WeightExt, OrderItems.CubesEach, OrderItems.CubesExt, "
        "(SELECT SUM(SODownPayment.Amount) FROM SODownPayment WHERE SODownPayment.OrderID = Orders.ID) AS Amount "
        "FROM ((((Orders LEFT JOIN OrderItems ON Orders.ID = OrderItems.OrderID) "
        "LEFT JOIN Customer ON Orders.Customer = Customer.Name) "
        "LEFT JOIN %1 ON Orders.SalesRep = %1.ID) "
        "LEFT JOIN Item ON OrderItems.Item = Item.ID) "
        "WHERE Orders.ID = ? ORDER BY OrderItems.ItemNumber")
                            .arg(user());
    return db::exec(sql, {order});
}

// Shipped is the sum of ShipmentItems.Qty over all shipment lines matching the order line. Every
// other selected column is grouped, so each order line gives exactly one row, with a null Shipped
// when it was never shipped.
QSqlQuery pickTicket(qint32 order)
{
    // The select list gets the aliases Rep and Description. The GROUP BY copy below gets them
    // empty, because an "AS" alias cannot appear in a GROUP BY list.
    const QString select = pickTicketColumns().arg(user(), QStringLiteral(" AS Rep"), QStringLiteral(" AS Description"));
    const QString group = pickTicketColumns().arg(user(), QString(), QString());
    // The multi-argument arg fills %1, %2 and %3 in one pass, so markers inside the inserted lists
    // are not read again. The rep table is passed once more here for the join's %3.
    const QString sql = QStringLiteral(
        "SELECT %1, OrderItems.Quantity, SUM(ShipmentItems.Qty) AS Shipped, OrderItems.Category, OrderItems.PriceEach, "
        "OrderItems.PriceExt, OrderItems.WeightEach, OrderItems.WeightExt, OrderItems.CubesEach, OrderItems.CubesExt, "
        "Item.BinLocation "
        "FROM (((((Orders LEFT JOIN OrderItems ON Orders.ID = OrderItems.OrderID) "
        "LEFT JOIN Customer ON Orders.Customer = Customer.Name) "
        "LEFT JOIN %3 ON Orders.SalesRep = %3.ID) "
        "LEFT JOIN Item ON OrderItems.Item = Item.ID) "
        "LEFT JOIN ShipmentItems ON OrderItems.OrderID = ShipmentItems.OrderID "
        "AND OrderItems.ItemNumber = ShipmentItems.OrderLineItem) "
        "WHERE Orders.ID = ? "
        "GROUP BY %2, OrderItems.Quantity, OrderItems.Category, OrderItems.PriceEach, OrderItems.PriceExt, "
        "OrderItems.WeightEach, OrderItems.WeightExt, OrderItems.CubesEach, OrderItems.CubesExt, Item.BinLocation "
        "ORDER BY OrderItems.ItemNumber")
                            .arg(select, group, user());
    return db::exec(sql, {order});
}

// %1 is the rep table and %2 the shipped-line condition from Shipments. %3 to %6 are the four
// billedContact expressions, in column order. AmountPaid and AmountAdj are correlated sums, so
// several payments never repeat the shipment lines, and both are null for an invoice without
// payments. The description falls back from the order line to the item when the order line has
// none.
QSqlQuery invoice(qint32 invoice)
{
    const QString sql = QStringLiteral(
        "SELECT Invoice.ID, Invoice.Customer, %3 AS BillToPhone, %4 AS BillToContact, %5 AS ShipToPhone, "
        "%6 AS ShipToContact, Invoice.InvoiceDate, Invoice.DueDate, Invoice.Freight, Invoice.Miscellaneous, "
        "Invoice.Discount, Invoice.Tax, Invoice.Subtotal, Invoice.Total, Invoice.TermName, Invoice.MemoField, "
        "(SELECT SUM(Amount) FROM Payments WHERE Payments.Invoice = Invoice.ID) AS AmountPaid, "
        "(SELECT SUM(Adjustment) FROM Payments WHERE Payments.Invoice = Invoice.ID) AS AmountAdj, "
        "Shipment.FOB, Shipment.ShipTo, Shipment.ShipToAddress1, Shipment.ShipToAddress2, Shipment.ShipToCity, "
        "Shipment.ShipToState, Shipment.ShipToZip, Shipment.BillTo, Shipment.BillToAddress1, Shipment.BillToAddress2, "
        "Shipment.BillToCity, Shipment.BillToState, Shipment.BillToZip, Shipment.Location, Shipment.ShipDate, "
        "Shipment.ShipMethod, Shipment.TrackNumber, Orders.ID AS OrderID, Orders.OrderNumber, Orders.OrderDate, "
        "Orders.SalesType, %1.Name, ShipmentItems.ItemName, "
        "COALESCE(OrderItems.ItemDescription, Item.Description) AS Description, "
        "OrderItems.Quantity AS QtyOrdered, OrderItems.Shipped AS TS, ShipmentItems.Qty AS QtyShipped, "
        "ShipmentItems.PriceEach, ShipmentItems.PriceExt, OrderItems.WeightEach, OrderItems.WeightExt, "
        "OrderItems.CubesEach, OrderItems.CubesExt "
        "FROM (((((((Invoice LEFT JOIN Shipment ON Invoice.Shipment = Shipment.ID) "
        "LEFT JOIN Orders ON Invoice.OrderID = Orders.ID) "
        "LEFT JOIN Customer Billed ON Billed.Name = Invoice.Customer) "
        "LEFT JOIN %1 ON Orders.SalesRep = %1.ID) "
        "LEFT JOIN ShipmentItems ON Invoice.Shipment = ShipmentItems.ShipmentID) "
        "LEFT JOIN OrderItems ON %2) "
        "LEFT JOIN Item ON ShipmentItems.Item = Item.ID) "
        "WHERE Invoice.ID = ? ORDER BY ShipmentItems.OrderLineItem")
                            .arg(user(), QLatin1String(Shipments::kShippedOrderLine), billedContact("BillToPhone", "BillPhone"),
                                billedContact("BillToContact", "BillContact"), billedContact("ShipToPhone", "ShipPhone"),
                                billedContact("ShipToContact", "ShipContact"));
    return db::exec(sql, {invoice});
}

// Each row adds Method, ":", CheckNum and a space, then the amount if there is one, then CR LF. A
// null method or check number converts to empty text. A payment with a null amount therefore adds
// only the method, colon, check number, space and CR LF. An invoice with no payments gives an
// empty string.
QString invoicePaymentsText(qint32 invoice)
{
    QString text;
    QSqlQuery q = db::exec(
        QStringLiteral("SELECT Method, CheckNum, Amount FROM Payments WHERE Invoice = ? ORDER BY ID"), {invoice});
    while (q.next()) {
        text += q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char(' ');
        if (!q.value(2).isNull())
            text += formatMoney(Money::fromVariant(q.value(2)), QStringLiteral("$#,##0.00"));
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Mirrors invoice() but starts from the shipment, so it needs no invoice and prints no payment or
// contact fields. Lines come in order-line order.
QSqlQuery packingSlip(qint32 shipment)
{
    const QString sql = QStringLiteral(
        "SELECT Shipment.ID, Shipment.ShipTo, Shipment.ShipToAddress1, Shipment.ShipToAddress2, Shipment.ShipToCity, "
        "Shipment.ShipToState, Shipment.ShipToZip, Shipment.BillTo, Shipment.BillToAddress1, Shipment.BillToAddress2, "
        "Shipment.BillToCity, Shipment.BillToState, Shipment.BillToZip, Shipment.Location, Shipment.ShipDate, "
        "Shipment.ShipMethod, Shipment.TrackNumber, Shipment.FOB, Shipment.Memo, Orders.ID AS OrderID, "
        "Orders.OrderNumber, Orders.OrderDate, Orders.SalesType, %1.Name, ShipmentItems.ItemName, "
        "COALESCE(OrderItems.ItemDescription, Item.Description) AS Description, OrderItems.Quantity AS QtyOrdered, "
        "ShipmentItems.Qty AS QtyShipped, ShipmentItems.PriceEach, ShipmentItems.PriceExt, OrderItems.WeightEach, "
        "OrderItems.WeightExt, OrderItems.CubesEach, OrderItems.CubesExt "
        "FROM (((((Shipment LEFT JOIN Orders ON Shipment.OrderID = Orders.ID) "
        "LEFT JOIN %1 ON Orders.SalesRep = %1.ID) "
        "LEFT JOIN ShipmentItems ON Shipment.ID = ShipmentItems.ShipmentID) "
        "LEFT JOIN OrderItems ON %2) "
        "LEFT JOIN Item ON ShipmentItems.Item = Item.ID) "
        "WHERE Shipment.ID = ? ORDER BY ShipmentItems.OrderLineItem")
                            .arg(user(), QLatin1String(Shipments::kShippedOrderLine));
    return db::exec(sql, {shipment});
}

QSqlQuery purchaseOrder(qint32 po)
{
    // The vendor is matched by name, and each line's description comes from its item. A purchase
    // order whose vendor name has no Vendor row still prints, with empty vendor fields.
    return db::exec(
        QStringLiteral(
            "SELECT PurchaseOrder.PO, PurchaseOrder.Vendor, Vendor.Address1, Vendor.Address2, Vendor.City, Vendor.State, "
            "Vendor.Zip, Vendor.Country, Vendor.Phone, Vendor.Fax, Vendor.Email, Vendor.Website, PurchaseOrder.PODate, "
            "PurchaseOrder.TrackNumber, PurchaseOrder.ShipDate, PurchaseOrder.ShipToLocation, PurchaseOrder.ShipToAddress1, "
            "PurchaseOrder.ShipToAddress2, PurchaseOrder.ShipToCity, PurchaseOrder.ShipToState, PurchaseOrder.ShipToZip, "
            "PurchaseOrder.ETA, PurchaseOrder.Subtotal, PurchaseOrder.Freight, PurchaseOrder.Misc, PurchaseOrder.Total, "
            "PurchaseOrder.TotalCubes, PurchaseOrder.TotalWeight, PurchaseOrder.Status, PurchaseOrder.Memo, "
            "PurchaseOrderItems.ItemNumber, PurchaseOrderItems.ItemName, Item.Description, "
            "PurchaseOrderItems.VendorPartNumber, PurchaseOrderItems.Quantity, PurchaseOrderItems.Received, "
            "PurchaseOrderItems.PriceEach, PurchaseOrderItems.PriceExt, PurchaseOrderItems.CubesEach, "
            "PurchaseOrderItems.CubesExt, PurchaseOrderItems.WeightEach, PurchaseOrderItems.WeightExt "
            "FROM (((PurchaseOrder LEFT JOIN Vendor ON PurchaseOrder.Vendor = Vendor.Name) "
            "LEFT JOIN PurchaseOrderItems ON PurchaseOrder.PO = PurchaseOrderItems.PO) "
            "LEFT JOIN Item ON PurchaseOrderItems.Item = Item.ID) "
            "WHERE PurchaseOrder.PO = ? ORDER BY PurchaseOrderItems.ItemNumber"),
        {po});
}

QSqlQuery purchaseOrderReceipt(qint32 po, const QDate &receiptDate, int receiptNo)
{
    // The stored receipt date goes through db::dayText and is compared with the ISO text of
    // receiptDate, so a receipt stamped at any time of that day still matches. PODateCount then
    // picks which receipt of that day it was. The three binds follow the three "?" marks in order.
    return db::exec(
        QStringLiteral(
            "SELECT PurchaseOrderReceiptHistory.PO, PurchaseOrder.Vendor, Vendor.Address1, Vendor.Address2, Vendor.City, "
            "Vendor.State, Vendor.Zip, Vendor.Country, Vendor.Phone, Vendor.Fax, Vendor.Email, Vendor.Website, "
            "PurchaseOrder.PODate, PurchaseOrder.TrackNumber, PurchaseOrder.ShipDate, PurchaseOrder.ShipToLocation, "
            "PurchaseOrder.ShipToAddress1, PurchaseOrder.ShipToAddress2, PurchaseOrder.ShipToCity, PurchaseOrder.ShipToState, "
            "PurchaseOrder.ShipToZip, PurchaseOrder.ETA, PurchaseOrder.Status, PurchaseOrder.Memo, "
            "PurchaseOrderReceiptHistory.ReceiptDate, PurchaseOrderReceiptHistory.PODateCount, "
            "PurchaseOrderReceiptHistory.ItemNumber, PurchaseOrderReceiptHistory.ItemName, Item.Description, "
            "PurchaseOrderReceiptHistory.VendorPartNumber, PurchaseOrderReceiptHistory.Received, "
            "PurchaseOrderReceiptHistory.PriceEach, PurchaseOrderReceiptHistory.PriceExt, "
            "PurchaseOrderReceiptHistory.CubesEach, PurchaseOrderReceiptHistory.CubesExt, "
            "PurchaseOrderReceiptHistory.WeightEach, PurchaseOrderReceiptHistory.WeightExt "
            "FROM (((PurchaseOrderReceiptHistory LEFT JOIN PurchaseOrder ON PurchaseOrderReceiptHistory.PO = PurchaseOrder.PO) "
            "LEFT JOIN Vendor ON PurchaseOrder.Vendor = Vendor.Name) "
            "LEFT JOIN Item ON PurchaseOrderReceiptHistory.Item = Item.ID) "
            "WHERE PurchaseOrderReceiptHistory.PO = ? AND %1 = ? "
            "AND PurchaseOrderReceiptHistory.PODateCount = ? "
            "ORDER BY PurchaseOrderReceiptHistory.ItemNumber")
            .arg(db::dayText(QStringLiteral("PurchaseOrderReceiptHistory.ReceiptDate"))),
        {po, isoDate(receiptDate), receiptNo});
}

QList<qint32> orderNumbers()
{
    // All orders, whatever their status, highest ID first.
    return numbers(QStringLiteral("SELECT ID FROM Orders ORDER BY ID DESC"));
}
QList<qint32> invoiceNumbers()
{
    return numbers(QStringLiteral("SELECT ID FROM Invoice ORDER BY ID DESC"));
}
QList<qint32> shipmentNumbers()
{
    return numbers(QStringLiteral("SELECT ID FROM Shipment ORDER BY ID DESC"));
}

} // namespace DocumentQueries
