// Purchase Order Entry at two workstations on one purchase order: the later save is refused and
// stores nothing, so every unit is received, posted and put on the receipt history once.
#include "PurchaseOrderFixture.h"

#include "purchasing/core/Vendors.h"

class tst_purchaseorderconcurrency : public PurchaseOrderFixture {
    Q_OBJECT

    // One workstation's Purchase Order Entry on a stored purchase order.
    W *openWindow(qint32 po)
    {
        auto *w = new W;
        w->setObjectName(QStringLiteral("frmPurchaseOrderEntry"));
        m_db->mdi()->addChild(w);
        w->OpenPurchaseOrder(po);
        return w;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { setUp(); }
    void cleanup()
    {
        m_db->closeWindows();
        tearDown();
    }

    // 10 ordered and 3 received; A receives up to 5 (typed, or scanned), B up to 4.
    void twoWindowsReceiving_data()
    {
        QTest::addColumn<bool>("scanned");
        QTest::newRow("typed") << false;
        QTest::newRow("scanned") << true;
    }
    void twoWindowsReceiving()
    {
        QFETCH(bool, scanned);
        const qint32 po = store({{QStringLiteral("Chair"), 10, 3}});
        W *a = openWindow(po);
        W *b = openWindow(po);
        if (scanned) {
            db::exec(QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (?, 1, ?, 2)"),
                {po, m_item.value(QStringLiteral("Chair"))});
            a->btnLoadBC->click();
            b->btnLoadBC->click();
            QCOMPARE(cell(b, 1, W::ColReceived), QStringLiteral("5"));
        } else {
            QVERIFY(typeReceived(a, 1, QStringLiteral("5")));
            QVERIFY(typeReceived(b, 1, QStringLiteral("4")));
        }
        fx::ScriptedMessages msgs;
        save(a, msgs);
        QVERIFY(!msgs.pendingExpectations());
        msgs.expect(Answer::No, {}, kLandedTitle);
        msgs.expect(Answer::OK,
            QStringLiteral("This purchase order was changed at another workstation after you opened it. Open it again to see "
                           "the changes; nothing was saved."),
            QStringLiteral("Purchase Order Changed"));
        b->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(isOpen());

        QCOMPARE(value(QStringLiteral("SELECT Received FROM PurchaseOrderItems WHERE PO = ?"), {po}).toInt(), 5);
        QCOMPARE(value(QStringLiteral("SELECT SUM(Received) FROM PurchaseOrderReceiptHistory WHERE PO = ?"), {po}).toInt(), 2);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 5);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 5);
        QCOMPARE(count(QStringLiteral("PurchaseOrderItemsBC")), 0);

        // Opened again, it receives on top of what is stored.
        W *again = openWindow(po);
        QVERIFY(typeReceived(again, 1, QStringLiteral("9")));
        save(again, msgs);
        QCOMPARE(value(QStringLiteral("SELECT Received FROM PurchaseOrderItems WHERE PO = ?"), {po}).toInt(), 9);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 9);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 1);
    }

    // A purchase order renamed with its vendor is one the open window would write back.
    void vendorRenamedMeanwhile()
    {
        const qint32 po = store({{QStringLiteral("Desk"), 4, 0}});
        W *w = openWindow(po);
        Vendors::rename(QStringLiteral("Acme"), QStringLiteral("Acme Supply"));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::No, {}, kLandedTitle);
        msgs.expect(Answer::OK, {}, QStringLiteral("Purchase Order Changed"));
        w->txtMemo->setText(QStringLiteral("Rush"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(value(QStringLiteral("SELECT Vendor FROM PurchaseOrder WHERE PO = ?"), {po}).toString(),
            QStringLiteral("Acme Supply"));
    }
};

QTEST_MAIN(tst_purchaseorderconcurrency)
#include "tst_purchaseorderconcurrency.moc"
