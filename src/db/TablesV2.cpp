/*
 * Describes the database tables of the sales, shipping, purchasing and reporting areas as SQLite
 * text fragments, gathered into a list of TableDef records. Small helpers turn a bare column name
 * into a column clause carrying its type, collation and default, and index() turns a table and
 * column list into a complete CREATE INDEX statement. table() packs a name, the column clauses,
 * the table constraints, the index statements, optional seed INSERTs and a free-text note of who
 * writes the table into one TableDef, with since set to 2. Each area function appends its
 * TableDefs to one shared vector, and tablesV2() calls them in a fixed order and returns the
 * result, while schemaSteps() returns an empty list.
 */
#include "db/Schema.h"

namespace db {

namespace {

// Column kinds, so that every table spells them the same way.
// Text compares without regard to letter case, as every lookup by name expects.
QString text(const QString &name) { return name + QStringLiteral(" TEXT COLLATE NOCASE"); }
// Dates as ISO text (yyyy-MM-dd; a date and time as yyyy-MM-ddTHH:mm:ss).
QString date(const QString &name) { return name + QStringLiteral(" TEXT"); }
// Money and percentages: numbers, never formatted text.
QString amount(const QString &name) { return name + QStringLiteral(" NUMERIC"); }
// Weights, cubes and dimensions.
QString measure(const QString &name) { return name + QStringLiteral(" REAL"); }
// Counts and reference numbers. There is no default, so a row inserted without the column reads
// NULL rather than 0; columns that must read 0 are spelled out with DEFAULT 0 instead of using
// this helper.
QString whole(const QString &name) { return name + QStringLiteral(" INTEGER"); }
// Yes/no and 1/0 columns.
QString flag(const QString &name) { return name + QStringLiteral(" INTEGER DEFAULT 0"); }
// A document number the database assigns and never gives out again.
QString autoKey(const QString &name) { return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"); }

// Builds the index name from a prefix, the table name and the column names run together without
// separators, so each table and column combination gets a stable name. For example,
// index("Orders", {"Customer"}) gives CREATE INDEX IF NOT EXISTS ixOrdersCustomer ON Orders
// (Customer), and uniqueIndex("Item", {"Name"}) gives CREATE UNIQUE INDEX IF NOT EXISTS uxItemName
// ON Item (Name).
QString index(const QString &table, const QStringList &columns, bool unique = false)
{
    // The multi-argument QString::arg fills %1 to %5 in one pass and replaces every occurrence of
    // %3, so the table name lands both in the index name and after ON. Because of IF NOT EXISTS,
    // running the statement again when the index is already there does nothing. The ux and ix
    // prefixes keep a unique index and a plain index on the same columns from sharing a name.
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2%3%4 ON %3 (%5)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
             unique ? QStringLiteral("ux") : QStringLiteral("ix"),
             table, columns.join(QString()), columns.join(QStringLiteral(", ")));
}

// Because the indexed columns are declared with text(), a unique index on them compares without
// regard to ASCII letter case. For example, once an Item named "Chair" exists, inserting "chair"
// fails the uxItemName index.
QString uniqueIndex(const QString &table, const QStringList &columns) { return index(table, columns, true); }

// Every table built here is tagged with since 2. The writers string is only a note naming the
// screens and steps that change the table, and seed holds whole SQL statements, empty unless a
// caller passes some.
TableDef table(const QString &name, const QStringList &columns, const QStringList &constraints,
               const QStringList &indexes, const QString &writers, const QStringList &seed = {})
{
    TableDef t;
    t.name = name;
    // Every definition produced by this helper is tagged 2; none of the area functions overrides
    // it.
    t.since = 2;
    t.columns = columns;
    t.constraints = constraints;
    t.indexes = indexes;
    // Taken unchanged from the caller; only SalesType passes any statements.
    t.seed = seed;
    t.writers = writers;
    return t;
}

// Builds the name, two address lines, city, state and zip under one prefix, in that order, plus
// contact, phone and fax when withContact is set. For example, addressBlock("BillTo", false) gives
// six columns, BillTo through BillToZip, and addressBlock("ShipTo", true) gives nine, ending
// ShipToContact, ShipToPhone, ShipToFax.
QStringList addressBlock(const QString &prefix, bool withContact)
{
    QStringList c{text(prefix), text(prefix + QStringLiteral("Address1")), text(prefix + QStringLiteral("Address2")),
                  text(prefix + QStringLiteral("City")), text(prefix + QStringLiteral("State")),
                  text(prefix + QStringLiteral("Zip"))};
    // The contact columns always come after Zip, so a block with contact extends the shorter one
    // and does not reorder it.
    if (withContact)
        c << text(prefix + QStringLiteral("Contact")) << text(prefix + QStringLiteral("Phone"))
          << text(prefix + QStringLiteral("Fax"));
    return c;
}

// The small lookup lists that other tables refer to by name. None of them has a unique index, so
// the schema itself accepts a repeated name; the Name index only speeds up lookups.
void referenceLists(std::vector<TableDef> &t)
{
    // DiscountDays and Discount are spelled out with DEFAULT 0 instead of using whole() and
    // amount(), so a term saved without a discount reads 0 rather than NULL. DueDays has no
    // default.
    t.push_back(table(QStringLiteral("Term"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Description")),
         whole(QStringLiteral("DueDays")), QStringLiteral("DiscountDays INTEGER DEFAULT 0"),
         QStringLiteral("Discount NUMERIC DEFAULT 0")},
        {}, {index(QStringLiteral("Term"), {QStringLiteral("Name")})},
        QStringLiteral("Terms Entry window")));

    // The address columns are written one by one rather than with addressBlock, because they carry
    // no prefix.
    t.push_back(table(QStringLiteral("Location"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Description")),
         text(QStringLiteral("Address1")), text(QStringLiteral("Address2")), text(QStringLiteral("City")),
         text(QStringLiteral("State")), text(QStringLiteral("Zip"))},
        {}, {index(QStringLiteral("Location"), {QStringLiteral("Name")})},
        QStringLiteral("Location Entry window")));

    // The one-field lists: the row is its name.
    t.push_back(table(QStringLiteral("ShipMethod"), {text(QStringLiteral("Name"))}, {},
        {index(QStringLiteral("ShipMethod"), {QStringLiteral("Name")})},
        QStringLiteral("Ship Method Entry window")));
    // Unlike the other one-field lists, Category also has an AUTOINCREMENT ID, so its rows can be
    // told apart by number as well as by name.
    t.push_back(table(QStringLiteral("Category"), {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name"))}, {},
        {index(QStringLiteral("Category"), {QStringLiteral("Name")})},
        QStringLiteral("Category Entry window")));
    // There is no key column, so SQLite's hidden rowid is the only thing that separates two rows
    // with the same Name.
    t.push_back(table(QStringLiteral("Zone"), {text(QStringLiteral("Name"))}, {},
        {index(QStringLiteral("Zone"), {QStringLiteral("Name")})},
        QStringLiteral("Zone Entry window")));
    // Built the same way as Zone: one case-insensitive Name column with a non-unique index on it.
    t.push_back(table(QStringLiteral("Territory"), {text(QStringLiteral("Name"))}, {},
        {index(QStringLiteral("Territory"), {QStringLiteral("Name")})},
        QStringLiteral("Territory Entry window")));
    // The single column takes the table's own name, PaymentType, rather than Name, and the index
    // name becomes ixPaymentTypePaymentType.
    t.push_back(table(QStringLiteral("PaymentType"), {text(QStringLiteral("PaymentType"))}, {},
        {index(QStringLiteral("PaymentType"), {QStringLiteral("PaymentType")})},
        QStringLiteral("Payment Method Entry window (adds and deletes)")));
    // Again the column is named after what it lists, ProductCategory, not Name.
    t.push_back(table(QStringLiteral("ProductCategoryForContainer"), {text(QStringLiteral("ProductCategory"))}, {},
        {index(QStringLiteral("ProductCategoryForContainer"), {QStringLiteral("ProductCategory")})},
        QStringLiteral("Product Category for Container Entry window (adds and deletes)")));
    // The column is State, which also gives the table its name, so the index is ixStateState.
    t.push_back(table(QStringLiteral("State"), {text(QStringLiteral("State"))}, {},
        {index(QStringLiteral("State"), {QStringLiteral("State")})},
        QStringLiteral("State Entry window")));
}

// Stock figures, the stock movement log, the item master, barcode counts and kits. In the Item
// table (declared further down), Name carries a unique case-insensitive index. LandedCostPrev,
// unlike LandedCost, has no default and reads NULL until written. Height, Width and Depth are
// stored as text there.
void items(std::vector<TableDef> &t)
{
    // One row per item and location; a figure nobody has posted counts as 0,
    // so relative changes stay exact.
    t.push_back(table(QStringLiteral("ItemLocation"),
        {QStringLiteral("Item INTEGER NOT NULL"), QStringLiteral("Location TEXT COLLATE NOCASE NOT NULL"),
         QStringLiteral("Quantity INTEGER NOT NULL DEFAULT 0"), QStringLiteral("SpokenFor INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("OnOrder INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("UNIQUE (Item, Location)")},
        {index(QStringLiteral("ItemLocation"), {QStringLiteral("Location")})},
        QStringLiteral("order save, direct sale, shipment save, purchase order save, inventory adjustment, "
                       "spoken-for rebuild of database maintenance")));

    // The movement log; Item holds the item number as text.
    t.push_back(table(QStringLiteral("Adjustments"),
        {autoKey(QStringLiteral("ID")), date(QStringLiteral("EntryDate")), text(QStringLiteral("Item")),
         text(QStringLiteral("Location")), whole(QStringLiteral("AdjQty")), whole(QStringLiteral("AdjAcFor")),
         whole(QStringLiteral("AdjOrder")), text(QStringLiteral("Notes")), text(QStringLiteral("AdjBy"))},
        {},
        {index(QStringLiteral("Adjustments"), {QStringLiteral("Item"), QStringLiteral("Location"), QStringLiteral("EntryDate")})},
        QStringLiteral("every stock-changing save (one row per changed figure); rows are only added")));

    // Order and purchase order entry read costs, prices, weight, cubes and the
    // vendor part number without a null test, hence the defaults.
    t.push_back(table(QStringLiteral("Item"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Category")),
         text(QStringLiteral("Description")), text(QStringLiteral("Image")), text(QStringLiteral("Vendor")),
         QStringLiteral("VendorPartNumber TEXT COLLATE NOCASE DEFAULT ''"),
         QStringLiteral("FactoryCost NUMERIC DEFAULT 0"), QStringLiteral("LandedCost NUMERIC DEFAULT 0"),
         amount(QStringLiteral("LandedCostPrev")), QStringLiteral("FOBPrice NUMERIC DEFAULT 0"),
         QStringLiteral("WarehousePrice NUMERIC DEFAULT 0"), QStringLiteral("Weight REAL DEFAULT 0"),
         QStringLiteral("Cubes REAL DEFAULT 0"), whole(QStringLiteral("ReorderPoint")), flag(QStringLiteral("Inactive")),
         date(QStringLiteral("DateEntered")), text(QStringLiteral("Height")), text(QStringLiteral("Width")),
         text(QStringLiteral("Depth")), text(QStringLiteral("EnteredBy")), QStringLiteral("ImageBlob BLOB"),
         text(QStringLiteral("BinLocation"))},
        {},
        {uniqueIndex(QStringLiteral("Item"), {QStringLiteral("Name")}),
         index(QStringLiteral("Item"), {QStringLiteral("Vendor")}),
         index(QStringLiteral("Item"), {QStringLiteral("Category")})},
        QStringLiteral("Item Entry window; landed-cost update of purchase order entry; vendor rename")));

    // Has no key and no constraint, so scanning the same item twice on one date leaves two rows.
    // The CountDate index serves loading one count by its date, and ISO date text sorts in
    // calendar order.
    t.push_back(table(QStringLiteral("InventoryCountBC"),
        {date(QStringLiteral("CountDate")), whole(QStringLiteral("ItemID")), text(QStringLiteral("ItemName")),
         whole(QStringLiteral("Qty"))},
        {}, {index(QStringLiteral("InventoryCountBC"), {QStringLiteral("CountDate")})},
        QStringLiteral("scanner stations; the inventory adjustment save deletes a loaded count")));

    // KitName is both NOT NULL and UNIQUE and compares without regard to case, so "Desk Set" and
    // "desk set" name the same kit, and a second insert of either fails.
    t.push_back(table(QStringLiteral("Kit"),
        {QStringLiteral("KitName TEXT COLLATE NOCASE NOT NULL"), date(QStringLiteral("DateAdded")),
         text(QStringLiteral("Status"))},
        {QStringLiteral("UNIQUE (KitName)")}, {},
        QStringLiteral("Kit Entry window")));

    // No line number and no quantity: an item may stand in a kit twice.
    t.push_back(table(QStringLiteral("KitItems"),
        {text(QStringLiteral("KitName")), whole(QStringLiteral("ItemID"))},
        {}, {index(QStringLiteral("KitItems"), {QStringLiteral("KitName")})},
        QStringLiteral("Kit Entry window (deletes and rewrites a kit's rows)")));
}

// Customers and their retained prices. Customer Name has a unique case-insensitive index, and
// other tables such as Orders, Shipment, Invoice and Payments hold the customer by this name as
// text rather than by ID.
void customers(std::vector<TableDef> &t)
{
    // TaxRate and Discounts come from amount(), which has no default, so an unset rate reads NULL,
    // not 0. RetainItemPrice and Inactive come from flag() and read 0 until set.
    QStringList c{autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Address1")),
                  text(QStringLiteral("Address2")), text(QStringLiteral("City")), text(QStringLiteral("State")),
                  text(QStringLiteral("Zip")), text(QStringLiteral("Contact")), text(QStringLiteral("Phone")),
                  text(QStringLiteral("Fax")), text(QStringLiteral("TaxID")), amount(QStringLiteral("TaxRate")),
                  text(QStringLiteral("Terms")), amount(QStringLiteral("Discounts")), whole(QStringLiteral("SalesRep")),
                  text(QStringLiteral("Zone")), flag(QStringLiteral("RetainItemPrice")), flag(QStringLiteral("Inactive")),
                  date(QStringLiteral("DateEntered")), text(QStringLiteral("EnteredBy"))};
    // The customer's blocks are named BillAddress1 / ShipAddress1 (not BillToAddress1).
    c << text(QStringLiteral("BillTo")) << text(QStringLiteral("BillAddress1")) << text(QStringLiteral("BillAddress2"))
      << text(QStringLiteral("BillCity")) << text(QStringLiteral("BillState")) << text(QStringLiteral("BillZip"))
      << text(QStringLiteral("BillContact")) << text(QStringLiteral("BillPhone")) << text(QStringLiteral("BillFax"));
    // The bill and ship blocks are written out by hand because addressBlock would name the first
    // column after the prefix itself. For example, addressBlock("Bill", true) would give Bill, not
    // BillTo. Each block has nine columns, contact fields included.
    c << text(QStringLiteral("ShipTo")) << text(QStringLiteral("ShipAddress1")) << text(QStringLiteral("ShipAddress2"))
      << text(QStringLiteral("ShipCity")) << text(QStringLiteral("ShipState")) << text(QStringLiteral("ShipZip"))
      << text(QStringLiteral("ShipContact")) << text(QStringLiteral("ShipPhone")) << text(QStringLiteral("ShipFax"));
    // Besides the unique Name index, the SalesRep index serves lookups by the rep's number. The
    // CustomerPriceHistory table declared after this one allows only one row per customer and
    // item, through UNIQUE (Customer, ItemID).
    t.push_back(table(QStringLiteral("Customer"), c, {},
        {uniqueIndex(QStringLiteral("Customer"), {QStringLiteral("Name")}),
         index(QStringLiteral("Customer"), {QStringLiteral("SalesRep")})},
        QStringLiteral("Customer Entry window; customer rename (Name)")));

    // Both prices stay empty until written: order entry tells "no retained price" from 0.
    t.push_back(table(QStringLiteral("CustomerPriceHistory"),
        {text(QStringLiteral("Customer")), whole(QStringLiteral("ItemID")), amount(QStringLiteral("WarehousePrice")),
         amount(QStringLiteral("FOBPrice")), date(QStringLiteral("Modified"))},
        {QStringLiteral("UNIQUE (Customer, ItemID)")}, {},
        QStringLiteral("Customer Price History window (all rows of a customer); order entry's price change (one price)")));
}

// Sales orders and their lines, down payments, sales types, barcode order batches, and web
// requisitions with their lines. The Orders row holds the customer, terms, ship method and
// location as text, not as IDs of the list tables.
void salesOrders(std::vector<TableDef> &t)
{
    // Only OrderDate and DateAdded use date(). ShipDate, RequestedShipDate, RequestedDeliveryDate
    // and ETA use text(), so they compare without regard to case and are not kept to the ISO form
    // by this helper's note.
    QStringList c{autoKey(QStringLiteral("ID")), text(QStringLiteral("Status")), text(QStringLiteral("Customer")),
                  text(QStringLiteral("OrderNumber")), date(QStringLiteral("OrderDate")),
                  text(QStringLiteral("ShipDate")), text(QStringLiteral("RequestedShipDate")),
                  text(QStringLiteral("RequestedDeliveryDate")), text(QStringLiteral("ETA")),
                  date(QStringLiteral("DateAdded")), text(QStringLiteral("EnteredBy")), text(QStringLiteral("Location")),
                  text(QStringLiteral("SalesType")), text(QStringLiteral("ProductCategory")),
                  flag(QStringLiteral("DirectSale")), whole(QStringLiteral("SalesRep")), text(QStringLiteral("Terms")),
                  text(QStringLiteral("FOB")), text(QStringLiteral("ShipMethod"))};
    // Adds eighteen columns in this order: ShipTo through ShipToFax, then BillTo through
    // BillToFax, contact fields included.
    c << addressBlock(QStringLiteral("ShipTo"), true) << addressBlock(QStringLiteral("BillTo"), true);
    // None of these money columns has a default, so an order saved without freight reads NULL in
    // Freight. In SQL, NULL plus a number is NULL, so any sum across these columns depends on
    // every one of them being written.
    c << amount(QStringLiteral("Freight")) << amount(QStringLiteral("Miscellaneous"))
      << amount(QStringLiteral("DiscountPercent")) << amount(QStringLiteral("TaxPercent"))
      << amount(QStringLiteral("SubTotal")) << amount(QStringLiteral("Total")) << amount(QStringLiteral("TotalCost"))
      << text(QStringLiteral("Memo"));
    // Five single-column indexes. The one on OrderNumber is not unique, so two orders may carry
    // the same customer order number.
    t.push_back(table(QStringLiteral("Orders"), c, {},
        {index(QStringLiteral("Orders"), {QStringLiteral("Customer")}),
         index(QStringLiteral("Orders"), {QStringLiteral("OrderDate")}),
         index(QStringLiteral("Orders"), {QStringLiteral("Status")}),
         index(QStringLiteral("Orders"), {QStringLiteral("OrderNumber")}),
         index(QStringLiteral("Orders"), {QStringLiteral("SalesRep")})},
        QStringLiteral("order save; status rule (Status); shipment save (ShipDate); customer rename (Customer); "
                       "database maintenance (Status)")));

    // Lines are deleted and written again on every save, so the pair never repeats.
    t.push_back(table(QStringLiteral("OrderItems"),
        {QStringLiteral("OrderID INTEGER NOT NULL"), QStringLiteral("ItemNumber INTEGER NOT NULL"),
         text(QStringLiteral("ItemName")), text(QStringLiteral("VendorPartNumber")),
         text(QStringLiteral("ItemDescription")), amount(QStringLiteral("Quantity")),
         QStringLiteral("Shipped INTEGER DEFAULT 0"), amount(QStringLiteral("PriceEach")),
         amount(QStringLiteral("PriceExt")), measure(QStringLiteral("CubesEach")), measure(QStringLiteral("CubesExt")),
         measure(QStringLiteral("WeightEach")), measure(QStringLiteral("WeightExt")), whole(QStringLiteral("Item")),
         amount(QStringLiteral("CostEach")), amount(QStringLiteral("CostExt")), text(QStringLiteral("Category"))},
        {QStringLiteral("PRIMARY KEY (OrderID, ItemNumber)")},
        {index(QStringLiteral("OrderItems"), {QStringLiteral("Item")})},
        QStringLiteral("order save (rewrites all lines); shipment save (Shipped); database maintenance "
                       "(ItemName, CostEach, CostExt)")));

    // The shipment save reads MovedToPayment as a plain false/true: never empty.
    t.push_back(table(QStringLiteral("SODownPayment"),
        {autoKey(QStringLiteral("ID")), whole(QStringLiteral("OrderID")), amount(QStringLiteral("Amount")),
         text(QStringLiteral("PaymentMethod")), text(QStringLiteral("CheckNo")),
         QStringLiteral("MovedToPayment INTEGER NOT NULL DEFAULT 0")},
        {}, {index(QStringLiteral("SODownPayment"), {QStringLiteral("OrderID")})},
        QStringLiteral("order save; shipment save (MovedToPayment)")));

    // The only table here with seed rows. Each statement inserts one row, Regular or Container;
    // the ID comes from AUTOINCREMENT and Description stays NULL.
    t.push_back(table(QStringLiteral("SalesType"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Description"))},
        {}, {index(QStringLiteral("SalesType"), {QStringLiteral("Name")})},
        QStringLiteral("nothing (fixed rows)"),
        {QStringLiteral("INSERT INTO SalesType (Name) VALUES ('Regular')"),
         QStringLiteral("INSERT INTO SalesType (Name) VALUES ('Container')")}));

    // There is no key. The three-column index matches finding a scanned batch by order number,
    // then date, then sale type, and any leading part of it also works alone. OrderDate is text()
    // here, not date().
    t.push_back(table(QStringLiteral("OrderItemBC"),
        {text(QStringLiteral("OrderNumber")), text(QStringLiteral("OrderDate")), text(QStringLiteral("SaleType")),
         text(QStringLiteral("ItemName")), whole(QStringLiteral("Qty"))},
        {}, {index(QStringLiteral("OrderItemBC"), {QStringLiteral("OrderNumber"), QStringLiteral("OrderDate"), QStringLiteral("SaleType")})},
        QStringLiteral("scanner stations; the order save deletes a loaded batch")));

    // ReqDate uses date() while ReqDelDate uses text(). Status is the column the requisition
    // navigator changes, per the writers note.
    QStringList r{autoKey(QStringLiteral("ID")), text(QStringLiteral("OrderNumber")), text(QStringLiteral("Customer")),
                  date(QStringLiteral("ReqDate")), text(QStringLiteral("ReqDelDate")), text(QStringLiteral("Status")),
                  amount(QStringLiteral("Total")), text(QStringLiteral("SalesType")), text(QStringLiteral("Terms")),
                  text(QStringLiteral("Memo")), whole(QStringLiteral("SalesRep")), text(QStringLiteral("EnteredBy"))};
    // Eighteen columns, the same ShipTo and BillTo blocks as Orders, so both tables use matching
    // address column names.
    r << addressBlock(QStringLiteral("ShipTo"), true) << addressBlock(QStringLiteral("BillTo"), true);
    // Indexes on Customer and ReqDate serve listing requisitions by customer or by date.
    t.push_back(table(QStringLiteral("OrderReqs"), r, {},
        {index(QStringLiteral("OrderReqs"), {QStringLiteral("Customer")}),
         index(QStringLiteral("OrderReqs"), {QStringLiteral("ReqDate")})},
        QStringLiteral("the web application; requisition navigator (Status)")));

    // Written by the web application: no key of ours to refuse its rows.
    t.push_back(table(QStringLiteral("OrderReqItems"),
        {whole(QStringLiteral("ReqID")), whole(QStringLiteral("ItemNumber")), whole(QStringLiteral("Item")),
         text(QStringLiteral("ItemName")), text(QStringLiteral("Description")), amount(QStringLiteral("Quantity")),
         amount(QStringLiteral("PriceEach")), amount(QStringLiteral("PriceExt")), measure(QStringLiteral("WeightEach")),
         measure(QStringLiteral("WeightExt")), measure(QStringLiteral("CubesEach")), measure(QStringLiteral("CubesExt"))},
        {}, {index(QStringLiteral("OrderReqItems"), {QStringLiteral("ReqID"), QStringLiteral("ItemNumber")})},
        QStringLiteral("the web application")));
}

// Shipments, shipment lines, invoices, payments and barcode shipment batches. Shipment, Invoice
// and Payments each index Customer and a date, so the statement and navigator lookups by customer
// or by period can use an index.
void shipping(std::vector<TableDef> &t)
{
    // Database maintenance adds a row with nothing but its number: every other column may be empty.
    QStringList s{autoKey(QStringLiteral("ID")), whole(QStringLiteral("OrderID")), text(QStringLiteral("Customer")),
                  date(QStringLiteral("ShipDate")), text(QStringLiteral("Location")), text(QStringLiteral("FOB")),
                  text(QStringLiteral("ShipMethod")), text(QStringLiteral("TrackNumber")), text(QStringLiteral("Memo")),
                  text(QStringLiteral("ShipTo")), text(QStringLiteral("ShipToAddress1")),
                  text(QStringLiteral("ShipToAddress2")), text(QStringLiteral("ShipToCity")),
                  text(QStringLiteral("ShipToZip")), text(QStringLiteral("ShipToState"))};
    // The ship-to block above is written by hand with Zip before State and no contact fields,
    // while the bill-to block comes from addressBlock without contact, six columns ending in
    // State, Zip.
    s << addressBlock(QStringLiteral("BillTo"), false);
    // Revision has no default and reads NULL on a new row. Invoiced comes from flag() and reads 0
    // until the invoice step sets it, and InvoiceDate stays NULL until then.
    s << amount(QStringLiteral("Freight")) << amount(QStringLiteral("Miscellaneous"))
      << amount(QStringLiteral("TaxPercent")) << amount(QStringLiteral("DiscountPercent"))
      << amount(QStringLiteral("SubTotal")) << amount(QStringLiteral("Total")) << measure(QStringLiteral("Cubes"))
      << measure(QStringLiteral("Weight")) << amount(QStringLiteral("TotalCost")) << whole(QStringLiteral("Revision"))
      << flag(QStringLiteral("Invoiced")) << date(QStringLiteral("InvoiceDate")) << text(QStringLiteral("EnteredBy"));
    // OrderID is indexed so every shipment of one order can be found. Since OrderID has no
    // default, the blank row that database maintenance adds holds NULL there.
    t.push_back(table(QStringLiteral("Shipment"), s, {},
        {index(QStringLiteral("Shipment"), {QStringLiteral("OrderID")}),
         index(QStringLiteral("Shipment"), {QStringLiteral("Customer")}),
         index(QStringLiteral("Shipment"), {QStringLiteral("ShipDate")})},
        QStringLiteral("shipment save and its invoice step; direct sale; customer rename (Customer); "
                       "database maintenance (blank row added and deleted)")));

    // PRIMARY KEY (ShipmentID, OrderLineItem) allows at most one row per order line within a
    // shipment, and a second insert for the same pair fails. The (OrderID, OrderLineItem) index
    // serves finding every shipment row for one order line across shipments.
    t.push_back(table(QStringLiteral("ShipmentItems"),
        {QStringLiteral("ShipmentID INTEGER NOT NULL"), whole(QStringLiteral("OrderID")),
         QStringLiteral("OrderLineItem INTEGER NOT NULL"), whole(QStringLiteral("Item")),
         text(QStringLiteral("ItemName")), whole(QStringLiteral("Qty")), amount(QStringLiteral("CostExt"))},
        {QStringLiteral("PRIMARY KEY (ShipmentID, OrderLineItem)")},
        {index(QStringLiteral("ShipmentItems"), {QStringLiteral("OrderID"), QStringLiteral("OrderLineItem")}),
         index(QStringLiteral("ShipmentItems"), {QStringLiteral("Item")})},
        QStringLiteral("shipment save (rewrites all lines); direct sale; database maintenance (ItemName)")));

    // The invoice carries its own TermName, TermDueDays, TermDiscountDays and TermDiscount
    // columns, not a Term ID, so the term values sit on the invoice row itself. The Shipment and
    // OrderID indexes let an invoice be found from either. The Payments table declared next refers
    // back to it by its Invoice number.
    t.push_back(table(QStringLiteral("Invoice"),
        {autoKey(QStringLiteral("ID")), whole(QStringLiteral("Shipment")), whole(QStringLiteral("OrderID")),
         text(QStringLiteral("Customer")), date(QStringLiteral("InvoiceDate")), date(QStringLiteral("DueDate")),
         amount(QStringLiteral("Subtotal")), amount(QStringLiteral("Freight")), amount(QStringLiteral("Miscellaneous")),
         amount(QStringLiteral("Discount")), amount(QStringLiteral("Tax")), amount(QStringLiteral("Total")),
         amount(QStringLiteral("TotalCost")), text(QStringLiteral("TermName")), whole(QStringLiteral("TermDueDays")),
         whole(QStringLiteral("TermDiscountDays")), amount(QStringLiteral("TermDiscount")),
         text(QStringLiteral("MemoField")), whole(QStringLiteral("Revision"))},
        {},
        {index(QStringLiteral("Invoice"), {QStringLiteral("Shipment")}),
         index(QStringLiteral("Invoice"), {QStringLiteral("OrderID")}),
         index(QStringLiteral("Invoice"), {QStringLiteral("Customer")}),
         index(QStringLiteral("Invoice"), {QStringLiteral("InvoiceDate")})},
        QStringLiteral("invoice step of the shipment save; direct sale; customer rename (Customer); "
                       "database maintenance (blank row added and deleted)")));

    // The paid amount is SUM(Amount) + SUM(Adjustment): an empty value would void the sum.
    t.push_back(table(QStringLiteral("Payments"),
        {autoKey(QStringLiteral("ID")), whole(QStringLiteral("Invoice")), text(QStringLiteral("Customer")),
         date(QStringLiteral("EntryDate")), QStringLiteral("Amount NUMERIC DEFAULT 0"),
         QStringLiteral("Adjustment NUMERIC DEFAULT 0"), text(QStringLiteral("Method")), text(QStringLiteral("CheckNum")),
         text(QStringLiteral("EnteredBy"))},
        {},
        {index(QStringLiteral("Payments"), {QStringLiteral("Invoice")}),
         index(QStringLiteral("Payments"), {QStringLiteral("Customer")}),
         index(QStringLiteral("Payments"), {QStringLiteral("EntryDate")})},
        QStringLiteral("payment receipt; down payment move of the shipment save; direct sale; customer rename "
                       "(Customer); invoice navigator (deletes)")));

    // There is no key. The (OrderID, ShipDate) index matches loading one scanned batch for an
    // order and date. ShipDate is text() here, not date().
    t.push_back(table(QStringLiteral("ShipmentItemsBC"),
        {whole(QStringLiteral("OrderID")), text(QStringLiteral("Customer")), text(QStringLiteral("ShipDate")),
         whole(QStringLiteral("OrderItemNumber")), whole(QStringLiteral("Shipped"))},
        {}, {index(QStringLiteral("ShipmentItemsBC"), {QStringLiteral("OrderID"), QStringLiteral("ShipDate")})},
        QStringLiteral("scanner stations; the shipment save deletes a loaded batch")));
}

// Purchase orders, their lines, receipt history, barcode receipts and vendors. Like Orders,
// PurchaseOrder holds its vendor by name as text, which is why a vendor rename also writes here.
void purchasing(std::vector<TableDef> &t)
{
    // The key column is named PO, not ID. It is still AUTOINCREMENT, so a deleted purchase order's
    // number is not handed out again.
    t.push_back(table(QStringLiteral("PurchaseOrder"),
        {autoKey(QStringLiteral("PO")), text(QStringLiteral("Vendor")), text(QStringLiteral("Status")),
         date(QStringLiteral("PODate")), date(QStringLiteral("ShipDate")), text(QStringLiteral("ETA")),
         date(QStringLiteral("EntryDate")), text(QStringLiteral("EnteredBy")), text(QStringLiteral("ShipToLocation")),
         text(QStringLiteral("ShipToAddress1")), text(QStringLiteral("ShipToAddress2")),
         text(QStringLiteral("ShipToCity")), text(QStringLiteral("ShipToState")), text(QStringLiteral("ShipToZip")),
         text(QStringLiteral("TrackNumber")), amount(QStringLiteral("Freight")), amount(QStringLiteral("Misc")),
         amount(QStringLiteral("SubTotal")), amount(QStringLiteral("Total")), measure(QStringLiteral("TotalCubes")),
         measure(QStringLiteral("TotalWeight")), text(QStringLiteral("Memo"))},
        {},
        {index(QStringLiteral("PurchaseOrder"), {QStringLiteral("Vendor")}),
         index(QStringLiteral("PurchaseOrder"), {QStringLiteral("Status")}),
         index(QStringLiteral("PurchaseOrder"), {QStringLiteral("PODate")})},
        QStringLiteral("purchase order save and its close rule; vendor rename (Vendor)")));

    // PRIMARY KEY (PO, ItemNumber) allows one row per line number on a purchase order. Received
    // defaults to 0 so a line counts as not yet received, while Quantity has no default.
    t.push_back(table(QStringLiteral("PurchaseOrderItems"),
        {QStringLiteral("PO INTEGER NOT NULL"), QStringLiteral("ItemNumber INTEGER NOT NULL"),
         whole(QStringLiteral("Item")), text(QStringLiteral("ItemName")), text(QStringLiteral("VendorPartNumber")),
         whole(QStringLiteral("Quantity")), QStringLiteral("Received INTEGER DEFAULT 0"),
         amount(QStringLiteral("PriceEach")), amount(QStringLiteral("PriceExt")), measure(QStringLiteral("CubesEach")),
         measure(QStringLiteral("CubesExt")), measure(QStringLiteral("WeightEach")), measure(QStringLiteral("WeightExt"))},
        {QStringLiteral("PRIMARY KEY (PO, ItemNumber)")},
        {index(QStringLiteral("PurchaseOrderItems"), {QStringLiteral("Item")})},
        QStringLiteral("purchase order save (rewrites all lines)")));

    t.push_back(table(QStringLiteral("PurchaseOrderReceiptHistory"),
        {QStringLiteral("PO INTEGER NOT NULL"), QStringLiteral("ReceiptDate TEXT NOT NULL"),
         QStringLiteral("PODateCount INTEGER NOT NULL"), QStringLiteral("ItemNumber INTEGER NOT NULL"),
         text(QStringLiteral("ItemName")), text(QStringLiteral("VendorPartNumber")), whole(QStringLiteral("Item")),
         whole(QStringLiteral("Received")), amount(QStringLiteral("PriceEach")), amount(QStringLiteral("PriceExt")),
         measure(QStringLiteral("CubesEach")), measure(QStringLiteral("CubesExt")), measure(QStringLiteral("WeightEach")),
         measure(QStringLiteral("WeightExt"))},
        {QStringLiteral("PRIMARY KEY (PO, ReceiptDate, PODateCount, ItemNumber)")}, {},
        QStringLiteral("purchase order save (receipt rows, only added)")));

    // There is no key, so several scans of the same line stay separate rows. The POID index serves
    // finding and deleting a purchase order's scanned rows.
    t.push_back(table(QStringLiteral("PurchaseOrderItemsBC"),
        {whole(QStringLiteral("POID")), whole(QStringLiteral("ItemNumber")), whole(QStringLiteral("Item")),
         whole(QStringLiteral("Received"))},
        {}, {index(QStringLiteral("PurchaseOrderItemsBC"), {QStringLiteral("POID")})},
        QStringLiteral("scanner stations; the purchase order save deletes its rows")));

    // Name has a unique case-insensitive index. Item and PurchaseOrder hold the vendor by this
    // name, so a rename must reach both, as the writers note records.
    t.push_back(table(QStringLiteral("Vendor"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Address1")),
         text(QStringLiteral("Address2")), text(QStringLiteral("City")), text(QStringLiteral("State")),
         text(QStringLiteral("Zip")), text(QStringLiteral("Country")), text(QStringLiteral("Phone")),
         text(QStringLiteral("Fax")), text(QStringLiteral("Email")), text(QStringLiteral("Website"))},
        {}, {uniqueIndex(QStringLiteral("Vendor"), {QStringLiteral("Name")})},
        QStringLiteral("Vendor Entry window; vendor rename (Name)")));
}

// Working tables filled for reports. None has a key, a constraint or an index, so the statement
// and label runs can empty and refill them freely.
void reportTables(std::vector<TableDef> &t)
{
    // Two columns, a customer name and an invoiced amount.
    t.push_back(table(QStringLiteral("tmpCustomerInvoices"),
        {text(QStringLiteral("Customer")), amount(QStringLiteral("Invoiced"))},
        {}, {},
        QStringLiteral("customer statement run, which drops and re-creates it each time (defined here for its columns)")));
    // The same shape as tmpCustomerInvoices, with a Payments amount in place of Invoiced.
    t.push_back(table(QStringLiteral("tmpCustomerPayments"),
        {text(QStringLiteral("Customer")), amount(QStringLiteral("Payments"))},
        {}, {},
        QStringLiteral("customer statement run, which drops and re-creates it each time (defined here for its columns)")));

    // Read with SELECT * and bound by position: the column order is the layout's.
    t.push_back(table(QStringLiteral("tmpCustomerStatement"),
        {amount(QStringLiteral("BeginInvoiced")), amount(QStringLiteral("BeginPaid")), text(QStringLiteral("Customer")),
         text(QStringLiteral("BillTo")), text(QStringLiteral("Address1")), text(QStringLiteral("Address2")),
         text(QStringLiteral("City")), text(QStringLiteral("State")), text(QStringLiteral("Zip")),
         text(QStringLiteral("Phone")), text(QStringLiteral("Contact")), text(QStringLiteral("ID")),
         text(QStringLiteral("OrderNumber")), date(QStringLiteral("Date")), date(QStringLiteral("Due")),
         text(QStringLiteral("Term")), amount(QStringLiteral("Total")), text(QStringLiteral("Memo"))},
        {}, {},
        QStringLiteral("customer statement run (emptied and refilled each time)")));

    // Height, Width, Depth, Cubes and Weight are REAL here, while Item stores Height, Width and
    // Depth as text. With REAL affinity, SQLite turns numeric-looking text such as '12' into 12.0
    // when it is inserted, and leaves non-numeric text as text. ItemID is text() here, although
    // Item.ID is an integer.
    t.push_back(table(QStringLiteral("tmpItemBoxLabelRptShip"),
        {whole(QStringLiteral("OrderID")), whole(QStringLiteral("OrderLineNumber")), date(QStringLiteral("OrderDate")),
         text(QStringLiteral("CustOrderNumber")), text(QStringLiteral("CustomerName")), text(QStringLiteral("ShipTo")),
         text(QStringLiteral("ShipToAddress1")), text(QStringLiteral("ShipToCity")), text(QStringLiteral("ShipToState")),
         text(QStringLiteral("ShipToZip")), text(QStringLiteral("ItemID")), text(QStringLiteral("ItemName")),
         text(QStringLiteral("ItemDescription")), measure(QStringLiteral("Height")), measure(QStringLiteral("Width")),
         measure(QStringLiteral("Depth")), measure(QStringLiteral("Cubes")), measure(QStringLiteral("Weight"))},
        {}, {},
        QStringLiteral("shipment-style box label runs (emptied and refilled each time)")));

    // Built like the shipment label table, but keyed by PO number and line, with VendorPartNumber
    // and no customer or ship-to columns.
    t.push_back(table(QStringLiteral("tmpItemBoxLabelRptPO"),
        {whole(QStringLiteral("PONumber")), whole(QStringLiteral("POLineNumber")), date(QStringLiteral("PODate")),
         text(QStringLiteral("ItemID")), text(QStringLiteral("ItemName")), text(QStringLiteral("ItemDescription")),
         text(QStringLiteral("VendorPartNumber")), measure(QStringLiteral("Height")), measure(QStringLiteral("Width")),
         measure(QStringLiteral("Depth")), measure(QStringLiteral("Cubes")), measure(QStringLiteral("Weight"))},
        {}, {},
        QStringLiteral("purchase-order-style box label runs (emptied and refilled each time)")));
}

} // namespace

// Tables of the subsystems beyond the shell's own.
std::vector<TableDef> tablesV2()
{
    // The area functions append in this order, so the returned vector lists reference lists first
    // and report tables last. None of these definitions has a FOREIGN KEY clause, so tables refer
    // to each other only through plain columns.
    std::vector<TableDef> t;
    referenceLists(t);
    items(t);
    customers(t);
    salesOrders(t);
    shipping(t);
    purchasing(t);
    reportTables(t);
    return t;
}

// Returns the list of SchemaStep records.
std::vector<SchemaStep> schemaSteps()
{
    // An empty list: no SchemaStep is defined here.
    return {};
}

} // namespace db
