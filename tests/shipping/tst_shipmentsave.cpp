// The shipment save as one transaction: rows, shipped quantities, stock, invoice, down
// payment, status and scanned batch; its totals and open credits.
#include "Fixture.h"
#include "ShippingData.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"
#include "shell/core/MainMod.h"
#include "shipping/core/ScannedShipments.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"

#include <QMap>

using namespace shipping;

namespace {
// The clock date handed to the fixture. Movement rows and the shipment's InvoiceDate carry it as
// 2026-12-13. The invoice's own InvoiceDate and DueDate follow the draft's ship date instead,
// which defaults to 3/10/2026.
const QDate kToday(2026, 12, 13);

// A save of the order as shipment entry would hand it over: the quantities by line number.
ShipmentSave::Draft draftFor(
    qint64 order, const QMap<int, qint64> &qty, const QString &from = QStringLiteral("A"), const QDate &date = QDate(2026, 3, 10))
{
    // The header is read from the stored order. Its customer, addresses, charges, percentages and
    // terms are copied into the draft unchanged, so each test starts from what the order holds.
    const auto header = Shipments::order(qint32(order));
    ShipmentSave::Draft d;
    d.orderId = qint32(order);
    d.customer = header->customer;
    d.shipDate = date;
    d.location = from;
    d.fob = header->fob;
    d.shipMethod = header->shipMethod;
    d.memo = header->memo;
    d.shipTo = header->shipTo;
    d.billTo = header->billTo;
    d.freight = header->freight;
    d.misc = header->misc;
    d.discountPercent = header->discountPercent;
    d.taxPercent = header->taxPercent;
    d.terms = header->terms;
    // Every order line enters the draft in the order Shipments::orderLines returns them. qty.value
    // gives 0 for a line number the map leaves out, so unlisted lines go in shipping nothing.
    for (const Shipments::Line &l : Shipments::orderLines(qint32(order)))
        d.lines.push_back({l.lineNumber, l.item, l.itemName, qty.value(l.lineNumber), 0, l.costEach});
    return d;
}

// The same stored shipment opened and edited: saved quantities from the database.
ShipmentSave::Draft editOf(qint32 shipment, const QMap<int, qint64> &qty, const QString &from)
{
    const auto s = Shipments::shipment(shipment);
    // Reuses draftFor with the stored order and ship date, so an edit keeps the first save's date
    // unless a test changes it.
    ShipmentSave::Draft d = draftFor(s->orderId, qty, from, s->shipDate);
    // Saved quantities come from the stored billing, keyed by order line number. A draft line with
    // no stored row keeps the value draftFor gave it.
    const auto saved = Shipments::storedBilling(shipment)->lines;
    for (auto &l : d.lines)
        if (const auto it = saved.find(l.lineNumber); it != saved.end())
            l.savedQty = it->second.billed.qty;
    d.shipmentId = shipment;
    d.editing = true;
    // The revision read here is the one the save compares against. A later draft built before
    // another save would carry an older one.
    d.openedRevision = s->revision;
    // Clearing terms and memo mimics boxes left empty on the window. editRewritesInPlace shows the
    // shipment keeps its stored memo and the invoice keeps its term.
    d.terms.clear();
    d.memo.clear();
    return d;
}

// One text per movement row in ID order: date, location, AdjQty, AdjAcFor, notes, with a null
// figure shown as "-". For example, "2026-12-13 B -2 - Shipment 7 Entry" lowers on-hand at B by 2
// and leaves spoken-for alone.
QStringList adjustmentRows()
{
    QStringList out;
    QSqlQuery q = db::exec(QStringLiteral("SELECT EntryDate, Location, AdjQty, AdjAcFor, Notes FROM Adjustments ORDER BY ID"));
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(q.value(0).toString(), q.value(1).toString(),
                       q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString(),
                       q.value(3).isNull() ? QStringLiteral("-") : q.value(3).toString(), q.value(4).toString());
    return out;
}

// Every row of the tables a save writes, for "nothing changed".
QString snapshot()
{
    // Concatenates every column of every row of the listed tables, in the listed table order. Two
    // snapshots taken around a failed save must be equal text.
    QString out;
    for (const char *t : {"Shipment", "ShipmentItems", "Invoice", "Payments", "SODownPayment", "ItemLocation", "Adjustments",
             "OrderItems", "Orders", "ShipmentItemsBC"}) {
        QSqlQuery q = db::exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}
} // namespace

// init builds a fresh database and order for every test function and data row, and cleanup drops
// it. No test sees another's rows.
class tst_shipmentsave : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // The order built in init. Its lines are 1, Chair, 10 at 10, and 2, Desk, 5 at 20.
    qint64 m_order = 0;

private slots:
    void initTestCase() { fx::initTestCase(kToday); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>(false);
        // This user name is what the save writes to EnteredBy on shipments and payments and to
        // AdjBy on movement rows.
        AppState::CurrentUser.Username = QStringLiteral("clerk");
        // The figures the tests assert show on-hand and spoken-for both starting at 100 for each
        // item at A and B. The order ships from A by default.
        addBasics();
        m_order = addOrder();
        addLine(m_order, 1, QStringLiteral("Chair"), 10, 10);
        addLine(m_order, 2, QStringLiteral("Desk"), 5, 20);
    }
    void cleanup() { m_db.reset(); }

