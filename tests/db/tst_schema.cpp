// The database schema: every table and column the system uses, keys, defaults,
// fixed rows, the upgrade of an older database and the generated schema document.

#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "platform/core/Money.h"
#include "Fixture.h"
#include "ShippingData.h"
#include "OldDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList columnsOf(const QString &table)
{
    return fx::columnsOf(table);
}

bool onServer()
{
    return db::engine() == db::Engine::PostgreSQL;
}

// The type the engine stored a value of the column as (SQLite keeps one per value); on the
// server, where a column has one type, that type.
QString storedType(const QString &table, const QString &column)
{
    if (onServer())
        return db::scalar(QStringLiteral("SELECT pg_typeof(%2)::text FROM %1").arg(db::ident(table), column)).toString();
    return db::scalar(QStringLiteral("SELECT typeof(%2) FROM %1").arg(db::ident(table), column)).toString();
}

qint64 foreignKeys(const QString &table)
{
    if (onServer())
        return db::scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.table_constraints WHERE "
                                         "constraint_type = 'FOREIGN KEY' AND table_name = ?"),
            {table.toLower()})
            .toLongLong();
    return qint64(db::rows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(db::ident(table))).size());
}

// The program's tables (the server's version table is not one of them).
QSet<QString> tableNames()
{
    QSet<QString> names;
    const QString sql = onServer() ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE (table_schema = "
                                                    "current_schema() OR table_schema = (SELECT nspname FROM pg_namespace "
                                                    "WHERE oid = pg_my_temp_schema())) AND table_name <> 'schemaversion'")
                                   : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                    "'sqlite%'");
    for (const QSqlRecord &r : db::rows(sql))
        names.insert(r.value(0).toString().toLower());
    return names;
}

// The names of the table's indexes, in lower case.
QStringList indexNames(const QString &table)
{
    const QString sql = onServer() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                                    "AND tablename = ?")
                                   : QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index' AND "
                                                    "lower(tbl_name) = ?");
    return db::column(sql, {table.toLower()});
}

bool containsIgnoringCase(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

qint64 count(const QString &sql, const QVariantList &binds = {})
{
    return db::scalar(sql, binds).toLongLong();
}

// The schema document is kept in the checkout's docs folder.
QString schemaDocPath()
{
    return QDir(QStringLiteral(VARNOCK_SOURCE_DIR)).absoluteFilePath(QStringLiteral("docs/schema.md"));
}

} // namespace

class tst_Schema : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tablesAndColumns_data();
    void tablesAndColumns();
    void noOtherTables();
    void autonumbersNotReused_data();
    void autonumbersNotReused();
    void textIgnoresLetterCase_data();
    void textIgnoresLetterCase();
    void blankInvoiceAndShipmentRows();
    void itemLocationFigures();
    void itemDefaultsForOrderEntry();
    void movementLogItemIsText();
    void moneyColumnsAreNumbers_data();
    void moneyColumnsAreNumbers();
    void uniqueNames_data();
    void uniqueNames();
    void lineKeys_data();
    void lineKeys();
    void startingValues();
    void fixedRows();
    void reopenKeepsFixedRowsSingle();
    void upgradeFromVersion1();
    void changeNumbersAddedInPlace();
    void reversalLinksAddedInPlace();
    void changeNumbersGoOnAfterTheirStep();
    void changesMarkedAfterTheirStep();
    void shipmentLinesPricedInPlace();
    void scansAndReceiptLinesKeyedInPlace();
    void lineKeysAnOlderBuildLeftEmptyGiven();
    void failedUpgradeLeavesDatabaseAsItWas();
    void failedNewSchemaLeavesNothing();
    void schemaDocumentUpToDate();

private:
    std::unique_ptr<fx::TestDb> m_db;
};

void tst_Schema::init()
{
    m_db = std::make_unique<fx::TestDb>(false);
}

void tst_Schema::cleanup()
{
    m_db.reset();
}

