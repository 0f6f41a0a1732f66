// What the purchase order entry save stores, posts and prints: receipts, stock figures,
// location changes, voids, a received line edited, scanned receipts and landed cost.
#include "PurchaseOrderFixture.h"

class tst_purchaseordersave : public PurchaseOrderFixture {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before the first test; the fixture's own version does the
    // one-time setup that setUp and tearDown build on.
    void initTestCase() { fx::initTestCase(); }
    // QtTest calls init before every test function and cleanup after it, so each test starts from
    // the state setUp builds, and leaves nothing behind for the next test.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // ---------------------------------------------------------------- the save

    void saveNewPurchaseOrder()
    {
        // The message script is made before the window, so it covers every message box the save
        // can show. Nothing is scripted here, so the check at the end only passes if no expected
        // answer is left unused.
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        // typeReceived reports whether the typed value was taken, so a rejected entry fails here
        // instead of showing up later as a wrong stored figure.
        QVERIFY(typeReceived(w, 1, QStringLiteral("4")));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(!isOpen());
        // MAX(PO) picks up the number this save assigned. Requiring it to be above zero proves the
        // new order was given a number at all.
        const qint32 po = value(QStringLiteral("SELECT MAX(PO) FROM PurchaseOrder")).toInt();
        QVERIFY(po > 0);
        const QSqlRecord h = db::firstRow(QStringLiteral("SELECT * FROM PurchaseOrder WHERE PO = ?"), {po});
        QCOMPARE(h.value("Status").toString(), QStringLiteral("Open"));
        QCOMPARE(h.value("Vendor").toString(), QStringLiteral("Acme"));
        QCOMPARE(h.value("EntryDate").toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(h.value("PODate").toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(h.value("EnteredBy").toString(), QStringLiteral("tester"));
        // No ETA was typed, and the header stores the text "0" for it.
        QCOMPARE(h.value("ETA").toString(), QStringLiteral("0"));
        QCOMPARE(h.value("Freight").toDouble(), 0.0);
        QCOMPARE(h.value("Misc").toDouble(), 0.0);
        // The subtotal is priced on the ordered quantity, not the received one. The line's
        // PriceExt of 25 for 10 ordered chairs means 2.5 each.
        QCOMPARE(h.value("SubTotal").toDouble(), 25.0);
        QCOMPARE(h.value("ShipToLocation").toString(), QStringLiteral("Main"));
        QCOMPARE(h.value("ShipToAddress2").toString(), QStringLiteral("Suite 5"));
        // Ten chairs give 10 total cubes, i.e. one cube per chair on the stored line.
        QCOMPARE(h.value("TotalCubes").toDouble(), 10.0);
        const QSqlRecord l = db::firstRow(QStringLiteral("SELECT * FROM PurchaseOrderItems WHERE PO = ?"), {po});
        QCOMPARE(l.value("ItemNumber").toInt(), 1);
        QCOMPARE(l.value("Quantity").toInt(), 10);
        QCOMPARE(l.value("Received").toInt(), 4);
        QCOMPARE(l.value("PriceExt").toDouble(), 25.0);
        // The first receipt of the order on the fixed date is numbered PODateCount 1 and holds the
        // 4 units typed as received.
        QCOMPARE(value(QStringLiteral("SELECT Received FROM PurchaseOrderReceiptHistory WHERE PO = ? AND PODateCount = 1 "
                                      "AND ReceiptDate = '2026-12-13'"),
                     {po})
                     .toInt(),
            4);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 4);
        // Of the 10 chairs ordered, 4 went into stock and the remaining 10 - 4 = 6 are posted as
        // on order.
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 6);
        const QString entry = QStringLiteral("Purchase Order %1 Entry").arg(po);
        // Each move reads as "quantity change / on-order change at location: reason". The receipt
        // raised stock by 4 and the order raised on-order by 6, both tagged as the entry of this
        // purchase order.
        QCOMPARE(moves(QStringLiteral("Chair")),
            (QStringList{QStringLiteral("4/- at Main: ") + entry, QStringLiteral("-/6 at Main: ") + entry}));
        QCOMPARE(value(QStringLiteral("SELECT AdjBy FROM Adjustments")).toString(), QStringLiteral("tester"));
        // The receipt is printed before the purchase order, each once and straight to print.
        QCOMPARE(m_fakes->reports.calls, (QStringList{QStringLiteral("PrintPOReceipt(%1, 2026-12-13, 1, PrintNow)").arg(po),
                                             QStringLiteral("PrintPurchaseOrder(%1, 1, PrintNow, false)").arg(po)}));
    }