    void totals_data();
    void totals();
    void newShipmentFromAnotherLocation();
    void stockRelief_data();
    void stockRelief();
    void secondSaveMovesStockOnce();
    void editRewritesInPlace();
    void reversal();
    void sameItemOnTwoLines();
    void terms_data();
    void terms();
    void downPayments();
    void openCredits_data();
    void openCredits();
    void failedInvoiceWriteStoresNothing();
    void lineWriteFailingPartWayStoresNothing_data();
    void lineWriteFailingPartWayStoresNothing();
    void largeOrderNumber();
    void scanRowsDeletedAsLoaded();
};

// Worked row "discount and tax": subtotal 2×10 + 3×20 = 80. After the 10% discount it is 72.
// Freight 10 and misc 5 make 87, and 8% tax on that gives 93.96. So tax applies after freight and
// misc.
void tst_shipmentsave::totals_data()
{
    QTest::addColumn<QString>("lines"); // qty x price, ...
    QTest::addColumn<double>("freight");
    QTest::addColumn<double>("misc");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("tax");
    QTest::addColumn<QString>("subtotal");
    QTest::addColumn<QString>("total");
    // "thousands" shows the two formats. formatStandard groups thousands and keeps two decimals.
    // toPlainText uses neither grouping nor trailing zeros, giving "1234.5".
    QTest::newRow("discount and tax") << "2x10,3x20" << 10.0 << 5.0 << 10.0 << 8.0 << "80.00"
                                      << "93.96";
    QTest::newRow("thousands") << "1x1234.5" << 0.0 << 0.0 << 0.0 << 0.0 << "1,234.50"
                               << "1234.5";
    // The total from the subtotal as computed, then in cents as the window and invoice show it.
    QTest::newRow("total in cents") << "3x0.3333" << 0.0 << 0.0 << 0.0 << 7.0 << "1.00"
                                    << "1.07";
    // Negative quantities and freight go through the same arithmetic: -20 - 60 - 10 = -90. The
    // plain text drops the ".00".
    QTest::newRow("reversal negative") << "-2x10,-3x20" << -10.0 << 0.0 << 0.0 << 0.0 << "-80.00"
                                       << "-90";
}

// Builds billing lines numbered 1, 2, … in text order. Prices are parsed from text, while freight
// and misc come from doubles.
void tst_shipmentsave::totals()
{
    QFETCH(QString, lines);
    QFETCH(double, freight);
    QFETCH(double, misc);
    QFETCH(double, discount);
    QFETCH(double, tax);
    std::vector<ShipmentBilling::Line> billed;
    for (const QString &l : lines.split(QLatin1Char(','))) {
        const QStringList p = l.split(QLatin1Char('x'));
        ShipmentBilling::Line b;
        b.lineNumber = int(billed.size()) + 1;
        b.qty = p.at(0).toLongLong();
        b.price = Money::fromText(p.at(1));
        billed.push_back(b);
    }
    // The charges are braced in the order freight, misc, discount percent, tax percent.
    const ShipmentBilling::Figures t =
        ShipmentBilling::billing(billed, {Money::fromDouble(freight), Money::fromDouble(misc), discount, tax}).figures;
    QTEST(formatStandard(t.subtotal), "subtotal");
    QTEST(t.total.toPlainText(), "total");
}

