// Saves that store rows under a customer's or vendor's name, and renames of it at another
// workstation: a save made after the rename is refused in words, or (a shipment, a payment)
// stored under the name its order or invoice has now; a save already inside its transaction
// when the rename runs is waited for and its rows renamed with the rest; two renames of one
// name, or to one new name, at once: one is made whole and the other refused in words; a
// shipment whose order moves to another customer meanwhile bills the customer the order names
// then. Never a row under a name nobody has.
#include "ChildProcess.h"
#include "Drafts.h"
#include "Fixture.h"
#include "ShippingData.h"

#include "customers/core/Customers.h"
#include "customers/core/RetainedPrices.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "inventory/core/Items.h"
#include "orders/core/OrderSave.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/HeldNames.h"
#include "platform/core/Refusal.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "purchasing/core/Vendors.h"
#include "shell/core/DbMaintenance.h"
#include "shell/core/MainMod.h"
#include "shipping/core/Receivables.h"
#include "shipping/core/ShipmentSave.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>

#include <poll.h>
#include <unistd.h>

namespace {

const char *kConnectVar = "VARNOCK_NAMESHELD_DB";
// Every column that holds a customer's or a vendor's name, with the table that names them.
struct NameColumn {
    const char *table, *column, *owner;
};
const NameColumn kNameColumns[] = {
    {"Invoice", "Customer", "Customer"},
    {"Orders", "Customer", "Customer"},
    {"Payments", "Customer", "Customer"},
    {"Shipment", "Customer", "Customer"},
    {"CustomerPriceHistory", "Customer", "Customer"},
    {"OrderReqs", "Customer", "Customer"},
    {"WebUserCustomers", "CustomerName", "Customer"},
    {"ShipmentItemsBC", "Customer", "Customer"},
    {"Item", "Vendor", "Vendor"},
    {"PurchaseOrder", "Vendor", "Vendor"},
};

// The rows stored under a name no customer or vendor has, as "table: name" texts.
QStringList namesNobodyHas()
{
    QStringList out;
    for (const NameColumn &c : kNameColumns)
        for (const QString &n : db::column(QStringLiteral("SELECT %2 FROM %1 WHERE %2 IS NOT NULL AND %2 <> '' AND %2 NOT IN "
                                                          "(SELECT Name FROM %3) ORDER BY %2")
                                               .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.owner))))
            out << QStringLiteral("%1: %2").arg(QLatin1String(c.table), n);
    return out;
}

qint64 count(const QString &sql, const QVariantList &binds = {})
{
    return db::scalar(sql, binds).toLongLong();
}

// Acme (with its own prices: Chair at 5) and Zed's; vendors Vend (its Chair, one purchase
// order) and Other; order 1 of Acme, of which 2 Chairs shipped and invoiced (invoice 1).
void storeData()
{
    shipping::addBasics();
    db::exec(QStringLiteral("UPDATE Customer SET RetainItemPrice = -1"));
    db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Vend'), ('Other')"));
    db::exec(QStringLiteral("UPDATE Item SET Vendor = 'Vend', Category = 'Seating' WHERE Name = 'Chair'"));
    db::exec(QStringLiteral("INSERT INTO PurchaseOrder (Vendor, Status, ShipToLocation) VALUES ('Vend', 'Open', 'A')"));
    db::exec(QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice, Modified) "
                            "VALUES ('Acme', ?, 5, 6, '2026-12-01 10:00:00')"),
        {shipping::itemId(QStringLiteral("Chair"))});
    shipping::OrderRow order;
    order.id = 1;
    shipping::addOrder(order);
    shipping::addLine(1, 1, QStringLiteral("Chair"), 10, 10);
    ShipmentSave::Draft d = *drafts::newShipment(1);
    d.lines.at(0).qty = 2;
    ShipmentSave::save(d);
}

