// Shipment Entry at two workstations at once: what is left to ship is counted from what is
// stored when the save writes, an edit or a reversal of a shipment that another save changed is
// refused, and a scanned batch is shipped once.
#include "Fakes.h"
#include "Fixture.h"
#include "ShipmentWindows.h"
#include "ShippingData.h"

#include "db/Database.h"
#include "platform/Grid.h"
#include "shell/MDI.h"
#include "shipping/frmShipmentEntry.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace shipping;
using Msg::Answer;

// Each test opens two Shipment Entry windows on one database as two workstations, saves them in
// turn and checks the stored quantities, stock and messages.
class tst_shipmentconcurrency : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Reset in cleanup after the windows close and before the database.
    std::unique_ptr<fx::FakeNeighbours> m_fakes;
    // The order built in init. Its lines ship 15, 6 and 11 in full, as shipAllInTwoWindows shows.
    qint64 m_order = 0;

    // One workstation's Shipment Entry.
    frmShipmentEntry *openWindow() { return fx::openShipmentEntry(*m_db); }
    frmShipmentEntry *openOnOrder() { return fx::openShipmentOnOrder(*m_db, QStringLiteral("Acme"), m_order); }
    frmShipmentEntry *openStored(qint32 shipment) { return fx::openStoredShipment(*m_db, shipment); }
    static void type(frmShipmentEntry *w, int row, const QString &text) { QVERIFY(fx::typeThisShipment(w, row, text)); }
    QStringList shippedByLine() const
    {
        // Each line's stored Shipped, in item order, as text.
        return db::column(QStringLiteral("SELECT Shipped FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber"), {m_order});
    }
    // Each line's Shipped against what its shipments hold.
    void shippedMatchesShipments() const
    {
        // Sums each line's shipment quantities. COALESCE makes a line with no shipments read "0"
        // to match its Shipped.
        const QStringList fromShipments = db::column(QStringLiteral(
            "SELECT (SELECT COALESCE(SUM(si.Qty), 0) FROM ShipmentItems si WHERE si.OrderID = oi.OrderID AND "
            "si.OrderLineItem = oi.ItemNumber) FROM OrderItems oi WHERE oi.OrderID = ? ORDER BY oi.ItemNumber"),
            {m_order});
        QCOMPARE(shippedByLine(), fromShipments);
    }

