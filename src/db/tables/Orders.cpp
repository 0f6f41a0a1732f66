// Sales orders, their lines, payments and types.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

// Appends the sales tables to the list the schema is built from, each in its schema step 2 shape.
// Later columns come from the steps in Steps.cpp and are not listed here: Orders gains
// ChangeNumber and EditNumber at step 4 and, on a server, ChangeTransaction at step 9.
void orders(std::vector<TableDef> &t)
{
    // The header's own columns, in the order the table is made with. OrderDate and DateAdded are
    // Date columns, but ShipDate, RequestedShipDate, RequestedDeliveryDate and ETA are Text, so
    // they hold and compare whatever text was written. SalesRep is a whole number, not a name.
    Columns c{autoKey(QStringLiteral("ID")), text(QStringLiteral("Status")), text(QStringLiteral("Customer")),
        text(QStringLiteral("OrderNumber")), date(QStringLiteral("OrderDate")), text(QStringLiteral("ShipDate")),
        text(QStringLiteral("RequestedShipDate")), text(QStringLiteral("RequestedDeliveryDate")), text(QStringLiteral("ETA")),
        date(QStringLiteral("DateAdded")), text(QStringLiteral("EnteredBy")), text(QStringLiteral("Location")),
        text(QStringLiteral("SalesType")), text(QStringLiteral("ProductCategory")), flag(QStringLiteral("DirectSale")),
        whole(QStringLiteral("SalesRep")), text(QStringLiteral("Terms")), text(QStringLiteral("FOB")),
        text(QStringLiteral("ShipMethod"))};
    // Each block with its contact adds nine columns, for example ShipTo, ShipToAddress1,
    // ShipToAddress2, ShipToCity, ShipToState, ShipToZip, ShipToContact, ShipToPhone and
    // ShipToFax. The same nine follow under BillTo, eighteen in all after ShipMethod.
    c << addressBlock(QStringLiteral("ShipTo"), true) << addressBlock(QStringLiteral("BillTo"), true);
    // The totals are exact amounts, and DiscountPercent and TaxPercent are amounts too rather than
    // measures. Memo closes the row.
    c << amount(QStringLiteral("Freight")) << amount(QStringLiteral("Miscellaneous")) << amount(QStringLiteral("DiscountPercent"))
      << amount(QStringLiteral("TaxPercent")) << amount(QStringLiteral("SubTotal")) << amount(QStringLiteral("Total"))
      << amount(QStringLiteral("TotalCost")) << text(QStringLiteral("Memo"));
    // There are no table constraints, so ID, the number the database assigns, is the only key. The
    // writers text names what writes the table, with the columns in parentheses where a writer
    // touches only those. On a database made before step 3, that step puts the Customer and
    // OrderNumber index in place of ixOrdersCustomer.
    t.push_back(table(2, QStringLiteral("Orders"), c, {},
        // Customer then order number: the navigators' printouts read orders in that order.
        {index({QStringLiteral("Customer"), QStringLiteral("OrderNumber")}),
            index({QStringLiteral("OrderDate")}),
            index({QStringLiteral("Status")}),
            index({QStringLiteral("OrderNumber")}),
            index({QStringLiteral("SalesRep")})},
        QStringLiteral("order save; status rule (Status); shipment save (ShipDate); customer rename (Customer); "
                       "database maintenance (Status)")));

    // Lines are deleted and written again on every save, so the pair never repeats.
    t.push_back(table(2, QStringLiteral("OrderItems"),
        {whole(QStringLiteral("OrderID")).required(), whole(QStringLiteral("ItemNumber")).required(),
            text(QStringLiteral("ItemName")), text(QStringLiteral("VendorPartNumber")), text(QStringLiteral("ItemDescription")),
            amount(QStringLiteral("Quantity")), whole(QStringLiteral("Shipped")).byDefault(QStringLiteral("0")), amount(QStringLiteral("PriceEach")),
            amount(QStringLiteral("PriceExt")), measure(QStringLiteral("CubesEach")), measure(QStringLiteral("CubesExt")),
            measure(QStringLiteral("WeightEach")), measure(QStringLiteral("WeightExt")), whole(QStringLiteral("Item")),
            amount(QStringLiteral("CostEach")), amount(QStringLiteral("CostExt")), text(QStringLiteral("Category"))},
        {QStringLiteral("PRIMARY KEY (OrderID, ItemNumber)")}, {index({QStringLiteral("Item")})},
        QStringLiteral("order save (rewrites all lines); shipment save (Shipped); database maintenance "
                       "(ItemName, CostEach, CostExt)")));

    // The shipment save reads MovedToPayment as a plain false/true: never empty.
    t.push_back(table(2, QStringLiteral("SODownPayment"),
        {autoKey(QStringLiteral("ID")), whole(QStringLiteral("OrderID")), amount(QStringLiteral("Amount")),
            text(QStringLiteral("PaymentMethod")), text(QStringLiteral("CheckNo")),
            flag(QStringLiteral("MovedToPayment")).required()},
        {}, {index({QStringLiteral("OrderID")})},
        QStringLiteral("order save; shipment save and direct sale (MovedToPayment, PaymentID)")));

    // The two fixed rows come only from the seed statements, each with a Name and the ID the
    // database assigns. SalesType is among the tables writtenOutsideTheSaves lists, so step 14's
    // guard leaves it out.
    t.push_back(table(2, QStringLiteral("SalesType"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Description"))}, {},
        {index({QStringLiteral("Name")})}, QStringLiteral("nothing (fixed rows)"),
        {QStringLiteral("INSERT INTO SalesType (Name) VALUES ('Regular')"),
            QStringLiteral("INSERT INTO SalesType (Name) VALUES ('Container')")}));

    // The scanner stations insert these rows, which have no key of their own until step 12 gives
    // them a rowid never used again. OrderDate is Text here, and the one index covers the three
    // header columns.
    t.push_back(table(2, QStringLiteral("OrderItemBC"),
        {text(QStringLiteral("OrderNumber")), text(QStringLiteral("OrderDate")), text(QStringLiteral("SaleType")),
            text(QStringLiteral("ItemName")), whole(QStringLiteral("Qty"))},
        {}, {index({QStringLiteral("OrderNumber"), QStringLiteral("OrderDate"), QStringLiteral("SaleType")})},
        QStringLiteral("scanner stations; the order save deletes the rows of a loaded batch it applied")));

    // A requisition header, shorter than Orders, in which ReqDate is a Date and ReqDelDate is
    // Text.
    Columns r{autoKey(QStringLiteral("ID")), text(QStringLiteral("OrderNumber")), text(QStringLiteral("Customer")),
        date(QStringLiteral("ReqDate")), text(QStringLiteral("ReqDelDate")), text(QStringLiteral("Status")),
        amount(QStringLiteral("Total")), text(QStringLiteral("SalesType")), text(QStringLiteral("Terms")),
        text(QStringLiteral("Memo")), whole(QStringLiteral("SalesRep")), text(QStringLiteral("EnteredBy"))};
    // The same two nine-column address blocks as Orders, so both tables share those column names.
    r << addressBlock(QStringLiteral("ShipTo"), true) << addressBlock(QStringLiteral("BillTo"), true);
    // It is written outside the saves, by the web application and by the requisition navigator's
    // Status change. So, like every table writtenOutsideTheSaves lists, it is left out of step
    // 14's guard.
    t.push_back(table(2, QStringLiteral("OrderReqs"), r, {},
        {index({QStringLiteral("Customer")}),
            index({QStringLiteral("ReqDate")})},
        QStringLiteral("the web application; requisition navigator (Status)")));

    // Written by the web application: no key of ours to refuse its rows.
    t.push_back(table(2, QStringLiteral("OrderReqItems"),
        {whole(QStringLiteral("ReqID")), whole(QStringLiteral("ItemNumber")), whole(QStringLiteral("Item")),
            text(QStringLiteral("ItemName")), text(QStringLiteral("Description")), amount(QStringLiteral("Quantity")),
            amount(QStringLiteral("PriceEach")), amount(QStringLiteral("PriceExt")), measure(QStringLiteral("WeightEach")),
            measure(QStringLiteral("WeightExt")), measure(QStringLiteral("CubesEach")), measure(QStringLiteral("CubesExt"))},
        {}, {index({QStringLiteral("ReqID"), QStringLiteral("ItemNumber")})},
        QStringLiteral("the web application")));
}

} // namespace db::tables