// A save as its window holds it: its state taken now (`prepare`), stored when run.
std::function<void()> prepare(const QString &kind)
{
    const qint32 chair = qint32(shipping::itemId(QStringLiteral("Chair")));
    const qint32 desk = qint32(shipping::itemId(QStringLiteral("Desk")));
    if (kind == QLatin1String("prices")) {
        // Chair's price deleted, Desk added at 33.
        const std::vector<RetainedPrices::PriceRow> loaded = RetainedPrices::list(QStringLiteral("Acme"));
        return [loaded, desk] {
            RetainedPrices::save(QStringLiteral("Acme"), loaded, {{desk, Money::fromCents(3300), Money::fromCents(3300)}});
        };
    }
    if (kind == QLatin1String("item")) {
        return [] {
            Items::ItemFields f;
            f.name = QStringLiteral("Gadget");
            f.category = QStringLiteral("Seating");
            f.vendor = QStringLiteral("Vend");
            Items::save(f, std::nullopt);
        };
    }
    if (kind == QLatin1String("purchase order")) {
        return [chair] {
            PurchaseOrderLines lines;
            lines.append({{1, 0, chair, QStringLiteral("Chair"), QString(), 5, 0, Money::fromCents(200), 0, 0}});
            PurchaseOrderSave::Draft d;
            d.header.vendor = QStringLiteral("Vend");
            d.header.location = QStringLiteral("A");
            d.header.poDate = d.header.shipDate = Clock::today();
            d.lines = &lines;
            PurchaseOrderSave::save(d);
        };
    }
    if (kind == QLatin1String("sales order")) {
        return [chair] {
            OrderSave::Draft d;
            d.customer = QStringLiteral("Acme");
            d.location = QStringLiteral("A");
            d.salesType = QStringLiteral("Regular");
            d.orderDate = Clock::today();
            d.freight = Money();
            OrderLine l;
            l.number = 1;
            l.item = QStringLiteral("Chair");
            l.itemId = chair;
            l.quantity = 2;
            l.priceEach = Money::fromCents(1000);
            l.computeExtensions();
            d.lines = {l};
            drafts::computeTotals(d);
            OrderSave::save(d);
        };
    }
    if (kind == QLatin1String("shipment")) {
        // Shipment Entry filled while the order was Acme's: 3 more Chairs.
        ShipmentSave::Draft d = *drafts::newShipment(1);
        d.lines.at(0).qty = 3;
        return [d] { ShipmentSave::save(d); };
    }
    // Receive Payment with Acme and its invoice 1 chosen.
    Receivables::PaymentEntry p;
    p.invoice = 1;
    p.customer = QStringLiteral("Acme");
    p.entryDate = Clock::today();
    p.amount = Money::fromCents(1000);
    p.method = QStringLiteral("Check");
    return [p] { Receivables::receivePayment(p); };
}

// The rename of a customer ("customer Acme AcmeTwo") or a vendor; false: no vendor of the old
// name (the window then says so).
bool rename(const QString &what)
{
    const QStringList w = what.split(QLatin1Char(' '));
    if (w.at(0) == QLatin1String("customer")) {
        Customers::rename(w.at(1), w.at(2));
        return true;
    }
    return Vendors::rename(w.at(1), w.at(2));
}

