// What a save keeps of what is stored and writes of what its window loaded, through the code the
// windows call: a received line edited after its item list moved away and back, received lowered
// after a price change, units taken back (also on one of two lines of an item), scans found by a
// line number that moved or stored after the load, scans whose line was removed while another
// line holds their item (purchase and sales orders), an older line ordering less than it
// received, a sales order line edited after its own item was chosen again, retained prices
// stored meanwhile, a scanned count saved twice, recounted, holding an inactive item or of an
// item moved since the load, a scanned shipment without a ship date, and the records another
// workstation changed while a window showed them. A scanner's rows come through a connection of
// their own. After each purchasing case stock, on order and the receipts agree with the lines.
// Last, a scanned batch of each kind saved elsewhere before a scanner's next batch.
#include "Drafts.h"
#include "Fixture.h"
#include "SalesData.h"

#include "admin/core/Locations.h"
#include "admin/core/Terms.h"
#include "admin/core/Users.h"
#include "customers/core/Customers.h"
#include "customers/core/RetainedPrices.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "inventory/core/Adjustments.h"
#include "inventory/core/Items.h"
#include "inventory/core/Kits.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/OrderSave.h"
#include "orders/core/SalesOrders.h"
#include "orders/core/ScannedOrders.h"
#include "platform/core/Clock.h"
#include "platform/core/Refusal.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "purchasing/core/Vendors.h"
#include "shell/core/Company.h"
#include "shipping/core/ScannedShipments.h"
#include "shipping/core/ShipmentSave.h"

#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <memory>

namespace {

struct PoLine {
    QString item;
    qint32 qty = 0;
    qint32 received = 0;
    QString price = QStringLiteral("40");
};

// A purchase order as Purchase Order Entry holds it once opened, with the scans Load BC applied.
struct OpenPo {
    PurchaseOrders::Stored stored;
    PurchaseOrderLines lines;
    std::vector<PurchaseOrderSave::AppliedScan> scans;
};

// Rows of one scanner table as a scanner station stores them.
struct ScanRows {
    QString table;
    QStringList columns;
    QList<QVariantList> rows;

    void store() const
    {
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                                .arg(table, columns.join(QStringLiteral(", ")),
                                    QStringLiteral(", ?").repeated(columns.size() - 1));
        for (const QVariantList &r : rows)
            db::exec(sql, r);
    }
    QList<qint64> rowIds() const
    {
        QList<qint64> out;
        for (const QString &id : db::column(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(table)))
            out << id.toLongLong();
        return out;
    }
    // The table's rows now, "rowid: value|value|...", by rowid.
    QStringList stored() const
    {
        QStringList out;
        for (const QSqlRecord &r :
            db::rows(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(columns.join(QStringLiteral(", ")), table))) {
            QStringList values;
            for (int i = 1; i < r.count(); ++i)
                values << (r.isNull(i) ? QStringLiteral("NULL") : r.value(i).toString());
            out << r.value(0).toString() + QStringLiteral(": ") + values.join(QLatin1Char('|'));
        }
        return out;
    }
};

// Every row of the tables the scanned documents' saves write, for "nothing stored".
QStringList documentTables()
{
    QStringList out;
    for (const char *t : {"Orders", "OrderItems", "Shipment", "ShipmentItems", "Invoice", "Payments", "SODownPayment",
             "ItemLocation", "Adjustments", "PurchaseOrder", "PurchaseOrderItems", "PurchaseOrderReceiptHistory",
             "ShipmentItemsBC", "OrderItemBC", "InventoryCountBC", "PurchaseOrderItemsBC"}) {
        QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
        while (q.next()) {
            QString row = QLatin1String(t) + QLatin1Char(':');
            for (int i = 0; i < q.record().count(); ++i)
                row += q.value(i).toString() + QLatin1Char('|');
            out << row;
        }
    }
    out.sort();
    return out;
}

// Runs the save and gives the title of its refusal, or nothing when it saved.
QString refusalOf(const std::function<void()> &save)
{
    try {
        save();
    } catch (const Refusal &r) {
        return r.title();
    }
    return {};
}

// The same, "title: text".
QString refusalWordsOf(const std::function<void()> &save)
{
    try {
        save();
    } catch (const Refusal &r) {
        return r.title() + QStringLiteral(": ") + r.text();
    }
    return {};
}

// A row a scanner station stores, through a connection of its own.
void scanner(const QString &sql, const QVariantList &binds)
{
    fx::otherConnectionScalar(sql, binds);
}

} // namespace