// Ships 2 chairs from B on an order whose location is A. On-hand drops where the goods leave,
// while spoken-for drops at the order's location.
void tst_shipmentsave::newShipmentFromAnotherLocation()
{
    ShipmentSave::Draft d = draftFor(m_order, {{1, 2}}, QStringLiteral("B"));
    const ShipmentSave::Outcome out = ShipmentSave::save(d);

    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("B")), 98);
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), 100);
    QCOMPARE(spokenFor(QStringLiteral("Chair"), QStringLiteral("A")), 98);
    QCOMPARE(spokenFor(QStringLiteral("Chair"), QStringLiteral("B")), 100);
    const QString notes = QStringLiteral("Shipment %1 Entry").arg(out.shipmentId);
    // Exactly two movement rows, both noted as an entry of the new shipment: the quantity row at B
    // first, then the spoken-for row at A.
    QCOMPARE(adjustmentRows(),
        QStringList({QStringLiteral("2026-12-13 B -2 - ") + notes, QStringLiteral("2026-12-13 A - -2 ") + notes}));
    QCOMPARE(value(QStringLiteral("SELECT AdjBy FROM Adjustments LIMIT 1")).toString(), QStringLiteral("clerk"));
    QCOMPARE(shipped(m_order, 1), 2);
    QCOMPARE(shipped(m_order, 2), 0);
    QCOMPARE(count(QStringLiteral("ShipmentItems")), 1); // no row for a quantity of 0
    // Orders.ShipDate is stored as M/D/YYYY text, unlike the ISO dates in Invoice and Shipment.
    QCOMPARE(value(QStringLiteral("SELECT ShipDate FROM Orders WHERE ID = ?"), {m_order}).toString(), QStringLiteral("3/10/2026"));
    // 2 of 10 chairs shipped and no desks leaves the order partly shipped.
    QCOMPARE(value(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {m_order}).toString(),
        QStringLiteral("Partially Shipped"));

    const QSqlRecord s = db::firstRow(QStringLiteral("SELECT * FROM Shipment WHERE ID = ?"), {out.shipmentId});
    // A new shipment starts at revision 0, and each edit raises it by one, as editRewritesInPlace
    // shows.
    QCOMPARE(s.value("Revision").toInt(), 0);
    QCOMPARE(s.value("Invoiced").toInt(), 1);
    // The shipment's InvoiceDate is the clock date, while the invoice row below takes the draft's
    // ship date.
    QCOMPARE(s.value("InvoiceDate").toString(), QStringLiteral("2026-12-13"));
    QCOMPARE(s.value("Location").toString(), QStringLiteral("B"));
    QCOMPARE(s.value("ShipToCity").toString(), QStringLiteral("Fresno"));
    QCOMPARE(s.value("EnteredBy").toString(), QStringLiteral("clerk"));
    // 2 chairs at 10 make 20. The order carries no freight, misc, discount or tax here, so the
    // invoice total is also 20.
    QCOMPARE(s.value("SubTotal").toDouble(), 20.0);

    const QSqlRecord i = db::firstRow(QStringLiteral("SELECT * FROM Invoice WHERE ID = ?"), {out.invoiceId});
    QCOMPARE(i.value("Shipment").toLongLong(), out.shipmentId);
    QCOMPARE(i.value("InvoiceDate").toString(), QStringLiteral("2026-03-10"));
    // The due date is the ship date 3/10 plus the term's 30 due days: 4/9.
    QCOMPARE(i.value("DueDate").toString(), QStringLiteral("2026-04-09"));
    QCOMPARE(i.value("TermName").toString(), QStringLiteral("Net 30"));
    QCOMPARE(i.value("TermDueDays").toInt(), 30);
    QCOMPARE(i.value("TermDiscountDays").toInt(), 10);
    QCOMPARE(i.value("TermDiscount").toDouble(), 2.0);
    QCOMPARE(i.value("Revision").toInt(), 0);
    QCOMPARE(i.value("Total").toDouble(), 20.0);
    QVERIFY(out.printDocuments);
    QVERIFY(!out.downPaymentMoved);
}

// figures holds on-hand and spoken-for after the edit. editRows counts movement rows the edit
// adds, each noted "Shipment N Edit". An in-place edit adds two even when the quantity stays the
// same, while a move between locations adds four.
void tst_shipmentsave::stockRelief_data()
{
    QTest::addColumn<QString>("firstFrom");
    QTest::addColumn<int>("firstQty");
    QTest::addColumn<QString>("editFrom");
    QTest::addColumn<int>("editQty");
    QTest::addColumn<QList<qint64>>("figures"); // Quantity A, Quantity B, SpokenFor A, SpokenFor B
    QTest::addColumn<int>("editRows");
    // Worked row: the first save leaves 95 and 95 at A. The edit down to 3 returns 2 to both,
    // giving 97 and 97. B is untouched.
    QTest::newRow("lowered in place") << "A" << 5 << "A" << 3 << QList<qint64>{97, 100, 97, 100} << 2;
    QTest::newRow("to zero") << "A" << 5 << "A" << 0 << QList<qint64>{100, 100, 100, 100} << 2;
    QTest::newRow("unchanged") << "A" << 5 << "A" << 5 << QList<qint64>{95, 100, 95, 100} << 2;
    // Moving to B restores A's on-hand to 100 and takes 6 from B, giving 94. Spoken-for stays at
    // the order's location A: 100 - 6 = 94.
    QTest::newRow("moved A to B") << "A" << 5 << "B" << 6 << QList<qint64>{100, 94, 94, 100} << 4;
    QTest::newRow("moved B to A") << "B" << 4 << "A" << 4 << QList<qint64>{96, 100, 96, 100} << 4;
}