// Every table of the system with every column its users name, written out here
// independently of the definitions.
void tst_Schema::tablesAndColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");

    auto row = [](const char *table, const char *columns) {
        QTest::newRow(table) << QString::fromLatin1(table) << QString::fromLatin1(columns);
    };
    row("User", "ID,Name,Address1,Address2,City,State,Zip,Phone,Fax,Email,Type,Territory,Inactive,DateEntered,"
                "Username,Password,SalesOrderPrintQty,InvoicePrintQty,PackingSlipPrintQty,PickTicketPrintQty,WebPermission");
    row("Permission", "ID,Name");
    row("UserPermission", "UserID,PermissionID");
    row("UserType", "Name");
    row("WebUserCustomers", "UserID,CustomerName");
    row("Company", "Name,Address1,Address2,City,State,Zip,Phone,Fax,Email,Website,TaxID,Logo,KeyPressDelay,"
                   "ImageDirectory,SalesOrderFooter,InvoiceFooter,PackingSlipFooter,AcknowledgementFooter,"
                   "SalesOrderPrintQty,InvoicePrintQty,PackingSlipPrintQty,PickTicketPrintQty,ReqEmailAddress");
    row("Term", "ID,Name,Description,DueDays,DiscountDays,Discount");
    row("Location", "ID,Name,Description,Address1,Address2,City,State,Zip");
    row("ShipMethod", "Name");
    row("Category", "ID,Name");
    row("Zone", "Name");
    row("Territory", "Name");
    row("PaymentType", "PaymentType");
    row("ProductCategoryForContainer", "ProductCategory");
    row("State", "State");
    row("ItemLocation", "Item,Location,Quantity,SpokenFor,OnOrder");
    row("Adjustments", "ID,EntryDate,Item,Location,AdjQty,AdjAcFor,AdjOrder,Notes,AdjBy");
    row("Item", "ID,Name,Category,Description,Image,Vendor,VendorPartNumber,FactoryCost,LandedCost,LandedCostPrev,"
                "FOBPrice,WarehousePrice,Weight,Cubes,ReorderPoint,Inactive,DateEntered,Height,Width,Depth,EnteredBy,"
                "ImageBlob,BinLocation");
    row("InventoryCountBC", "CountDate,ItemID,ItemName,Qty");
    row("Kit", "KitName,DateAdded,Status");
    row("KitItems", "KitName,ItemID");
    row("Customer", "ID,Name,Address1,Address2,City,State,Zip,Contact,Phone,Fax,TaxID,TaxRate,Terms,Discounts,SalesRep,"
                    "Zone,RetainItemPrice,Inactive,DateEntered,EnteredBy,BillTo,BillAddress1,BillAddress2,BillCity,"
                    "BillState,BillZip,BillContact,BillPhone,BillFax,ShipTo,ShipAddress1,ShipAddress2,ShipCity,ShipState,"
                    "ShipZip,ShipContact,ShipPhone,ShipFax");
    row("CustomerPriceHistory", "Customer,ItemID,WarehousePrice,FOBPrice,Modified");
    row("Orders", "ID,Status,Customer,OrderNumber,OrderDate,ShipDate,RequestedShipDate,RequestedDeliveryDate,ETA,"
                  "DateAdded,EnteredBy,Location,SalesType,ProductCategory,DirectSale,SalesRep,Terms,FOB,ShipMethod,"
                  "ShipTo,ShipToAddress1,ShipToAddress2,ShipToCity,ShipToState,ShipToZip,ShipToContact,ShipToPhone,"
                  "ShipToFax,BillTo,BillToAddress1,BillToAddress2,BillToCity,BillToState,BillToZip,BillToContact,"
                  "BillToPhone,BillToFax,Freight,Miscellaneous,DiscountPercent,TaxPercent,SubTotal,Total,TotalCost,Memo,"
                  "ChangeNumber,EditNumber");
    row("OrderItems", "OrderID,ItemNumber,ItemName,VendorPartNumber,ItemDescription,Quantity,Shipped,PriceEach,PriceExt,"
                      "CubesEach,CubesExt,WeightEach,WeightExt,Item,CostEach,CostExt,Category");
    row("SODownPayment", "ID,OrderID,Amount,PaymentMethod,CheckNo,MovedToPayment");
    row("SalesType", "ID,Name,Description");
    row("OrderItemBC", "OrderNumber,OrderDate,SaleType,ItemName,Qty");
    row("OrderReqs", "ID,OrderNumber,Customer,ReqDate,ReqDelDate,Status,Total,SalesType,Terms,Memo,SalesRep,EnteredBy,"
                     "ShipTo,ShipToAddress1,ShipToAddress2,ShipToCity,ShipToState,ShipToZip,ShipToContact,ShipToPhone,"
                     "ShipToFax,BillTo,BillToAddress1,BillToAddress2,BillToCity,BillToState,BillToZip,BillToContact,"
                     "BillToPhone,BillToFax");
    row("OrderReqItems", "ReqID,ItemNumber,Item,ItemName,Description,Quantity,PriceEach,PriceExt,WeightEach,WeightExt,"
                         "CubesEach,CubesExt");
    row("Shipment", "ID,OrderID,Customer,ShipDate,Location,FOB,Shipmethod,TrackNumber,Memo,ShipTo,ShipToAddress1,"
                    "ShipToAddress2,ShipToCity,ShipToZip,ShipToState,BillTo,BillToAddress1,BillToAddress2,BillToCity,"
                    "BillToState,BillToZip,Freight,Miscellaneous,TaxPercent,DiscountPercent,SubTotal,Total,Cubes,Weight,"
                    "TotalCost,Revision,Invoiced,InvoiceDate,EnteredBy,ChangeNumber,ReversesShipment");
    row("ShipmentItems", "ShipmentID,OrderID,OrderLineItem,Item,ItemName,Qty,CostExt");
    row("ShipmentItemLayers", "ShipmentID,OrderLineItem,Layer,Qty,PriceExt,CostExt");
    row("Invoice", "ID,Shipment,OrderID,Customer,InvoiceDate,DueDate,Subtotal,Freight,Miscellaneous,Discount,Tax,Total,"
                   "TotalCost,TermName,TermDueDays,TermDiscountDays,TermDiscount,MemoField,Revision");
    row("Payments", "ID,Invoice,Customer,EntryDate,Amount,Adjustment,Method,CheckNum,EnteredBy");
    row("ShipmentItemsBC", "OrderID,Customer,ShipDate,OrderItemNumber,Shipped");
    row("PurchaseOrder", "PO,Vendor,Status,PODate,ShipDate,ETA,EntryDate,EnteredBy,ShipToLocation,ShipToAddress1,"
                         "ShipToAddress2,ShipToCity,ShipToState,ShipToZip,TrackNumber,Freight,Misc,SubTotal,Total,"
                         "TotalCubes,TotalWeight,Memo,ChangeNumber");
    row("PurchaseOrderItems", "PO,ItemNumber,Item,ItemName,VendorPartNumber,Quantity,Received,PriceEach,PriceExt,"
                              "CubesEach,CubesExt,WeightEach,WeightExt,LineKey");
    row("PurchaseOrderReceiptHistory", "PO,ReceiptDate,PODateCount,ItemNumber,ItemName,VendorPartNumber,Item,Received,"
                                       "PriceEach,PriceExt,CubesEach,CubesExt,WeightEach,WeightExt,LineKey");
    row("PurchaseOrderItemsBC", "POID,ItemNumber,Item,Received");
    row("ChangeCounter", "LastNumber");
    row("Vendor", "ID,Name,Address1,Address2,City,State,Zip,Country,Phone,Fax,Email,Website");
    row("tmpCustomerInvoices", "Customer,Invoiced");
    row("tmpCustomerPayments", "Customer,Payments");
    // Read with SELECT * and bound by position: the order matters here.
    row("tmpCustomerStatement", "BeginInvoiced,BeginPaid,Customer,BillTo,Address1,Address2,City,State,Zip,Phone,Contact,"
                                "ID,OrderNumber,Date,Due,Term,Total,Memo");
    row("tmpItemBoxLabelRptPO", "PONumber,POLineNumber,PODate,ItemID,ItemName,ItemDescription,VendorPartNumber,Height,"
                                "Width,Depth,Cubes,Weight");
    row("tmpItemBoxLabelRptShip", "OrderID,OrderLineNumber,OrderDate,CustOrderNumber,CustomerName,ShipTo,ShipToAddress1,"
                                  "ShipToCity,ShipToState,ShipToZip,ItemID,ItemName,ItemDescription,Height,Width,Depth,"
                                  "Cubes,Weight");
}

