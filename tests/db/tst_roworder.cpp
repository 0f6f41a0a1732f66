// The same rows in the same order on both engines. One set of rows is written into an SQLite
// file and into a server schema; on the server every row is then written again, last first,
// so that the order the rows lie in (and the order of equal keys in each index) is the reverse
// of the file's. Every list the program shows or prints, and every list a maintenance run
// walks, is then read on both, and each of their statements is run again at the end: the rows
// must come in the same order.
#include "Fixture.h"

#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "admin/core/Terms.h"
#include "admin/core/Users.h"
#include "customers/core/Customers.h"
#include "customers/core/RetainedPrices.h"
#include "db/Database.h"
#include "db/RowReader.h"
#include "db/Schema.h"
#include "inventory/core/Adjustments.h"
#include "inventory/core/ItemSearch.h"
#include "inventory/core/Items.h"
#include "inventory/core/Kits.h"
#include "orders/core/OrderSearch.h"
#include "orders/core/OrderStatus.h"
#include "orders/core/RequisitionSearch.h"
#include "orders/core/Requisitions.h"
#include "orders/core/SalesOrders.h"
#include "orders/core/ScannedOrderBatches.h"
#include "orders/core/ScannedOrders.h"
#include "purchasing/core/PurchaseOrderSearch.h"
#include "purchasing/core/PurchaseOrders.h"
#include "purchasing/core/StoredReceipts.h"
#include "purchasing/core/Vendors.h"
#include "reports/core/BoxLabels.h"
#include "reports/core/DocumentQueries.h"
#include "reports/core/ItemReports.h"
#include "reports/core/ListingQueries.h"
#include "reports/core/SalesReportQueries.h"
#include "reports/core/SearchQueries.h"
#include "shell/core/Company.h"
#include "shell/core/DbMaintenance.h"
#include "shipping/core/Receivables.h"
#include "shipping/core/ScannedShipments.h"
#include "shipping/core/ShipmentSearch.h"
#include "shipping/core/Shipments.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <map>