void tst_shipmentsave::stockRelief()
{
    QFETCH(QString, firstFrom);
    QFETCH(int, firstQty);
    QFETCH(QString, editFrom);
    QFETCH(int, editQty);
    QFETCH(QList<qint64>, figures);
    QFETCH(int, editRows);
    const qint32 id = ShipmentSave::save(draftFor(m_order, {{1, firstQty}}, firstFrom)).shipmentId;
    // Counted after the first save, so only the edit's rows are compared.
    const qint64 before = count(QStringLiteral("Adjustments"));
    ShipmentSave::save(editOf(id, {{1, editQty}}, editFrom));

    const QString chair = QStringLiteral("Chair");
    QCOMPARE(QList<qint64>({quantity(chair, "A"), quantity(chair, "B"), spokenFor(chair, "A"), spokenFor(chair, "B")}), figures);
    QCOMPARE(count(QStringLiteral("Adjustments")) - before, editRows);
    QCOMPARE(count(QStringLiteral("Adjustments"), QStringLiteral("Notes = ?"), {QStringLiteral("Shipment %1 Edit").arg(id)}),
        editRows);
    QCOMPARE(shipped(m_order, 1), editQty);
    // A quantity of 0 leaves no ShipmentItems row for the line.
    QCOMPARE(count(QStringLiteral("ShipmentItems"), QStringLiteral("ShipmentID = ?"), {id}), editQty ? 1 : 0);
    // The line not shipped writes nothing.
    QCOMPARE(
        count(QStringLiteral("Adjustments"), QStringLiteral("Item = ?"), {QString::number(itemId(QStringLiteral("Desk")))}), 0);
}

void tst_shipmentsave::secondSaveMovesStockOnce()
{
    const qint32 id = ShipmentSave::save(draftFor(m_order, {{1, 5}}, QStringLiteral("A"))).shipmentId;
    // The window edits it to B and saves before opening the order, then saves again when
    // order entry closes, still filled from the first opening.
    ShipmentSave::Draft edit = editOf(id, {{1, 6}}, QStringLiteral("B"));
    ShipmentSave::save(edit);
    // The second save claims the stored quantities as already saved and still carries the revision
    // read before the first edit.
    for (auto &l : edit.lines)
        l.savedQty = l.qty;
    ShipmentSave::save(edit);
    const QString chair = QStringLiteral("Chair");
    // A back at 100 and B at 94 show the move applied once. Applying it twice would have taken B
    // to 88.
    QCOMPARE(quantity(chair, "A"), 100);
    QCOMPARE(quantity(chair, "B"), 94);
    QCOMPARE(spokenFor(chair, "A"), 94);
    QCOMPARE(shipped(m_order, 1), 6);
}