void tst_Schema::tablesAndColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);

    const QStringList actual = columnsOf(table);
    QVERIFY2(!actual.isEmpty(), qPrintable(QStringLiteral("table %1 is missing").arg(table)));
    const QStringList expected = columns.split(QLatin1Char(','));
    for (const QString &c : expected)
        QVERIFY2(containsIgnoringCase(actual, c), qPrintable(QStringLiteral("%1.%2 is missing").arg(table, c)));

    // The report work tables are bound by position, so their order is part of the contract.
    if (table.startsWith(QLatin1String("tmp"))) {
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(actual.at(i).toLower(), expected.at(i).toLower());
    }

    // The system keeps orphans: nothing may refuse a row for a missing parent.
    QCOMPARE(foreignKeys(table), 0);
}

void tst_Schema::noOtherTables()
{
    const QSet<QString> names = tableNames();
    // The marks' three tables are the server's alone.
    QCOMPARE(names.size(), onServer() ? 50 : 47);
    QCOMPARE(int(db::tableDefs().size()), 50);
    for (const db::TableDef &t : db::tableDefs())
        QVERIFY2(names.contains(t.name.toLower()) == (onServer() || !t.serverOnly), qPrintable(t.name));
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
}

void tst_Schema::autonumbersNotReused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    for (const char *t :
        {"Orders", "Invoice", "Shipment", "Payments", "SODownPayment", "Item", "Customer", "Vendor", "Adjustments", "Term"})
        QTest::newRow(t) << QString::fromLatin1(t) << QStringLiteral("ID");
    QTest::newRow("PurchaseOrder") << QStringLiteral("PurchaseOrder") << QStringLiteral("PO");
}

void tst_Schema::autonumbersNotReused()
{
    QFETCH(QString, table);
    QFETCH(QString, key);

    const QString insert = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::ident(table));
    db::exec(insert);
    const qint64 last = db::lastInsertId(db::exec(insert));
    db::exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(db::ident(table), key), {last});
    const qint64 next = db::lastInsertId(db::exec(insert));
    QVERIFY2(next > last, qPrintable(QStringLiteral("%1 after %2").arg(next).arg(last)));
}

void tst_Schema::textIgnoresLetterCase_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("Category") << QStringLiteral("Category") << QStringLiteral("Name");
    QTest::newRow("Customer") << QStringLiteral("Customer") << QStringLiteral("Name");
    QTest::newRow("Item") << QStringLiteral("Item") << QStringLiteral("Name");
    QTest::newRow("Vendor") << QStringLiteral("Vendor") << QStringLiteral("Name");
    QTest::newRow("Term") << QStringLiteral("Term") << QStringLiteral("Name");
    QTest::newRow("Location") << QStringLiteral("Location") << QStringLiteral("Name");
    QTest::newRow("Kit") << QStringLiteral("Kit") << QStringLiteral("KitName");
    QTest::newRow("PaymentType") << QStringLiteral("PaymentType") << QStringLiteral("PaymentType");
    QTest::newRow("Orders.Customer") << QStringLiteral("Orders") << QStringLiteral("Customer");
    QTest::newRow("Invoice.Customer") << QStringLiteral("Invoice") << QStringLiteral("Customer");
    QTest::newRow("CustomerPriceHistory") << QStringLiteral("CustomerPriceHistory") << QStringLiteral("Customer");
}

void tst_Schema::textIgnoresLetterCase()
{
    QFETCH(QString, table);
    QFETCH(QString, column);

    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(db::ident(table), column);
    for (const char *name : {"Men's", "beds", "Armchairs"})
        db::exec(insert, {QString::fromLatin1(name)});

    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(db::ident(table), column), {QStringLiteral("MEN'S")}), 1);

    // Lists are sorted by name as a user reads them, not by character code.
    QStringList order;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(db::ident(table), column)))
        order << r.value(0).toString();
    QCOMPARE(order, (QStringList{QStringLiteral("Armchairs"), QStringLiteral("beds"), QStringLiteral("Men's")}));
}

void tst_Schema::blankInvoiceAndShipmentRows()
{
    // Database maintenance skips a number by adding a row with nothing in it and deleting it again.
    for (const QString &table : {QStringLiteral("Invoice"), QStringLiteral("Shipment")}) {
        const qint64 id = db::lastInsertId(db::exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)));
        QVERIFY(id > 0);
        db::exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {id});
        const qint64 next = db::lastInsertId(db::exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)));
        QCOMPARE(next, id + 1);
    }
}

void tst_Schema::itemLocationFigures()
{
    db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (7, 'Main')"));
    const QSqlRecord r = db::firstRow(QStringLiteral("SELECT Quantity, SpokenFor, OnOrder FROM ItemLocation"));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!r.value(i).isNull());
        QCOMPARE(r.value(i).toInt(), 0);
    }

    // A relative change on a row that another figure created is exact.
    db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = (SpokenFor - ?) WHERE Item = ? AND Location = ?"),
        {3, 7, QStringLiteral("MAIN")});
    QCOMPARE(db::scalar(QStringLiteral("SELECT SpokenFor FROM ItemLocation")).toInt(), -3);

    // One row per item and location, whatever the letter case of the name.
    QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (7, 'main')")));
    db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (7, 'Annex')"));
    db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location) VALUES (8, 'Main')"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemLocation")), 3);

    // A figure cannot be made empty.
    QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(QStringLiteral("UPDATE ItemLocation SET OnOrder = NULL WHERE Item = 8")));
}

void tst_Schema::itemDefaultsForOrderEntry()
{
    // An item saved with its optional boxes empty still gives order and purchase order
    // entry numbers and a vendor part text to put into their boxes.
    db::exec(QStringLiteral("INSERT INTO Item (Name, Category, Vendor) VALUES ('Lamp', 'Lighting', 'Acme')"));
    const QSqlRecord r = db::firstRow(QStringLiteral(
        "SELECT FactoryCost, LandedCost, FOBPrice, WarehousePrice, Weight, Cubes, VendorPartNumber, Inactive FROM Item"));
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(!r.value(i).isNull(), qPrintable(r.fieldName(i)));
        QCOMPARE(r.value(i).toDouble(), 0.0);
    }
    QVERIFY(!r.value(6).isNull());
    QCOMPARE(r.value(6).toString(), QString());
    QCOMPARE(r.value(7).toInt(), 0);
    // Active lists select Inactive <> 1: a new item must be among them.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Item WHERE Inactive <> 1")), 1);
}