private slots:
    void initTestCase() { fx::initTestCase(QDate(2026, 12, 13)); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        addBasics();
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
        m_order = addOrder();
        addLine(m_order, 1, QStringLiteral("Chair"), 15, 10);
        addLine(m_order, 2, QStringLiteral("Desk"), 6, 20);
        addLine(m_order, 3, QStringLiteral("Chair"), 11, 10);
    }
    void cleanup()
    {
        // The windows close before the fakes and the database they use are reset.
        m_db->closeWindows();
        m_fakes.reset();
        m_db.reset();
    }

    // Ship All in two windows: the second save finds nothing left and stores nothing.
    void shipAllInTwoWindows()
    {
        frmShipmentEntry *a = openOnOrder();
        frmShipmentEntry *b = openOnOrder();
        a->btnShipAll->click();
        b->btnShipAll->click();
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        a->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        b->btnSave->click();
        // Only the second save complains; the first saves silently.
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen().front().title, QStringLiteral("Excess Quantity Shipped"));
        QVERIFY(msgs.seen().front().text.startsWith(QStringLiteral("Quantity Shipped cannot be greater than Quantity Ordered.")));
        QVERIFY2(msgs.seen().front().text.contains(QStringLiteral("Chair (line 1)")), qPrintable(msgs.seen().front().text));
        // The window keeps the quantities the user saw.
        QCOMPARE(b->vsfgItems->textMatrix(2, frmShipmentEntry::ColThisShipment), QStringLiteral("6"));

        // Shipped once, not doubled: one shipment and one invoice.
        QCOMPARE(shippedByLine(), (QStringList{"15", "6", "11"}));
        shippedMatchesShipments();
        QCOMPARE(count(QStringLiteral("Shipment")), 1);
        QCOMPARE(count(QStringLiteral("Invoice")), 1);
        // Stock of Chair at "A" drops by 26 only once. Desk's spoken-for count drops by its 6 only
        // once.
        QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), 100 - 26);
        QCOMPARE(spokenFor(QStringLiteral("Desk"), QStringLiteral("A")), 100 - 6);
    }

    // A partial shipment saved in between still leaves room: the second save ships what it
    // shows, no more, no less.
    void secondShipmentWithinWhatIsLeft()
    {
        frmShipmentEntry *a = openOnOrder();
        frmShipmentEntry *b = openOnOrder();
        type(a, 1, QStringLiteral("5"));
        type(b, 1, QStringLiteral("10"));
        type(b, 2, QStringLiteral("6"));
        fx::ScriptedMessages msgs;
        a->btnSave->click();
        b->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(shippedByLine(), (QStringList{"15", "6", "0"}));
        shippedMatchesShipments();
    }

    // Two windows on one stored shipment, the first edits it; the second's edit or reversal is
    // refused and leaves everything as the first save stored it.
    void twoWindowsOnOneShipment_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::newRow("edit") << false;
        QTest::newRow("reverse") << true;
    }
    void twoWindowsOnOneShipment()
    {
        QFETCH(bool, reverse);
        frmShipmentEntry *first = openOnOrder();
        // The first window stores one shipment of everything, and both later windows open it.
        first->btnShipAll->click();
        first->btnSave->click();
        const qint32 shipment = qint32(value(QStringLiteral("SELECT MAX(ID) FROM Shipment")).toLongLong());

        frmShipmentEntry *a = openStored(shipment);
        frmShipmentEntry *b = openStored(shipment);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"));
        a->btnEdit->click();
        type(a, 1, QStringLiteral("0"));
        if (reverse) {
            msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Reverse this shipment?"));
            b->btnReverse->click();
        } else {
            msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"));
            b->btnEdit->click();
            type(b, 2, QStringLiteral("0"));
        }
        a->btnSave->click();
        msgs.expect(Answer::OK,
            QStringLiteral("This shipment was changed at another workstation after you opened it. Open it again to see the "
                           "changes; nothing was saved."),
            QStringLiteral("Shipment Changed"));
        // Window b's save finds the shipment changed since it was opened, and refuses.
        b->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());

        QCOMPARE(shippedByLine(), (QStringList{"0", "6", "11"}));
        shippedMatchesShipments();
        QCOMPARE(count(QStringLiteral("Shipment")), 1);
        QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), 100 - 11);
        QCOMPARE(spokenFor(QStringLiteral("Chair"), QStringLiteral("A")), 100 - 11);
    }

    // A scanned shipment loaded into two windows is shipped once.
    void scannedShipmentLoadedTwice()
    {
        addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("2026-12-12"), 2, 3);
        const ScannedShipments::Batch batch = ScannedShipments::batches().front();
        frmShipmentEntry *a = openOnOrder();
        frmShipmentEntry *b = openOnOrder();
        // Both windows load the same scanned batch.
        for (frmShipmentEntry *w : {a, b}) {
            w->LoadBCShip(batch);
            w->SetBCShipLoaded(batch);
        }
        fx::ScriptedMessages msgs;
        a->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        msgs.expect(Answer::OK,
            QStringLiteral("This scanned shipment was saved at another workstation after you loaded it; nothing was saved."),
            QStringLiteral("Scanned Shipment Saved"));
        // The second save of that batch is refused.
        b->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(shippedByLine(), (QStringList{"0", "3", "0"}));
        QCOMPARE(count(QStringLiteral("Shipment")), 1);
    }
};

QTEST_MAIN(tst_shipmentconcurrency)
#include "tst_shipmentconcurrency.moc"