void tst_shipmentsave::editRewritesInPlace()
{
    ShipmentSave::Draft first = draftFor(m_order, {{1, 5}, {2, 2}});
    first.memo = QStringLiteral("Fragile");
    first.trackNumber = QStringLiteral("TRK1");
    const ShipmentSave::Outcome a = ShipmentSave::save(first);

    // Emptied optional boxes keep the stored texts; the invoice memo follows the box.
    ShipmentSave::Draft edit = editOf(a.shipmentId, {{1, 3}, {2, 0}}, QStringLiteral("A"));
    const ShipmentSave::Outcome b = ShipmentSave::save(edit);
    // The edit reuses the shipment and invoice IDs, and no second invoice row appears.
    QCOMPARE(b.shipmentId, a.shipmentId);
    QCOMPARE(b.invoiceId, a.invoiceId);
    QCOMPARE(count(QStringLiteral("Invoice")), 1);
    QCOMPARE(
        value(QStringLiteral("SELECT Qty FROM ShipmentItems WHERE ShipmentID = ? AND OrderLineItem = 1"), {a.shipmentId}).toInt(),
        3);
    QCOMPARE(count(QStringLiteral("ShipmentItems"), QStringLiteral("OrderLineItem = 2")), 0);
    QCOMPARE(shipped(m_order, 1), 3);
    QCOMPARE(shipped(m_order, 2), 0);
    QCOMPARE(value(QStringLiteral("SELECT Memo FROM Shipment")).toString(), QStringLiteral("Fragile"));
    QCOMPARE(value(QStringLiteral("SELECT TrackNumber FROM Shipment")).toString(), QStringLiteral("TRK1"));
    QCOMPARE(value(QStringLiteral("SELECT MemoField FROM Invoice")).toString(), QString());
    QCOMPARE(value(QStringLiteral("SELECT Revision FROM Shipment")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT Revision FROM Invoice")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT TermName FROM Invoice")).toString(), QStringLiteral("Net 30"));

    // editOf reads the stored revision 1 here, so this edit is current and raises the invoice to
    // revision 2.
    ShipmentSave::save(editOf(a.shipmentId, {{1, 3}}, QStringLiteral("A")));
    QCOMPARE(value(QStringLiteral("SELECT Revision FROM Invoice")).toInt(), 2);
}

void tst_shipmentsave::reversal()
{
    ShipmentSave::Draft first = draftFor(m_order, {{1, 5}, {2, 3}});
    first.freight = Money::fromDouble(12.5);
    const ShipmentSave::Outcome a = ShipmentSave::save(first);
    // The revision is forced to 4 so the reversal's revision can be told apart from a fresh
    // shipment's 0.
    db::exec(QStringLiteral("UPDATE Shipment SET Revision = 4 WHERE ID = ?"), {a.shipmentId});
    // The original's total, kept to show the reversal writes a new shipment and leaves the
    // original row alone.
    const QString reversedRow = db::firstRow(QStringLiteral("SELECT * FROM Shipment WHERE ID = ?"), {a.shipmentId})
                                    .value("Total")
                                    .toString();

    // As Reverse leaves the window: no number, negated figures, the opened revision.
    ShipmentSave::Draft r = draftFor(m_order, {{1, -5}, {2, -3}});
    r.freight = Money::fromDouble(-12.5);
    r.openedRevision = 4;
    const ShipmentSave::Outcome b = ShipmentSave::save(r);

    QVERIFY(b.shipmentId != a.shipmentId);
    QVERIFY(b.invoiceId != a.invoiceId);
    QCOMPARE(shipped(m_order, 1), 0);
    QCOMPARE(shipped(m_order, 2), 0);
    // With every line netted to zero, stock returns to the starting 100 and the status falls back
    // to Open.
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), 100);
    QCOMPARE(spokenFor(QStringLiteral("Desk"), QStringLiteral("A")), 100);
    // The new shipment takes the opened revision plus one: 4 gives 5.
    QCOMPARE(value(QStringLiteral("SELECT Revision FROM Shipment WHERE ID = ?"), {b.shipmentId}).toInt(), 5);
    // -(5×10 + 3×20) - 12.5 = -122.5.
    QCOMPARE(value(QStringLiteral("SELECT Total FROM Invoice WHERE ID = ?"), {b.invoiceId}).toDouble(), -122.5);
    QCOMPARE(value(QStringLiteral("SELECT Freight FROM Shipment WHERE ID = ?"), {b.shipmentId}).toDouble(), -12.5);
    QCOMPARE(value(QStringLiteral("SELECT SUM(Qty) FROM ShipmentItems WHERE ShipmentID = ?"), {b.shipmentId}).toInt(), -8);
    QCOMPARE(db::firstRow(QStringLiteral("SELECT * FROM Shipment WHERE ID = ?"), {a.shipmentId}).value("Total").toString(),
        reversedRow);
    QCOMPARE(value(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {m_order}).toString(), QStringLiteral("Open"));
}

void tst_shipmentsave::sameItemOnTwoLines()
{
    // A third line repeats Chair: 4 at 10. Quantities must stay per order line, not be pooled per
    // item.
    addLine(m_order, 3, QStringLiteral("Chair"), 4, 10);
    const qint32 id = ShipmentSave::save(draftFor(m_order, {{1, 2}, {3, 4}})).shipmentId;
    QCOMPARE(shipped(m_order, 1), 2);
    QCOMPARE(shipped(m_order, 3), 4);
    const auto stored = Shipments::storedBilling(id)->lines;
    QCOMPARE(stored.at(1).billed.qty, 2);
    QCOMPARE(stored.at(3).billed.qty, 4);
    ShipmentSave::save(editOf(id, {{1, 2}, {3, 1}}, QStringLiteral("A")));
    QCOMPARE(shipped(m_order, 1), 2);
    QCOMPARE(shipped(m_order, 3), 1);
}