void tst_Schema::movementLogItemIsText()
{
    // The item history report finds an item's movements by the number's plain decimal text.
    db::exec(QStringLiteral("INSERT INTO Adjustments (EntryDate, Item, Location, AdjQty, Notes, AdjBy) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("2024-05-02"), 57, QStringLiteral("Main"), -3, QStringLiteral("Shipment 12 Entry"),
            QStringLiteral("dana")});
    QCOMPARE(storedType(QStringLiteral("Adjustments"), QStringLiteral("Item")),
        onServer() ? QStringLiteral("citext") : QStringLiteral("text"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Adjustments WHERE Item = ?"), {QStringLiteral("57")}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Adjustments WHERE Item = ?"), {57}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Adjustments WHERE Item = ?"), {QStringLiteral("057")}), 0);
}

void tst_Schema::moneyColumnsAreNumbers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    const char *cols[][2] = {{"Orders", "SubTotal"}, {"Orders", "Total"}, {"Orders", "Freight"}, {"OrderItems", "PriceEach"},
        {"Invoice", "Subtotal"}, {"Invoice", "Total"}, {"Shipment", "Total"}, {"Payments", "Amount"}, {"Payments", "Adjustment"},
        {"PurchaseOrder", "Total"}, {"Item", "WarehousePrice"}, {"SODownPayment", "Amount"}, {"CustomerPriceHistory", "FOBPrice"},
        {"OrderReqs", "Total"}, {"tmpCustomerStatement", "Total"}, {"Term", "Discount"}};
    for (const auto &c : cols)
        QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(QLatin1String(c[0]), QLatin1String(c[1]))))
            << QString::fromLatin1(c[0]) << QString::fromLatin1(c[1]);
}

void tst_Schema::moneyColumnsAreNumbers()
{
    QFETCH(QString, table);
    QFETCH(QString, column);

    // A rounded amount handed over as text is kept as the number, so sums and comparisons work.
    if (table == QLatin1String("OrderItems"))
        db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, PriceEach) VALUES (1, 1, ?)"),
            {QStringLiteral("1234.57")});
    else
        db::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(db::ident(table), column), {QStringLiteral("1234.57")});
    QCOMPARE(storedType(table, column), onServer() ? QStringLiteral("numeric") : QStringLiteral("real"));
    QCOMPARE(db::scalar(QStringLiteral("SELECT %2 * 2 FROM %1").arg(db::ident(table), column)).toDouble(), 2469.14);
}

void tst_Schema::uniqueNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("Customer") << QStringLiteral("Customer") << QStringLiteral("Name");
    QTest::newRow("Vendor") << QStringLiteral("Vendor") << QStringLiteral("Name");
    QTest::newRow("Item") << QStringLiteral("Item") << QStringLiteral("Name");
    QTest::newRow("Kit") << QStringLiteral("Kit") << QStringLiteral("KitName");
    // Made unique by a later step: the windows find these records by name too.
    for (const auto &[table, column] : {std::pair{"User", "Name"}, std::pair{"User", "Username"}, std::pair{"Term", "Name"},
             std::pair{"Location", "Name"}, std::pair{"ShipMethod", "Name"}, std::pair{"Category", "Name"},
             std::pair{"Zone", "Name"}, std::pair{"Territory", "Name"}, std::pair{"PaymentType", "PaymentType"},
             std::pair{"ProductCategoryForContainer", "ProductCategory"}, std::pair{"State", "State"}})
        QTest::addRow("%s.%s", table, column) << QString::fromLatin1(table) << QString::fromLatin1(column);
}

void tst_Schema::uniqueNames()
{
    QFETCH(QString, table);
    QFETCH(QString, column);

    // The name is the key other tables hold; a second row of the same name would split them.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(db::ident(table), column);
    db::exec(insert, {QStringLiteral("Harbor Supply")});
    QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(insert, {QStringLiteral("HARBOR SUPPLY")}));
    db::exec(insert, {QStringLiteral("Harbor Supply 2")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::ident(table))), 2);
}

void tst_Schema::lineKeys_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("rewrite");
    QTest::newRow("OrderItems") << QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Quantity) VALUES (5, 2, 1)")
                                << QStringLiteral("DELETE FROM OrderItems WHERE OrderID = 5");
    QTest::newRow("ShipmentItems") << QStringLiteral(
        "INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Qty, PriceEach, PriceExt) VALUES (5, 9, 2, 1, 4, 4)")
                                   << QStringLiteral("DELETE FROM ShipmentItems WHERE ShipmentID = 5");
    QTest::newRow("PurchaseOrderItems") << QStringLiteral(
        "INSERT INTO PurchaseOrderItems (PO, ItemNumber, Quantity) VALUES (5, 2, 1)")
                                        << QStringLiteral("DELETE FROM PurchaseOrderItems WHERE PO = 5");
    QTest::newRow("PurchaseOrderReceiptHistory") << QStringLiteral(
        "INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, Received) "
        "VALUES (5, '2024-03-01', 1, 2, 1)") << QStringLiteral("DELETE FROM PurchaseOrderReceiptHistory WHERE PO = 5");
    QTest::newRow("CustomerPriceHistory") << QStringLiteral(
        "INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice) VALUES ('Acme', 2, 10)")
                                          << QStringLiteral("DELETE FROM CustomerPriceHistory WHERE Customer = 'ACME'");
}

void tst_Schema::lineKeys()
{
    QFETCH(QString, insert);
    QFETCH(QString, rewrite);

    db::exec(insert);
    QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(insert));
    // Lines are deleted and written again on each save.
    db::exec(rewrite);
    db::exec(insert);
}

void tst_Schema::startingValues()
{
    // The order save never writes MovedToPayment; the shipment save looks for rows where it is false.
    db::exec(QStringLiteral("INSERT INTO SODownPayment (OrderID, Amount, PaymentMethod) VALUES (3, 50, 'Check')"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SODownPayment WHERE OrderID = 3 AND MovedToPayment = 0")), 1);
    // Shipped and received quantities start at 0, so the relative updates of the saves add up.
    db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Quantity) VALUES (3, 1, 4)"));
    db::exec(QStringLiteral("UPDATE OrderItems SET Shipped = Shipped + 2 WHERE OrderID = 3 AND ItemNumber = 1"));
    QCOMPARE(db::scalar(QStringLiteral("SELECT Shipped FROM OrderItems")).toInt(), 2);
    db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Quantity) VALUES (3, 1, 4)"));
    QCOMPARE(db::scalar(QStringLiteral("SELECT Received FROM PurchaseOrderItems")).toInt(), 0);
}