class tst_storedstays : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    QHash<QString, qint32> m_item;

    qint32 addItem(const QString &name, const QString &vendor = QStringLiteral("Acme"), int inactive = 0)
    {
        const qint32 id = qint32(db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO Item (Name, Vendor, Category, FactoryCost, Cubes, Weight, VendorPartNumber, Inactive) "
                           "VALUES (?, ?, 'Seating', 40, 2.5, 10, ?, ?)"),
            {name, vendor, name.left(1) + QStringLiteral("-1"), inactive})));
        m_item.insert(name, id);
        return id;
    }
    qint32 item(const QString &name) const { return m_item.value(name); }
    static QVariant value(const QString &sql, const QVariantList &binds = {}) { return db::scalar(sql, binds); }

    // ---- purchase orders

    // A new purchase order saved with what its lines received (a receipt at their prices).
    qint32 newPo(const QList<PoLine> &lines, const QString &location = QStringLiteral("Main"))
    {
        std::vector<PurchaseOrderLine> rows;
        for (const PoLine &l : lines) {
            PurchaseOrderLine p;
            p.number = qint32(rows.size()) + 1;
            p.itemId = item(l.item);
            p.itemName = l.item;
            p.vendorPartNumber = l.item.left(1) + QStringLiteral("-1");
            p.quantity = l.qty;
            p.received = l.received;
            p.priceEach = Money::fromText(l.price);
            p.cubesEach = 2.5;
            p.weightEach = 10;
            rows.push_back(p);
        }
        PurchaseOrderLines model;
        model.load(rows, false);
        PurchaseOrderSave::Draft d;
        d.header.vendor = QStringLiteral("Acme");
        d.header.location = location;
        d.header.poDate = d.header.shipDate = Clock::today();
        d.lines = &model;
        return PurchaseOrderSave::save(d).po;
    }
    static OpenPo open(qint32 po)
    {
        OpenPo o;
        o.stored = *PurchaseOrders::load(po);
        o.lines.load(o.stored.lines, true);
        return o;
    }
    static PurchaseOrderSave::Outcome save(const OpenPo &o)
    {
        PurchaseOrderSave::Draft d;
        d.header = o.stored.header;
        d.originalLocation = o.stored.header.location;
        d.openedChangeNumber = o.stored.changeNumber;
        d.lines = &o.lines;
        d.appliedScans = o.scans;
        return PurchaseOrderSave::save(d);
    }
    // Load BC: each scan the lines take (a question answered Yes), noted for the save.
    static void loadScans(OpenPo &o)
    {
        for (const PurchaseOrders::Scan &s : PurchaseOrders::scans(o.stored.header.po))
            if (const int r = s.readable ? o.lines.applyScan(s.lineNumber, s.itemId, s.received, [](qint32) { return true; }) : 0)
                o.scans.push_back({s.loaded, o.lines.line(r)->key});
    }
    void scan(qint32 po, int line, const QString &itemName, int qty)
    {
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (?, ?, ?, ?)"),
            {po, line, item(itemName), qty});
    }
    // The purchase order's scan rows left, as "item:quantity".
    static QStringList scansLeft(qint32 po)
    {
        QStringList out;
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT i.Name, s.Received FROM PurchaseOrderItemsBC s "
                                                           "LEFT JOIN Item i ON i.ID = s.Item WHERE s.POID = ? ORDER BY s.rowid"),
                 {po}))
            out << r.value(0).toString() + QLatin1Char(':') + r.value(1).toString();
        return out;
    }
    // The receipt rows that took units in or back, oldest first: "item received @ price each = price ext".
    static QStringList receipts(qint32 po)
    {
        QStringList out;
        for (const QSqlRecord &r :
            db::rows(QStringLiteral("SELECT ItemName, Received, PriceEach, PriceExt FROM PurchaseOrderReceiptHistory WHERE "
                                    "PO = ? AND Received <> 0 ORDER BY ReceiptDate, PODateCount, ItemNumber"),
                {po}))
            out << QStringLiteral("%1 %2 @ %3 = %4")
                       .arg(r.value(0).toString(), r.value(1).toString(), Money::fromVariant(r.value(2)).toPlainText(),
                           Money::fromVariant(r.value(3)).toPlainText());
        return out;
    }
    // One stored line's columns.
    static QSqlRecord storedLine(qint32 po, const QString &itemName)
    {
        return db::firstRow(QStringLiteral("SELECT * FROM PurchaseOrderItems WHERE PO = ? AND ItemName = ?"), {po, itemName});
    }

    // Stock and on order at every location are what the purchase orders' lines received and
    // still await, and each purchase order's receipts add up to what its lines received.
    static void purchaseOrdersAgree()
    {
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Item, Location, COALESCE(Quantity, 0), COALESCE(OnOrder, 0) "
                                                           "FROM ItemLocation ORDER BY Item, Location"))) {
            const QSqlRecord due = db::firstRow(
                QStringLiteral("SELECT COALESCE(SUM(l.Received), 0), COALESCE(SUM(l.Quantity - l.Received), 0) FROM "
                               "PurchaseOrderItems l JOIN PurchaseOrder p ON p.PO = l.PO WHERE l.Item = ? AND "
                               "p.ShipToLocation = ? AND p.Status <> 'Void'"),
                {r.value(0), r.value(1)});
            QCOMPARE(r.value(2).toLongLong(), due.value(0).toLongLong());
            QCOMPARE(r.value(3).toLongLong(), due.value(1).toLongLong());
        }
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT PO, Item, SUM(Received) FROM PurchaseOrderItems "
                                                           "GROUP BY PO, Item ORDER BY PO, Item")))
            QCOMPARE(value(QStringLiteral("SELECT COALESCE(SUM(Received), 0) FROM PurchaseOrderReceiptHistory "
                                          "WHERE PO = ? AND Item = ?"),
                         {r.value(0), r.value(1)})
                         .toLongLong(),
                r.value(2).toLongLong());
    }

    // ---- the cases

    // Chair 10 received 4 at 40; the line chosen, the item list moved to Table and back to Chair
    // (which emptied the entry's hidden values), Qty 12, Price 40, Insert, Save.
    void receivedLineEdited()
    {
        const qint32 po = newPo({{QStringLiteral("Chair"), 10, 4}});
        OpenPo o = open(po);
        PurchaseOrderLine entry = *o.lines.line(1);
        entry.received = 0;
        entry.vendorPartNumber.clear();
        entry.cubesEach = entry.weightEach = 0;
        entry.quantity = 12;
        QCOMPARE(o.lines.change(1, entry), PurchaseOrderLines::ChangeResult::Changed);
        QVERIFY(!save(o).receipt);
        const QSqlRecord l = storedLine(po, QStringLiteral("Chair"));
        QCOMPARE(l.value("Quantity").toInt(), 12);
        QCOMPARE(l.value("Received").toInt(), 4);
        QCOMPARE(l.value("VendorPartNumber").toString(), QStringLiteral("C-1"));
        QCOMPARE(l.value("CubesEach").toDouble(), 2.5);
        QCOMPARE(l.value("WeightEach").toDouble(), 10.0);
        QCOMPARE(receipts(po), QStringList{"Chair 4 @ 40 = 160"});
        QCOMPARE(StockLedger::figures(item(QStringLiteral("Chair")), QStringLiteral("Main")).Quantity, 4);
    }

    // Table 10 received 4; the line chosen, its Received cell set to 1, then Qty 2: the line keeps
    // the 1 typed. A line ordering less than it received is refused by the save.
    void quantityBelowReceived()
    {
        const qint32 po = newPo({{QStringLiteral("Table"), 10, 4, QStringLiteral("20")}});
        OpenPo o = open(po);
        PurchaseOrderLine entry = *o.lines.line(1); // the entry as the row's choice filled it
        o.lines.setReceived(1, 1, false);
        entry.quantity = 2;
        QCOMPARE(o.lines.change(1, entry), PurchaseOrderLines::ChangeResult::Changed);
        save(o);
        QCOMPARE(storedLine(po, QStringLiteral("Table")).value("Quantity").toInt(), 2);
        QCOMPARE(storedLine(po, QStringLiteral("Table")).value("Received").toInt(), 1);
        QCOMPARE(receipts(po), (QStringList{"Table 4 @ 20 = 80", "Table -3 @ 20 = -60"}));

        OpenPo below = open(po);
        std::vector<PurchaseOrderLine> lines = below.lines.lines();
        lines[0].received = 3;
        below.lines.load(lines, true);
        QCOMPARE(refusalOf([&] { save(below); }), QStringLiteral("Cannot Change Item"));
        QCOMPARE(storedLine(po, QStringLiteral("Table")).value("Received").toInt(), 1);
    }

    // Chair 10 at 40 received 4; Price Each 50, Insert; Received 1: the 3 taken back came in at 40.
    void receivedLoweredAfterPriceChange()
    {
        const qint32 po = newPo({{QStringLiteral("Chair"), 10, 4}});
        OpenPo o = open(po);
        PurchaseOrderLine entry = *o.lines.line(1);
        entry.priceEach = Money::fromText(QStringLiteral("50"));
        QCOMPARE(o.lines.change(1, entry), PurchaseOrderLines::ChangeResult::Changed);
        o.lines.setReceived(1, 1, false);
        QVERIFY(save(o).receipt);
        QCOMPARE(receipts(po), (QStringList{"Chair 4 @ 40 = 160", "Chair -3 @ 40 = -120"}));
    }

    // Receipts at 40 and then at 50: units taken back undo the latest receipts first, each at
    // its own price; a receipt row of several prices shows their value per unit.
    void receiptsAtSeveralPrices()
    {
        const qint32 po = newPo({{QStringLiteral("Chair"), 10, 4}});
        OpenPo o = open(po);
        PurchaseOrderLine entry = *o.lines.line(1);
        entry.priceEach = Money::fromText(QStringLiteral("50"));
        o.lines.change(1, entry);
        o.lines.setReceived(1, 6, false);
        save(o);
        for (const qint32 received : {1, 3, 0}) {
            OpenPo next = open(po);
            next.lines.setReceived(1, received, false);
            save(next);
        }
        QCOMPARE(receipts(po), (QStringList{"Chair 4 @ 40 = 160", "Chair 2 @ 50 = 100", "Chair -5 @ 44 = -220",
                                   "Chair 2 @ 50 = 100", "Chair -3 @ 46.6667 = -140"}));
    }

    // Chair on line 1 and Table on line 2 at Annex; a scanner stores (line 2, Table, 5) and a scan
    // of an item on no line. Line 1 is removed and saved: Table is line 1 now.
    void scanAfterLineRemoval()
    {
        const qint32 po = newPo({{QStringLiteral("Chair"), 10, 0}, {QStringLiteral("Table"), 10, 0}}, QStringLiteral("Annex"));
        scan(po, 2, QStringLiteral("Table"), 5);
        scan(po, 1, QStringLiteral("Lamp"), 1);
        OpenPo o = open(po);
        o.lines.remove(1);
        save(o);
        OpenPo again = open(po);
        loadScans(again);
        save(again);
        QCOMPARE(storedLine(po, QStringLiteral("Table")).value("ItemNumber").toInt(), 1);
        QCOMPARE(storedLine(po, QStringLiteral("Table")).value("Received").toInt(), 5);
        QCOMPARE(StockLedger::figures(item(QStringLiteral("Table")), QStringLiteral("Annex")).Quantity, 5);
        QCOMPARE(scansLeft(po), QStringList{"Lamp:1"});
    }

    // Chair on two lines (10 and 5); a scan of line 1 loaded there; line 1 removed and saved:
    // nothing is received and the scan stays, though the other line holds Chair; a later load
    // receives it there.
    void scanOfRemovedLine()
    {
        const qint32 po = newPo({{QStringLiteral("Chair"), 10, 0}, {QStringLiteral("Chair"), 5, 0}});
        scanner(QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (?, 1, ?, 2)"),
            {po, item(QStringLiteral("Chair"))});
        OpenPo o = open(po);
        loadScans(o);
        QCOMPARE(o.lines.line(1)->received, 2);
        o.lines.remove(1);
        QVERIFY(!save(o).receipt);
        QCOMPARE(scansLeft(po), QStringList{"Chair:2"});
        QCOMPARE(storedLine(po, QStringLiteral("Chair")).value("Quantity").toInt(), 5);
        QCOMPARE(storedLine(po, QStringLiteral("Chair")).value("Received").toInt(), 0);
        QCOMPARE(StockLedger::figures(item(QStringLiteral("Chair")), QStringLiteral("Main")).Quantity, 0);
        OpenPo again = open(po);
        loadScans(again);
        save(again);
        QVERIFY(scansLeft(po).isEmpty());
        QCOMPARE(storedLine(po, QStringLiteral("Chair")).value("Received").toInt(), 2);
        QCOMPARE(receipts(po), QStringList{"Chair 2 @ 40 = 80"});
    }

    // Chair on line 1 at 5, 4 received; Table on line 2; Chair again on line 3 at 10 (appended as
    // a sales order's lines are), 2 received there; Table removed, so the second Chair line is
    // line 2; line 1 lowered to 2 received: the 2 taken back came in at 5, on that line.
    void takeBackOnOneOfTwoLines()
    {
        const qint32 po = newPo({{QStringLiteral("Chair"), 10, 4, QStringLiteral("5")}, {QStringLiteral("Table"), 3, 0}});
        OpenPo o = open(po);
        PurchaseOrderLine again = *o.lines.line(1);
        again.quantity = 5;
        again.priceEach = Money::fromText(QStringLiteral("10"));
        o.lines.append({again});
        o.lines.setReceived(3, 2, false);
        save(o);
        OpenPo moved = open(po);
        moved.lines.remove(2);
        save(moved);
        OpenPo back = open(po);
        QCOMPARE(back.lines.line(2)->received, 2);
        back.lines.setReceived(1, 2, false);
        save(back);
        QCOMPARE(receipts(po), (QStringList{"Chair 4 @ 5 = 20", "Chair 2 @ 10 = 20", "Chair -2 @ 5 = -10"}));
        // Each line's receipt rows hold what it holds, at what it came in at.
        for (const QSqlRecord &l : db::rows(
                 QStringLiteral("SELECT LineKey, Received, PriceEach FROM PurchaseOrderItems WHERE PO = ? ORDER BY ItemNumber"),
                 {po}))
            QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT SUM(PriceExt) FROM PurchaseOrderReceiptHistory "
                                                             "WHERE PO = ? AND LineKey = ?"),
                         {po, l.value(0)})),
                Money::fromVariant(l.value(2)) * l.value(1).toInt());
    }

    // Older data: Chair orders 3 but received 4 (its on order with it). A save that leaves that
    // line as stored (the memo changed) is not judged by it; a changed line still is.
    void olderLineOrderingLessThanReceived()
    {
        const qint32 po = newPo({{QStringLiteral("Chair"), 10, 4}, {QStringLiteral("Table"), 5, 0}});
        db::exec(QStringLiteral("UPDATE PurchaseOrderItems SET Quantity = 3 WHERE PO = ? AND ItemName = 'Chair'"), {po});
        db::exec(QStringLiteral("UPDATE ItemLocation SET OnOrder = -1 WHERE Item = ?"), {item(QStringLiteral("Chair"))});
        OpenPo o = open(po);
        o.stored.header.memo = QStringLiteral("Call before delivery");
        save(o);
        QCOMPARE(value(QStringLiteral("SELECT Memo FROM PurchaseOrder WHERE PO = ?"), {po}).toString(),
            QStringLiteral("Call before delivery"));
        QCOMPARE(storedLine(po, QStringLiteral("Chair")).value("Quantity").toInt(), 3);
        QCOMPARE(StockLedger::figures(item(QStringLiteral("Chair")), QStringLiteral("Main")).OnOrder, -1);

        OpenPo changed = open(po);
        std::vector<PurchaseOrderLine> lines = changed.lines.lines();
        lines[0].priceEach = Money::fromText(QStringLiteral("45"));
        changed.lines.load(lines, true);
        QCOMPARE(refusalWordsOf([&] { save(changed); }),
            QStringLiteral("Cannot Change Item: Line 1 (Chair): Quantity ordered can't be less than quantity received. Nothing "
                           "was saved."));
    }

    // Chair 10 saved; a scan of 2 loaded; the scanner stores 3 more before the save.
    void scanStoredAfterLoad()
    {
        const qint32 po = newPo({{QStringLiteral("Chair"), 10, 0}});
        scan(po, 1, QStringLiteral("Chair"), 2);
        OpenPo o = open(po);
        loadScans(o);
        scan(po, 1, QStringLiteral("Chair"), 3);
        save(o);
        QCOMPARE(storedLine(po, QStringLiteral("Chair")).value("Received").toInt(), 2);
        QCOMPARE(scansLeft(po), QStringList{"Chair:3"});
        OpenPo next = open(po);
        loadScans(next);
        save(next);
        QCOMPARE(storedLine(po, QStringLiteral("Chair")).value("Received").toInt(), 5);
        QVERIFY(scansLeft(po).isEmpty());
    }

    // Scans loaded, then the line of one removed, or the purchase order voided: what was not
    // received stays.
    void scansNotReceivedStay()
    {
        const qint32 po = newPo({{QStringLiteral("Chair"), 10, 0}, {QStringLiteral("Table"), 10, 0}});
        scan(po, 1, QStringLiteral("Chair"), 2);
        scan(po, 2, QStringLiteral("Table"), 3);
        OpenPo o = open(po);
        loadScans(o);
        o.lines.remove(2);
        save(o);
        QCOMPARE(storedLine(po, QStringLiteral("Chair")).value("Received").toInt(), 2);
        QCOMPARE(scansLeft(po), QStringList{"Table:3"});
        scan(po, 1, QStringLiteral("Chair"), 4);
        OpenPo voided = open(po);
        loadScans(voided);
        voided.lines.restoreStored();
        voided.stored.header.status = QString::fromLatin1(PurchaseOrders::kVoid);
        save(voided);
        QCOMPARE(scansLeft(po), (QStringList{"Table:3", "Chair:4"}));
    }

    // A scanned order batch without an order date loaded into a new order, its Lamp line removed
    // again; a scanner adds a row to the batch before the save; then another workstation's save of
    // the same rows.
    void scannedOrderRows()
    {
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
        auto add = [](const QString &itemName, int qty) {
            db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                    "VALUES ('BC-1', NULL, 'Regular', ?, ?)"),
                {itemName, qty});
        };
        add(QStringLiteral("Chair"), 2);
        add(QStringLiteral("Lamp"), 1);
        OrderSave::Draft d;
        d.customer = QStringLiteral("Acme");
        d.location = QStringLiteral("Main");
        d.orderDate = Clock::today();
        d.salesType = QStringLiteral("Regular");
        d.freight = Money();
        for (const ScannedOrders::ScannedLine &s : ScannedOrders::batch("BC-1", "", "Regular")) {
            OrderLine l;
            l.number = l.key = qint32(d.lines.size()) + 1;
            l.item = s.itemName;
            l.itemId = item(s.itemName);
            l.quantity = double(s.qty);
            d.lines.push_back(l);
            d.scannedRows.push_back({s.loaded, l.key});
        }
        d.lines.pop_back();
        add(QStringLiteral("Table"), 1);
        OrderSave::save(d);
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName FROM OrderItemBC ORDER BY rowid")), (QStringList{"Lamp", "Table"}));
        QCOMPARE(refusalOf([&] { OrderSave::save(d); }), QStringLiteral("Scanned Order Saved"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Orders")).toInt(), 1);
    }

    // A typed Chair line (7) and a scanned Chair batch (2) loaded as a second line, as order entry
    // holds them; the second line removed; Save: the scanned row stays for a later load.
    void scanOfRemovedSalesLine()
    {
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
        scanner(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                               "VALUES ('BC-7', '12/1/2026', 'Regular', 'Chair', 2)"),
            {});
        const qint32 chair = item(QStringLiteral("Chair"));
        OrderLines lines;
        OrderLine typed;
        typed.item = QStringLiteral("Chair");
        typed.itemId = chair;
        typed.quantity = 7;
        lines.append(typed);
        OrderSave::Draft d;
        for (const ScannedOrders::ScannedLine &s : ScannedOrders::batch("BC-7", "12/1/2026", "Regular")) {
            OrderLine l = typed;
            l.quantity = double(s.qty);
            d.scannedRows.push_back({s.loaded, lines.at(lines.append(l)).key});
        }
        lines.remove(1, false);
        d.customer = QStringLiteral("Acme");
        d.location = QStringLiteral("Main");
        d.orderDate = Clock::today();
        d.salesType = QStringLiteral("Regular");
        d.freight = Money();
        d.lines = lines.lines();
        OrderSave::save(d);
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName || ':' || Qty FROM OrderItemBC")), QStringList{"Chair:2"});
        QCOMPARE(db::column(QStringLiteral("SELECT Quantity FROM OrderItems")), QStringList{"7"});
        QCOMPARE(StockLedger::figures(chair, QStringLiteral("Main")).SpokenFor, 7);
    }

    // PO-7's Chair line, 2 shipped at cost 6: chosen, the item list moved away and back to
    // Chair (the entry's hidden boxes emptied), Qty 12, Price 10, Insert, Save.
    void salesLineEditedAfterItsOwnItem()
    {
        const qint32 chair = item(QStringLiteral("Chair"));
        const qint32 id = qint32(sales::addOrder(18, QStringLiteral("Open")));
        sales::addLine(id, 1, 2, chair, 2, QStringLiteral("Chair"));
        db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 6, CostExt = 12, CubesEach = 2.5, WeightEach = 10, "
                                "VendorPartNumber = 'C-1', Category = 'Seating', ItemDescription = 'Oak chair', PriceEach = 9, "
                                "PriceExt = 18 WHERE OrderID = ?"),
            {id});
        OrderSave::Draft d = *drafts::openOrder(id);
        OrderLines lines;
        lines.setLines(d.lines);
        lines.takeSnapshot();
        OrderLine typed;
        typed.number = 1;
        typed.item = QStringLiteral("Chair");
        typed.description = QStringLiteral("Oak chair");
        typed.quantity = 12;
        typed.priceEach = Money::fromText(QStringLiteral("10"));
        lines.change(0, typed);
        d.lines = lines.lines();
        d.snapshot = lines.snapshot();
        drafts::computeTotals(d);
        OrderSave::save(d);
        const QSqlRecord l = db::firstRow(QStringLiteral("SELECT * FROM OrderItems WHERE OrderID = ?"), {id});
        QCOMPARE(l.value("Quantity").toDouble(), 12.0);
        QCOMPARE(l.value("Shipped").toInt(), 2);
        QCOMPARE(Money::fromVariant(l.value("CostEach")), Money::fromText(QStringLiteral("6")));
        QCOMPARE(l.value("CubesEach").toDouble(), 2.5);
        QCOMPARE(l.value("WeightEach").toDouble(), 10.0);
        QCOMPARE(l.value("VendorPartNumber").toString(), QStringLiteral("C-1"));
        QCOMPARE(l.value("Category").toString(), QStringLiteral("Seating"));
        QCOMPARE(l.value("ItemDescription").toString(), QStringLiteral("Oak chair"));
        QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT TotalCost FROM Orders WHERE ID = ?"), {id})),
            Money::fromText(QStringLiteral("72")));
        QCOMPARE(StockLedger::figures(chair, QStringLiteral("Main")).SpokenFor, 10);
    }

    // Customer Price History opened on Keeper (Chair 18/14); meanwhile order entry stores Chair
    // FOB 19 and a new Table 33; Save with nothing edited, then with Chair edited.
    void pricesStoredMeanwhile()
    {
        const QString keeper = QStringLiteral("Keeper");
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice) VALUES ('Keeper', 0, -1)"));
        db::exec(QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice, Modified) "
                                "VALUES (?, ?, 18, 14, '2026-01-05 14:30:00')"),
            {keeper, item(QStringLiteral("Chair"))});
        const std::vector<RetainedPrices::PriceRow> loaded = RetainedPrices::list(keeper);
        std::vector<RetainedPrices::PriceInput> rows;
        for (const RetainedPrices::PriceRow &r : loaded)
            rows.push_back({r.itemId, r.customerWarehousePrice, r.customerFobPrice});
        RetainedPrices::storePrice(
            keeper, item(QStringLiteral("Chair")), QStringLiteral("Container"), Money::fromText(QStringLiteral("19")));
        RetainedPrices::storePrice(
            keeper, item(QStringLiteral("Table")), QStringLiteral("Container"), Money::fromText(QStringLiteral("33")));
        const QStringList stored = db::column(QStringLiteral("SELECT ItemID || '/' || COALESCE(WarehousePrice, 0) || '/' || "
                                                             "FOBPrice || '/' || Modified FROM CustomerPriceHistory "
                                                             "ORDER BY ItemID"));
        RetainedPrices::save(keeper, loaded, rows);
        QCOMPARE(db::column(QStringLiteral("SELECT ItemID || '/' || COALESCE(WarehousePrice, 0) || '/' || FOBPrice || '/' || "
                                           "Modified FROM CustomerPriceHistory ORDER BY ItemID")),
            stored);
        rows.front().warehousePrice = Money::fromText(QStringLiteral("20"));
        QCOMPARE(refusalOf([&] { RetainedPrices::save(keeper, loaded, rows); }), QStringLiteral("Customer Price History Changed"));
        QCOMPARE(RetainedPrices::lookup(keeper, item(QStringLiteral("Chair")), QStringLiteral("Regular")),
            std::optional<Money>(Money::fromText(QStringLiteral("18"))));
    }

    // Two workstations load the same count of Chair (990 against 1,000 on hand); one saves,
    // then the other.
    void countSavedTwice()
    {
        const qint32 chair = item(QStringLiteral("Chair"));
        StockLedger::post(chair, QStringLiteral("Main"), StockFigure::Quantity, 1000, QStringLiteral("Start"), Clock::today());
        db::exec(QStringLiteral("INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES ('2026-12-01', ?, "
                                "'Chair', 990)"),
            {chair});
        const Adjustments::CountApplied count = Adjustments::applyCount(
            Adjustments::countRows(QStringLiteral("2026-12-01")), {chair});
        const qint64 onHand = StockLedger::figures(chair, QStringLiteral("Main")).Quantity;
        const QList<Adjustments::Line> lines{{chair, count.counted.value(chair) - onHand}};
        auto saveCount = [&] {
            Adjustments::save(
                Clock::today(), QStringLiteral("Main"), QStringLiteral("Count"), lines, {count.applied, {{chair, onHand}}});
        };
        saveCount();
        QCOMPARE(refusalOf(saveCount), QStringLiteral("Scanned Count Saved"));
        QCOMPARE(StockLedger::figures(chair, QStringLiteral("Main")).Quantity, 990);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Adjustments WHERE Notes = 'Count'")).toInt(), 1);
    }

    // Table on hand 100, one count row (Table, 90). Workstation A loads the count and waits; B
    // loads and saves it; the scanner then stores a recount (Table, 90), which SQLite gave the
    // first row's number before it became a key never given again; A saves: refused, and the
    // recount stays for a later load.
    void countSavedThenRecounted()
    {
        const qint32 table = item(QStringLiteral("Table"));
        StockLedger::post(table, QStringLiteral("Main"), StockFigure::Quantity, 100, QStringLiteral("Start"), Clock::today());
        const QString count = QStringLiteral(
            "INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES ('2026-12-01', ?, 'Table', 90)");
        scanner(count, {table});
        // A workstation's load: the count's rows and its adjustment against the on-hand listed.
        const auto load = [table] {
            const Adjustments::CountApplied c = Adjustments::applyCount(
                Adjustments::countRows(QStringLiteral("2026-12-01")), {table});
            const qint64 onHand = StockLedger::figures(table, QStringLiteral("Main")).Quantity;
            return std::function<void()>([c, onHand, table] {
                Adjustments::save(Clock::today(), QStringLiteral("Main"), QStringLiteral("Count"),
                    {{table, c.counted.value(table) - onHand}}, {c.applied, {{table, onHand}}});
            });
        };
        const std::function<void()> a = load(), b = load();
        const QString loadedRow = db::scalar(QStringLiteral("SELECT rowid FROM InventoryCountBC")).toString();
        b();
        scanner(count, {table});
        QVERIFY(db::scalar(QStringLiteral("SELECT rowid FROM InventoryCountBC")).toString() != loadedRow);
        QCOMPARE(refusalWordsOf(a), QStringLiteral("Scanned Count Saved: ") + QLatin1String(Adjustments::kCountGone));
        QCOMPARE(StockLedger::figures(table, QStringLiteral("Main")).Quantity, 90);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Adjustments WHERE Notes = 'Count'")).toInt(), 1);
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName || ':' || Qty FROM InventoryCountBC")), QStringList{"Table:90"});
    }

    // Chair on hand 100 and a count of 90 loaded against it; another workstation adjusts Chair by
    // 5 before the save: refused, as the count would not bring Chair to 90. Listed again and
    // loaded again, it does.
    void countedItemMovedMeanwhile()
    {
        const qint32 chair = item(QStringLiteral("Chair"));
        StockLedger::post(chair, QStringLiteral("Main"), StockFigure::Quantity, 100, QStringLiteral("Start"), Clock::today());
        scanner(QStringLiteral("INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES ('2026-12-01', ?, "
                               "'Chair', 90)"),
            {chair});
        const auto saveCount = [chair] {
            const Adjustments::CountApplied c = Adjustments::applyCount(
                Adjustments::countRows(QStringLiteral("2026-12-01")), {chair});
            const qint64 onHand = StockLedger::figures(chair, QStringLiteral("Main")).Quantity;
            return std::function<void()>([c, onHand, chair] {
                Adjustments::save(Clock::today(), QStringLiteral("Main"), QStringLiteral("Count"),
                    {{chair, c.counted.value(chair) - onHand}}, {c.applied, {{chair, onHand}}});
            });
        };
        const std::function<void()> loaded = saveCount();
        Adjustments::save(Clock::today(), QStringLiteral("Main"), QStringLiteral("Found"), {{chair, 5}});
        QCOMPARE(refusalWordsOf(loaded), QStringLiteral("Counted Item Changed: ")
                                             + QString::fromLatin1(Adjustments::kCountedItemMoved).arg(QStringLiteral("Chair")));
        QCOMPARE(StockLedger::figures(chair, QStringLiteral("Main")).Quantity, 105);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM InventoryCountBC")).toInt(), 1);
        saveCount()();
        QCOMPARE(StockLedger::figures(chair, QStringLiteral("Main")).Quantity, 90);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM InventoryCountBC")).toInt(), 0);
    }

    // A scanned shipment batch whose rows hold no ship date and an empty one: one batch, listed
    // once, loaded and deleted whole.
    void scannedShipmentWithoutShipDate()
    {
        const qint32 chair = item(QStringLiteral("Chair")), table = item(QStringLiteral("Table"));
        const qint64 order = sales::addOrder(0);
        sales::addLine(order, 1, 5, chair, 0, QStringLiteral("Chair"));
        sales::addLine(order, 2, 5, table, 0, QStringLiteral("Table"));
        const QString scan = QStringLiteral(
            "INSERT INTO ShipmentItemsBC (OrderID, Customer, ShipDate, OrderItemNumber, Shipped) VALUES (?, 'Acme', ?, ?, ?)");
        scanner(scan, {order, QVariant(QMetaType(QMetaType::QString)), 1, 2});
        scanner(scan, {order, QStringLiteral(""), 2, 1});
        const std::vector<ScannedShipments::Batch> batches = ScannedShipments::batches();
        QCOMPARE(int(batches.size()), 1);
        QCOMPARE(batches.front().label, QStringLiteral("Acme  -  %1  -  ").arg(order));
        ShipmentSave::Draft d = *drafts::newShipment(qint32(order));
        for (const ScannedShipments::Row &r : ScannedShipments::rows(batches.front().orderId, batches.front().shipDate))
            for (ShipmentSave::DraftLine &l : d.lines)
                if (l.lineNumber == r.lineNumber.value_or(0)) {
                    l.qty += r.qty.value_or(0);
                    d.scanRows.push_back(r.loaded);
                }
        QCOMPARE(int(d.scanRows.size()), 2);
        ShipmentSave::save(d);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ShipmentItemsBC")).toInt(), 0);
        QCOMPARE(db::column(QStringLiteral("SELECT OrderLineItem || ':' || Qty FROM ShipmentItems ORDER BY OrderLineItem")),
            (QStringList{"1:2", "2:1"}));
    }

    // A count of Chair and of the inactive Old: Old's row is not applied and stays for a later
    // load, which counts it once the item is active.
    void countWithInactiveItem()
    {
        const qint32 chair = item(QStringLiteral("Chair")), old = item(QStringLiteral("Old"));
        for (const qint32 id : {chair, old})
            db::exec(QStringLiteral("INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES ('2026-12-01', ?, "
                                    "?, 3)"),
                {id, id == chair ? QStringLiteral("Chair") : QStringLiteral("Old")});
        const Adjustments::CountApplied count = Adjustments::applyCount(
            Adjustments::countRows(QStringLiteral("2026-12-01")), {chair});
        QCOMPARE(int(count.notApplied.size()), 1);
        Adjustments::save(
            Clock::today(), QStringLiteral("Main"), QStringLiteral("Count"), {{chair, 3}}, {count.applied, {{chair, 0}}});
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName FROM InventoryCountBC")), QStringList{"Old"});
        const Adjustments::CountApplied later = Adjustments::applyCount(
            Adjustments::countRows(QStringLiteral("2026-12-01")), {chair, old});
        QCOMPARE(later.counted.value(old), 3);
        QCOMPARE(int(later.applied.size()), 1);
    }

    // Item Entry shows Shade of vendor Brightco; another workstation renames the vendor; Save
    // with nothing changed.
    void itemSavedAfterVendorRenamed()
    {
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Brightco')"));
        const qint32 lamp = addItem(QStringLiteral("Shade"), QStringLiteral("Brightco"));
        const std::optional<Items::Item> loaded = Items::find(lamp);
        QVERIFY(Vendors::rename(QStringLiteral("Brightco"), QStringLiteral("Brightco Two")));
        Items::ItemFields f;
        f.id = lamp;
        f.name = loaded->name;
        f.category = loaded->category;
        f.vendor = loaded->vendor;
        QCOMPARE(refusalOf([&] { Items::save(f, loaded); }), QStringLiteral("Item Changed"));
        QCOMPARE(value(QStringLiteral("SELECT Vendor FROM Item WHERE ID = ?"), {lamp}).toString(), QStringLiteral("Brightco Two"));
    }

    // The other records a window loads and writes back, each changed at another workstation
    // while it was shown: the save is refused and what the other stored stays.
    void recordsChangedMeanwhile()
    {
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, DateAdded, Status) VALUES ('Set', '2020-01-01', 'Active')"));
        db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Set', ?)"), {item(QStringLiteral("Chair"))});
        const std::optional<Kits::Kit> kit = Kits::load(QStringLiteral("Set"));
        Kits::save(QStringLiteral("Set"), false, {item(QStringLiteral("Chair")), item(QStringLiteral("Table"))}, kit);
        QCOMPARE(value(QStringLiteral("SELECT DateAdded FROM Kit")).toString(), QStringLiteral("2020-01-01"));
        QCOMPARE(refusalOf([&] { Kits::save(QStringLiteral("Set"), true, {item(QStringLiteral("Chair"))}, kit); }),
            QStringLiteral("Kit Changed"));

        db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 0, 0)"));
        const auto term = Terms::find(QStringLiteral("Net 30"));
        db::exec(QStringLiteral("UPDATE Term SET DueDays = 45"));
        QCOMPARE(refusalOf([&] { Terms::save({QStringLiteral("Net 30"), {}, 30, 0, 0}, term); }), QStringLiteral("Term Changed"));
        QCOMPARE(value(QStringLiteral("SELECT DueDays FROM Term")).toInt(), 45);

        db::exec(QStringLiteral("INSERT INTO Location (Name, City) VALUES ('Main', 'Springfield')"));
        const auto location = Locations::find(QStringLiteral("Main"));
        db::exec(QStringLiteral("UPDATE Location SET City = 'Shelbyville'"));
        Locations::LocationRecord l = *location;
        l.Description = QStringLiteral("Dock");
        QCOMPARE(refusalOf([&] { Locations::save(l, location); }), QStringLiteral("Location Changed"));

        // A customer renamed meanwhile is not added again under its old name.
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
        const auto customer = Customers::find(QStringLiteral("Acme"));
        Customers::rename(QStringLiteral("Acme"), QStringLiteral("Acme Two"));
        Customers::CustomerInput in;
        in.name = QStringLiteral("Acme");
        QCOMPARE(refusalOf([&] { Customers::save(in, customer); }), QStringLiteral("Customer Changed"));
        QCOMPARE(db::column(QStringLiteral("SELECT Name FROM Customer")), QStringList{"Acme Two"});

        const auto vendor = Vendors::find(QStringLiteral("Acme"));
        db::exec(QStringLiteral("UPDATE Vendor SET City = 'Reno' WHERE Name = 'Acme'"));
        QCOMPARE(refusalOf([&] { Vendors::save(*vendor, vendor); }), QStringLiteral("Vendor Changed"));

        Users::Save user;
        user.address.name = QStringLiteral("Dana");
        user.type = QStringLiteral("User");
        user.webPermission = QStringLiteral("None");
        Users::save(user, std::nullopt);
        const auto shown = Users::shown(QStringLiteral("Dana"));
        db::exec(QStringLiteral("UPDATE \"User\" SET Email = 'dana@example.com' WHERE Name = 'Dana'"));
        QCOMPARE(refusalOf([&] { Users::save(user, shown); }), QStringLiteral("User Changed"));

        Company::CompanyTexts firm;
        firm.address.name = QStringLiteral("Firm");
        firm.KeyPressDelay = firm.SalesOrderPrintQty = firm.InvoicePrintQty = firm.PackingSlipPrintQty = firm.PickTicketPrintQty =
            QStringLiteral("1");
        const auto setup = Company::load();
        Company::save(firm, setup);
        QCOMPARE(refusalOf([&] { Company::save(firm, setup); }), QStringLiteral("Setup Changed"));
    }

    using Case = void (tst_storedstays::*)();
    struct CaseRow {
        const char *name;
        Case run;
        bool purchasing;
    };
    static const std::vector<CaseRow> &caseRows()
    {
        static const std::vector<CaseRow> rows = {
            {"received line edited: item away and back, quantity, price", &tst_storedstays::receivedLineEdited, true},
            {"quantity below received", &tst_storedstays::quantityBelowReceived, true},
            {"received lowered after a price change", &tst_storedstays::receivedLoweredAfterPriceChange, true},
            {"receipts at several prices taken back", &tst_storedstays::receiptsAtSeveralPrices, true},
            {"scan after a line removal", &tst_storedstays::scanAfterLineRemoval, true},
            {"scan stored after the load", &tst_storedstays::scanStoredAfterLoad, true},
            {"scans of a line removed or a void after the load", &tst_storedstays::scansNotReceivedStay, true},
            {"scan of a line removed while another holds its item", &tst_storedstays::scanOfRemovedLine, true},
            {"take-back on one of two lines of an item at different prices", &tst_storedstays::takeBackOnOneOfTwoLines, true},
            {"older line ordering less than received, memo changed", &tst_storedstays::olderLineOrderingLessThanReceived, true},
            {"scanned order rows stored after the load", &tst_storedstays::scannedOrderRows, false},
            {"scanned sales line removed while another holds its item", &tst_storedstays::scanOfRemovedSalesLine, false},
            {"sales order line edited after choosing its own item", &tst_storedstays::salesLineEditedAfterItsOwnItem, false},
            {"price history saved after a price was stored elsewhere", &tst_storedstays::pricesStoredMeanwhile, false},
            {"scanned count saved at two workstations", &tst_storedstays::countSavedTwice, false},
            {"count holding an inactive item's scan", &tst_storedstays::countWithInactiveItem, false},
            {"count saved elsewhere, then a recount stored", &tst_storedstays::countSavedThenRecounted, false},
            {"counted item moved after the load", &tst_storedstays::countedItemMovedMeanwhile, false},
            {"scanned shipment batch without a ship date", &tst_storedstays::scannedShipmentWithoutShipDate, false},
            {"Item Entry saved after its vendor was renamed", &tst_storedstays::itemSavedAfterVendorRenamed, false},
            {"records changed at another workstation", &tst_storedstays::recordsChangedMeanwhile, false},
        };
        return rows;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>(false);
        fx::loginAs(QStringLiteral("Admin"));
        m_item.clear();
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Acme')"));
        for (const char *name : {"Chair", "Table", "Lamp"})
            addItem(QString::fromLatin1(name));
        addItem(QStringLiteral("Old"), QStringLiteral("Acme"), 1);
    }
    void cleanup() { m_db.reset(); }

    void cases_data()
    {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < caseRows().size(); ++i)
            QTest::newRow(caseRows()[i].name) << int(i);
    }
    void cases()
    {
        QFETCH(int, row);
        const CaseRow &c = caseRows()[size_t(row)];
        try {
            (this->*c.run)();
        } catch (const Refusal &r) {
            QFAIL(qPrintable(QStringLiteral("refused: ") + r.text()));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        if (QTest::currentTestFailed())
            return;
        if (c.purchasing)
            purchaseOrdersAgree();
    }

    // A purchase order's lines and receipts as older builds left them, brought up to date: from
    // step 13 (lines and receipts an older build stored without a key beside keyed ones), or from
    // step 14 as its earlier rule keyed them (an unkeyed line took its line number, another line's
    // key). No two lines share a key, no receipt names a line of another item, and none another
    // line of its own (among several lines of one item a receipt stays tied only where its line's
    // receipts add up to what the line received); a unit taken back is valued at what its own
    // line's units came in at, or refused in words where a receipt of its item is tied to no line.
    // A line "number:item:key:ordered:received:price", a receipt "date:line number:item:key:
    // received:price"; "-" for no key.
    void olderLinesKeyedByTheUpgrade_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("stored"); // the receipts
        QTest::addColumn<int>("line");           // takes back one unit
        QTest::addColumn<QString>("expected");   // the take-back's receipt row, or the refusal
        // Lamp holds key 3 (a line 2 was removed); Table added by an older build, received later.
        const QStringList added{"1:Chair:1:10:4:5", "2:Lamp:3:10:2:1", "3:Table:-:10:5:100"};
        const QStringList addedReceipts{"2026-12-01:1:Chair:1:4:5", "2026-12-01:2:Lamp:3:2:1", "2026-12-05:3:Table:-:5:100"};
        QTest::newRow("a line added beside keyed lines, from step 13")
            << 13 << added << addedReceipts << 2 << QStringLiteral("Lamp -1 @ 1 = -1");
        QTest::newRow("a line added beside keyed lines, keyed by step 14's earlier rule")
            << 14 << QStringList{"1:Chair:1:10:4:5", "2:Lamp:3:10:2:1", "3:Table:3:10:5:100"}
            << QStringList{"2026-12-01:1:Chair:1:4:5", "2026-12-01:2:Lamp:3:2:1", "2026-12-05:3:Table:3:5:100"} << 2
            << QStringLiteral("Lamp -1 @ 1 = -1");
        // The receipts keyed by this build when Lamp was line 3 and Table line 4; the lines
        // written again by an older build, numbered 1 to 3.
        const QStringList rewrittenReceipts{"2026-12-01:1:Chair:1:4:5", "2026-12-01:3:Lamp:3:2:1", "2026-12-05:4:Table:4:5:100"};
        QTest::newRow("lines rewritten, from step 13")
            << 13 << QStringList{"1:Chair:-:10:4:5", "2:Lamp:-:10:2:1", "3:Table:-:10:5:100"} << rewrittenReceipts << 3
            << QStringLiteral("Table -1 @ 100 = -100");
        QTest::newRow("lines rewritten, keyed by step 14's earlier rule")
            << 14 << QStringList{"1:Chair:1:10:4:5", "2:Lamp:2:10:2:1", "3:Table:3:10:5:100"} << rewrittenReceipts << 3
            << QStringLiteral("Table -1 @ 100 = -100");
        // Chair on two lines; its one receipt on a line number neither has: what line 1's units
        // came in at cannot be told.
        const QString unvalued = QStringLiteral("%1: Line %3 (%4): %2 Nothing was saved.")
                                     .arg(QLatin1String(PurchaseOrderSave::kTakeBackUnvaluedTitle),
                                         QLatin1String(PurchaseOrderSave::kTakeBackUnvalued));
        QTest::newRow("a receipt tied to none of two lines of its item")
            << 13 << QStringList{"1:Chair:1:10:4:10", "2:Chair:2:10:0:10"} << QStringList{"2026-12-02:3:Chair:-:4:50"} << 1
            << unvalued.arg(1).arg(QStringLiteral("Chair"));
        // Lamp on two lines, at 1 and at 100. An older build stored the receipt of line 2 without
        // a key, under line 1's number: the line it came in on cannot be told, and line 1's own
        // receipt would leave it 7 received against 5.
        const QStringList twoLamps{"1:Lamp:1:10:5:1", "2:Lamp:2:10:2:100"};
        QTest::newRow("two lines of one item and a receipt without a key, from step 13")
            << 13 << twoLamps << QStringList{"2026-12-01:1:Lamp:1:5:1", "2026-12-05:1:Lamp:-:2:100"} << 1
            << unvalued.arg(1).arg(QStringLiteral("Lamp"));
        QTest::newRow("two lines of one item and a receipt without a key, keyed by step 14's earlier rule")
            << 14 << twoLamps << QStringList{"2026-12-01:1:Lamp:1:5:1", "2026-12-05:1:Lamp:1:2:100"} << 1
            << unvalued.arg(1).arg(QStringLiteral("Lamp"));
        // Lamp at 8 and at 7 on lines 2 and 3, keyed so by this build; an older build removed line
        // 1 and wrote the lines again without keys: the receipt keyed 2 is not line 2's now.
        QTest::newRow("two lines of one item written again without keys, from step 13")
            << 13 << QStringList{"1:Lamp:-:10:1:8", "2:Lamp:-:10:3:7"}
            << QStringList{"2026-12-01:2:Lamp:2:1:8", "2026-12-01:3:Lamp:3:3:7"} << 2 << unvalued.arg(2).arg(QStringLiteral("Lamp"));
        QTest::newRow("two lines of one item written again without keys, keyed by step 14's earlier rule")
            << 14 << QStringList{"1:Lamp:1:10:1:8", "2:Lamp:2:10:3:7"}
            << QStringList{"2026-12-01:2:Lamp:2:1:8", "2026-12-01:3:Lamp:-:3:7"} << 2 << unvalued.arg(2).arg(QStringLiteral("Lamp"));
        // Each line's receipts add up to what it received: they stay its own.
        QTest::newRow("two lines of one item, each with its own receipts")
            << 13 << twoLamps << QStringList{"2026-12-01:1:Lamp:1:5:1", "2026-12-05:2:Lamp:2:2:100"} << 2
            << QStringLiteral("Lamp -1 @ 100 = -100");
    }
    void olderLinesKeyedByTheUpgrade()
    {
        QFETCH(int, step);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, stored);
        QFETCH(int, line);
        QFETCH(QString, expected);
        const qint32 po = 7;
        const auto key = [](const QString &k) { return k == QLatin1String("-") ? QVariant() : QVariant(k.toInt()); };
        db::exec(QStringLiteral("INSERT INTO PurchaseOrder (PO, Vendor, Status, ShipToLocation, PODate, ShipDate) "
                                "VALUES (?, 'Acme', 'Open', 'Main', '2026-11-30', '2026-11-30')"),
            {po});
        QMap<QString, std::pair<int, int>> stock; // by item: received, still on order
        for (const QString &l : lines) {
            const QStringList f = l.split(QLatin1Char(':'));
            db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, Quantity, Received, "
                                    "PriceEach, PriceExt, LineKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {po, f[0].toInt(), item(f[1]), f[1], f[3].toInt(), f[4].toInt(), f[5].toInt(), f[5].toInt() * f[3].toInt(),
                    key(f[2])});
            stock[f[1]].first += f[4].toInt();
            stock[f[1]].second += f[3].toInt() - f[4].toInt();
        }
        for (auto it = stock.cbegin(); it != stock.cend(); ++it)
            db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, OnOrder) VALUES (?, 'Main', ?, ?)"),
                {item(it.key()), it->first, it->second});
        for (const QString &r : stored) {
            const QStringList f = r.split(QLatin1Char(':'));
            db::exec(QStringLiteral("INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, Item, "
                                    "ItemName, Received, PriceEach, PriceExt, LineKey) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                {po, f[0], f[1].toInt(), item(f[2]), f[2], f[4].toInt(), f[5].toInt(), f[5].toInt() * f[4].toInt(), key(f[3])});
        }
        fx::setSchemaStep(step);
        db::close();
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItems a JOIN PurchaseOrderItems b ON b.PO = a.PO "
                                      "AND b.LineKey = a.LineKey AND b.ItemNumber <> a.ItemNumber"))
                     .toInt(),
            0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderReceiptHistory r JOIN PurchaseOrderItems l "
                                      "ON l.PO = r.PO AND l.LineKey = r.LineKey WHERE l.Item <> r.Item"))
                     .toInt(),
            0);
        // Nor a line's receipts more than it received: none of another line of its item.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItems l WHERE l.Received < (SELECT SUM(r.Received) "
                                      "FROM PurchaseOrderReceiptHistory r WHERE r.PO = l.PO AND r.LineKey = l.LineKey)"))
                     .toInt(),
            0);

        const QStringList before = receipts(po);
        OpenPo o = open(po);
        o.lines.setReceived(line, o.lines.line(line)->received - 1, false);
        const QString said = refusalWordsOf([&] { save(o); });
        if (expected.contains(QLatin1String("Nothing was saved"))) {
            QCOMPARE(said, expected);
            QCOMPARE(receipts(po), before);
        } else {
            QCOMPARE(said, QString());
            QCOMPARE(receipts(po), before + QStringList{expected});
        }
        purchaseOrdersAgree();
    }

    // A scanned batch loaded at this workstation is saved at another, which deletes its rows; a
    // scanner then stores a new batch of as many rows, numbered on (SQLite gave them the numbers
    // of the rows deleted before their rowid became a key never given again). This
    // workstation's save of the batch is refused, stores nothing and leaves the new batch.
    // The new count and receipts keep the count date and purchase order of the first: a save
    // always found a row of another count or purchase order gone.
    void scanRowsNumberedAgain_data()
    {
        QTest::addColumn<QString>("document");
        for (const char *d : {"shipment", "order", "count", "purchase order"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    void scanRowsNumberedAgain()
    {
        QFETCH(QString, document);
        const qint32 chair = item(QStringLiteral("Chair")), table = item(QStringLiteral("Table"));
        ScanRows loaded, later;
        std::function<void()> saveLoaded; // this workstation's save of what it loaded
        QString gone;                     // the save's refusal when the rows are gone
        if (document == QLatin1String("shipment")) {
            const qint64 first = sales::addOrder(0), second = sales::addOrder(0);
            for (const qint64 o : {first, second}) {
                sales::addLine(o, 1, 5, chair, 0, QStringLiteral("Chair"));
                sales::addLine(o, 2, 5, table, 0, QStringLiteral("Table"));
            }
            const QStringList columns{QStringLiteral("OrderID"), QStringLiteral("Customer"), QStringLiteral("ShipDate"),
                QStringLiteral("OrderItemNumber"), QStringLiteral("Shipped")};
            loaded = {QStringLiteral("ShipmentItemsBC"), columns,
                {{first, "Acme", "12/1/2026", 1, 2}, {first, "Acme", "12/1/2026", 2, 1}}};
            later = {loaded.table, columns, {{second, "Acme", "12/2/2026", 1, 3}, {second, "Acme", "12/2/2026", 2, 4}}};
            loaded.store();
            ShipmentSave::Draft d = *drafts::newShipment(qint32(first));
            for (const ScannedShipments::Row &r : ScannedShipments::rows(first, QStringLiteral("12/1/2026")))
                for (ShipmentSave::DraftLine &l : d.lines)
                    if (l.lineNumber == r.lineNumber.value_or(0)) {
                        l.qty += r.qty.value_or(0);
                        d.scanRows.push_back(r.loaded);
                    }
            saveLoaded = [d] { ShipmentSave::save(d); };
            gone = QLatin1String(ShipmentSave::kScanGone);
        } else if (document == QLatin1String("order")) {
            const QStringList columns{QStringLiteral("OrderNumber"), QStringLiteral("OrderDate"), QStringLiteral("SaleType"),
                QStringLiteral("ItemName"), QStringLiteral("Qty")};
            loaded = {QStringLiteral("OrderItemBC"), columns,
                {{"BC-1", "12/1/2026", "Regular", "Chair", 2}, {"BC-1", "12/1/2026", "Regular", "Table", 1}}};
            later = {loaded.table, columns,
                {{"BC-2", "12/2/2026", "Regular", "Chair", 5}, {"BC-2", "12/2/2026", "Regular", "Table", 6}}};
            loaded.store();
            db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
            OrderSave::Draft d;
            d.customer = QStringLiteral("Acme");
            d.location = QStringLiteral("Main");
            d.orderDate = Clock::today();
            d.salesType = QStringLiteral("Regular");
            d.freight = Money();
            for (const ScannedOrders::ScannedLine &s : ScannedOrders::batch("BC-1", "12/1/2026", "Regular")) {
                OrderLine l;
                l.number = l.key = qint32(d.lines.size()) + 1;
                l.item = s.itemName;
                l.itemId = item(s.itemName);
                l.quantity = double(s.qty);
                d.lines.push_back(l);
                d.scannedRows.push_back({s.loaded, l.key});
            }
            saveLoaded = [d] { OrderSave::save(d); };
            gone = QLatin1String(OrderSave::kScanGone);
        } else if (document == QLatin1String("count")) {
            const QStringList columns{
                QStringLiteral("CountDate"), QStringLiteral("ItemID"), QStringLiteral("ItemName"), QStringLiteral("Qty")};
            loaded = {QStringLiteral("InventoryCountBC"), columns,
                {{"2026-12-01", chair, "Chair", 990}, {"2026-12-01", table, "Table", 5}}};
            later = {loaded.table, columns, {{"2026-12-01", chair, "Chair", 7}, {"2026-12-01", table, "Table", 8}}};
            loaded.store();
            const Adjustments::CountApplied count = Adjustments::applyCount(
                Adjustments::countRows(QStringLiteral("2026-12-01")), {chair, table});
            const QList<Adjustments::Line> lines{{chair, count.counted.value(chair)}, {table, count.counted.value(table)}};
            saveLoaded = [lines, count, chair, table] {
                Adjustments::save(Clock::today(), QStringLiteral("Main"), QStringLiteral("Count"), lines,
                    {count.applied, {{chair, 0}, {table, 0}}});
            };
            gone = QLatin1String(Adjustments::kCountGone);
        } else {
            const qint32 po = newPo({{QStringLiteral("Chair"), 10, 0}, {QStringLiteral("Table"), 10, 0}});
            const QStringList columns{
                QStringLiteral("POID"), QStringLiteral("ItemNumber"), QStringLiteral("Item"), QStringLiteral("Received")};
            loaded = {QStringLiteral("PurchaseOrderItemsBC"), columns, {{po, 1, chair, 2}, {po, 2, table, 3}}};
            later = {loaded.table, columns, {{po, 1, chair, 4}, {po, 2, table, 5}}};
            loaded.store();
            const auto o = std::make_shared<OpenPo>(open(po));
            loadScans(*o);
            saveLoaded = [o] { save(*o); };
            gone = QLatin1String(PurchaseOrderSave::kScanGone);
        }

        // Another workstation's save takes the batch; the scanner stores the next one.
        const QList<qint64> loadedIds = loaded.rowIds();
        QCOMPARE(loadedIds.size(), loaded.rows.size());
        for (const qint64 id : loadedIds)
            db::exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(loaded.table), {id});
        later.store();
        for (const qint64 id : later.rowIds())
            QVERIFY(id > loadedIds.last());
        const QStringList laterRows = later.stored();
        const QStringList before = documentTables();

        try {
            saveLoaded();
            QFAIL("saved a batch another workstation had saved, in place of the batch stored since");
        } catch (const Refusal &r) {
            QCOMPARE(r.text(), gone);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QCOMPARE(documentTables(), before);
        QCOMPARE(later.stored(), laterRows);
        QCOMPARE(laterRows.size(), later.rows.size());
    }
};

QTEST_MAIN(tst_storedstays)
#include "tst_storedstays.moc"