void tst_shipmentsave::terms_data()
{
    QTest::addColumn<QString>("orderTerms");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dueDays");
    QTest::addColumn<QString>("dueDate");
    // A term chosen on the window overrides the order's: 3/10 plus 10 days is 3/20.
    QTest::newRow("chosen wins") << "Net 30"
                                 << "Net 10"
                                 << "Net 10" << 10 << "2026-03-20";
    QTest::newRow("order's when none chosen") << "Net 30"
                                              << ""
                                              << "Net 30" << 30 << "2026-04-09";
    // A term name with no matching term row is still written, with 0 due days, so the due date
    // equals the ship date.
    QTest::newRow("no term row") << "Gone Term"
                                 << ""
                                 << "Gone Term" << 0 << "2026-03-10";
    QTest::newRow("no terms at all") << ""
                                     << ""
                                     << "" << 0 << "2026-03-10";
}

void tst_shipmentsave::terms()
{
    QFETCH(QString, orderTerms);
    QFETCH(QString, chosen);
    // No WHERE clause: this sets every order's terms, and the fixture holds one order.
    db::exec(QStringLiteral("UPDATE Orders SET Terms = ?"), {orderTerms});
    ShipmentSave::Draft d = draftFor(m_order, {{1, 1}});
    d.terms = chosen;
    ShipmentSave::save(d);
    const QSqlRecord i = db::firstRow(QStringLiteral("SELECT * FROM Invoice"));
    QTEST(i.value("TermName").toString(), "name");
    QTEST(i.value("TermDueDays").toInt(), "dueDays");
    QTEST(i.value("DueDate").toString(), "dueDate");
}

void tst_shipmentsave::downPayments()
{
    // Two open down payments, 50 by check and 70 by Visa.
    addDownPayment(m_order, 50, QStringLiteral("Check"), QStringLiteral("1001"));
    addDownPayment(m_order, 70, QStringLiteral("Visa"), QString());
    ShipmentSave::Draft d = draftFor(m_order, {{1, 1}});
    d.saveBeforeOrder = true;
    // With saveBeforeOrder, this save moves the 50 and leaves the 70 open.
    const ShipmentSave::Outcome a = ShipmentSave::save(d);
    QVERIFY(a.downPaymentMoved);
    QVERIFY(a.printDocuments); // a moved down payment prints whatever the window holds
    const QSqlRecord p = db::firstRow(QStringLiteral("SELECT * FROM Payments"));
    QCOMPARE(p.value("Invoice").toLongLong(), a.invoiceId);
    QCOMPARE(p.value("Amount").toDouble(), 50.0);
    QCOMPARE(p.value("Adjustment").toDouble(), 0.0);
    QCOMPARE(p.value("Method").toString(), QStringLiteral("Check"));
    QCOMPARE(p.value("CheckNum").toString(), QStringLiteral("1001"));
    // The payment's entry date is the draft's ship date, not the clock date.
    QCOMPARE(p.value("EntryDate").toString(), QStringLiteral("2026-03-10"));
    QCOMPARE(p.value("Customer").toString(), QStringLiteral("Acme"));
    QCOMPARE(p.value("EnteredBy").toString(), QStringLiteral("clerk"));
    QCOMPARE(count(QStringLiteral("SODownPayment"), QStringLiteral("MovedToPayment = 0")), 1);
    QCOMPARE(value(QStringLiteral("SELECT Amount FROM SODownPayment WHERE MovedToPayment = 0")).toDouble(), 70.0);

    // A save without saveBeforeOrder moves the remaining 70 to its own invoice.
    const ShipmentSave::Outcome b = ShipmentSave::save(draftFor(m_order, {{1, 1}}));
    QVERIFY(b.downPaymentMoved);
    QCOMPARE(
        count(QStringLiteral("Payments"), QStringLiteral("Invoice = ? AND Amount = 70 AND Method = 'Visa'"), {b.invoiceId}), 1);
    ShipmentSave::Draft c = draftFor(m_order, {{1, 1}});
    c.saveBeforeOrder = true;
    // With nothing left to move, a saveBeforeOrder save neither moves a payment nor asks to print.
    const ShipmentSave::Outcome none = ShipmentSave::save(c);
    QVERIFY(!none.downPaymentMoved);
    QVERIFY(!none.printDocuments);
}