void tst_Schema::fixedRows()
{
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Permission")), 47);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT Name) FROM Permission")), 47);
    for (const char *name : {"DB Maint", "Order Entry", "User/Privilege Listing Report", "Zone Entry"})
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Permission WHERE Name = ?"), {QString::fromLatin1(name)}), 1);

    QStringList types;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Name FROM UserType ORDER BY Name")))
        types << r.value(0).toString();
    QCOMPARE(types, (QStringList{QStringLiteral("Admin"), QStringLiteral("Sales Rep"), QStringLiteral("User")}));

    QStringList sales;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Name FROM SalesType ORDER BY Name")))
        sales << r.value(0).toString();
    QCOMPARE(sales, (QStringList{QStringLiteral("Container"), QStringLiteral("Regular")}));

    // Nothing else comes with a new database.
    for (const char *t : {"Item", "Customer", "Orders", "Location", "State", "Term", "Company", "User"})
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::ident(QString::fromLatin1(t)))), 0);
}

void tst_Schema::reopenKeepsFixedRowsSingle()
{
    db::close();
    m_db->reopen();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Permission")), 47);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesType")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UserType")), 3);
}

void tst_Schema::upgradeFromVersion1()
{
    // An SQLite file a version-1 build made; server databases begin at a later step.
    db::close();
    const QString file = QDir(m_db->dir()).filePath(QStringLiteral("v1.db"));
    {
        // A database as a version-1 build left it, made without db::open.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1maker"));
        raw.setDatabaseName(file);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        for (const db::TableDef &t : db::tablesV1()) {
            QVERIFY2(q.exec(db::createTableStatement(t, db::Engine::SQLite)), qPrintable(t.name));
            for (const QString &sql : db::indexStatements(t, db::Engine::SQLite))
                QVERIFY(q.exec(sql));
            for (const QString &sql : t.seed)
                QVERIFY(q.exec(sql));
        }
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 1")));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO \"User\" (Name, Type, Username, Password, Inactive) VALUES ('Dana Ruhl', 'Admin', 'dana', 'pw', 0)")));
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1maker"));

    db::open(file);
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
    QVERIFY(db::schema::latestVersion() >= 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"User\" WHERE Username = 'dana' AND Name = 'Dana Ruhl'")), 1);
    // The version-1 fixed rows are not added a second time; the new ones are there.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Permission")), 47);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesType")), 2);
    QVERIFY(!columnsOf(QStringLiteral("Orders")).isEmpty());
    QVERIFY(!columnsOf(QStringLiteral("tmpItemBoxLabelRptShip")).isEmpty());
}

// A database of the step before the change numbers, holding an order, a shipment and a purchase
// order, upgraded where it lies: the rows stay, the documents read 0, the counter starts at 0.
void tst_Schema::changeNumbersAddedInPlace()
{
    // An SQLite file an older build made, as the previous test.
    db::close();
    const QString file = QDir(m_db->dir()).filePath(QStringLiteral("v3.db"));
    QVERIFY(fx::makeDatabaseAtStep(file, 3, [](QSqlQuery &q) {
        for (const char *sql :
            {"INSERT INTO Orders (ID, Status, Customer, Memo) VALUES (7, 'Partially Shipped', 'Acme', 'Call first')",
                "INSERT INTO OrderItems (OrderID, ItemNumber, Quantity, Shipped) VALUES (7, 1, 10, 4)",
                "INSERT INTO Shipment (ID, OrderID, Customer) VALUES (3, 7, 'Acme')",
                "INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Qty) VALUES (3, 7, 1, 4)",
                "INSERT INTO PurchaseOrder (PO, Vendor, Status) VALUES (5, 'Vend', 'Open')",
                "INSERT INTO PurchaseOrderItems (PO, ItemNumber, Quantity, Received) VALUES (5, 1, 8, 2)",
                "INSERT INTO SODownPayment (ID, OrderID, Amount, MovedToPayment) VALUES (2, 7, 30, 1)"})
            if (!q.exec(QString::fromLatin1(sql)))
                return false;
        return true;
    }));

    db::open(file);
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
    QCOMPARE(db::firstRow(QStringLiteral("SELECT Status, Memo, ChangeNumber, EditNumber FROM Orders WHERE ID = 7")).value(0),
        QVariant(QStringLiteral("Partially Shipped")));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE ID = 7 AND Memo = 'Call first' AND ChangeNumber = 0 "
                                  "AND EditNumber = 0")),
        1);
    QCOMPARE(count(QStringLiteral("SELECT Shipped FROM OrderItems WHERE OrderID = 7")), 4);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Shipment WHERE ID = 3 AND OrderID = 7 AND ChangeNumber = 0")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrder WHERE PO = 5 AND Status = 'Open' AND ChangeNumber = 0")), 1);
    QCOMPARE(count(QStringLiteral("SELECT Received FROM PurchaseOrderItems WHERE PO = 5")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ChangeCounter")), 1);
    QCOMPARE(count(QStringLiteral("SELECT LastNumber FROM ChangeCounter")), 0);
    // A down payment moved before the step keeps its mark, without the payment's number.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SODownPayment WHERE ID = 2 AND Amount = 30 AND MovedToPayment = 1 "
                                  "AND PaymentID IS NULL")),
        1);
    // A column added by the step is there for new rows too, and the next number is 1.
    db::exec(QStringLiteral("INSERT INTO Orders (Customer) VALUES ('Bolt')"));
    QCOMPARE(count(QStringLiteral("SELECT ChangeNumber FROM Orders WHERE Customer = 'Bolt'")), 0);
    {
        db::Transaction tx;
        QCOMPARE(db::nextChangeNumber(), 1);
        QCOMPARE(db::nextChangeNumber(), 2);
        tx.commit();
    }
    // Opened again, nothing is added twice.
    db::close();
    db::open(file);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ChangeCounter")), 1);
    QCOMPARE(count(QStringLiteral("SELECT LastNumber FROM ChangeCounter")), 2);
}