    // The report procedures themselves: the receipt of this save, then the purchase order
    // with the status the save stored.
    void savePrintsTheDocuments()
    {
        m_fakes.reset();
        // The recorder collects every report run with its document, mode and copy count, so the
        // printed element texts can be checked below.
        fx::ReportRecorder rec;
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("2"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("10")));
        QVERIFY(typeReceived(w, 2, QStringLiteral("2")));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        // One run is the receipt of this save and the other is the purchase order, in that order.
        QCOMPARE(rec.runs.size(), 2);
        auto texts = [&](int run, const char *element) { return fx::itemTexts(*rec.runs.at(run).doc, QLatin1String(element)); };
        for (const auto &run : rec.runs) {
            QCOMPARE(run.mode, ReportMode::PrintNow);
            QCOMPARE(run.copies, 1);
        }
        // The receipt document carries the receipt number 1 of this order on this date.
        QCOMPARE(texts(0, "PODateCount"), QStringList{QStringLiteral("1")});
        // The date is stored as 2026-12-13 but printed in month/day/year form.
        QCOMPARE(texts(0, "ReceiptDate"), QStringList{QStringLiteral("12/13/2026")});
        QCOMPARE(texts(0, "ItemName"), (QStringList{"Chair", "Desk"}));
        // Every line is fully received (10 of 10 and 2 of 2), and the printed purchase order shows
        // the Closed status the save stored.
        QCOMPARE(texts(1, "Status"), QStringList{QStringLiteral("Closed")});
        QCOMPARE(texts(1, "ItemName"), (QStringList{"Chair", "Desk"}));
    }

    // Received lowered after the price changed: the receipt takes the units back at the price
    // they came in at, and prints that value.
    void takeBackPrintedAtThePriceItCameInAt()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        // The line is stored at a price of 40 each, with 4 of 10 received.
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"), QStringLiteral("40"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("4")));
        save(w, msgs);
        const qint32 po = value(QStringLiteral("SELECT MAX(PO) FROM PurchaseOrder")).toInt();
        m_fakes.reset();
        // The recorder is made after the first save, so its two runs come from the second save
        // only.
        fx::ReportRecorder rec;
        w = openStored(po);
        // Choosing row 1 loads that line into the edit fields. btnInsert then writes the new price
        // of 50 back to the same line.
        w->vsfgItems->setRow(1);
        w->txtPriceEach->setText(QStringLiteral("50"));
        w->btnInsert->click();
        // Received drops from 4 to 1, so this save takes back 3 units.
        QVERIFY(typeReceived(w, 1, QStringLiteral("1")));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(rec.runs.size(), 2);
        auto texts = [&](const char *element) { return fx::itemTexts(*rec.runs.at(0).doc, QLatin1String(element)); };
        QCOMPARE(texts("Received"), QStringList{QStringLiteral("-3")});
        QCOMPARE(texts("PriceEach"), QStringList{QStringLiteral("$40.00")});
        // The 3 units are taken back at the 40 they were received at, not the new 50: -3 × 40 =
        // -120.
        QCOMPARE(texts("PriceExt"), QStringList{QStringLiteral("-$120.00")});
    }

    // Each row names the one thing saveRefusals breaks (the refusal key), plus the exact text and
    // title of the message the save must show for it.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Location, lines and vendor all fail with this one shared message.
        const QString required = QStringLiteral("Vendor Name, Location, and Line Items are required.");
        QTest::newRow("permission") << "permission"
                                    << "You do not have permission to save this record."
                                    << "Invalid Permission";
        QTest::newRow("no location") << "location" << required << "Required Fields";
        QTest::newRow("no lines") << "lines" << required << "Required Fields";
        QTest::newRow("add new vendor") << "vendor" << required << "Required Fields";
        QTest::newRow("freight") << "freight"
                                 << "Freight must be a number."
                                 << "Invalid Input";
        QTest::newRow("misc") << "misc"
                              << "Miscellaneous must be a number."
                              << "Invalid Input";
    }
    void saveRefusals()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // The clerk is logged in with only the Vendor Entry right listed, which the save rejects
        // as lacking permission.
        if (refusal == QLatin1String("permission"))
            fx::loginAs(QStringLiteral("Clerk"), {QStringLiteral("Vendor Entry")}, QStringLiteral("clerk"));
        fx::ScriptedMessages msgs;
        // For the location case the order is opened with an empty location. Every other case uses
        // Main.
        W *w = newOrder(QStringLiteral("Acme"), refusal == QLatin1String("location") ? QString() : QStringLiteral("Main"));
        // The lines case leaves the grid empty; every other case has one Chair line.
        if (refusal != QLatin1String("lines"))
            insertLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        if (refusal == QLatin1String("vendor")) {
            frmVendorEntry::VendorEntryFromPurchaseOrder = false;
            w->cmbVendor->setCurrentIndex(0); // "(Add New Vendor)", as the list shows it
        }
        if (refusal == QLatin1String("freight"))
            w->txtFreight->setText(QStringLiteral("ten"));
        if (refusal == QLatin1String("misc"))
            w->txtMisc->setText(QStringLiteral("1..2"));
        // Exactly one OK box with this text and title is expected. Any other message, or none at
        // all, leaves the script unmet.
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // A refused save keeps the window open and writes no header, no adjustment and no report.
        QVERIFY(isOpen());
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 0);
        QCOMPARE(count(QStringLiteral("Adjustments")), 0);
        QVERIFY(m_fakes->reports.calls.isEmpty());
    }

    void emptiedMemoKeptAndTotalsRounded()
    {
        // The fourth value is the line's price, so 1 × 1.005 is what the header totals must round.
        const qint32 po = store({{QStringLiteral("Chair"), 1, 0, QStringLiteral("1.005")}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET Memo = 'keep me', ShipToCity = 'Elsewhere' WHERE PO = ?"), {po});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        QCOMPARE(w->txtMemo->text(), QStringLiteral("keep me"));
        // The memo and city are cleared in the window, but their stored values survive the save,
        // as the checks below show.
        w->txtMemo->clear();
        w->txtCity->clear();
        // An emptied ETA is stored as "0".
        w->txtETA->clear();
        save(w, msgs);
        const QSqlRecord h = db::firstRow(QStringLiteral("SELECT * FROM PurchaseOrder WHERE PO = ?"), {po});
        QCOMPARE(h.value("Memo").toString(), QStringLiteral("keep me"));
        QCOMPARE(h.value("ShipToCity").toString(), QStringLiteral("Elsewhere"));
        QCOMPARE(h.value("ETA").toString(), QStringLiteral("0"));
        // The header subtotal and total round 1.005 to 1.01. With no freight or misc, the total
        // equals the subtotal.
        QCOMPARE(h.value("SubTotal").toDouble(), 1.01);
        QCOMPARE(h.value("Total").toDouble(), 1.01);
        // The line itself keeps the unrounded three-decimal price.
        QCOMPARE(value(QStringLiteral("SELECT PriceEach FROM PurchaseOrderItems WHERE PO = ?"), {po}).toDouble(), 1.005);
    }

    void longStoredMemoKept()
    {
        // The 230-character memo is longer than the 200 the memo field normally takes.
        const QString memo(230, QLatin1Char('m'));
        const qint32 po = store({{QStringLiteral("Chair"), 1, 0}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET Memo = ? WHERE PO = ?"), {memo, po});
        fx::ScriptedMessages msgs;
        const qint32 other = store({{QStringLiteral("Desk"), 1, 0}});
        W *w = openStored(po);
        // Opening the order shows the long memo in full, not cut to 200 characters.
        QCOMPARE(w->txtMemo->text(), memo);
        // Another purchase order's memo takes 200 characters again.
        w->OpenPurchaseOrder(other);
        // Switching to an order with an ordinary memo brings the limit back to 200.
        QCOMPARE(w->txtMemo->maxLength(), 200);
        w->OpenPurchaseOrder(po);
        // Reopening the long-memo order and saving stores all 230 characters unchanged.
        save(w, msgs);
        QCOMPARE(value(QStringLiteral("SELECT Memo FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), memo);
    }

    void failedSaveKeepsEverything()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 2}});
        const int adjustments = count(QStringLiteral("Adjustments"));
        // From here on, every INSERT into receipt history fails with this text. Both saves below
        // try to record a receipt, so both fail partway.
        fx::failStatements(QStringLiteral("PurchaseOrderReceiptHistory"), QStringLiteral("INSERT"), QStringLiteral("receipt refused"));
        fx::ScriptedMessages msgs;
        // A new purchase order keeps its empty number; a stored one its lines and figures.
        W *w = newOrder();
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("3"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("1")));
        // The landed cost question comes before the failing write. The database error box that
        // follows must carry the refusal text.
        msgs.expect(Answer::No, {}, kLandedTitle);
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(msgs.seen().last().text.contains(QStringLiteral("receipt refused")));
        QVERIFY(isOpen());
        // The new order gets no number, and the only header and line rows are the ones stored at
        // the start of this test.
        QCOMPARE(w->txtPONumber->text(), QString());
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 1);
        QCOMPARE(count(QStringLiteral("PurchaseOrderItems")), 1);
        // The window is closed before the stored order is opened in its place.
        w->closeForm();

        w = openStored(po);
        // Received is raised from 2 to 5, which needs a receipt row that will fail.
        QVERIFY(typeReceived(w, 1, QStringLiteral("5")));
        msgs.expect(Answer::Yes, {}, kLandedTitle);
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(isOpen());
        // After the failed save the stored line still has 2 received. Chair's landed cost stays at
        // 7 even though Yes was answered. No adjustment, stock change or report survives.
        QCOMPARE(value(QStringLiteral("SELECT Received FROM PurchaseOrderItems WHERE PO = ?"), {po}).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT LandedCost FROM Item WHERE Name = 'Chair'")).toDouble(), 7.0);
        QCOMPARE(count(QStringLiteral("Adjustments")), adjustments);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 2);
        QVERIFY(m_fakes->reports.calls.isEmpty());
    }

    void missingStoredRowWritesNothing()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 0}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        // The header row is deleted after the window loaded it, so the save finds nothing to
        // update.
        db::exec(QStringLiteral("DELETE FROM PurchaseOrder"));
        const int adjustments = count(QStringLiteral("Adjustments"));
        msgs.expect(Answer::No, {}, kLandedTitle);
        msgs.expect(Answer::OK, {}, QStringLiteral("Purchase Order Not Found"));
        w->btnSave->click();
        // The message explains that the order is no longer stored. No adjustments are posted and
        // the window stays open.
        QVERIFY(msgs.seen().last().text.contains(QStringLiteral("no longer stored")));
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 0);
        QCOMPARE(count(QStringLiteral("Adjustments")), adjustments);
        QVERIFY(isOpen());
    }

    // ---------------------------------------------------------------- receipts

    void receiptsNumberedPerDay()
    {
        // Lines are ordered/received as Chair 10/0, Desk 10/5 and Lamp 10/1. A second order holds
        // one Chair line.
        const qint32 first = store(
            {{QStringLiteral("Chair"), 10, 0}, {QStringLiteral("Desk"), 10, 5}, {QStringLiteral("Lamp"), 10, 1}});
        const qint32 other = store({{QStringLiteral("Chair"), 10, 0}});
        fx::ScriptedMessages msgs;
        // Opens an order, types the given received values by row, and saves. The window must
        // close, which means the save succeeded.
        auto receive = [&](qint32 po, const QList<QPair<int, QString>> &typed) {
            W *w = openStored(po);
            for (const auto &[row, text] : typed)
                QVERIFY(typeReceived(w, row, text));
            save(w, msgs);
            QVERIFY(!isOpen());
        };
        // Chair goes from 0 to 3 and Desk from 5 to 3, giving receipt #1: +3 and -2.
        receive(first, {{1, QStringLiteral("3")}, {2, QStringLiteral("3")}});
        // Chair goes from 3 to 4, giving receipt #2 on the same day: +1.
        receive(first, {{1, QStringLiteral("4")}});
        // On the next day Lamp goes from 1 to 2. Numbering restarts at #1 for the new date.
        Clock::setToday(QDate(2026, 12, 14));
        receive(first, {{3, QStringLiteral("2")}});
        // The date is set back, so the other order's receipt falls on 2026-12-13 and gets its own
        // #1. Numbering counts per order per day.
        Clock::setToday(QDate(2026, 12, 13));
        receive(other, {{1, QStringLiteral("1")}});

        QStringList receipts;
        QSqlQuery q = db::exec(
            QStringLiteral("SELECT PO, ReceiptDate, PODateCount, ItemNumber, Received, PriceExt "
                           "FROM PurchaseOrderReceiptHistory ORDER BY PO, ReceiptDate, PODateCount, ItemNumber"));
        // Each history row is written as one line of text, with the order shown as first or other,
        // so the whole history is compared at once.
        while (q.next())
            receipts << QStringLiteral("%1 %2 #%3 line %4: %5 for %6")
                            .arg(q.value(0).toInt() == first ? QStringLiteral("first") : QStringLiteral("other"),
                                q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                                QString::number(q.value(5).toDouble()));
        // Every line of the order gets a row in each receipt, even with 0 received. Each PriceExt
        // equals its Received, so these stored lines carry a price of 1.
        QCOMPARE(receipts, (QStringList{"first 2026-12-13 #1 line 1: 3 for 3", "first 2026-12-13 #1 line 2: -2 for -2",
                               "first 2026-12-13 #1 line 3: 0 for 0", "first 2026-12-13 #2 line 1: 1 for 1",
                               "first 2026-12-13 #2 line 2: 0 for 0", "first 2026-12-13 #2 line 3: 0 for 0",
                               "first 2026-12-14 #1 line 1: 0 for 0", "first 2026-12-14 #1 line 2: 0 for 0",
                               "first 2026-12-14 #1 line 3: 1 for 1", "other 2026-12-13 #1 line 1: 1 for 1"}));
        // Each save prints two reports, so calls 0 and 1 belong to the first save.
        QCOMPARE(m_fakes->reports.calls.mid(0, 2),
            (QStringList{QStringLiteral("PrintPOReceipt(%1, 2026-12-13, 1, PrintNow)").arg(first),
                QStringLiteral("PrintPurchaseOrder(%1, 1, PrintNow, false)").arg(first)}));
        // Call 4 is the first report of the third save: the receipt numbered 1 for the next day.
        QCOMPARE(m_fakes->reports.calls.at(4), QStringLiteral("PrintPOReceipt(%1, 2026-12-14, 1, PrintNow)").arg(first));
    }

    void unchangedSaveRecordsNoReceipt()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4}, {QStringLiteral("Desk"), 2, 0}});
        const QStringList before{figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toString(),
            figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toString(),
            figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).toString()};
        // Chair has 4 in stock and 10 - 4 = 6 on order. Desk has 2 on order.
        QCOMPARE(before, (QStringList{"4", "6", "2"}));
        fx::ScriptedMessages msgs;
        save(openStored(po), msgs);
        // Saving without changes records no receipt and prints only the purchase order.
        QCOMPARE(count(QStringLiteral("PurchaseOrderReceiptHistory")), 0);
        QCOMPARE(m_fakes->reports.calls, QStringList{QStringLiteral("PrintPurchaseOrder(%1, 1, PrintNow, false)").arg(po)});
        QCOMPARE((QStringList{figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toString(),
                     figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toString(),
                     figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).toString()}),
            before);
        const QString edit = QStringLiteral("Purchase Order %1 Edit").arg(po);
        // The first two moves come from storing the order. The edit save takes off the stored
        // on-order 6 and stock 4, then posts them again, so the net figures do not change.
        QCOMPARE(moves(QStringLiteral("Chair")).mid(2),
            (QStringList{"-/-6 at Main: " + edit, "-4/- at Main: " + edit, "4/- at Main: " + edit, "-/6 at Main: " + edit}));
    }

    // ---------------------------------------------------------------- posting

    void locationChange_data()
    {
        // The scripted answer to the location question, and the location where the figures must
        // end up.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("postedAt");
        QTest::newRow("yes moves both figures") << int(Answer::Yes) << "Annex";
        QTest::newRow("no keeps the location") << int(Answer::No) << "Main";
    }
    void locationChange()
    {
        QFETCH(int, answer);
        QFETCH(QString, postedAt);
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        // The stored ship-to location is kept as the original, so a change can be compared against
        // it.
        QCOMPARE(w->originalLocation(), QStringLiteral("Main"));
        msgs.expect(Answer(answer), kLocationQuestion, QStringLiteral("Confirm Location Change"));
        // Choosing Annex on a stored order asks for confirmation. Yes switches the location and
        // its address; No puts Main back.
        choose(w->cmbLocation, QStringLiteral("Annex"), false);
        QCOMPARE(w->cmbLocation->currentText(), postedAt);
        QCOMPARE(w->txtAddress1->text(),
            postedAt == QLatin1String("Main") ? QStringLiteral("1 Main St") : QStringLiteral("9 Annex Rd"));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        const QString other = postedAt == QLatin1String("Main") ? QStringLiteral("Annex") : QStringLiteral("Main");
        // Stock of 4 and on-order of 10 - 4 = 6 are all at the posted location. The other location
        // holds 0 of each.
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair"), postedAt).toInt(), 4);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair"), postedAt).toInt(), 6);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair"), other).toInt(), 0);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair"), other).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT ShipToLocation FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), postedAt);
    }

    void locationOfNewOrderAsksNothing()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        // On a new order the location changes without a question, and the address follows it.
        choose(w->cmbLocation, QStringLiteral("Annex"), false);
        QCOMPARE(w->txtAddress1->text(), QStringLiteral("9 Annex Rd"));
        QVERIFY(msgs.seen().isEmpty());
    }

    void voidOnlyReverses()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4}, {QStringLiteral("Desk"), 3, 0}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        // Edits, a new line and a location change are all undone by the void.
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("2"));
        QVERIFY(typeReceived(w, 2, QStringLiteral("1")));
        msgs.expect(Answer::Yes, kLocationQuestion);
        choose(w->cmbLocation, QStringLiteral("Annex"), false);
        // Answering No to the void leaves the window and all its edits untouched.
        msgs.expect(Answer::No, QStringLiteral("Are you sure you want to void this purchase order?"),
            QStringLiteral("Void Purchase Order Confirmations"));
        msgs.expect(Answer::OK, QStringLiteral("Purchase order was not voided. No changes have been made."),
            QStringLiteral("No Changes Made"));
        w->btnVoidOrder->click();
        // The grid count includes one row beyond the three lines: Chair, Desk and the new Lamp.
        QCOMPARE(w->vsfgItems->rows(), 4);
        // Confirming the void also brings up the landed cost question, which is answered No.
        msgs.expect(Answer::Yes, {}, QStringLiteral("Void Purchase Order Confirmations"));
        msgs.expect(Answer::No, {}, kLandedTitle);
        w->btnVoidOrder->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(!isOpen());
        QCOMPARE(value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), QStringLiteral("Void"));
        // The voided order keeps its stored lines exactly as they were. Lamp is not added, and
        // Desk's typed receipt is not kept.
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName || ' ' || Quantity || '/' || Received FROM PurchaseOrderItems "
                                           "WHERE PO = ? ORDER BY ItemNumber"),
                     {po}),
            (QStringList{"Chair 10/4", "Desk 3/0"}));
        QCOMPARE(count(QStringLiteral("PurchaseOrderReceiptHistory")), 0);
        // The void takes every stored figure back to zero at both locations, including Chair's
        // stock of 4 and the on-order of 6 and 3.
        for (const QString &loc : {QStringLiteral("Main"), QStringLiteral("Annex")})
            for (const QString &item : {QStringLiteral("Chair"), QStringLiteral("Desk"), QStringLiteral("Lamp")}) {
                QCOMPARE(figure(QStringLiteral("Quantity"), item, loc).toInt(), 0);
                QCOMPARE(figure(QStringLiteral("OnOrder"), item, loc).toInt(), 0);
            }
        // Lamp was never stored, so it has no moves at all, not even a pair that cancels.
        QCOMPARE(moves(QStringLiteral("Lamp")), QStringList());
        // The void prints only the purchase order and no receipt.
        QCOMPARE(m_fakes->reports.calls, QStringList{QStringLiteral("PrintPurchaseOrder(%1, 1, PrintNow, false)").arg(po)});
    }

    void voidOfNewOrderJustCloses()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        // A new order has nothing stored, so the void closes the window without asking anything
        // and stores nothing.
        w->btnVoidOrder->click();
        QVERIFY(!isOpen());
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 0);
        QVERIFY(msgs.seen().isEmpty());
    }

    void removedStoredLinesReversed()
    {
        // Ordered/received are Chair 5/0, Desk 7/0, Lamp 9/2 and Stool 11/0.
        const qint32 po = store({{QStringLiteral("Chair"), 5, 0}, {QStringLiteral("Desk"), 7, 0}, {QStringLiteral("Lamp"), 9, 2},
            {QStringLiteral("Stool"), 11, 0}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        // A received stored line stays.
        w->vsfgItems->setRow(3);
        msgs.expect(Answer::OK, QStringLiteral("One or more Receipts exists for this Order. The line item cannot be deleted."),
            QStringLiteral("Cannot Delete Line Item"));
        w->btnRemove->click();
        // Lamp has receipts, so the removal is refused and all four lines remain.
        QCOMPARE(w->vsfgItems->rows(), 5);
        // Line 1 goes; the former line 4 (Stool) is now line 3 and goes next.
        w->vsfgItems->setRow(1);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete line item 1?"));
        w->btnRemove->click();
        w->vsfgItems->setRow(3);
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Stool"));
        // Its quantity changed before the removal: what was stored (11) is what comes off.
        w->txtQty->setText(QStringLiteral("20"));
        w->btnInsert->click();
        // The grid shows 20 after the insert, but the stored 11 is still what the save must
        // reverse.
        QCOMPARE(cell(w, 3, W::ColQty), QStringLiteral("20"));
        w->vsfgItems->setRow(1);
        w->vsfgItems->setRow(3);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete line item 3?"));
        w->btnRemove->click();
        // Only Desk and Lamp are left in the grid.
        QCOMPARE(column(w, W::ColItem), (QStringList{"Desk", "Lamp"}));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 0);
        // The on-order figures of the removed Chair and Stool go back to zero. For Stool the
        // reversal is the stored 11, as its last move shows.
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Stool")).toInt(), 0);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).toInt(), 7);
        // Lamp's on-order is 9 ordered - 2 received = 7.
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Lamp")).toInt(), 7);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Lamp")).toInt(), 2);
        QCOMPARE(moves(QStringLiteral("Stool")).last(), QStringLiteral("-/-11 at Main: Purchase Order %1 Edit").arg(po));
        // The remaining lines are stored renumbered as 1 and 2.
        QCOMPARE(db::column(QStringLiteral(
                                "SELECT ItemNumber || ' ' || ItemName FROM PurchaseOrderItems WHERE PO = ? ORDER BY ItemNumber"),
                     {po}),
            (QStringList{"1 Desk", "2 Lamp"}));
    }

    void removingNewLineKeepsSnapshot()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 5, 1}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("2"));
        QVERIFY(typeReceived(w, 2, QStringLiteral("2")));
        w->vsfgItems->setRow(2);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete line item 2?"));
        w->btnRemove->click();
        // Removing a line that was never stored leaves the snapshot with only the stored Chair,
        // and adds nothing to the removed list.
        QCOMPARE(w->lines().snapshot().size(), size_t(1));
        QVERIFY(w->lines().removed().empty());
        save(w, msgs);
        // Chair keeps stock 1 and on-order 5 - 1 = 4.
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 1);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 4);
        // The removed new Desk line never gets a figure row at all.
        QVERIFY(figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).isNull());
    }

    // ---------------------------------------------------------------- landed cost

    // ---------------------------------------------------------------- received lines and scans

    // A received line chosen, the item list moved to another item and back: the line's own
    // values come back, and the change keeps what it received, its part number, cubes and weight.
    void itemListMovedAwayAndBack()
    {
        // Chair is stored with 10 ordered, 4 received and a price of 40.
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4, QStringLiteral("40")}});
        db::exec(QStringLiteral("UPDATE PurchaseOrderItems SET VendorPartNumber = 'C-1', CubesEach = 2.5, WeightEach = 10"));
        W *w = openStored(po);
        w->vsfgItems->setRow(1);
        choose(w->cmbItem, QStringLiteral("Desk"));
        leave(w->cmbItem);
        // Moving the item list to Desk clears the quantity to 0.
        QCOMPARE(w->txtQty->text(), QStringLiteral("0"));
        choose(w->cmbItem, QStringLiteral("Chair"));
        leave(w->cmbItem);
        // Moving back to Chair brings back the line's own quantity and price. Cubes extended are
        // 10 × 2.5 = 25, using the stored per-unit cubes.
        QCOMPARE(w->txtQty->text(), QStringLiteral("10"));
        QCOMPARE(w->txtPriceEach->valueText(), QStringLiteral("40"));
        QCOMPARE(w->lblCubesExt->text(), QStringLiteral("25"));
        w->txtQty->setText(QStringLiteral("12"));
        leave(w->txtQty);
        w->btnInsert->click();
        // The insert keeps the 4 received on the changed line.
        QCOMPARE(cell(w, 1, W::ColReceived), QStringLiteral("4"));
        fx::ScriptedMessages msgs;
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        const QSqlRecord l = db::firstRow(QStringLiteral("SELECT * FROM PurchaseOrderItems WHERE PO = ?"), {po});
        // The part number, cubes and weight survive. Received is unchanged, so no receipt is
        // recorded.
        QCOMPARE(l.value("Quantity").toInt(), 12);
        QCOMPARE(l.value("Received").toInt(), 4);
        QCOMPARE(l.value("VendorPartNumber").toString(), QStringLiteral("C-1"));
        QCOMPARE(l.value("CubesEach").toDouble(), 2.5);
        QCOMPARE(l.value("WeightEach").toDouble(), 10.0);
        QCOMPARE(count(QStringLiteral("PurchaseOrderReceiptHistory")), 0);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 4);
        // On-order becomes 12 ordered - 4 received = 8.
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 8);
    }

    void loadScans_data()
    {
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<int>("scanned");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("received");
        // 7 already received plus 1 + 2 scanned = 10, which fits the 10 ordered.
        QTest::newRow("within the order") << -1 << 2 << "10"
                                          << "10";
        // 7 + 1 + 5 = 13 is over the 10 ordered. Yes raises the order to 13.
        QTest::newRow("yes raises the order") << int(Answer::Yes) << 5 << "13"
                                              << "13";
        // No keeps the order at 10 and caps what is received at 10.
        QTest::newRow("no caps the receipt") << int(Answer::No) << 5 << "10"
                                             << "10";
    }
    void loadScans()
    {
        QFETCH(int, answer);
        QFETCH(int, scanned);
        QFETCH(QString, qty);
        QFETCH(QString, received);
        // Chair is 10/7 and Desk is 4/0. The other order's Chair scan must be ignored and left
        // stored.
        const qint32 po = store({{QStringLiteral("Chair"), 10, 7}, {QStringLiteral("Desk"), 4, 0}});
        const qint32 other = store({{QStringLiteral("Chair"), 1, 0}});
        // Adds one scanned receipt for an order, the line number it names, an item id and a
        // quantity.
        auto scan = [](qint32 p, const QVariant &line, qint32 item, const QVariant &qty) {
            db::exec(QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (?, ?, ?, ?)"),
                {p, line, item, qty});
        };
        // A scan goes to the line that holds its item, whatever line number it names.
        scan(po, 2, m_item.value(QStringLiteral("Chair")), 1);
        scan(po, 1, m_item.value(QStringLiteral("Chair")), scanned);
        scan(po, 2, m_item.value(QStringLiteral("Desk")), 2);
        scan(po, 9, m_item.value(QStringLiteral("Desk")), 1);
        // No line holds the item, or the quantity is no whole number: kept and said.
        scan(po, 3, m_item.value(QStringLiteral("Lamp")), 1);
        if (!fx::onServer()) // a whole-number column of the server cannot hold it
            scan(po, 2, m_item.value(QStringLiteral("Desk")), 1.5);
        scan(other, 1, m_item.value(QStringLiteral("Chair")), 1);
        fx::ScriptedMessages msgs;

        W *fresh = newOrder();
        // Load BC on an order with no number is refused with this message.
        msgs.expect(Answer::OK, QStringLiteral("You must load an existing Purchase Order before retrieving Barcode Scans."),
            QStringLiteral("Invalid Selection"));
        fresh->btnLoadBC->click();
        fresh->closeForm();

        W *w = openStored(po);
        // The quantity question is scripted only for the rows that push Chair past 10.
        if (answer >= 0)
            msgs.expect(Answer(answer),
                QStringLiteral("The qty received for Line 1 will be greater than qty ordered. Would you like to increase "
                               "the qty ordered to match?"),
                QStringLiteral("Quantity Mismatch"));
        // The unapplied scans are listed in one message. The 1.5 scan is listed only where it
        // could be stored.
        msgs.expect(Answer::OK,
            QStringLiteral("These scanned receipts match no line of this purchase order and were not received; they stay "
                           "stored for a later Load BC:\nLine 3, Lamp: 1")
                + (fx::onServer() ? QString() : QStringLiteral("\nLine 2, Desk: 1.5")),
            QStringLiteral("Scanned Receipts Not Applied"));
        w->btnLoadBC->click();
        QVERIFY(!msgs.pendingExpectations());
        // After loading, the window marks scans as loaded and disables the button, so they cannot
        // be loaded twice.
        QVERIFY(w->isBCReceiptsLoaded());
        QVERIFY(!w->btnLoadBC->isEnabled());
        QCOMPARE(cell(w, 1, W::ColQty), qty);
        QCOMPARE(cell(w, 1, W::ColReceived), received);
        QCOMPARE(cell(w, 2, W::ColReceived), QStringLiteral("3"));
        save(w, msgs);
        // Applied scans are removed on save. Only the unmatched ones stay: Lamp, plus the 1.5 Desk
        // scan where it exists.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItemsBC WHERE POID = ?"), {po}).toInt(),
            fx::onServer() ? 1 : 2);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItemsBC WHERE POID = ?"), {other}).toInt(), 1);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), received.toInt());
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Desk")).toInt(), 3);
    }

    // Chair on two lines; a scan of line 1 loaded there; line 1 removed: the window says the scan
    // is not received, and the save leaves it stored though the other line holds Chair.
    void scannedLineRemoved()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 0}, {QStringLiteral("Chair"), 5, 0}});
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (?, 1, ?, 2)"),
            {po, m_item.value(QStringLiteral("Chair"))});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        w->btnLoadBC->click();
        QCOMPARE(cell(w, 1, W::ColReceived), QStringLiteral("2"));
        w->vsfgItems->setRow(1);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete line item 1?"), kDeleteTitle);
        msgs.expect(Answer::OK,
            QStringLiteral("The scanned receipts loaded into this line are not received with it; they stay stored for a later "
                           "Load BC."),
            QStringLiteral("Scanned Receipts Not Applied"));
        // Removing the line is confirmed first, then the message explains that its scan stays
        // stored.
        w->btnRemove->click();
        QVERIFY(!msgs.pendingExpectations());
        save(w, msgs);
        QVERIFY(!isOpen());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItemsBC WHERE POID = ?"), {po}).toInt(), 1);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 0);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 5);
    }

    void landedCost_data()
    {
        // The answer to the landed cost question, and the Chair landed cost and previous landed
        // cost expected afterwards.
        QTest::addColumn<int>("answer");
        QTest::addColumn<double>("chair");
        QTest::addColumn<double>("chairPrev");
        // Yes: Chair's old cost of 7 moves into LandedCostPrev. No: both figures stay as they
        // were.
        QTest::newRow("yes") << int(Answer::Yes) << 62.5 << 7.0;
        QTest::newRow("no") << int(Answer::No) << 7.0 << 0.0;
    }
    void landedCost()
    {
        QFETCH(int, answer);
        QFETCH(double, chair);
        QFETCH(double, chairPrev);
        // Chair's item cubes are 30. Stool has no cubes and a factory cost of 8.
        db::exec(QStringLiteral("UPDATE Item SET Cubes = 30 WHERE Name = 'Chair'"));
        db::exec(QStringLiteral("UPDATE Item SET Cubes = NULL, FactoryCost = 8 WHERE Name = 'Stool'"));
        const qint32 po = store({{QStringLiteral("Chair"), 1, 0}, {QStringLiteral("Desk"), 1, 0}, {QStringLiteral("Chair"), 1, 0},
            {QStringLiteral("Stool"), 1, 0}});
        // The stored lines say 1 cube each; make the purchase order's total cubes 60.
        db::exec(QStringLiteral("UPDATE PurchaseOrderItems SET CubesEach = 15 WHERE PO = ?"), {po});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        QCOMPARE(w->txtTotalCubes->text(), QStringLiteral("60"));
        w->txtFreight->setText(QStringLiteral("100"));
        // Freight 100 + misc 20 = 120, and 120 / 60 cubes = 2.00 per cube, the figure the question
        // shows.
        w->txtMisc->setText(QStringLiteral("20"));
        msgs.expect(Answer(answer),
            QStringLiteral("The cost per cube for this order is: 2.00. Click yes to update the \r\nlanded cost for each of "
                           "the items listed on this Purchase Order. \r\nClick No to NOT update the landed cost."),
            kLandedTitle);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // The landed cost question offers Yes and No and shows no icon.
        QCOMPARE(msgs.seen().last().buttons, Msg::Buttons::YesNo);
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::None);
        auto costs = [](const char *item) {
            return db::firstRow(
                QStringLiteral("SELECT LandedCost, LandedCostPrev FROM Item WHERE Name = ?"), {QLatin1String(item)});
        };
        // Chair appears on two lines but gets one landed cost. It uses the item's 30 cubes, not
        // the line's 15.
        QCOMPARE(costs("Chair").value(0).toDouble(), chair); // 30 cubes x 2 + 2.5
        QCOMPARE(costs("Chair").value(1).toDouble(), chairPrev);
        if (answer == int(Answer::Yes)) {
            QCOMPARE(costs("Desk").value(0).toDouble(), 102.0);
            // With no cubes, the Stool's landed cost comes out as its factory cost of 8.
            QCOMPARE(costs("Stool").value(0).toDouble(), 8.0);
            // Lamp is not on this order, so its landed cost of 7 is left alone.
            QCOMPARE(costs("Lamp").value(0).toDouble(), 7.0);
        }
    }
};

// QTEST_MAIN builds the test executable's main function. The moc include is needed because this
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_purchaseordersave)
#include "tst_purchaseordersave.moc"