void tst_shipmentsave::openCredits_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<double>("total");
    QTest::addColumn<QVariant>("paid");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("credit");
    // A credit needs payments above another invoice's total: 100 against 99.99. Exactly 100 is
    // none, and a negative total with no payments is none either.
    QTest::newRow("paid beyond total") << "Acme" << 99.99 << QVariant(100.00) << false << true;
    QTest::newRow("paid exactly") << "Acme" << 100.0 << QVariant(100.00) << false << false;
    QTest::newRow("no payments") << "Acme" << -5.0 << QVariant() << false << false;
    // The shipment's own invoice never counts, even paid 100 on a total of 20.
    QTest::newRow("own invoice") << "Acme" << 0.0 << QVariant(100.00) << true << false;
    QTest::newRow("other customer") << "Zed's" << 99.99 << QVariant(100.00) << false << false;
}

void tst_shipmentsave::openCredits()
{
    QFETCH(QString, customer);
    QFETCH(double, total);
    QFETCH(QVariant, paid);
    QFETCH(bool, own);
    const qint32 id = ShipmentSave::save(draftFor(m_order, {{1, 1}})).shipmentId;
    qint64 invoice = 0;
    if (own) {
        invoice = value(QStringLiteral("SELECT ID FROM Invoice WHERE Shipment = ?"), {id}).toLongLong();
    } else {
        // A separate invoice tied to shipment 999, with the row's customer and total.
        invoice = db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Invoice (Shipment, Customer, Total) VALUES (999, ?, ?)"), {customer, total}));
    }
    if (paid.isValid())
        db::exec(QStringLiteral("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES (?, ?, ?, 0)"),
            {invoice, customer, paid});
    // The direct query and the Outcome of an edit save must agree for every row.
    QTEST(ShipmentSave::hasOpenCredits(QStringLiteral("Acme"), id), "credit");
    QTEST(ShipmentSave::save(editOf(id, {{1, 1}}, QStringLiteral("A"))).openCredits, "credit");
}

void tst_shipmentsave::failedInvoiceWriteStoresNothing()
{
    // This down payment and the scan row exist before the first save. That save moves the 50 but
    // takes no scan rows, so the row is still there for the edit.
    addDownPayment(m_order, 50);
    addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/1/2026"), 1, 2);
    const qint32 id = ShipmentSave::save(draftFor(m_order, {{1, 1}})).shipmentId;
    // A second down payment, which the failing edit would move.
    addDownPayment(m_order, 60);
    // Both writes fail, so neither the edit, which updates its invoice, nor the new save, which
    // inserts one, can write it.
    fx::failStatements(QStringLiteral("Invoice"), QStringLiteral("UPDATE"), QStringLiteral("forced"));
    fx::failStatements(QStringLiteral("Invoice"), QStringLiteral("INSERT"), QStringLiteral("forced"));
    const QString before = snapshot();

    // The edit would change the quantity and location, move the 60 and delete the scan row. The
    // snapshot shows none of it stays.
    ShipmentSave::Draft edit = editOf(id, {{1, 4}}, QStringLiteral("B"));
    for (const ScannedShipments::Row &r : ScannedShipments::rows(m_order, QStringLiteral("12/1/2026")))
        edit.scanRows.push_back(r.loaded);
    QVERIFY_THROWS_EXCEPTION(db::Error, ShipmentSave::save(edit));
    QCOMPARE(snapshot(), before);
    QVERIFY_THROWS_EXCEPTION(db::Error, ShipmentSave::save(draftFor(m_order, {{2, 1}})));
    QCOMPARE(snapshot(), before);
}

// A row of the second line refused where the lines, their shipped quantities, the stock or the
// movement rows are written (on a server in one statement with the first line's), or the second
// line's name refused before it is written: nothing of the save stays.
void tst_shipmentsave::lineWriteFailingPartWayStoresNothing_data()
{
    // Each row names a table, event and condition that refuse only the second line's write. An
    // empty table stands for the over-long name case.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("when");
    QTest::newRow("shipment line") << "ShipmentItems"
                                   << "INSERT"
                                   << "NEW.OrderLineItem = 2";
    QTest::newRow("shipped quantity") << "OrderItems"
                                      << "UPDATE"
                                      << "NEW.ItemNumber = 2";
    QTest::newRow("stock row") << "ItemLocation"
                               << "UPDATE"
                               << "NEW.SpokenFor < OLD.SpokenFor AND NEW.Item = %desk";
    QTest::newRow("movement row") << "Adjustments"
                                  << "INSERT"
                                  << "NEW.AdjAcFor = -3";
    QTest::newRow("name too long") << ""
                                   << ""
                                   << "";
}