namespace {

// The rows, written in an order unlike any list's: names out of alphabetical order, lines
// out of number order, equal dates, amounts and names where a list sorts on them.
const char *const kRows[] = {
    "INSERT INTO \"User\" (ID, Name, Type, Username, Password, Inactive) VALUES (1, 'Quinn Avery', 'Sales Rep', 'quinn', 'x', 0)",
    "INSERT INTO \"User\" (ID, Name, Type, Username, Password, Inactive) VALUES (2, 'Dale Moss', 'Sales Rep', 'dale', 'x', 1)",
    "INSERT INTO \"User\" (ID, Name, Type, Username, Password, Inactive) VALUES (3, 'Bea Holt', 'Admin', 'bea', 'x', 0)",
    "INSERT INTO \"User\" (ID, Name, Type, Username, Password, Inactive) VALUES (4, 'Cy Rand', 'User', 'cy', 'x', 0)",
    "INSERT INTO UserPermission (UserID, PermissionID) VALUES (3, 12)",
    "INSERT INTO UserPermission (UserID, PermissionID) VALUES (3, 3)",
    "INSERT INTO UserPermission (UserID, PermissionID) VALUES (4, 30)",
    "INSERT INTO UserPermission (UserID, PermissionID) VALUES (3, 7)",
    "INSERT INTO WebUserCustomers (UserID, CustomerName) VALUES (4, 'Morrow Supply')",
    "INSERT INTO WebUserCustomers (UserID, CustomerName) VALUES (4, 'Abbot & Sons')",
    "INSERT INTO Company (Name, City, State) VALUES ('Varnock Test Wholesale', 'Albany', 'NY')",
    "INSERT INTO Term (Name, Description, DueDays, DiscountDays, Discount) VALUES ('Net 30', 'Thirty days', 30, 10, 2)",
    "INSERT INTO Term (Name, Description, DueDays, DiscountDays, Discount) VALUES ('COD', 'Cash', 0, 0, 0)",
    "INSERT INTO Term (Name, Description, DueDays, DiscountDays, Discount) VALUES ('Net 10', 'Ten days', 10, 0, 0)",
    "INSERT INTO Location (Name, City) VALUES ('Main', 'Albany')",
    "INSERT INTO Location (Name, City) VALUES ('Annex', 'Troy')",
    "INSERT INTO Location (Name, City) VALUES ('North', 'Utica')",
    "INSERT INTO Category (Name) VALUES ('Tables')",
    "INSERT INTO Category (Name) VALUES ('Chairs')",
    "INSERT INTO Zone (Name) VALUES ('West')",
    "INSERT INTO Zone (Name) VALUES ('East')",
    "INSERT INTO Territory (Name) VALUES ('Upstate')",
    "INSERT INTO Territory (Name) VALUES ('Downstate')",
    "INSERT INTO ShipMethod (Name) VALUES ('Truck')",
    "INSERT INTO ShipMethod (Name) VALUES ('Freight')",
    "INSERT INTO PaymentType (PaymentType) VALUES ('Wire')",
    "INSERT INTO PaymentType (PaymentType) VALUES ('Check')",
    "INSERT INTO ProductCategoryForContainer (ProductCategory) VALUES ('Outdoor')",
    "INSERT INTO ProductCategoryForContainer (ProductCategory) VALUES ('Indoor')",
    "INSERT INTO State (State) VALUES ('NY')",
    "INSERT INTO State (State) VALUES ('CT')",
    "INSERT INTO Vendor (Name, City) VALUES ('Zeta Mills', 'Hull')",
    "INSERT INTO Vendor (Name, City) VALUES ('Acorn Works', 'Leeds')",
    "INSERT INTO Item (ID, Name, Category, Vendor, Description, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Weight, "
    "Cubes, ReorderPoint, Inactive) VALUES (1, 'Walnut Desk', 'Tables', 'Zeta Mills', 'Desk', 100, 120, 150, 200, 40, 12, 5, 0)",
    "INSERT INTO Item (ID, Name, Category, Vendor, Description, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Weight, "
    "Cubes, ReorderPoint, Inactive) VALUES (2, 'Oak Chair', 'Chairs', 'Zeta Mills', 'Chair', 20, 25, 30, 45, 8, 3, 10, 0)",
    "INSERT INTO Item (ID, Name, Category, Vendor, Description, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Weight, "
    "Cubes, ReorderPoint, Inactive) VALUES (3, 'Birch Shelf', 'Tables', 'Acorn Works', 'Shelf', 30, 35, 40, 60, 10, 4, 2, 0)",
    "INSERT INTO Item (ID, Name, Category, Vendor, Description, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Weight, "
    "Cubes, ReorderPoint, Inactive) VALUES (4, 'Pine Bench', 'Chairs', 'Acorn Works', 'Bench', 15, 18, 22, 30, 9, 3, 1, 1)",
    "INSERT INTO Item (ID, Name, Category, Vendor, Description, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Weight, "
    "Cubes, ReorderPoint, Inactive) VALUES (5, 'Ash Table', 'Tables', 'Zeta Mills', 'Table', 80, 90, 110, 160, 30, 10, 3, 0)",
    "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (1, 'Main', 10, 2, 0)",
    "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (1, 'Annex', 4, 0, 6)",
    "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (1, 'North', 7, 1, 0)",
    "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (2, 'North', 30, 0, 0)",
    "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (2, 'Main', 12, 5, 0)",
    "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (5, 'Main', 3, 9, 0)",
    "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (3, 'Annex', 0, 4, 0)",
    "INSERT INTO Adjustments (EntryDate, Item, Location, AdjQty, AdjAcFor, Notes, AdjBy) VALUES ('2026-12-02', '1', 'Main', 5, 1, 'count', 'bea')",
    "INSERT INTO Adjustments (EntryDate, Item, Location, AdjQty, AdjAcFor, Notes, AdjBy) VALUES ('2026-12-01', '1', 'Main', 3, 1, 'count', 'bea')",
    "INSERT INTO Adjustments (EntryDate, Item, Location, AdjQty, AdjAcFor, Notes, AdjBy) VALUES ('2026-12-02', '1', 'Main', -1, 1, 'damage', 'cy')",
    "INSERT INTO Kit (KitName, Status) VALUES ('Study Set', 'Active')",
    "INSERT INTO Kit (KitName, Status) VALUES ('Dining Set', 'Active')",
    "INSERT INTO KitItems (KitName, ItemID) VALUES ('Dining Set', 5)",
    "INSERT INTO KitItems (KitName, ItemID) VALUES ('Dining Set', 2)",
    "INSERT INTO KitItems (KitName, ItemID) VALUES ('Study Set', 1)",
    "INSERT INTO KitItems (KitName, ItemID) VALUES ('Study Set', 2)",
    "INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES ('2026-12-05', 2, 'Oak Chair', 4)",
    "INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES ('2026-12-05', 1, 'Walnut Desk', 1)",
    "INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES ('2026-12-05', 2, 'Oak Chair', 2)",
    "INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES ('2026-12-04', 5, 'Ash Table', 1)",
    "INSERT INTO Customer (ID, Name, City, State, Zone, Terms, SalesRep, RetainItemPrice, Inactive, BillTo, BillCity) "
    "VALUES (1, 'Kessler Trading', 'Albany', 'NY', 'East', 'Net 30', 1, 1, 0, 'Kessler Trading', 'Albany')",
    "INSERT INTO Customer (ID, Name, City, State, Zone, Terms, SalesRep, RetainItemPrice, Inactive, BillTo, BillCity) "
    "VALUES (2, 'Abbot & Sons', 'Hartford', 'CT', 'West', 'COD', 2, 0, 0, 'Abbot & Sons', 'Hartford')",
    "INSERT INTO Customer (ID, Name, City, State, Zone, Terms, SalesRep, RetainItemPrice, Inactive, BillTo, BillCity) "
    "VALUES (3, 'Morrow Supply', 'Troy', 'NY', 'East', 'Net 10', 1, 1, 1, 'Morrow Supply', 'Troy')",
    "INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice) VALUES ('Kessler Trading', 2, 40, 28)",
    "INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice) VALUES ('Kessler Trading', 1, 190, 140)",
    // Orders: two with one reference, lines out of order, one item on two lines.
    "INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, Location, SalesType, SalesRep, Terms, Total, SubTotal, "
    "ShipTo, ShipToCity) VALUES (1, 'Open', 'Kessler Trading', 'K-100', '2026-12-03', 'Main', 'Regular', 1, 'Net 30', 335, 335, "
    "'Kessler Trading', 'Albany')",
    "INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, Location, SalesType, SalesRep, Terms, Total, SubTotal, "
    "ShipTo, ShipToCity) VALUES (2, 'Open', 'Abbot & Sons', 'A-7', '2026-12-03', 'Annex', 'Container', 2, 'COD', 60, 60, "
    "'Abbot & Sons', 'Hartford')",
    "INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, Location, SalesType, SalesRep, Terms, Total, SubTotal, "
    "ShipTo, ShipToCity) VALUES (3, 'Open', 'Kessler Trading', 'K-100', '2026-12-01', 'North', 'Regular', 1, 'Net 30', 200, 200, "
    "'Kessler Trading', 'Albany')",
    "INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, Shipped, PriceEach, PriceExt, Item, Category) "
    "VALUES (1, 3, 'Oak Chair', 2, 0, 45, 90, 2, 'Chairs')",
    "INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, Shipped, PriceEach, PriceExt, Item, Category) "
    "VALUES (1, 1, 'Oak Chair', 1, 1, 45, 45, 2, 'Chairs')",
    "INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, Shipped, PriceEach, PriceExt, Item, Category) "
    "VALUES (1, 2, 'Walnut Desk', 1, 1, 200, 200, 1, 'Tables')",
    "INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, Shipped, PriceEach, PriceExt, Item, Category) "
    "VALUES (2, 1, 'Birch Shelf', 1, 0, 60, 60, 3, 'Tables')",
    "INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, Shipped, PriceEach, PriceExt, Item, Category) "
    "VALUES (3, 1, 'Walnut Desk', 1, 0, 200, 200, 1, 'Tables')",
    "INSERT INTO SODownPayment (OrderID, Amount, PaymentMethod, CheckNo, MovedToPayment) VALUES (2, 20, 'Check', '9', 0)",
    "INSERT INTO SODownPayment (OrderID, Amount, PaymentMethod, CheckNo, MovedToPayment) VALUES (2, 10, 'Wire', '', 0)",
    // One shipment of order 1 (lines 2 and 1), its invoice and two payments alike.
    "INSERT INTO Shipment (ID, OrderID, Customer, ShipDate, Location, ShipTo, ShipToCity, TrackNumber, Freight, Miscellaneous) "
    "VALUES (1, 1, 'Kessler Trading', '2026-12-06', 'Main', 'Kessler Trading', 'Albany', 'T-1', 0, 0)",
    "INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, PriceEach, PriceExt) "
    "VALUES (1, 1, 2, 1, 'Walnut Desk', 1, 200, 200)",
    "INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, PriceEach, PriceExt) "
    "VALUES (1, 1, 1, 2, 'Oak Chair', 1, 45, 45)",
    "INSERT INTO Invoice (ID, Shipment, OrderID, Customer, InvoiceDate, DueDate, Subtotal, Total, TotalCost, TermName) "
    "VALUES (1, 1, 1, 'Kessler Trading', '2026-12-06', '2027-01-05', 245, 245, 145, 'Net 30')",
    "INSERT INTO Payments (Invoice, Customer, EntryDate, Amount, Adjustment, Method, CheckNum) "
    "VALUES (1, 'Kessler Trading', '2026-12-08', 50, 0, 'Check', '301')",
    "INSERT INTO Payments (Invoice, Customer, EntryDate, Amount, Adjustment, Method, CheckNum) "
    "VALUES (1, 'Kessler Trading', '2026-12-08', 50, 0, 'Wire', '')",
    "INSERT INTO Payments (Invoice, Customer, EntryDate, Amount, Adjustment, Method, CheckNum) "
    "VALUES (1, 'Kessler Trading', '2026-12-07', 20, 5, 'Check', '299')",
    // Scanned orders and shipments: one item twice in a batch, one line twice.
    "INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) VALUES ('S-1', '2026-12-09', 'Regular', 'Walnut Desk', 1)",
    "INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) VALUES ('S-1', '2026-12-09', 'Regular', 'Oak Chair', 3)",
    "INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) VALUES ('S-1', '2026-12-09', 'Regular', 'Oak Chair', 1)",
    "INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, OrderItemNumber, Shipped) VALUES (1, 'Kessler Trading', '2026-12-10', 3, 1)",
    "INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, OrderItemNumber, Shipped) VALUES (1, 'Kessler Trading', '2026-12-10', 3, 2)",
    "INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, OrderItemNumber, Shipped) VALUES (1, 'Kessler Trading', '2026-12-10', 1, 1)",
    // A requisition with its lines out of order.
    "INSERT INTO OrderReqs (ID, OrderNumber, Customer, ReqDate, ReqDelDate, Status, Total, SalesType, Terms, SalesRep) "
    "VALUES (1, 'R-5', 'Abbot & Sons', '2026-12-02', '2026-12-20', 'Open', 90, 'Regular', 'COD', 2)",
    "INSERT INTO OrderReqItems (ReqID, ItemNumber, Item, ItemName, Quantity, PriceEach, PriceExt) VALUES (1, 2, 5, 'Ash Table', 1, 60, 60)",
    "INSERT INTO OrderReqItems (ReqID, ItemNumber, Item, ItemName, Quantity, PriceEach, PriceExt) VALUES (1, 1, 2, 'Oak Chair', 1, 30, 30)",
    // A purchase order with a receipt and scans.
    "INSERT INTO PurchaseOrder (PO, Vendor, Status, PODate, ShipToLocation, Total, TotalCubes, TotalWeight) "
    "VALUES (1, 'Zeta Mills', 'Open', '2026-12-01', 'Annex', 700, 60, 200)",
    "INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, Quantity, Received, PriceEach, PriceExt) "
    "VALUES (1, 2, 1, 'Walnut Desk', 6, 0, 100, 600)",
    "INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, Quantity, Received, PriceEach, PriceExt) "
    "VALUES (1, 1, 2, 'Oak Chair', 5, 5, 20, 100)",
    "INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, ItemName, Item, Received) "
    "VALUES (1, '2026-12-04', 1, 1, 'Oak Chair', 2, 5)",
    "INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (1, 2, 1, 3)",
    "INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (1, 1, 2, 1)",
};

// A value as text that reads the same from either engine (a number however it is typed, a
// date with or without its type).
QString text(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    // Byte arrays become hex and dates become ISO text, so a typed value from the server reads
    // like the text SQLite gives. A QDate 2026-12-06 and the text '2026-12-06' both become
    // "2026-12-06".
    switch (v.typeId()) {
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    // Date-times keep whole seconds and drop any zone, so a server timestamp of 2026-12-06 00:00
    // reads "2026-12-06 00:00:00", the form SQLite's text takes.
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: break;
    }
    // Every other value goes through its text. Anything that parses as a number is printed with
    // four decimals, so an integer 50 from SQLite and a numeric 50.00 from the server both give
    // "50.0000". Text such as "Wire" does not parse, and is kept as it is.
    const QString s = v.toString();
    bool number = false;
    const double d = s.toDouble(&number);
    return number ? QString::number(d, 'f', 4) : s;
}

// The statement's rows, one line each.
QStringList rowsOf(const db::LoggedStatement &s)
{
    // The logged statement runs again with the same bound values. Each row becomes one string, so
    // two lists compare equal only when they hold the same rows in the same order.
    QStringList out;
    QSqlQuery q = db::exec(s.sql, s.binds);
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList values;
        for (int i = 0; i < r.count(); ++i) {
            // The server's own columns (SELECT * has them): for the order rows were written
            // in, and for the transaction that stamped an order (db/ChangeNumbers.h).
            const QString name = r.fieldName(i);
            // The match ignores case, since the engines may report the column names in different
            // case.
            if (name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0
                && name.compare(QLatin1String("ChangeTransaction"), Qt::CaseInsensitive) != 0)
                values << text(r.value(i));
        }
        // The values are joined with '|' in column order, so each row is one string.
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// A statement reads when its first word is SELECT or WITH. Only these are run again at the end, so
// the maintenance writes are never repeated. The text is trimmed first, so leading blanks do not
// hide the first word.
bool reads(const QString &sql)
{
    const QString start = sql.trimmed().left(6).toUpper();
    return start.startsWith(QLatin1String("SELECT")) || start.startsWith(QLatin1String("WITH"));
}

// Every row of every table written again, the last one first: the rows now lie in the
// reverse of the order they were written in, and so do equal keys in each index.
void reverseEveryTable()
{
    // One transaction covers every table, and it commits only after the last table has been
    // rewritten.
    db::Transaction tx;
    // Work tables are skipped, as well as ChangeCounter; every other table in the schema is
    // rewritten.
    for (const db::TableDef &t : db::tableDefs()) {
        // The change counter is a view of a sequence on the server: one row, no order.
        if (t.workTable || t.name == QLatin1String("ChangeCounter"))
            continue;
        // The name goes through db::ident before it is put into the statements, as the rows above
        // quote "User" when they write it.
        const QString table = db::ident(t.name);
        // The rows are copied aside, the table is emptied, and they are written back. Which rows
        // the table holds does not change; only the order they lie in does.
        db::exec(QStringLiteral("CREATE TEMPORARY TABLE reversed AS SELECT * FROM %1").arg(table));
        db::exec(QStringLiteral("DELETE FROM %1").arg(table));
        // OVERRIDING SYSTEM VALUE keeps the IDs the rows were written with, where the server would
        // otherwise generate them. Ordering by ctid, the server's physical row position,
        // descending writes the last row first: Terms written Net 30, COD, Net 10 now lie Net 10,
        // COD, Net 30.
        db::exec(QStringLiteral("INSERT INTO %1 OVERRIDING SYSTEM VALUE SELECT * FROM reversed ORDER BY ctid DESC").arg(table));
        // The copy is dropped here, so the next table can create "reversed" again with its own
        // columns.
        db::exec(QStringLiteral("DROP TABLE reversed"));
    }
    tx.commit();
}

// What each list read, by its statement with its values: the statement and the rows it gives.
struct Read {
    // The statement with its whitespace collapsed. statesOrder reads it to see whether the list
    // names its order.
    QString sql;
    // The rows, one string each, in the order the engine returned them.
    QStringList rows;
};
using Reading = std::map<QString, Read>;

// True when the statement itself (not only a part in brackets) names the order of its rows.
bool statesOrder(const QString &sql)
{
    // The text is simplified first, so "ORDER\n  BY" becomes "ORDER BY". Depth counts open
    // brackets, so in "SELECT * FROM (SELECT Name FROM Term ORDER BY Name) t" the ORDER BY is at
    // depth 1 and the result is false.
    const QString text = sql.simplified().toUpper();
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && QStringView(text).mid(i).startsWith(QLatin1String("ORDER BY")))
            return true;
    }
    return false;
}

