// Vendors and purchase orders.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

// Appends the purchasing tables in their step 2 shape. PurchaseOrder gains ChangeNumber at step 4,
// and the line and receipt tables gain LineKey later through giveLineKeys in Steps.cpp.
void purchasing(std::vector<TableDef> &t)
{
    // The key column is PO, the number the database assigns, which the line and receipt tables
    // hold in their own PO column. The ship-to columns are written out one by one, with
    // ShipToLocation and with no contact, phone or fax.
    t.push_back(table(2, QStringLiteral("PurchaseOrder"),
        {autoKey(QStringLiteral("PO")), text(QStringLiteral("Vendor")), text(QStringLiteral("Status")),
            date(QStringLiteral("PODate")), date(QStringLiteral("ShipDate")), text(QStringLiteral("ETA")),
            date(QStringLiteral("EntryDate")), text(QStringLiteral("EnteredBy")), text(QStringLiteral("ShipToLocation")),
            text(QStringLiteral("ShipToAddress1")), text(QStringLiteral("ShipToAddress2")), text(QStringLiteral("ShipToCity")),
            text(QStringLiteral("ShipToState")), text(QStringLiteral("ShipToZip")), text(QStringLiteral("TrackNumber")),
            amount(QStringLiteral("Freight")), amount(QStringLiteral("Misc")), amount(QStringLiteral("SubTotal")),
            amount(QStringLiteral("Total")), measure(QStringLiteral("TotalCubes")), measure(QStringLiteral("TotalWeight")),
            text(QStringLiteral("Memo"))},
        {},
        {index({QStringLiteral("Vendor")}),
            index({QStringLiteral("Status")}),
            index({QStringLiteral("PODate")})},
        QStringLiteral("purchase order save and its close rule; vendor rename (Vendor)")));

    // There is one row per line, keyed by purchase order and line number, and the save deletes and
    // writes all of them again. Quantity and Received are whole numbers here, whereas OrderItems
    // holds Quantity as an amount. Received starts at 0.
    t.push_back(table(2, QStringLiteral("PurchaseOrderItems"),
        {whole(QStringLiteral("PO")).required(), whole(QStringLiteral("ItemNumber")).required(), whole(QStringLiteral("Item")),
            text(QStringLiteral("ItemName")), text(QStringLiteral("VendorPartNumber")), whole(QStringLiteral("Quantity")),
            whole(QStringLiteral("Received")).byDefault(QStringLiteral("0")), amount(QStringLiteral("PriceEach")), amount(QStringLiteral("PriceExt")),
            measure(QStringLiteral("CubesEach")), measure(QStringLiteral("CubesExt")), measure(QStringLiteral("WeightEach")),
            measure(QStringLiteral("WeightExt"))},
        {QStringLiteral("PRIMARY KEY (PO, ItemNumber)")}, {index({QStringLiteral("Item")})},
        QStringLiteral("purchase order save (rewrites all lines)")));

    // Receipt rows are only ever added. The four-part key lets the same line be received more than
    // once on one date, with PODateCount telling those rows apart.
    t.push_back(table(2, QStringLiteral("PurchaseOrderReceiptHistory"),
        {whole(QStringLiteral("PO")).required(), date(QStringLiteral("ReceiptDate")).required(),
            whole(QStringLiteral("PODateCount")).required(), whole(QStringLiteral("ItemNumber")).required(),
            text(QStringLiteral("ItemName")), text(QStringLiteral("VendorPartNumber")), whole(QStringLiteral("Item")),
            whole(QStringLiteral("Received")), amount(QStringLiteral("PriceEach")), amount(QStringLiteral("PriceExt")),
            measure(QStringLiteral("CubesEach")), measure(QStringLiteral("CubesExt")), measure(QStringLiteral("WeightEach")),
            measure(QStringLiteral("WeightExt"))},
        {QStringLiteral("PRIMARY KEY (PO, ReceiptDate, PODateCount, ItemNumber)")}, {},
        QStringLiteral("purchase order save (receipt rows, only added)")));

    // Scanner rows with no key until step 12's rowid. POID names the purchase order and is indexed
    // for the save that applies and deletes the rows.
    t.push_back(table(2, QStringLiteral("PurchaseOrderItemsBC"),
        {whole(QStringLiteral("POID")), whole(QStringLiteral("ItemNumber")), whole(QStringLiteral("Item")),
            whole(QStringLiteral("Received"))},
        {}, {index({QStringLiteral("POID")})},
        QStringLiteral("scanner stations; the purchase order save deletes the rows it applied")));

    // Name has the only unique index among these tables, so a second vendor of the same name is
    // refused. Name is Text, which Kinds.h says compares without regard to letter case.
    t.push_back(table(2, QStringLiteral("Vendor"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Address1")),
            text(QStringLiteral("Address2")), text(QStringLiteral("City")), text(QStringLiteral("State")),
            text(QStringLiteral("Zip")), text(QStringLiteral("Country")), text(QStringLiteral("Phone")),
            text(QStringLiteral("Fax")), text(QStringLiteral("Email")), text(QStringLiteral("Website"))},
        {}, {uniqueIndex({QStringLiteral("Name")})},
        QStringLiteral("Vendor Entry window; vendor rename (Name)")));
}

} // namespace db::tables
