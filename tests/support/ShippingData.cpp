/*
 * Builds a shipping test database by writing rows straight into its tables with SQL. addBasics
 * lays down customers, locations, terms, ship methods, states, and the Chair and Desk items with
 * stock at each location. addOrder and addLine then build an order, and each line finds its item
 * by name through itemId, so addBasics must run first. The readers report what a shipment save
 * left behind. billedAsBeforeStep takes the open database back to an earlier schema step.
 */
#include "ShippingData.h"

#include "Fixture.h"

#include "db/Database.h"
#include "platform/core/Format.h"

namespace shipping {

void addBasics()
{
    // The doubled quote is SQL escaping and stores the name Zed's.
    db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0), ('Zed''s', 0), ('Gone', 1)"));
    db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('A'), ('B')"));
    db::exec(QStringLiteral(
        "INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 10, 2), ('Net 10', 10, 0, 0)"));
    db::exec(QStringLiteral("INSERT INTO ShipMethod (Name) VALUES ('Truck'), ('Air')"));
    db::exec(QStringLiteral("INSERT INTO State (State) VALUES ('CA'), ('NY')"));
    for (const char *name : {"Chair", "Desk"}) {
        const qint64 id = db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES (?)"), {QString::fromLatin1(name)}));
        // Each item gets one row per location, four rows in all, with Quantity 100 and SpokenFor
        // 100; Location holds the location's name, not an id.
        for (const char *loc : {"A", "B"})
            db::exec(QStringLiteral(
                         "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (?, ?, 100, 100, 0)"),
                {id, QString::fromLatin1(loc)});
    }
}

qint64 itemId(const QString &name)
{
    return db::scalar(QStringLiteral("SELECT ID FROM Item WHERE Name = ?"), {name}).toLongLong();
}

qint64 addOrder(const OrderRow &s)
{
    // An id of 0 binds a typed null LongLong so the database assigns the ID. Ship-to, bill-to,
    // method and FOB are fixed, and Total is stored as 0 whatever lines follow.
    return db::insert(QStringLiteral("Orders"),
        QStringLiteral(
            "INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, Location, Terms, Freight, Miscellaneous, "
            "DiscountPercent, TaxPercent, Memo, ShipTo, ShipToAddress1, ShipToCity, ShipToState, ShipToZip, BillTo, "
            "BillToCity, BillToState, ShipMethod, FOB, Total) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Dock 4', '1 Main St', 'Fresno', 'CA', '93650', 'Acme HQ', "
            "'Albany', 'NY', 'Truck', 'Origin', 0)"),
        {s.id ? QVariant(s.id) : QVariant(QMetaType(QMetaType::LongLong)), s.status, s.customer, s.reference,
            isoDate(s.orderDate), s.location, s.terms, s.freight, s.misc, s.discount, s.tax, s.memo});
}

void addLine(qint64 order, int lineNumber, const QString &item, int quantity, double price, int shipped)
{
    // PriceExt is computed here: 5 at 12.5 each gives 62.5. CostEach 1, CubesEach 2 and WeightEach
    // 3 are fixed.
    db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, VendorPartNumber, Category, "
                            "ItemDescription, Quantity, Shipped, PriceEach, PriceExt, CostEach, CubesEach, WeightEach) "
                            "VALUES (?, ?, ?, ?, 'P-1', 'Seating', 'A fine piece', ?, ?, ?, ?, 1, 2, 3)"),
        {order, lineNumber, itemId(item), item, quantity, shipped, price, price * quantity});
}

void addDownPayment(qint64 order, double amount, const QString &method, const QString &checkNo)
{
    db::exec(QStringLiteral(
                 "INSERT INTO SODownPayment (OrderID, Amount, PaymentMethod, CheckNo, MovedToPayment) VALUES (?, ?, ?, ?, 0)"),
        {order, amount, method, checkNo});
}

void addScanRow(qint64 order, const QString &customer, const QVariant &shipDate, const QVariant &line, const QVariant &qty)
{
    db::exec(QStringLiteral(
                 "INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, OrderItemNumber, Shipped) VALUES (?, ?, ?, ?, ?)"),
        {order, customer, shipDate, line, qty});
}

QVariant value(const QString &sql, const QVariantList &binds)
{
    return db::scalar(sql, binds);
}

qint64 count(const QString &table, const QString &where, const QVariantList &binds)
{
    // Table and where are pasted into the SQL text and only binds are parameters; the default "1 =
    // 1" counts every row.
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), binds).toLongLong();
}

qint64 quantity(const QString &item, const QString &location)
{
    // COALESCE reports a null Quantity as 0.
    return db::scalar(QStringLiteral("SELECT COALESCE(Quantity, 0) FROM ItemLocation WHERE Item = ? AND Location = ?"),
        {itemId(item), location})
        .toLongLong();
}

qint64 spokenFor(const QString &item, const QString &location)
{
    return db::scalar(QStringLiteral("SELECT COALESCE(SpokenFor, 0) FROM ItemLocation WHERE Item = ? AND Location = ?"),
        {itemId(item), location})
        .toLongLong();
}

qint64 shipped(qint64 order, int line)
{
    return db::scalar(QStringLiteral("SELECT Shipped FROM OrderItems WHERE OrderID = ? AND ItemNumber = ?"), {order, line})
        .toLongLong();
}

void billedAsBeforeStep(int step)
{
    const bool server = fx::onServer();
    // On the server each table has one guard trigger with a lowercase name, dropped ON its table;
    // otherwise there are three named triggers per table, one each for insert, update and delete.
    for (const QString table : {"Shipment", "ShipmentItems", "ShipmentItemLayers", "Invoice", "Payments"}) {
        if (server)
            db::exec(QStringLiteral("DROP TRIGGER IF EXISTS %1_schemaguard ON %2").arg(table.toLower(), table));
        else
            for (const char *op : {"Insert", "Update", "Delete"})
                db::exec(QStringLiteral("DROP TRIGGER IF EXISTS %1SchemaGuard%2").arg(table, QLatin1String(op)));
    }
    if (server)
        db::exec(QStringLiteral("DROP TRIGGER IF EXISTS shipmentitems_required ON ShipmentItems"));
    else
        for (const char *op : {"Insert", "Update"})
            db::exec(QStringLiteral("DROP TRIGGER IF EXISTS ShipmentItemsRequired%1").arg(QLatin1String(op)));
    // Only steps below 10 also lose the stored price and cost columns, so step 9 leaves lines with
    // no price.
    if (step < 10)
        for (const char *column : {"PriceEach", "PriceExt", "CostEach"})
            db::exec(QStringLiteral("ALTER TABLE ShipmentItems DROP COLUMN %1").arg(QLatin1String(column)));
    // The step is recorded last, so opening the database again runs the upgrade from this step.
    fx::setSchemaStep(step);
}

} // namespace shipping
