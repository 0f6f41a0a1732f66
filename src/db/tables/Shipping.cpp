// Shipments, invoices and payments against them.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

// Appends the shipping and billing tables, mostly in their step 2 shape. Steps in Steps.cpp add
// Shipment's ChangeNumber at step 4 and ReversesShipment at step 6. Step 11's guard refuses a
// ShipmentItems row without PriceEach and PriceExt, which are not among the columns below.
void shipping(std::vector<TableDef> &t)
{
    // Database maintenance adds a row with nothing but its number: every other column may be empty.
    Columns s{autoKey(QStringLiteral("ID")), whole(QStringLiteral("OrderID")), text(QStringLiteral("Customer")),
        date(QStringLiteral("ShipDate")), text(QStringLiteral("Location")), text(QStringLiteral("FOB")),
        text(QStringLiteral("ShipMethod")), text(QStringLiteral("TrackNumber")), text(QStringLiteral("Memo")),
        text(QStringLiteral("ShipTo")), text(QStringLiteral("ShipToAddress1")), text(QStringLiteral("ShipToAddress2")),
        text(QStringLiteral("ShipToCity")), text(QStringLiteral("ShipToZip")), text(QStringLiteral("ShipToState"))};
    // The bill-to block without a contact gives six columns: BillTo, BillToAddress1,
    // BillToAddress2, BillToCity, BillToState and BillToZip. The ship-to columns above are written
    // out one by one instead, with ShipToZip before ShipToState.
    s << addressBlock(QStringLiteral("BillTo"), false);
    // Totals are amounts, and the shipment's Cubes and Weight are measures. Revision is a whole
    // number; a reversal made by Reverse holds one more than the shipment it reverses
    // (reverseCopyOf in Steps.cpp). Invoiced is a yes/no flag and InvoiceDate a date.
    s << amount(QStringLiteral("Freight")) << amount(QStringLiteral("Miscellaneous")) << amount(QStringLiteral("TaxPercent"))
      << amount(QStringLiteral("DiscountPercent")) << amount(QStringLiteral("SubTotal")) << amount(QStringLiteral("Total"))
      << measure(QStringLiteral("Cubes")) << measure(QStringLiteral("Weight")) << amount(QStringLiteral("TotalCost"))
      << whole(QStringLiteral("Revision")) << flag(QStringLiteral("Invoiced")) << date(QStringLiteral("InvoiceDate"))
      << text(QStringLiteral("EnteredBy"));
    // Indexed to find shipments by order, customer and date. No index is unique, so several
    // shipments can share one order.
    t.push_back(table(2, QStringLiteral("Shipment"), s, {},
        {index({QStringLiteral("OrderID")}),
            index({QStringLiteral("Customer")}),
            index({QStringLiteral("ShipDate")})},
        QStringLiteral("shipment save and its invoice step; direct sale; customer rename (Customer); "
                       "database maintenance (blank row added and deleted)")));

    // Keyed by shipment and order line, so each order line appears once in a shipment, and the
    // save writes all the lines again. The OrderID and OrderLineItem index finds every shipment
    // line of one order line. A Qty below 0 takes units back, which is how linkOlderReversals
    // tells a reversal.
    t.push_back(table(2, QStringLiteral("ShipmentItems"),
        {whole(QStringLiteral("ShipmentID")).required(), whole(QStringLiteral("OrderID")),
            whole(QStringLiteral("OrderLineItem")).required(), whole(QStringLiteral("Item")), text(QStringLiteral("ItemName")),
            whole(QStringLiteral("Qty")), amount(QStringLiteral("CostExt"))},
        {QStringLiteral("PRIMARY KEY (ShipmentID, OrderLineItem)")},
        {index({QStringLiteral("OrderID"), QStringLiteral("OrderLineItem")}),
            index({QStringLiteral("Item")})},
        QStringLiteral("shipment save (rewrites all lines); direct sale; database maintenance (ItemName)")));

    // The units of a shipment line billed apart, each layer in cents (shipping/core/ShipmentBilling.h):
    // a line without rows here is one layer, numbered 1, of its own Qty, PriceExt and CostExt.
    t.push_back(table(11, QStringLiteral("ShipmentItemLayers"),
        {whole(QStringLiteral("ShipmentID")).required(), whole(QStringLiteral("OrderLineItem")).required(),
            whole(QStringLiteral("Layer")).required(), whole(QStringLiteral("Qty")).required(),
            amount(QStringLiteral("PriceExt")).required(), amount(QStringLiteral("CostExt")).required()},
        {QStringLiteral("PRIMARY KEY (ShipmentID, OrderLineItem, Layer)")}, {},
        QStringLiteral("shipment save (rewrites all of a shipment's layers with its lines); direct sale")));

    // Shipment names the shipment invoiced. The term's name, due days, discount days and discount
    // are copied into the invoice's own columns rather than read from Term. Revision is held here
    // as well as on the shipment.
    t.push_back(table(2, QStringLiteral("Invoice"),
        {autoKey(QStringLiteral("ID")), whole(QStringLiteral("Shipment")), whole(QStringLiteral("OrderID")),
            text(QStringLiteral("Customer")), date(QStringLiteral("InvoiceDate")), date(QStringLiteral("DueDate")),
            amount(QStringLiteral("Subtotal")), amount(QStringLiteral("Freight")), amount(QStringLiteral("Miscellaneous")),
            amount(QStringLiteral("Discount")), amount(QStringLiteral("Tax")), amount(QStringLiteral("Total")),
            amount(QStringLiteral("TotalCost")), text(QStringLiteral("TermName")), whole(QStringLiteral("TermDueDays")),
            whole(QStringLiteral("TermDiscountDays")), amount(QStringLiteral("TermDiscount")), text(QStringLiteral("MemoField")),
            whole(QStringLiteral("Revision"))},
        {},
        {index({QStringLiteral("Shipment")}),
            index({QStringLiteral("OrderID")}),
            index({QStringLiteral("Customer")}),
            index({QStringLiteral("InvoiceDate")})},
        QStringLiteral("invoice step of the shipment save; direct sale; customer rename (Customer); "
                       "database maintenance (blank row added and deleted)")));

    // The paid amount is SUM(Amount) + SUM(Adjustment): an empty value would void the sum.
    t.push_back(table(2, QStringLiteral("Payments"),
        {autoKey(QStringLiteral("ID")), whole(QStringLiteral("Invoice")), text(QStringLiteral("Customer")),
            date(QStringLiteral("EntryDate")), amount(QStringLiteral("Amount")).byDefault(QStringLiteral("0")),
            amount(QStringLiteral("Adjustment")).byDefault(QStringLiteral("0")), text(QStringLiteral("Method")), text(QStringLiteral("CheckNum")),
            text(QStringLiteral("EnteredBy"))},
        {},
        {index({QStringLiteral("Invoice")}),
            index({QStringLiteral("Customer")}),
            index({QStringLiteral("EntryDate")})},
        QStringLiteral("payment receipt; down payment move of the shipment save; direct sale; customer rename "
                       "(Customer); invoice navigator (deletes)")));

    // Scanner rows indexed by order and by the ShipDate text the station wrote. Step 12 gives them
    // a rowid never used again, and the shipment save deletes the rows it loaded.
    t.push_back(table(2, QStringLiteral("ShipmentItemsBC"),
        {whole(QStringLiteral("OrderID")), text(QStringLiteral("Customer")), text(QStringLiteral("ShipDate")),
            whole(QStringLiteral("OrderItemNumber")), whole(QStringLiteral("Shipped"))},
        {}, {index({QStringLiteral("OrderID"), QStringLiteral("ShipDate")})},
        QStringLiteral("scanner stations; the shipment save deletes the rows it loaded into its lines")));
}

} // namespace db::tables