// The rows a save of the kind stores, under the name given, as stored now.
qint64 storedRows(const QString &kind, const QString &name)
{
    if (kind == QLatin1String("prices"))
        return count(QStringLiteral("SELECT COUNT(*) FROM CustomerPriceHistory WHERE Customer = ? AND ItemID = ?"),
            {name, shipping::itemId(QStringLiteral("Desk"))});
    if (kind == QLatin1String("item"))
        return count(QStringLiteral("SELECT COUNT(*) FROM Item WHERE Name = 'Gadget' AND Vendor = ?"), {name});
    if (kind == QLatin1String("purchase order"))
        return count(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrder WHERE PO > 1 AND Vendor = ?"), {name});
    if (kind == QLatin1String("sales order"))
        return count(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE ID > 1 AND Customer = ?"), {name});
    if (kind == QLatin1String("shipment"))
        return count(QStringLiteral("SELECT COUNT(*) FROM Shipment s JOIN Invoice i ON i.Shipment = s.ID "
                                    "WHERE s.ID > 1 AND s.Customer = ? AND i.Customer = ?"),
            {name, name});
    return count(QStringLiteral("SELECT COUNT(*) FROM Payments WHERE Invoice = 1 AND Customer = ?"), {name});
}

// The kind's party: the customer or the vendor it is stored under.
QString partyOf(const QString &kind)
{
    return kind == QLatin1String("item") || kind == QLatin1String("purchase order") ? QStringLiteral("vendor")
                                                                                      : QStringLiteral("customer");
}
QString oldNameOf(const QString &kind)
{
    return partyOf(kind) == QLatin1String("vendor") ? QStringLiteral("Vend") : QStringLiteral("Acme");
}

// Many documents under Acme and Vend, each table's rows stored in the reverse of their
// numbers' order (the order an UPDATE of them visits), while the saves and the maintenance
// batches lock them by number: 300 orders of Acme (three batches), and 100 items of Vend that a
// purchase order of Other receives, setting their landed cost. Gives that purchase order.
qint32 storeManyDocuments()
{
    db::Transaction tx;
    for (int id = 1300; id > 1000; --id) {
        db::exec(QStringLiteral("INSERT INTO Orders (ID, Status, Customer, Location, Terms, SalesType, OrderDate, Total) "
                                "VALUES (?, 'Open', 'Acme', 'A', 'Net 30', 'Regular', ?, 0)"),
            {id, isoDate(Clock::today())});
        shipping::addLine(id, 1, QStringLiteral("Chair"), 2, 10);
    }
    std::vector<PurchaseOrderLine> rows;
    for (int n = 100; n >= 1; --n) {
        const int id = 2000 + n;
        db::exec(QStringLiteral("INSERT INTO Item (ID, Name, Category, Vendor, Cubes, FactoryCost, LandedCost) "
                                "VALUES (?, ?, 'Seating', 'Vend', 1, 5, 6)"),
            {id, QStringLiteral("Part %1").arg(n)});
        PurchaseOrderLine l;
        l.number = n;
        l.itemId = id;
        l.itemName = QStringLiteral("Part %1").arg(n);
        l.quantity = 1000000;
        l.priceEach = Money::fromCents(500);
        rows.insert(rows.begin(), l);
    }
    tx.commit();
    return drafts::saveNewPurchaseOrder(QStringLiteral("Other"), QStringLiteral("A"), rows);
}

// One run of the work over many documents: a maintenance command as its button runs it, or
// Purchase Order Entry receiving one more of every line, the landed cost set.
void workOverManyDocuments(const QString &work, qint32 po)
{
    if (work == QLatin1String("status")) {
        DbMaintenance::updateOrderStatus({});
        return;
    }
    if (work == QLatin1String("costs")) {
        DbMaintenance::updateOrderItemCosts(Clock::today().addYears(-1), Clock::today());
        return;
    }
    const std::optional<PurchaseOrders::Stored> stored = PurchaseOrders::load(po);
    PurchaseOrderLines lines;
    lines.load(stored->lines, true);
    for (int row = 1; row <= lines.count(); ++row)
        lines.setReceived(row, lines.line(row)->received + 1, false);
    PurchaseOrderSave::Draft r;
    r.header = stored->header;
    r.originalLocation = stored->header.location;
    r.openedChangeNumber = stored->changeNumber;
    r.lines = &lines;
    r.landedCostPerCube = 2.5;
    PurchaseOrderSave::save(r);
}

void addKinds()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"prices", "item", "purchase order", "sales order", "shipment", "payment"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

} // namespace

class tst_namesheld : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    // The window's state taken, the customer or vendor renamed at another workstation, then
    // the save: a document that takes its customer from what is stored (a shipment from its
    // order, a payment from its invoice) is stored under the new name; the others are refused
    // in words, nothing stored.
    void savedAfterARename_data() { addKinds(); }
    void savedAfterARename()
    {
        QFETCH(QString, kind);
        fx::TestDb testDb(false);
        storeData();
        const std::function<void()> save = prepare(kind);
        const QString party = partyOf(kind);
        const QString oldName = oldNameOf(kind);
        const QString newName = oldName + QStringLiteral("Two");
        QVERIFY(rename(QStringLiteral("%1 %2 %3").arg(party, oldName, newName)));

        const bool takesItsName = kind == QLatin1String("shipment") || kind == QLatin1String("payment");
        if (takesItsName) {
            save();
            QCOMPARE(storedRows(kind, newName), 1);
        } else {
            const Refusal expected = HeldNames::renamedElsewhere(
                party == QLatin1String("vendor") ? HeldNames::Party::Vendor : HeldNames::Party::Customer, oldName);
            try {
                save();
                QFAIL("the save was not refused");
            } catch (const Refusal &r) {
                QCOMPARE(r.text(), expected.text());
                QCOMPARE(r.title(), expected.title());
            }
            QCOMPARE(storedRows(kind, newName), 0);
        }
        QCOMPARE(storedRows(kind, oldName), 0);
        QCOMPARE(namesNobodyHas(), QStringList());
        if (kind == QLatin1String("prices")) {
            // The price the user deleted stays in force only where the save was refused whole.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomerPriceHistory WHERE Customer = 'AcmeTwo'")), 1);
        }
    }

    // The save is inside its transaction (its rows written, not committed) when another
    // workstation renames its customer or vendor: the rename waits for it and then renames its
    // rows with the others.
    void renameWaitsForASaveUnderWay_data() { addKinds(); }
    void renameWaitsForASaveUnderWay()
    {
        QFETCH(QString, kind);
        fx::TestDb testDb(false);
        storeData();
        const QString oldName = oldNameOf(kind);
        const QString newName = oldName + QStringLiteral("Two");

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        fx::Workstation saving(QStringLiteral("the saving workstation"), kConnectVar, testDb.connectText(), scratch.path());
        fx::Workstation renaming(QStringLiteral("the renaming workstation"), kConnectVar, testDb.connectText(), scratch.path());
        const qint64 backend = renaming.ask(QStringLiteral("backend")).value(QStringLiteral("backend")).toInteger();
        const QJsonObject held = saving.ask(QStringLiteral("hold"), QStringLiteral("save ") + kind);
        QVERIFY2(held.value(QStringLiteral("done")).toBool(), qPrintable(saving.output()));
        renaming.send(QStringLiteral("rename"), QStringLiteral("%1 %2 %3").arg(partyOf(kind), oldName, newName));
        // On the file the save's write transaction holds the whole database already.
        if (fx::onServer())
            QVERIFY2(fx::waitsForALock(backend), qPrintable(renaming.output()));
        QVERIFY2(saving.ask(QStringLiteral("commit")).value(QStringLiteral("done")).toBool(), qPrintable(saving.output()));
        const QJsonObject renamed = renaming.answer();
        QVERIFY2(renamed.value(QStringLiteral("done")).toBool(), qPrintable(renaming.output()));
        QVERIFY2(saving.quit(), qPrintable(saving.output()));
        QVERIFY2(renaming.quit(), qPrintable(renaming.output()));

        QCOMPARE(storedRows(kind, newName), 1);
        QCOMPARE(storedRows(kind, oldName), 0);
        QCOMPARE(namesNobodyHas(), QStringList());
    }

    // A new shipment saved while another workstation moves its order to another customer (as
    // Sales Order Entry may while nothing is shipped): the save waits for the move and bills the
    // customer the order names once it is let through; no customer was renamed, and it never
    // says one was.
    void shipmentWhileItsOrderMoves()
    {
        fx::TestDb testDb(false);
        storeData();
        shipping::OrderRow order;
        order.id = 2;
        order.reference = QStringLiteral("PO-8");
        shipping::addOrder(order);
        shipping::addLine(2, 1, QStringLiteral("Chair"), 10, 10);

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        fx::Workstation moving(QStringLiteral("the workstation moving the order"), kConnectVar, testDb.connectText(), scratch.path());
        fx::Workstation shipping(QStringLiteral("the shipping workstation"), kConnectVar, testDb.connectText(), scratch.path());
        const qint64 backend = shipping.ask(QStringLiteral("backend")).value(QStringLiteral("backend")).toInteger();
        const QJsonObject moved = moving.ask(QStringLiteral("hold"), QStringLiteral("move 2 Zed's"));
        QVERIFY2(moved.value(QStringLiteral("done")).toBool(), qPrintable(moving.output()));
        shipping.send(QStringLiteral("ship"), QStringLiteral("2 3"));
        // On the file the move's write transaction holds the whole database already.
        if (fx::onServer())
            QVERIFY2(fx::waitsForALock(backend), qPrintable(shipping.output()));
        QVERIFY2(moving.ask(QStringLiteral("commit")).value(QStringLiteral("done")).toBool(), qPrintable(moving.output()));
        const QJsonObject shipped = shipping.answer();
        QVERIFY2(shipped.value(QStringLiteral("done")).toBool(),
            qPrintable(shipped.value(QStringLiteral("title")).toString() + QStringLiteral(": ")
                       + shipped.value(QStringLiteral("refused")).toString() + shipping.output()));
        QVERIFY2(moving.quit(), qPrintable(moving.output()));
        QVERIFY2(shipping.quit(), qPrintable(shipping.output()));

        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Shipment s JOIN Invoice i ON i.Shipment = s.ID "
                                      "WHERE s.OrderID = 2 AND s.Customer = ? AND i.Customer = ?"),
                     {QStringLiteral("Zed's"), QStringLiteral("Zed's")}),
            1);
        QCOMPARE(count(QStringLiteral("SELECT Shipped FROM OrderItems WHERE OrderID = 2")), 3);
        QCOMPARE(namesNobodyHas(), QStringList());
    }

    // Two renames at once at two workstations, the first held inside its transaction until the
    // second is under way: the first is made whole, the second refused in words.
    void twoRenamesAtOnce_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("text"); // what the second is refused with; empty: false (no such vendor)
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names"); // the customers or vendors afterwards
        QTest::newRow("one customer twice")
            << "customer Acme AcmeX"
            << "customer Acme AcmeY"
            << "There is no customer with this name."
            << "Customer Not Found" << QStringList{"AcmeX", "Gone", "Zed's"};
        QTest::newRow("one vendor twice") << "vendor Vend VendX"
                                          << "vendor Vend VendY" << QString() << QString() << QStringList{"Other", "VendX"};
        QTest::newRow("two customers to one name")
            << "customer Acme Same"
            << "customer Zed's Same" << QString::fromLatin1(Customers::kNameTaken)
            << QString::fromLatin1(Customers::kNameTakenTitle) << QStringList{"Gone", "Same", "Zed's"};
        QTest::newRow("two vendors to one name")
            << "vendor Vend Same"
            << "vendor Other Same"
            << "The new Vendor name you have entered already exists in the database.  Please choose another name."
            << "Vendor Exists" << QStringList{"Other", "Same"};
    }
    void twoRenamesAtOnce()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        fx::TestDb testDb(false);
        storeData();

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        fx::Workstation a(QStringLiteral("the first workstation"), kConnectVar, testDb.connectText(), scratch.path());
        fx::Workstation b(QStringLiteral("the second workstation"), kConnectVar, testDb.connectText(), scratch.path());
        const qint64 backend = b.ask(QStringLiteral("backend")).value(QStringLiteral("backend")).toInteger();
        QVERIFY2(a.ask(QStringLiteral("hold"), QStringLiteral("rename ") + first).value(QStringLiteral("done")).toBool(),
            qPrintable(a.output()));
        b.send(QStringLiteral("rename"), second);
        if (fx::onServer())
            QVERIFY2(fx::waitsForALock(backend), qPrintable(b.output()));
        QVERIFY2(a.ask(QStringLiteral("commit")).value(QStringLiteral("done")).toBool(), qPrintable(a.output()));
        const QJsonObject refused = b.answer();
        QVERIFY2(!refused.value(QStringLiteral("done")).toBool(), qPrintable(b.output()));
        QCOMPARE(refused.value(QStringLiteral("refused")).toString(), text);
        QCOMPARE(refused.value(QStringLiteral("title")).toString(), title);
        QVERIFY2(a.quit(), qPrintable(a.output()));
        QVERIFY2(b.quit(), qPrintable(b.output()));

        const QString table = first.startsWith(QLatin1String("vendor")) ? QStringLiteral("Vendor") : QStringLiteral("Customer");
        QCOMPARE(db::column(QStringLiteral("SELECT Name FROM %1 ORDER BY Name").arg(table)), names);
        QCOMPARE(namesNobodyHas(), QStringList());
        // Every row moved with its customer or vendor.
        const QString renamedTo = first.section(QLatin1Char(' '), 2);
        if (table == QLatin1String("Vendor")) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Item WHERE Vendor = ?"), {renamedTo}), 1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrder WHERE Vendor = ?"), {renamedTo}), 1);
        } else {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE Customer = ?"), {renamedTo}), 1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE Customer = ?"), {renamedTo}), 1);
        }
    }

    // A workstation renames a customer (a vendor) back and forth while this one works over the
    // documents stored under it, a number of runs: every rename completes, and nothing either
    // side does is ended by the server to break a deadlock (the rename locks its documents by
    // their numbers, as the other work does).
    void renamesBesideWorkOverManyDocuments_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("party"); // what is renamed: "customer Acme", "vendor Vend"
        QTest::newRow("customer beside Update Order Status") << "status"
                                                             << "customer Acme";
        QTest::newRow("customer beside Update Order Item Costs") << "costs"
                                                                 << "customer Acme";
        QTest::newRow("vendor beside receipts setting landed costs") << "receipts"
                                                                     << "vendor Vend";
    }
    void renamesBesideWorkOverManyDocuments()
    {
        QFETCH(QString, work);
        QFETCH(QString, party);
        constexpr int kRuns = 30;
        fx::TestDb testDb(false);
        storeData();
        const qint32 po = storeManyDocuments();

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        fx::Workstation renaming(QStringLiteral("the renaming workstation"), kConnectVar, testDb.connectText(), scratch.path());
        renaming.ask(QStringLiteral("backend")); // connected
        const qint64 retriesBefore = db::retriesTaken();
        renaming.send(QStringLiteral("renames"), party);
        QStringList failed;
        for (int run = 0; run < kRuns; ++run) {
            try {
                workOverManyDocuments(work, po);
            } catch (const std::exception &e) {
                failed << QString::fromLocal8Bit(e.what());
            }
        }
        renaming.send(QStringLiteral("stop"));
        const QJsonObject renamed = renaming.answer();
        QVERIFY2(renaming.quit(), qPrintable(renaming.output()));
        qInfo("%d runs of the work beside %d renames", kRuns, renamed.value(QStringLiteral("renamed")).toInt());
        QCOMPARE(renamed.value(QStringLiteral("failures")).toArray(), QJsonArray());
        QVERIFY(renamed.value(QStringLiteral("renamed")).toInt() > 0);
        QCOMPARE(failed, QStringList());
        QCOMPARE(renamed.value(QStringLiteral("retries")).toInteger(), 0);
        QCOMPARE(db::retriesTaken() - retriesBefore, 0);
        // Every row went along with each rename.
        const QString oldName = party.section(QLatin1Char(' '), 1);
        QCOMPARE(namesNobodyHas(), QStringList());
        if (party.startsWith(QLatin1String("customer")))
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE Customer = ?"), {oldName}), 301);
        else
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Item WHERE Vendor = ?"), {oldName}), 101);
    }

    // A workstation of the tests above.
    void workstation()
    {
        if (!qEnvironmentVariableIsSet(kConnectVar))
            QSKIP("run by the tests above as a workstation");
        MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
        MainMod::OpenDatabase(QDir::currentPath());
        std::unique_ptr<db::Transaction> held;
        std::function<void(const QString &, const QString &, QJsonObject &)> run = [&](const QString &step, const QString &arg,
                                                                                      QJsonObject &out) {
            if (step == QLatin1String("backend")) {
                out[QStringLiteral("backend")] =
                    fx::onServer() ? db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : 0;
            } else if (step == QLatin1String("hold")) {
                // The step's work left inside a transaction until "commit".
                held = std::make_unique<db::Transaction>();
                run(arg.section(QLatin1Char(' '), 0, 0), arg.section(QLatin1Char(' '), 1), out);
            } else if (step == QLatin1String("commit")) {
                held->commit();
                held.reset();
                out[QStringLiteral("done")] = true;
            } else if (step == QLatin1String("save")) {
                prepare(arg)();
                out[QStringLiteral("done")] = true;
            } else if (step == QLatin1String("rename")) {
                out[QStringLiteral("done")] = rename(arg);
            } else if (step == QLatin1String("move")) {
                // "2 Zed's": Sales Order Entry's save of order 2 under another customer.
                OrderSave::Draft d = *drafts::openOrder(arg.section(QLatin1Char(' '), 0, 0).toInt());
                d.customer = arg.section(QLatin1Char(' '), 1);
                drafts::computeTotals(d);
                OrderSave::save(d);
                out[QStringLiteral("done")] = true;
            } else if (step == QLatin1String("ship")) {
                // "2 3": Shipment Entry's new shipment of 3 on the first line of order 2.
                ShipmentSave::Draft d = *drafts::newShipment(arg.section(QLatin1Char(' '), 0, 0).toInt());
                d.lines.at(0).qty = arg.section(QLatin1Char(' '), 1).toLongLong();
                ShipmentSave::save(d);
                out[QStringLiteral("done")] = true;
            } else if (step == QLatin1String("renames")) {
                // "customer Acme": renamed to AcmeX and back, until a line comes on the input
                // (the test's "stop"); the old name again at the end.
                const QStringList w = arg.split(QLatin1Char(' '));
                const QString names[] = {w.at(1), w.at(1) + QStringLiteral("X")};
                const auto stopAsked = [] {
                    pollfd p{STDIN_FILENO, POLLIN, 0};
                    return ::poll(&p, 1, 0) > 0;
                };
                int renamed = 0;
                QJsonArray failures;
                for (int n = 0; n % 2 == 1 || !stopAsked(); ++n) {
                    try {
                        if (rename(QStringLiteral("%1 %2 %3").arg(w.at(0), names[n % 2], names[(n + 1) % 2])))
                            ++renamed;
                        else
                            failures.append(QStringLiteral("no vendor %1").arg(names[n % 2]));
                    } catch (const Refusal &r) {
                        failures.append(QStringLiteral("refused: %1: %2").arg(r.title(), r.text()));
                    } catch (const std::exception &e) {
                        failures.append(QStringLiteral("failed: %1").arg(QString::fromLocal8Bit(e.what())));
                    }
                }
                out[QStringLiteral("renamed")] = renamed;
                out[QStringLiteral("failures")] = failures;
                out[QStringLiteral("retries")] = db::retriesTaken();
            }
        };
        fx::answerWorkstationSteps(run);
        held.reset();
        db::close();
    }
};

QTEST_MAIN(tst_namesheld)
#include "tst_namesheld.moc"