// A database of the step before the reversal link, on either engine, holding reversals made
// before it: opened, each is linked to a shipment it takes back (all of it or part), each
// shipment once, as many as can be; a shipment that ships units is no reversal.
void tst_Schema::reversalLinksAddedInPlace()
{
    // The open (newest) database taken back to the step before the link (6): the link and its
    // index gone. The steps after it run again over what they made.
    const int before = 5;
    shipping::billedAsBeforeStep(before);
    db::exec(QStringLiteral("DROP INDEX uxShipmentReversesShipment"));
    db::exec(QStringLiteral("ALTER TABLE Shipment DROP COLUMN ReversesShipment"));
    const auto ship = [](int id, const QVariant &order, double freight, const QList<std::pair<int, int>> &lines) {
        db::exec(QStringLiteral("INSERT INTO Shipment (ID, OrderID, Freight, Miscellaneous) VALUES (?, ?, ?, 0)"),
            {id, order, freight});
        for (const auto &[line, qty] : lines)
            db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Qty) VALUES (?, ?, ?, ?)"),
                {id, order, line, qty});
    };
    // Order 7: shipped 5 + 2 with freight, and 5 more; the first reversed, and its reversal
    // reversed (which ships units: no reversal here); a freight-only shipment reversed.
    ship(1, 7, 10, {{1, 5}, {2, 2}});
    ship(2, 7, 0, {{1, 5}});
    ship(3, 7, -10, {{1, -5}, {2, -2}});
    ship(4, 7, 25, {});
    ship(5, 7, -25, {});
    ship(6, 7, 10, {{1, 5}, {2, 2}});
    // Order 8: two alike, a reversal of one and a shipment of minus 2: both linked, the lower
    // number to the earlier.
    ship(10, 8, 0, {{1, 3}});
    ship(11, 8, 0, {{1, 3}});
    ship(12, 8, 0, {{1, -3}});
    ship(13, 8, 0, {{1, -2}});
    // Order 9: a reversal edited to part of its shipment; one of a line the shipment did not
    // ship; empty shipments; one of no order.
    ship(20, 9, 0, {{1, 4}});
    ship(21, 9, 0, {{1, -3}});
    ship(22, 9, 0, {});
    ship(23, 9, 0, {});
    ship(24, QVariant(QMetaType(QMetaType::Int)), 0, {});
    ship(25, 9, 0, {{1, -5}, {2, -2}});

    db::close();
    m_db->reopen();
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
    QStringList links;
    for (const QSqlRecord &r :
        db::rows(QStringLiteral("SELECT ID, ReversesShipment FROM Shipment WHERE ReversesShipment IS NOT NULL ORDER BY ID")))
        links << r.value(0).toString() + QStringLiteral(">") + r.value(1).toString();
    QCOMPARE(links, (QStringList{"3>1", "5>4", "12>10", "13>11", "21>20"}));
    // At most one reversal of a shipment, whoever writes it.
    QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(QStringLiteral("UPDATE Shipment SET ReversesShipment = 1 WHERE ID = 2")));
    db::exec(QStringLiteral("UPDATE Shipment SET ReversesShipment = 2 WHERE ID = 25"));
}

// A database of the step before the change numbers' sequence (6), its counter at 41: opened,
// the numbers go on from 42 on either engine, and the counter shows the last one given.
void tst_Schema::changeNumbersGoOnAfterTheirStep()
{
    if (fx::onServer()) {
        db::exec(QStringLiteral("DROP VIEW ChangeCounter"));
        db::exec(QStringLiteral("DROP SEQUENCE ChangeNumbers"));
        db::exec(QStringLiteral("CREATE TABLE ChangeCounter (LastNumber bigint NOT NULL)"));
        db::exec(QStringLiteral("INSERT INTO ChangeCounter (LastNumber) VALUES (41)"));
    } else {
        db::exec(QStringLiteral("UPDATE ChangeCounter SET LastNumber = 41"));
    }
    fx::setSchemaStep(6);
    db::close();
    m_db->reopen();
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
    QCOMPARE(db::scalar(QStringLiteral("SELECT LastNumber FROM ChangeCounter")).toLongLong(), 41);
    {
        db::Transaction tx;
        QCOMPARE(db::nextChangeNumber(), 42);
        QCOMPARE(db::nextChangeNumber(), 43);
        tx.commit();
    }
    QCOMPARE(db::scalar(QStringLiteral("SELECT LastNumber FROM ChangeCounter")).toLongLong(), 43);
    QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeCounter")).toInt(), 1);
}

// A database of the step before orders kept the transaction that stamped them (8), with an
// order stamped by an older build: opened, that order counts as seen by every search, and what
// is stamped from then on is found as changed since a search's mark, once.
void tst_Schema::changesMarkedAfterTheirStep()
{
    if (fx::onServer()) {
        db::exec(QStringLiteral("DROP TRIGGER OrdersChangeTransaction ON Orders"));
        db::exec(QStringLiteral("DROP FUNCTION varnock_change_transaction()"));
        db::exec(QStringLiteral("ALTER TABLE Orders DROP COLUMN ChangeTransaction"));
    }
    fx::setSchemaStep(8);
    const auto stamp = [](const QString &sql, QVariantList binds) {
        db::Transaction tx;
        binds.prepend(db::nextChangeNumber());
        db::exec(sql, binds);
        tx.commit();
    };
    stamp(QStringLiteral("INSERT INTO Orders (ChangeNumber, ID, Customer) VALUES (?, 7, 'Acme')"), {});
    db::close();
    m_db->reopen();
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
    if (fx::onServer())
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE ID = 7 AND ChangeTransaction IS NULL")), 1);

    // The orders changed since the mark, as a search made later reads them.
    const auto changedSince = [](const db::ChangeMark &mark) {
        db::MarkedRead read;
        QVariantList binds;
        const QString where = read.ordersChangedSince(mark, binds);
        QList<qint64> ids;
        for (const QString &id : db::column(QStringLiteral("SELECT ID FROM Orders WHERE %1 ORDER BY ID").arg(where), binds))
            ids << id.toLongLong();
        read.commit();
        return ids;
    };
    const auto markNow = [] {
        db::MarkedRead read;
        const db::ChangeMark mark = read.mark();
        read.commit();
        return mark;
    };
    const db::ChangeMark opened = markNow();
    QVERIFY(opened.isSet());
    QCOMPARE(changedSince(opened), QList<qint64>{});
    stamp(QStringLiteral("UPDATE Orders SET ChangeNumber = ? WHERE ID = 7"), {});
    stamp(QStringLiteral("INSERT INTO Orders (ChangeNumber, ID, Customer) VALUES (?, 8, 'Bolt')"), {});
    const db::ChangeMark stamped = markNow();
    QVERIFY(stamped != opened);
    // A write that takes no change number is no change, as on either engine.
    db::exec(QStringLiteral("UPDATE Orders SET Memo = 'Call first' WHERE ID = 8"));
    QCOMPARE(changedSince(opened), (QList<qint64>{7, 8}));
    QCOMPARE(changedSince(stamped), QList<qint64>{});
}

