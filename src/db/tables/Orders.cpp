// Sales orders, their lines, payments and types.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

void orders(std::vector<TableDef> &t)
{
    QStringList c{autoKey(QStringLiteral("ID")), text(QStringLiteral("Status")), text(QStringLiteral("Customer")),
        text(QStringLiteral("OrderNumber")), date(QStringLiteral("OrderDate")), text(QStringLiteral("ShipDate")),
        text(QStringLiteral("RequestedShipDate")), text(QStringLiteral("RequestedDeliveryDate")), text(QStringLiteral("ETA")),
        date(QStringLiteral("DateAdded")), text(QStringLiteral("EnteredBy")), text(QStringLiteral("Location")),
        text(QStringLiteral("SalesType")), text(QStringLiteral("ProductCategory")), flag(QStringLiteral("DirectSale")),
        whole(QStringLiteral("SalesRep")), text(QStringLiteral("Terms")), text(QStringLiteral("FOB")),
        text(QStringLiteral("ShipMethod"))};
    c << addressBlock(QStringLiteral("ShipTo"), true) << addressBlock(QStringLiteral("BillTo"), true);
    c << amount(QStringLiteral("Freight")) << amount(QStringLiteral("Miscellaneous")) << amount(QStringLiteral("DiscountPercent"))
      << amount(QStringLiteral("TaxPercent")) << amount(QStringLiteral("SubTotal")) << amount(QStringLiteral("Total"))
      << amount(QStringLiteral("TotalCost")) << text(QStringLiteral("Memo"));
    t.push_back(table(2, QStringLiteral("Orders"), c, {},
        // Customer then order number: the navigators' printouts read orders in that order.
        {index(QStringLiteral("Orders"), {QStringLiteral("Customer"), QStringLiteral("OrderNumber")}),
            index(QStringLiteral("Orders"), {QStringLiteral("OrderDate")}),
            index(QStringLiteral("Orders"), {QStringLiteral("Status")}),
            index(QStringLiteral("Orders"), {QStringLiteral("OrderNumber")}),
            index(QStringLiteral("Orders"), {QStringLiteral("SalesRep")})},
        QStringLiteral("order save; status rule (Status); shipment save (ShipDate); customer rename (Customer); "
                       "database maintenance (Status)")));

    // Lines are deleted and written again on every save, so the pair never repeats.
    t.push_back(table(2, QStringLiteral("OrderItems"),
        {QStringLiteral("OrderID INTEGER NOT NULL"), QStringLiteral("ItemNumber INTEGER NOT NULL"),
            text(QStringLiteral("ItemName")), text(QStringLiteral("VendorPartNumber")), text(QStringLiteral("ItemDescription")),
            amount(QStringLiteral("Quantity")), QStringLiteral("Shipped INTEGER DEFAULT 0"), amount(QStringLiteral("PriceEach")),
            amount(QStringLiteral("PriceExt")), measure(QStringLiteral("CubesEach")), measure(QStringLiteral("CubesExt")),
            measure(QStringLiteral("WeightEach")), measure(QStringLiteral("WeightExt")), whole(QStringLiteral("Item")),
            amount(QStringLiteral("CostEach")), amount(QStringLiteral("CostExt")), text(QStringLiteral("Category"))},
        {QStringLiteral("PRIMARY KEY (OrderID, ItemNumber)")}, {index(QStringLiteral("OrderItems"), {QStringLiteral("Item")})},
        QStringLiteral("order save (rewrites all lines); shipment save (Shipped); database maintenance "
                       "(ItemName, CostEach, CostExt)")));

    // The shipment save reads MovedToPayment as a plain false/true: never empty.
    t.push_back(table(2, QStringLiteral("SODownPayment"),
        {autoKey(QStringLiteral("ID")), whole(QStringLiteral("OrderID")), amount(QStringLiteral("Amount")),
            text(QStringLiteral("PaymentMethod")), text(QStringLiteral("CheckNo")),
            QStringLiteral("MovedToPayment INTEGER NOT NULL DEFAULT 0")},
        {}, {index(QStringLiteral("SODownPayment"), {QStringLiteral("OrderID")})},
        QStringLiteral("order save; shipment save and direct sale (MovedToPayment, PaymentID)")));

    t.push_back(table(2, QStringLiteral("SalesType"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Description"))}, {},
        {index(QStringLiteral("SalesType"), {QStringLiteral("Name")})}, QStringLiteral("nothing (fixed rows)"),
        {QStringLiteral("INSERT INTO SalesType (Name) VALUES ('Regular')"),
            QStringLiteral("INSERT INTO SalesType (Name) VALUES ('Container')")}));

    t.push_back(table(2, QStringLiteral("OrderItemBC"),
        {text(QStringLiteral("OrderNumber")), text(QStringLiteral("OrderDate")), text(QStringLiteral("SaleType")),
            text(QStringLiteral("ItemName")), whole(QStringLiteral("Qty"))},
        {},
        {index(QStringLiteral("OrderItemBC"),
            {QStringLiteral("OrderNumber"), QStringLiteral("OrderDate"), QStringLiteral("SaleType")})},
        QStringLiteral("scanner stations; the order save deletes a loaded batch")));

    QStringList r{autoKey(QStringLiteral("ID")), text(QStringLiteral("OrderNumber")), text(QStringLiteral("Customer")),
        date(QStringLiteral("ReqDate")), text(QStringLiteral("ReqDelDate")), text(QStringLiteral("Status")),
        amount(QStringLiteral("Total")), text(QStringLiteral("SalesType")), text(QStringLiteral("Terms")),
        text(QStringLiteral("Memo")), whole(QStringLiteral("SalesRep")), text(QStringLiteral("EnteredBy"))};
    r << addressBlock(QStringLiteral("ShipTo"), true) << addressBlock(QStringLiteral("BillTo"), true);
    t.push_back(table(2, QStringLiteral("OrderReqs"), r, {},
        {index(QStringLiteral("OrderReqs"), {QStringLiteral("Customer")}),
            index(QStringLiteral("OrderReqs"), {QStringLiteral("ReqDate")})},
        QStringLiteral("the web application; requisition navigator (Status)")));

    // Written by the web application: no key of ours to refuse its rows.
    t.push_back(table(2, QStringLiteral("OrderReqItems"),
        {whole(QStringLiteral("ReqID")), whole(QStringLiteral("ItemNumber")), whole(QStringLiteral("Item")),
            text(QStringLiteral("ItemName")), text(QStringLiteral("Description")), amount(QStringLiteral("Quantity")),
            amount(QStringLiteral("PriceEach")), amount(QStringLiteral("PriceExt")), measure(QStringLiteral("WeightEach")),
            measure(QStringLiteral("WeightExt")), measure(QStringLiteral("CubesEach")), measure(QStringLiteral("CubesExt"))},
        {}, {index(QStringLiteral("OrderReqItems"), {QStringLiteral("ReqID"), QStringLiteral("ItemNumber")})},
        QStringLiteral("the web application")));
}

} // namespace db::tables
