// Customers and their price history.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

// Appends two table definitions to t in order: Customer, built from the column list c, and then
// CustomerPriceHistory, which has one row per Customer and ItemID pair. It adds only to the end of
// t and never reads or removes entries that are already there.
void customers(std::vector<TableDef> &t)
{
    // These are the base columns in table order: ID is the auto key, TaxRate and Discounts are
    // amounts, SalesRep is a whole number, and RetainItemPrice and Inactive are flags. The Bill
    // and Ship blocks are appended after them, so those nine-column blocks come last in the table.
    Columns c{autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Address1")),
        text(QStringLiteral("Address2")), text(QStringLiteral("City")), text(QStringLiteral("State")),
        text(QStringLiteral("Zip")), text(QStringLiteral("Contact")), text(QStringLiteral("Phone")), text(QStringLiteral("Fax")),
        text(QStringLiteral("TaxID")), amount(QStringLiteral("TaxRate")), text(QStringLiteral("Terms")),
        amount(QStringLiteral("Discounts")), whole(QStringLiteral("SalesRep")), text(QStringLiteral("Zone")),
        flag(QStringLiteral("RetainItemPrice")), flag(QStringLiteral("Inactive")), dateTime(QStringLiteral("DateEntered")),
        text(QStringLiteral("EnteredBy"))};
    // The customer's blocks are named BillAddress1 / ShipAddress1 (not BillToAddress1).
    c << text(QStringLiteral("BillTo")) << text(QStringLiteral("BillAddress1")) << text(QStringLiteral("BillAddress2"))
      << text(QStringLiteral("BillCity")) << text(QStringLiteral("BillState")) << text(QStringLiteral("BillZip"))
      << text(QStringLiteral("BillContact")) << text(QStringLiteral("BillPhone")) << text(QStringLiteral("BillFax"));
    // The Ship block mirrors the Bill block column for column: the name, two address lines, city,
    // state, zip, contact, phone and fax.
    c << text(QStringLiteral("ShipTo")) << text(QStringLiteral("ShipAddress1")) << text(QStringLiteral("ShipAddress2"))
      << text(QStringLiteral("ShipCity")) << text(QStringLiteral("ShipState")) << text(QStringLiteral("ShipZip"))
      << text(QStringLiteral("ShipContact")) << text(QStringLiteral("ShipPhone")) << text(QStringLiteral("ShipFax"));
    // Customer takes no table constraints. Its unique index on Name rejects a second customer with
    // the same name, and SalesRep gets a plain, non-unique index.
    t.push_back(table(2, QStringLiteral("Customer"), c, {},
        {uniqueIndex({QStringLiteral("Name")}),
            index({QStringLiteral("SalesRep")})},
        QStringLiteral("Customer Entry window; customer rename (Name)")));

    // Both prices stay empty until written: order entry tells "no retained price" from 0.
    t.push_back(table(2, QStringLiteral("CustomerPriceHistory"),
        {text(QStringLiteral("Customer")), whole(QStringLiteral("ItemID")), amount(QStringLiteral("WarehousePrice")),
            amount(QStringLiteral("FOBPrice")), dateTime(QStringLiteral("Modified"))},
        {QStringLiteral("UNIQUE (Customer, ItemID)")}, {},
        QStringLiteral(
            "Customer Price History window (the rows added, changed or deleted); order entry's price change (one price)")));
}

} // namespace db::tables