QString key(const db::LoggedStatement &s)
{
    QStringList values;
    for (const QVariant &v : s.binds)
        values << text(v);
    return s.sql.simplified() + QStringLiteral(" <- ") + values.join(QLatin1Char(','));
}

// Runs every list, then every statement they ran once more.
Reading readEveryList()
{
    // From here on, every statement run through db is added to this log, until the log is unset
    // below.
    std::vector<db::LoggedStatement> log;
    db::setStatementLog(&log);
    // Maintenance walks first: what they write is read by the lists after them.
    DbMaintenance::updateOrderItemCosts(QDate(2026, 11, 1), QDate(2026, 12, 31));
    DbMaintenance::rebuildSpokenFor();
    DbMaintenance::updateOrderStatus({});

    // The admin lists: locations, each reference list, terms and users. The names looked up
    // ("Annex", "Net 30", "Bea Holt") are rows written above.
    Locations::names();
    Locations::find(QStringLiteral("Annex"));
    for (const auto list : {ReferenceLists::List::ShipMethod, ReferenceLists::List::Category, ReferenceLists::List::Zone,
             ReferenceLists::List::Territory, ReferenceLists::List::PaymentType,
             ReferenceLists::List::ProductCategoryForContainer, ReferenceLists::List::State})
        ReferenceLists::names(list);
    Terms::names();
    Terms::find(QStringLiteral("Net 30"));
    Users::listedNames();
    Users::userTypes();
    Users::territories();
    Users::states();
    Users::activeCustomers();
    Users::allPermissions();
    Users::salesReps();
    Users::activeSalesReps();
    Users::findByName(QStringLiteral("Bea Holt"));
    // User 3 holds permissions written as 12, 3, 7. User 4 has web customers written Morrow first,
    // then Abbot. Both orders differ from any sorted one.
    for (const qint64 user : {3, 4}) {
        Users::permissionsGranted(user);
        Users::permissionsNotGranted(user);
        Users::customersNotShown(user);
        Users::webCustomers(user);
    }
    // Kessler Trading is the one customer with retained price rows, and they were written item 2
    // before item 1.
    Customers::names();
    Customers::activeNames();
    Customers::find(QStringLiteral("Kessler Trading"));
    RetainedPrices::customerNames();
    RetainedPrices::list(QStringLiteral("Kessler Trading"));

    // The callbacks throw their rows away. The rows compared are the ones read when the logged
    // statements are run again.
    Items::list(Items::ListMode::Active, {}, [](const Items::ListItem &) {});
    Items::list(Items::ListMode::All, {}, [](const Items::ListItem &) {});
    Items::list(Items::ListMode::Vendor, QStringLiteral("Zeta Mills"), [](const Items::ListItem &) {});
    Items::activeNames();
    // Items 1, 2, 3 and 5 have stock rows. Item 1 has three locations, written Main, Annex, North.
    for (const qint32 item : {1, 2, 3, 5}) {
        Items::stockRows(item);
        ItemSearch::openSalesOrderLines(item);
        ItemSearch::openPurchaseOrders(item);
    }
    ItemSearch::itemNames();
    ItemSearch::search({}, [](const ItemSearch::StockRow &) {});
    // The same search again, narrowed to Main, so that the search runs a second time with a bound
    // value.
    ItemSearch::search({QStringLiteral("Main"), {}, {}}, [](const ItemSearch::StockRow &) {});
    Kits::activeItems();
    Kits::kitNames();
    Kits::activeKitNames();
    Kits::activeMemberNames(QStringLiteral("Dining Set"));
    Kits::load(QStringLiteral("Study Set"));
    Adjustments::activeItemsAt(QStringLiteral("Main"));
    Adjustments::countDates();
    // 2026-12-05 has three count rows, two of them Oak Chair with equal date and item. Only a
    // stated order keeps those two in one place.
    Adjustments::countRows(QStringLiteral("2026-12-05"));

    OrderSearch::customers();
    // Only withPaid is set; every other criterion keeps its default.
    OrderSearch::Criteria all;
    all.withPaid = true;
    OrderSearch::search(all, [](const OrderSearch::OrderRow &) {});
    // Orders 1 and 3 share the reference K-100. Order 1 has lines written 3, 1, 2, and order 2 has
    // two down payments. shipLabels runs after each fillOrder, so it reads the labels of each
    // order in turn.
    for (const qint32 order : {1, 2, 3}) {
        OrderSearch::lines(order);
        SalesOrders::find(order);
        SalesOrders::lines(order);
        SalesOrders::firstDownPayment(order);
        Shipments::order(order);
        Shipments::orderLines(order);
        Shipments::billed(order);
        Shipments::shippedByLine(order);
        PurchaseOrders::salesOrderLines(order);
        DocumentQueries::salesOrder(order);
        DocumentQueries::pickTicket(order);
        BoxLabels::fillOrder(order);
        BoxLabels::shipLabels();
    }
    SalesOrders::salesTypes();
    // A requisition, the scanned-order batch S-1 with Oak Chair scanned twice, and the stored
    // values of each.
    RequisitionSearch::search({});
    RequisitionSearch::lines(1);
    Requisitions::find(1);
    ScannedOrderBatches::batches();
    ScannedOrders::batch(QStringLiteral("S-1"), QStringLiteral("2026-12-09"), QStringLiteral("Regular"));

    Shipments::activeCustomers();
    Shipments::shippableOrders(QStringLiteral("Kessler Trading"));
    Shipments::shipment(1);
    Shipments::storedBilling(1);
    ShipmentSearch::search({}, [](const ShipmentSearch::Row &) {});
    ShipmentSearch::lines(1);
    // Each scanned shipment batch gives the order and ship date its rows are read by. Here there
    // is one batch, order 1 on 2026-12-10.
    for (const auto &b : ScannedShipments::batches())
        ScannedShipments::rows(b.orderId, b.shipDate);
    // Invoice 1 has two payments on 2026-12-08 of 50 each. Only their stated order decides which
    // comes first.
    Receivables::invoicesOf(QStringLiteral("Kessler Trading"));
    Receivables::openInvoice(1);
    Receivables::allInvoiceNumbers();
    Receivables::searchInvoices({}, [](const Receivables::InvoiceRow &) {});
    Receivables::paymentsOf(1);

    // Purchase order 1, its lines written 2 before 1, its receipt and scans, and the lists its
    // screen offers.
    PurchaseOrderSearch::search({});
    PurchaseOrderSearch::lines(1);
    PurchaseOrders::load(1);
    PurchaseOrders::vendorNames();
    PurchaseOrders::locationNames();
    PurchaseOrders::stateNames();
    PurchaseOrders::activeKitNames();
    PurchaseOrders::vendorItemNames(QStringLiteral("Zeta Mills"));
    PurchaseOrders::kitMembers(QStringLiteral("Dining Set"), QStringLiteral("Zeta Mills"));
    PurchaseOrders::scans(1);
    StoredReceipts::all();
    Vendors::names();
    Vendors::find(QStringLiteral("Acorn Works"));

    // Documents and reports. The receipt is asked for with 2026-12-04 and count 1, the values its
    // history row was written with.
    Company::load();
    DocumentQueries::invoice(1);
    DocumentQueries::invoicePaymentsText(1);
    DocumentQueries::packingSlip(1);
    DocumentQueries::purchaseOrder(1);
    DocumentQueries::purchaseOrderReceipt(1, QDate(2026, 12, 4), 1);
    DocumentQueries::orderNumbers();
    DocumentQueries::invoiceNumbers();
    DocumentQueries::shipmentNumbers();
    BoxLabels::fillPurchaseOrder(1);
    BoxLabels::poLabels(true);
    BoxLabels::poLabels(false);
    // Items are given as 5, 1, 2, not in ID order, and each label call is followed by the list
    // that reads the labels.
    BoxLabels::fillItemsShip({5, 1, 2}, QStringLiteral("2"));
    BoxLabels::shipLabels();
    BoxLabels::fillItemsPO({5, 1, 2}, QStringLiteral("2"));
    BoxLabels::poLabels(true);
    BoxLabels::openOrders();
    BoxLabels::openPurchaseOrders();
    ItemReports::itemHistory(1, QStringLiteral("Main"));
    ItemReports::reorder(QStringLiteral("Main"));
    ItemReports::availableInventory({QStringLiteral("Main"), QStringLiteral("Annex")}, true);
    ItemReports::availableInventory({QStringLiteral("Main"), QStringLiteral("Annex")}, false);
    ItemReports::itemPriceList({5, 1, 2});
    ItemReports::itemDetail();
    ItemReports::itemSalesOrders(2);
    ItemReports::inventoryTags();
    ItemReports::itemChoices();
    ListingQueries::categories();
    ListingQueries::locations();
    ListingQueries::terms();
    ListingQueries::salesTypes();
    ListingQueries::salesReps();
    ListingQueries::vendors();
    ListingQueries::userPrivileges();
    for (const auto which :
        {ListingQueries::Customers::All, ListingQueries::Customers::Active, ListingQueries::Customers::Contacts})
        ListingQueries::customers(which);
    // The date range covers every dated row written above, so every report has rows to order.
    const QDate begin(2026, 11, 1), end(2026, 12, 31);
    SalesReportQueries::statement(std::nullopt, begin, end);
    SalesReportQueries::openInvoices(QDate(2026, 12, 31));
    SalesReportQueries::salesByCustomerLocation(std::nullopt, begin, end);
    SalesReportQueries::salesByRep(1, begin, end, false);
    SalesReportQueries::salesByRep(1, begin, end, true);
    SalesReportQueries::salesByItem(std::nullopt, std::nullopt, begin, end);
    SalesReportQueries::salesOrderSummary(false, begin, end, true);
    SalesReportQueries::salesOrderSummary(true, begin, end, false);
    SalesReportQueries::itemMonths({1, 2, 5}, QStringLiteral("Main"), begin, end);
    SalesReportQueries::customerNames();
    SalesReportQueries::items();
    SalesReportQueries::salesReps();
    SearchQueries::orderSearchLong({});
    SearchQueries::orderSearchShort({});
    SearchQueries::shipmentSearch({});
    // Logging stops before the statements are run again. Otherwise the reruns in rowsOf would be
    // added to the log while it is being walked.
    db::setStatementLog(nullptr);

    // Only reading statements run again, after every call has finished. A statement logged early
    // therefore reads the state the later calls left. A statement run twice with the same values
    // keeps one entry, the last one assigned.
    Reading out;
    for (const db::LoggedStatement &s : log)
        if (reads(s.sql))
            out[key(s)] = {s.sql.simplified(), rowsOf(s)};
    return out;
}