void tst_shipmentsave::lineWriteFailingPartWayStoresNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(QString, when);
    ShipmentSave::Draft d = draftFor(m_order, {{1, 2}, {2, 3}});
    if (table.isEmpty())
        d.lines.back().itemName = QString(db::textWidth(QStringLiteral("ShipmentItems"), QStringLiteral("ItemName")) + 1, QLatin1Char('x'));
    else
        fx::failStatements(table, event, QStringLiteral("forced"),
            QString(when).replace(QLatin1String("%desk"),
                value(QStringLiteral("SELECT ID FROM Item WHERE Name = 'Desk'")).toString()));
    const QString before = snapshot();
    if (table.isEmpty())
        QVERIFY_THROWS_EXCEPTION(db::TextTooLong, ShipmentSave::save(d));
    else
        QVERIFY_THROWS_EXCEPTION(db::Error, ShipmentSave::save(d));
    QCOMPARE(snapshot(), before);
}

void tst_shipmentsave::largeOrderNumber()
{
    OrderRow orderDef;
    // 40000 lies beyond a signed 16-bit integer's range. The test shows the ID comes back
    // unchanged in every place it is stored.
    orderDef.id = 40000;
    orderDef.reference = QStringLiteral("BIG");
    const qint64 big = addOrder(orderDef);
    QCOMPARE(big, 40000);
    addLine(big, 1, QStringLiteral("Desk"), 3, 10);
    const ShipmentSave::Outcome out = ShipmentSave::save(draftFor(big, {{1, 3}}));
    QCOMPARE(shipped(big, 1), 3);
    QCOMPARE(value(QStringLiteral("SELECT OrderID FROM Invoice WHERE ID = ?"), {out.invoiceId}).toLongLong(), 40000);
    // 3 of 3 desks shipped gives "Fully Shipped".
    QCOMPARE(value(QStringLiteral("SELECT Status FROM Orders WHERE ID = 40000")).toString(), QStringLiteral("Fully Shipped"));
    QCOMPARE(Shipments::shipment(out.shipmentId)->orderId, 40000);
}

// The save deletes exactly the scanned rows it loaded: another batch, a row no line took and a
// row a scanner stored after the load stay for a later load; rows another save took first
// refuse the save, which stores nothing.
void tst_shipmentsave::scanRowsDeletedAsLoaded()
{
    const QString day = QStringLiteral("12/1/2026");
    // Arguments are order, customer, scan day, order line and quantity shipped.
    addScanRow(m_order, QStringLiteral("Acme"), day, 1, 2);
    addScanRow(m_order, QStringLiteral("Acme"), day, 2, 1);
    addScanRow(m_order, QStringLiteral("Acme"), day, 9, 1);
    addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/2/2026"), 1, 5);
    std::vector<db::LoadedRow> loaded;
    // The load skips the line-9 row, which matches no line in this draft.
    for (const ScannedShipments::Row &r : ScannedShipments::rows(m_order, day))
        if (r.lineNumber != 9)
            loaded.push_back(r.loaded);
    // Stored after the load, so it is not among the loaded rows the save deletes.
    addScanRow(m_order, QStringLiteral("Acme"), day, 1, 3);
    ShipmentSave::Draft d = draftFor(m_order, {{1, 2}, {2, 1}});
    d.scanRows = loaded;
    ShipmentSave::save(d);
    QStringList left;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ShipDate, OrderItemNumber, Shipped FROM ShipmentItemsBC "
                                                       "ORDER BY ShipDate, OrderItemNumber, Shipped")))
        left << QStringLiteral("%1 %2 %3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
    // What remains is the row stored after the load, the line-9 row and the other day's row.
    QCOMPARE(left, (QStringList{"12/1/2026 1 3", "12/1/2026 9 1", "12/2/2026 1 5"}));

    const QString before = snapshot();
    // The same loaded rows, already deleted by the first save, make this save a Refusal.
    ShipmentSave::Draft again = draftFor(m_order, {{1, 2}, {2, 1}});
    again.scanRows = loaded;
    QVERIFY_THROWS_EXCEPTION(Refusal, ShipmentSave::save(again));
    QCOMPARE(snapshot(), before);
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(tst_shipmentsave)
#include "tst_shipmentsave.moc"