// A database of the step before shipment lines kept their price, on either engine: opened, each
// line takes its order line's price where the shipment's lines at those prices add up to what
// its invoice billed, or its share of what was billed, so that every shipment's lines add up
// to its invoice; run again, the step changes nothing.
void tst_Schema::shipmentLinesPricedInPlace()
{
    shipping::billedAsBeforeStep(9);
    // Order 7: Chair now at 15 (billed at 10 before the price changed) and Desk at 20.
    db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, PriceEach, CostEach) VALUES (7, 1, 1, 15, 6), "
                            "(7, 2, 2, 20, 8)"));
    const auto ship = [](int id, const QVariant &billed, const QList<std::pair<int, int>> &lines, bool invoiced = true) {
        db::exec(QStringLiteral("INSERT INTO Shipment (ID, OrderID, SubTotal) VALUES (?, 7, ?)"), {id, billed});
        if (invoiced)
            db::exec(QStringLiteral("INSERT INTO Invoice (Shipment, OrderID, Subtotal) VALUES (?, 7, ?)"), {id, billed});
        for (const auto &[line, qty] : lines)
            db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, Qty, CostExt) "
                                    "VALUES (?, 7, ?, ?, ?, ?)"),
                {id, line, line, qty, qty * (line == 1 ? 6 : 8)});
    };
    ship(1, 80, {{1, 2}, {2, 3}});       // 2 x 10 + 3 x 20: the order's prices give 90
    ship(2, 20, {{1, 2}});               // one line: 10 each
    ship(3, -30, {{1, -2}});             // a reversal at the later price: the order's
    ship(4, 90, {{1, 2}, {2, 3}});       // at the order's prices now
    ship(5, QVariant(QMetaType(QMetaType::Double)), {{2, 1}}, false); // nothing billed to go by
    ship(6, 8, {{3, 1}, {4, 3}});        // lines no order line prices: shared by quantity
    db::close();
    m_db->reopen();
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());

    const auto priced = [] {
        QStringList out;
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ShipmentID, OrderLineItem, PriceEach, PriceExt, CostEach "
                                                           "FROM ShipmentItems ORDER BY ShipmentID, OrderLineItem")))
            out << QStringLiteral("%1/%2 %3 %4 %5")
                       .arg(r.value(0).toString(), r.value(1).toString(), Money::fromVariant(r.value(2)).toPlainText(),
                           Money::fromVariant(r.value(3)).toPlainText(), Money::fromVariant(r.value(4)).toPlainText());
        return out;
    };
    // In cents (step 11), still adding up to what each shipment billed.
    const QStringList expected{"1/1 13.335 26.67 6", "1/2 17.7767 53.33 8", "2/1 10 20 6", "3/1 15 -30 6",
        "4/1 15 30 6", "4/2 20 60 8", "5/2 20 20 8", "6/3 2 2 8", "6/4 2 6 8"};
    QCOMPARE(priced(), expected);

    // Run again over what it made: nothing changes.
    fx::setSchemaStep(9);
    db::close();
    m_db->reopen();
    QCOMPARE(priced(), expected);
}

// A database of the step before scanner rows and purchase order lines were keyed, upgraded where
// it lies: a scanner table keeps its rows, their numbers, its columns' kinds and its index, and
// numbers on without giving a number again; each line takes its line number as its key, and a
// receipt row the key of its line where that can be told.
void tst_Schema::scansAndReceiptLinesKeyedInPlace()
{
    for (const char *table : {"PurchaseOrderItems", "PurchaseOrderReceiptHistory"})
        db::exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN LineKey").arg(QLatin1String(table)));
    const QStringList scanTables{QStringLiteral("OrderItemBC"), QStringLiteral("ShipmentItemsBC"),
        QStringLiteral("PurchaseOrderItemsBC"), QStringLiteral("InventoryCountBC")};
    if (!fx::onServer()) {
        // As the step before made them: no key of their own.
        for (const QString &table : scanTables) {
            db::exec(QStringLiteral("DROP TABLE %1").arg(table));
            db::exec(db::createTableStatement(*db::findTable(table), db::Engine::SQLite));
            for (const QString &ix : db::indexStatements(*db::findTable(table), db::Engine::SQLite))
                db::exec(ix);
        }
    }
    fx::setSchemaStep(11);
    // Chair on lines 1 and 3, Table on line 2.
    db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, Quantity, Received) VALUES (5, 1, 1, 10, 4), "
                            "(5, 2, 2, 5, 3), (5, 3, 1, 5, 3)"));
    // The receipt rows of lines 1, 2 and 3; and a Chair row of a line 2 that holds Table now.
    db::exec(QStringLiteral("INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, Item, Received) "
                            "VALUES (5, '2026-12-01', 1, 1, 1, 4), (5, '2026-12-01', 1, 2, 2, 3), (5, '2026-12-01', 1, 3, 1, 2), "
                            "(5, '2026-12-02', 1, 2, 1, 1)"));
    for (const char *item : {"Chair", "Table", "Lamp"})
        db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                "VALUES ('BC-1', '12/1/2026', 'Regular', ?, 1)"),
            {QLatin1String(item)});
    db::exec(QStringLiteral("DELETE FROM OrderItemBC WHERE ItemName = 'Lamp'"));
    const QStringList rows = db::column(QStringLiteral("SELECT rowid || ':' || ItemName FROM OrderItemBC ORDER BY rowid"));
    QCOMPARE(rows.size(), 2);
    db::close();
    m_db->reopen();
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());

    QCOMPARE(db::column(QStringLiteral("SELECT ItemNumber || ':' || LineKey FROM PurchaseOrderItems ORDER BY ItemNumber")),
        (QStringList{"1:1", "2:2", "3:3"}));
    // Line 3's receipt row adds up to less than it received (the Chair row of line 2 may be its):
    // what it came in on cannot be told, and it stays untied.
    QCOMPARE(db::column(QStringLiteral("SELECT ItemNumber || ':' || COALESCE(CAST(LineKey AS TEXT), '-') FROM "
                                       "PurchaseOrderReceiptHistory ORDER BY ReceiptDate, ItemNumber")),
        (QStringList{"1:1", "2:2", "3:-", "2:-"}));
    // The rows and their numbers kept; text still ignores letter case; the index there.
    QCOMPARE(db::column(QStringLiteral("SELECT rowid || ':' || ItemName FROM OrderItemBC ORDER BY rowid")), rows);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OrderItemBC WHERE ItemName = 'CHAIR'")), 1);
    QVERIFY(indexNames(QStringLiteral("OrderItemBC")).contains(QStringLiteral("ixorderitembcordernumberorderdatesaletype")));
    // A number once given is not given again, in every scanner table.
    for (const QString &table : scanTables) {
        const QString insert = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        db::exec(insert);
        const qint64 last = db::scalar(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(table)).toLongLong();
        db::exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {last});
        db::exec(insert);
        QVERIFY2(db::scalar(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(table)).toLongLong() > last, qPrintable(table));
    }
    // Run again over what it made: nothing changes.
    const QStringList before = db::column(QStringLiteral("SELECT rowid || ':' || COALESCE(ItemName, '') FROM OrderItemBC"));
    db::keepRowidsForGood(QStringLiteral("OrderItemBC"));
    QCOMPARE(db::column(QStringLiteral("SELECT rowid || ':' || COALESCE(ItemName, '') FROM OrderItemBC")), before);
}