Reading readOn(const QString &dir, bool server)
{
    // Each engine starts from an empty database in the same directory. The SQLite file is named
    // order.db.
    fx::EmptyDb database(dir, server, QStringLiteral("order.db"));
    database.open();
    // Both engines get the same rows, in the same order.
    for (const char *sql : kRows)
        db::exec(QString::fromUtf8(sql));
    // Only the server is reversed. The file keeps the written order, so a list whose order comes
    // only from how rows lie will differ between the two.
    if (server)
        reverseEveryTable();
    Reading out = readEveryList();
    // The connection closes before returning, so the second readOn opens its own.
    db::close();
    return out;
}

} // namespace

// m_dir lives as long as the test object. Both engines' databases are made in it.
class tst_roworder : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { fx::initTestCase(); }

    void sameOrderOnBothEngines()
    {
        if (!fx::serverAvailable())
            QSKIP("needs the test server (./test.sh starts one), to compare with");
        Reading file, server;
        // A db::Error from writing, reversing or reading on either engine fails the test with its
        // message.
        try {
            file = readOn(m_dir.path(), false);
            server = readOn(m_dir.path(), true);
        } catch (const db::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        int compared = 0;
        QStringList differ;
        // Only statements read on both engines are compared. A statement run by only one of them
        // is left out of the count.
        for (const auto &[statement, read] : file) {
            const auto other = server.find(statement);
            if (other == server.end())
                continue;
            ++compared;
            // The rows are compared as ordered lists. The same rows in another order count as a
            // difference and are shown with both sides.
            if (other->second.rows != read.rows)
                differ << QStringLiteral("%1\n  file:   %2\n  server: %3")
                              .arg(statement, read.rows.join(QStringLiteral("\n          ")),
                                  other->second.rows.join(QStringLiteral("\n          ")));
        }
        // Rows that came in the same order here by chance (a few rows, or an index that
        // happened to give them sorted) come so only while nothing else changes: a list of
        // more than one row states its order.
        for (const auto &[statement, read] : server)
            if (read.rows.size() > 1 && !statesOrder(read.sql))
                differ << QStringLiteral("%1\n  gives %2 rows in no stated order").arg(statement).arg(read.rows.size());
        // Every difference is printed before the check, so one run shows all of them, not only the
        // first.
        for (const QString &d : std::as_const(differ))
            qWarning("%s\n", qPrintable(d));
        // A single check fails on any difference from either loop, and its message gives the
        // number of differences.
        QVERIFY2(differ.isEmpty(), qPrintable(QStringLiteral("%1 lists differ (above)").arg(differ.size())));
        // The statements are the same on both engines but for a few of the engine's own.
        QVERIFY2(compared > 100, qPrintable(QString::number(compared)));
    }
};

// The test runs without a GUI application object; it needs only the database and the test server.
QTEST_GUILESS_MAIN(tst_roworder)
#include "tst_roworder.moc"