// Lines and receipts a workstation of a build before the line keys stored without them while
// the database was at step 12 or 13 take their keys at step 14; the keys stored stay.
void tst_Schema::lineKeysAnOlderBuildLeftEmptyGiven()
{
    fx::setSchemaStep(13);
    // PO 5 as this build keeps it (its line 1 holds key 2: the line above was removed); PO 6's
    // lines and receipts as the older build wrote them.
    db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, Quantity, Received, LineKey) VALUES "
                            "(5, 1, 1, 10, 4, 2), (6, 1, 1, 20, 12, NULL), (6, 2, 2, 5, 0, NULL)"));
    db::exec(QStringLiteral("INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, Item, Received, "
                            "LineKey) VALUES (5, '2026-12-01', 1, 1, 1, 4, 2), (6, '2026-12-01', 1, 1, 1, 10, NULL), "
                            "(6, '2026-12-02', 1, 1, 1, 2, NULL)"));
    db::close();
    m_db->reopen();
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
    QCOMPARE(db::column(QStringLiteral("SELECT PO || ':' || ItemNumber || ':' || LineKey FROM PurchaseOrderItems "
                                       "ORDER BY PO, ItemNumber")),
        (QStringList{"5:1:2", "6:1:1", "6:2:2"}));
    QCOMPARE(db::column(QStringLiteral("SELECT PO || ':' || LineKey FROM PurchaseOrderReceiptHistory ORDER BY PO, ReceiptDate")),
        (QStringList{"5:2", "6:1", "6:1"}));
}

// All the steps of an upgrade in one transaction: when a later step fails, the earlier ones'
// changes are gone too and the database stays at the step it was.
void tst_Schema::failedUpgradeLeavesDatabaseAsItWas()
{
    db::close();
    const QString file = QDir(m_db->dir()).filePath(QStringLiteral("v3-clash.db"));
    // The column step 5 adds is there already, so that step fails after step 4's changes.
    QVERIFY(fx::makeDatabaseAtStep(file, 3, [](QSqlQuery &q) {
        return q.exec(QStringLiteral("ALTER TABLE SODownPayment ADD COLUMN PaymentID INTEGER"))
               && q.exec(QStringLiteral("INSERT INTO Orders (ID, Customer) VALUES (7, 'Acme')"));
    }));
    QVERIFY_THROWS_EXCEPTION(db::Error, db::open(file));
    db::close();

    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("afterFailure"));
    raw.setDatabaseName(file);
    QVERIFY(raw.open());
    {
        QSqlQuery q(raw);
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ChangeCounter'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(!q.exec(QStringLiteral("SELECT ChangeNumber FROM Orders")));
        QVERIFY(q.exec(QStringLiteral("SELECT Customer FROM Orders WHERE ID = 7")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Acme"));
    }
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("afterFailure"));
}

// A new schema on the server is made in one transaction: when one of its tables cannot be
// made, none of the others, nor the version table or the functions, is left behind.
void tst_Schema::failedNewSchemaLeavesNothing()
{
    if (!fx::onServer())
        QSKIP("on SQLite a new file holds nothing that could stop a table being made; the upgrade above shows "
              "its one transaction");
    m_db.reset();
    fx::EmptyDb empty(QDir::tempPath(), true);
    // Not a table, so the schema counts as empty; but it takes a table's name.
    fx::otherConnectionScalar(QStringLiteral("CREATE SEQUENCE shipment"));
    QVERIFY_THROWS_EXCEPTION(db::Error, empty.open());
    QCOMPARE(fx::otherConnectionColumn(QStringLiteral(
                 "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                 "WHERE n.nspname = current_schema() UNION ALL SELECT p.proname FROM pg_proc p JOIN pg_namespace n "
                 "ON n.oid = p.pronamespace WHERE n.nspname = current_schema()")),
        QStringList{QStringLiteral("shipment")});
}

void tst_Schema::schemaDocumentUpToDate()
{
    const QString path = schemaDocPath();
    const QString generated = db::schema::document();
    if (qEnvironmentVariable("VARNOCK_WRITE_SCHEMA_DOC") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        out.write(generated.toUtf8());
        return;
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("%1 is missing; run this test with "
                                                                     "VARNOCK_WRITE_SCHEMA_DOC=1")
                                                          .arg(path)));
    const QString stored = QString::fromUtf8(in.readAll());
    QVERIFY2(stored == generated, qPrintable(QStringLiteral("%1 is out of date; run this test with "
                                                            "VARNOCK_WRITE_SCHEMA_DOC=1 to rewrite it")
                                                 .arg(path)));
}

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
