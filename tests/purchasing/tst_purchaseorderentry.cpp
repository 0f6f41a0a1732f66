// Purchase Order Entry/Receipt as a user works it: lines, received quantities, the commands,
// opening and copying (the scanned receipts: tst_purchaseordersave).
#include "PurchaseOrderFixture.h"
#include "purchasing/core/PurchaseOrderSearch.h"

// The purchase order navigator as purchase order entry's closing reaches it.
class NavigatorStandIn : public ChildForm {
    Q_OBJECT
public:
    // Q_INVOKABLE makes the method callable by name through the meta-object system.
    // closingRefreshesNavigatorAndClearsCopyFlag counts the calls to show that closing purchase
    // order entry refreshes the navigator exactly once.
    Q_INVOKABLE void UpdateGrids() { ++updates; }
    int updates = 0;
};

// setUp and tearDown from PurchaseOrderFixture run around every test, so each one starts on its
// own stored data and closes its windows afterwards.
class tst_purchaseorderentry : public PurchaseOrderFixture {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // ---------------------------------------------------------------- the window

    void opensNewAtTopLeft_data()
    {
        // Each permission switches one "Add New" entry: Item Entry gives btnAddItem and the item
        // combo's first entry, and Vendor Entry gives the vendor combo's first entry.
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("addItem");
        QTest::addColumn<bool>("addVendor");
        QTest::newRow("none") << QStringList() << false << false;
        QTest::newRow("both") << QStringList{QStringLiteral("Item Entry"), QStringLiteral("Vendor Entry")} << true << true;
        QTest::newRow("vendor only") << QStringList{QStringLiteral("Vendor Entry")} << false << true;
    }
    void opensNewAtTopLeft()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, addItem);
        QFETCH(bool, addVendor);
        // Logs in as a clerk holding only the row's permissions, so the Add New entries depend on
        // nothing else.
        fx::loginAs(QStringLiteral("Clerk"), permissions, QStringLiteral("clerk"));
        QAction *command = m_db->mdi()->commandAction(QStringLiteral("PurchaseOrderEntry"));
        QVERIFY(command && command->isEnabled());
        W *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Purchase Order Entry/Receipt"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        // The item list stays disabled until a vendor is chosen.
        QVERIFY(!w->cmbItem->isEnabled());
        QCOMPARE(w->dtPODate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->dtShipDate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->txtTotalCubes->text(), QStringLiteral("0"));
        QCOMPARE(w->lblTotal->valueText(), QStringLiteral("0"));
        QCOMPARE(w->lblStatus->text(), QString());
        // A new order has only the header row. Its 12 columns include the ID column, which holds
        // item ids and is hidden.
        QCOMPARE(w->vsfgItems->rows(), 1);
        QCOMPARE(w->vsfgItems->cols(), 12);
        const QStringList headers{"#", "Item", "Part No.", "Qty", "Received", "Price Each", "Price Ext.", "Cubes Each",
            "Cubes Ext.", "Weight Each", "Weight Ext.", "ID"};
        for (int c = 0; c < 12; ++c)
            QCOMPARE(cell(w, 0, c), headers.at(c));
        QVERIFY(w->vsfgItems->isColHidden(W::ColID));
        QCOMPARE(w->btnAddItem->isEnabled(), addItem);
        QCOMPARE(w->cmbVendor->findText(QStringLiteral("(Add New Vendor)")) == 0, addVendor);
        // With the permission, "(Add New Vendor)" sits at index 0 and adds one to the count.
        QCOMPARE(w->cmbVendor->count(), addVendor ? 3 : 2);

        // Choosing the vendor opens the item list with the vendor's active items.
        choose(w->cmbVendor, QStringLiteral("Acme"));
        QVERIFY(w->cmbItem->isEnabled());
        QStringList items;
        for (int i = 0; i < w->cmbItem->count(); ++i)
            items << w->cmbItem->itemText(i);
        // Acme's items are listed by name, with "(Add New Item)" put first only when Item Entry is
        // allowed.
        QStringList expected{"Chair", "Desk", "Lamp", "Stool"};
        if (addItem)
            expected.prepend(QStringLiteral("(Add New Item)"));
        QCOMPARE(items, expected);
        // The menu command re-uses the open window.
        QCOMPARE(open(), w);
    }

    void vendorChoiceClearsHeaderKeepsLines()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        QCOMPARE(w->txtAddress1->text(), QStringLiteral("1 Main St"));
        QCOMPARE(w->cmbState->currentText(), QStringLiteral("IL"));
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("3"));
        w->txtETA->setText(QStringLiteral("May"));
        w->txtMemo->setText(QStringLiteral("memo"));
        w->dtPODate->setDate(QDate(2026, 1, 2));
        choose(w->cmbVendor, QStringLiteral("O'Brien & Sons"));
        // Changing vendor clears ETA, memo and address and resets the PO date to its default. The
        // location and the lines already entered stay.
        QCOMPARE(w->txtETA->text(), QString());
        QCOMPARE(w->txtMemo->text(), QString());
        QCOMPARE(w->txtAddress1->text(), QString());
        QCOMPARE(w->dtPODate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->cmbLocation->currentText(), QStringLiteral("Main"));
        QCOMPARE(column(w, W::ColItem), QStringList{QStringLiteral("Chair")});
        // The item list now holds the new vendor's items, including the apostrophe in "Sofa's
        // Arm".
        QCOMPARE(w->cmbItem->itemText(1), QStringLiteral("Sofa's Arm"));

        // A location without a second address line empties that box.
        choose(w->cmbLocation, QStringLiteral("Annex"), false);
        QCOMPARE(w->txtAddress2->text(), QString());
        QCOMPARE(w->txtCity->text(), QStringLiteral("Shelbyville"));
    }

    // ---------------------------------------------------------------- lines

    void linesNumberedAndRemoved()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        // Each insert appends a line numbered after the last.
        for (const char *item : {"Chair", "Desk", "Lamp", "Stool"})
            insertLine(w, QLatin1String(item), QStringLiteral("2"));
        QCOMPARE(column(w, W::ColNumber), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(cell(w, 1, W::ColPriceEach), QStringLiteral("2.5"));
        QCOMPARE(cell(w, 1, W::ColPartNo), QStringLiteral("C-1"));
        QCOMPARE(cell(w, 1, W::ColID), QString::number(m_item.value(QStringLiteral("Chair"))));

        const QString question = QStringLiteral("Are you sure you want to delete line item 2?");
        // Choosing a row loads its line into the editing boxes: line number, item and quantity.
        w->vsfgItems->setRow(2);
        QCOMPARE(w->lblItem->text(), QStringLiteral("2"));
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Desk"));
        QCOMPARE(w->txtQty->text(), QStringLiteral("2"));
        msgs.expect(Answer::No, question, kDeleteTitle);
        w->btnRemove->click();
        // Answering No removes nothing: the header plus four lines remain.
        QCOMPARE(w->vsfgItems->rows(), 5);
        w->vsfgItems->setRow(1);
        // Row 2 is chosen afresh, loading the line again before the second removal.
        w->vsfgItems->setRow(2);
        msgs.expect(Answer::Yes, question, kDeleteTitle);
        w->btnRemove->click();
        QCOMPARE(column(w, W::ColNumber), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(w, W::ColItem), (QStringList{"Chair", "Lamp", "Stool"}));
        QCOMPARE(w->lblItem->text(), QString());
        QVERIFY(!msgs.pendingExpectations());
    }

    void insertRefusals_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        // A nonzero value loads that row first, so the insert becomes a change to that line.
        QTest::addColumn<int>("loadRow"); // 0: a new line
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString cannot = QStringLiteral("Cannot Change Item");
        // The window starts with one Chair line of 10 with 4 received. This row inserts Chair as a
        // new line, which is refused because Chair is already on a line.
        QTest::newRow("item already on a line") << "Chair"
                                                << "5"
                                                << "" << 0 << kExists << "Item Already Exists";
        // A loaded line resubmitted with its own item, quantity and price is refused as unchanged.
        QTest::newRow("unchanged") << "Chair"
                                   << "10"
                                   << "2.5" << 1 << "Line Item data has not changed." << cannot;
        QTest::newRow("other item") << "Desk"
                                    << "10"
                                    << "2.5" << 1 << "You cannot change the item." << cannot;
        // Ordering 3 is below the 4 already received, so the change is refused.
        QTest::newRow("below received") << "Chair"
                                        << "3"
                                        << "2.5" << 1 << "Quantity ordered can't be less than quantity received." << cannot;
        QTest::newRow("no quantity") << "Desk"
                                     << ""
                                     << "5" << 0 << kNotEnough << "Not Enough Information";
        // A fractional quantity counts as missing, like an empty one.
        QTest::newRow("fraction") << "Desk"
                                  << "1.5"
                                  << "5" << 0 << kNotEnough << "Not Enough Information";
        QTest::newRow("add new item") << "(Add New Item)"
                                      << "2"
                                      << "5" << 0 << kNotEnough << "Not Enough Information";
        // All three entered, one a number beyond what a line holds: said as such, not a kit.
        const QString qtyTooLarge = QStringLiteral("Quantity is too large for this line.");
        // Both quantities exceed what a 32-bit line quantity holds, so they get their own message
        // rather than the generic one.
        QTest::newRow("quantity of 14 digits") << "Desk"
                                               << "99999999999999"
                                               << "5" << 0 << qtyTooLarge << "Invalid Quantity";
        QTest::newRow("quantity beyond 32 bits") << "Desk"
                                                 << "3000000000"
                                                 << "5" << 0 << qtyTooLarge << "Invalid Quantity";
        // Prices are bounded at ±999,999,999.99, so 1e308 is refused with that range in the text.
        QTest::newRow("price 1e308") << "Desk"
                                     << "2"
                                     << "1e308" << 0 << "Price Each must be an amount from -999,999,999.99 to 999,999,999.99."
                                     << "Invalid Input";
    }
    void insertRefusals()
    {
        QFETCH(QString, item);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(int, loadRow);
        QFETCH(QString, text);
        QFETCH(QString, title);
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("4")));
        if (loadRow)
            w->vsfgItems->setRow(loadRow);
        // Item Entry is not what this is about.
        Neighbours::ItemEntryFromPurchaseOrder = false;
        // The Item Entry factory is saved and unregistered so that choosing "(Add New Item)" opens
        // no window. It is registered again after the click, so later tests still have it.
        const auto itemEntry = MDI::windowFactory(QStringLiteral("frmItemEntry"));
        MDI::unregister(QStringLiteral("frmItemEntry"));
        choose(w->cmbItem, item);
        leave(w->cmbItem);
        w->txtQty->setText(qty);
        if (!price.isEmpty())
            w->txtPriceEach->setText(price);
        msgs.expect(Answer::OK, text, title);
        w->btnInsert->click();
        MDI::registerWindow(QStringLiteral("frmItemEntry"), itemEntry);
        QVERIFY(!msgs.pendingExpectations());
        // Every refusal leaves the single Chair line as it was: quantity 10, received 4.
        QCOMPARE(w->vsfgItems->rows(), 2);
        QCOMPARE(cell(w, 1, W::ColQty), QStringLiteral("10"));
        QCOMPARE(cell(w, 1, W::ColReceived), QStringLiteral("4"));
    }

    void changeLoadedLine()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("9")));
        w->vsfgItems->setRow(1);
        // Received typed after the line was loaded is what the line keeps.
        QVERIFY(typeReceived(w, 1, QStringLiteral("5")));
        w->txtQty->setText(QStringLiteral("12"));
        w->txtPriceEach->setText(QStringLiteral("3"));
        w->btnInsert->click();
        QCOMPARE(cell(w, 1, W::ColQty), QStringLiteral("12"));
        QCOMPARE(cell(w, 1, W::ColReceived), QStringLiteral("5"));
        // The extensions follow the new quantity: 12 × 3 = 36 for price, and 12 for cubes at one
        // cube per chair.
        QCOMPARE(cell(w, 1, W::ColPriceExt), QStringLiteral("36"));
        QCOMPARE(cell(w, 1, W::ColCubesExt), QStringLiteral("12"));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        // A completed insert clears the loaded line number.
        QCOMPARE(w->lblItem->text(), QString());
    }

    void kits_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("before"); // an item on a line before the kit, or empty
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QStringList>("lines"); // "item qty"
        QTest::addColumn<int>("refused");
        // A member listed twice merges into one line: 3 each for two Desk entries gives Desk 6.
        QTest::newRow("member twice") << QStringList{"Desk", "Chair", "Desk"} << ""
                                      << "3" << QStringList{"Chair 3", "Desk 6"} << 0;
        // Sofa's Arm belongs to another vendor and Old is inactive, so only Lamp is added.
        QTest::newRow("other vendor and inactive skipped") << QStringList{"Sofa's Arm", "Old", "Lamp"} << ""
                                                           << "2" << QStringList{"Lamp 2"} << 0;
        QTest::newRow("member on an earlier line") << QStringList{"Chair", "Lamp", "Stool"} << "Lamp"
                                                   << "1" << QStringList{"Lamp 5", "Chair 1", "Stool 1"} << 1;
        // When the matching member is the last line, its quantity is added instead: Chair 5 + 1 =
        // 6, with no message.
        QTest::newRow("member on the last line") << QStringList{"Chair", "Lamp"} << "Chair"
                                                 << "1" << QStringList{"Chair 6", "Lamp 1"} << 0;
        // 2.5 rounds half to even, to 2.
        QTest::newRow("half to even") << QStringList{"Lamp"} << ""
                                      << "2.5" << QStringList{"Lamp 2"} << 0;
        QTest::newRow("negative") << QStringList{"Lamp"} << ""
                                  << "-3" << QStringList{"Lamp -3"} << 0;
        // The loaded Chair line has its price cleared, so the insert expands the kit rather than
        // changing that line.
        QTest::newRow("line loaded") << QStringList{"Lamp", "Stool"} << "Chair"
                                     << "2" << QStringList{"Chair 5", "Lamp 2", "Stool 2"} << 0;
    }
    void kits()
    {
        QFETCH(QStringList, members);
        QFETCH(QString, before);
        QFETCH(QString, qty);
        QFETCH(QStringList, lines);
        QFETCH(int, refused);
        // Only the active kit is listed, which is why cmbKit holds one entry. The '' escapes the
        // apostrophe in Set's.
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Set''s', 'Active'), ('Gone', 'InActive')"));
        for (const QString &m : members)
            db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Set''s', ?)"), {m_item.value(m)});
        fx::ScriptedMessages msgs;
        // One "already exists" answer is queued for each member the row expects to be refused.
        for (int i = 0; i < refused; ++i)
            msgs.expect(Answer::OK, kExists, QStringLiteral("Item Already Exists"));
        W *w = newOrder();
        QCOMPARE(w->cmbKit->count(), 1);
        if (!before.isEmpty()) {
            insertLine(w, before, QStringLiteral("5"));
            if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("line loaded")) {
                // No price: the loaded line is no item line, so the kit is expanded.
                w->vsfgItems->setRow(1);
                w->txtPriceEach->clear();
            }
        }
        choose(w->cmbKit, QStringLiteral("Set's"));
        w->txtQty->setText(qty);
        w->btnInsert->click();
        QVERIFY(!msgs.pendingExpectations());
        QStringList shown;
        for (int r = 1; r < w->vsfgItems->rows(); ++r) {
            shown << cell(w, r, W::ColItem) + QLatin1Char(' ') + cell(w, r, W::ColQty);
            // Cubes extension equals quantity on every line, so merged and rounded quantities also
            // updated their extensions. This relies on each member carrying one cube per unit.
            QCOMPARE(leadingNumber(cell(w, r, W::ColCubesExt)), leadingNumber(cell(w, r, W::ColQty)));
        }
        QCOMPARE(shown, lines);
        // Line numbers run on without gaps, one per line shown.
        QCOMPARE(column(w, W::ColNumber).size(), lines.size());
        // The kit choice is cleared after each insert.
        QCOMPARE(w->cmbKit->currentIndex(), -1);
    }

    void kitNeedsQuantity()
    {
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Set', 'Active')"));
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        choose(w->cmbKit, QStringLiteral("Set"));
        // Zero, empty and non-numeric quantities are each refused with the same message, one per
        // click.
        for (const QString &qty : {QStringLiteral("0"), QStringLiteral(""), QStringLiteral("abc")}) {
            w->txtQty->setText(qty);
            msgs.expect(Answer::OK, kNotEnough, QStringLiteral("Not Enough Information"));
            w->btnInsert->click();
        }
        QVERIFY(!msgs.pendingExpectations());
    }

    void totalsShownAsMoney()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("1"));
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("1"));
        w->txtFreight->setText(QStringLiteral("10"));
        leave(w->txtFreight);
        w->txtMisc->setText(QStringLiteral("2.25"));
        leave(w->txtMisc);
        // Desk and Lamp together come to 150.5. The total adds freight 10 and miscellaneous 2.25:
        // 150.5 + 10 + 2.25 = 162.75.
        QCOMPARE(w->lblSubTotal->valueText(), QStringLiteral("150.5"));
        QCOMPARE(w->lblSubTotal->text(), QStringLiteral("$150.50"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("$162.75"));
        QCOMPARE(w->txtTotalCubes->text(), QStringLiteral("2"));
        QCOMPARE(w->txtTotalWeight->text(), QStringLiteral("4"));

        // Kept as shown, in cents; a figure the box cannot hold is answered and gives no total.
        w->txtFreight->setText(QStringLiteral("12.345"));
        leave(w->txtFreight);
        // 12.345 rounds to cents, 12.35, and the total uses the rounded figure: 150.5 + 12.35 +
        // 2.25 = 165.10.
        QCOMPARE(w->txtFreight->text(), QStringLiteral("$12.35"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("$165.10"));
        msgs.expect(Answer::OK, QStringLiteral("Miscellaneous must be an amount from -999,999,999.99 to 999,999,999.99."),
            QStringLiteral("Invalid Input"));
        w->txtMisc->setText(QStringLiteral("1e308"));
        leave(w->txtMisc);
        QVERIFY(!msgs.pendingExpectations());
        // An out-of-range or non-numeric miscellaneous amount blanks the total rather than leaving
        // the old one.
        QCOMPARE(w->lblTotal->text(), QString());
        msgs.expect(Answer::OK, QStringLiteral("Miscellaneous must be a number."), QStringLiteral("Invalid Input"));
        w->txtMisc->setText(QStringLiteral("12abc"));
        leave(w->txtMisc);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(w->lblTotal->text(), QString());
    }

    // Freight and a price each typed with fractions of a cent are stored as their boxes show
    // them: the freight in cents, the price of one unit to four decimals.
    void amountsStoredAsShown()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("2"), QStringLiteral("12.345"));
        // The price each keeps its third decimal.
        QCOMPARE(cell(w, 1, W::ColPriceEach), QStringLiteral("12.345"));
        w->txtFreight->setText(QStringLiteral("12.345"));
        leave(w->txtFreight);
        // 2 × 12.345 = 24.69, plus freight rounded to 12.35, gives 37.04.
        QCOMPARE(w->lblTotal->text(), QStringLiteral("$37.04"));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        // Freight and total are stored in whole cents, while the price each is stored unrounded at
        // 12.345.
        QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT Freight FROM PurchaseOrder"))), Money::fromCents(1235));
        QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT Total FROM PurchaseOrder"))), Money::fromCents(3704));
        QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT PriceEach FROM PurchaseOrderItems"))),
            Money::fromText(QStringLiteral("12.345")));
    }

    // ---------------------------------------------------------------- the grid

    void excessReceived_data()
    {
        // A value of -1 means no question is expected. Otherwise it is the answer to the
        // excess-received question.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("received");
        // Receiving 12 against 10 ordered asks first. Yes raises the quantity ordered to 12, and
        // No caps the receipt at 10.
        QTest::newRow("yes raises the order") << "12" << int(Answer::Yes) << "12"
                                              << "12";
        QTest::newRow("no caps the receipt") << "12" << int(Answer::No) << "10"
                                             << "10";
        QTest::newRow("within the order") << "8" << -1 << "10"
                                          << "8";
        // A fractional receipt rounds to the nearest whole: 7.6 becomes 8.
        QTest::newRow("rounded") << "7.6" << -1 << "10"
                                 << "8";
        // Non-numeric input is received as 0.
        QTest::newRow("not a number") << "abc" << -1 << "10"
                                      << "0";
    }
    void excessReceived()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, qty);
        QFETCH(QString, received);
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        if (answer >= 0)
            msgs.expect(Answer(answer), kExcess, QStringLiteral("Excess Quantity Received"));
        QVERIFY(typeReceived(w, 1, typed));
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(cell(w, 1, W::ColQty), qty);
        QCOMPARE(cell(w, 1, W::ColReceived), received);
        // The price extension follows the final quantity at 2.5 each: 30 for a raised 12, and 25
        // otherwise.
        QCOMPARE(cell(w, 1, W::ColPriceExt), Money::fromText(qty).times(2.5).toPlainText());
        // With one line, the subtotal equals that line's extension.
        QCOMPARE(w->lblSubTotal->valueText(), cell(w, 1, W::ColPriceExt));
    }

    void onlyReceivedIsTyped()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        // Received is the one typed column and is drawn in light grey.
        QCOMPARE(w->vsfgItems->cellBackColor(1, W::ColReceived), QColor(238, 238, 238));
        for (int c = 0; c < W::ColID; ++c)
            QCOMPARE(w->vsfgItems->editCell(1, c), c == W::ColReceived);
        // Closes the editor left open on the current cell by the probes above.
        w->vsfgItems->closePersistentEditor(w->vsfgItems->currentIndex());
        msgs.expect(Answer::Yes, {}, QStringLiteral("Close Purchase Order Confirmation"));
        // Any further question, such as the landed-cost one, is answered No.
        msgs.answerAll(Answer::No);
        // Closing stores the purchase order and closes the window; reopen it closed.
        w->btnClose->click();
        const qint32 po = value(QStringLiteral("SELECT MAX(PO) FROM PurchaseOrder")).toInt();
        W *again = openStored(po);
        QCOMPARE(again->lblStatus->text(), QStringLiteral("Closed"));
        // Once stored as Closed, the reopened order no longer lets Received be typed.
        QVERIFY(!again->vsfgItems->editCell(1, W::ColReceived));
    }

    // ---------------------------------------------------------------- commands

    void closePurchaseOrder()
    {
        // One Chair line: 10 ordered, 4 received, at 2.5.
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4, QStringLiteral("2.5")}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        msgs.expect(Answer::No,
            QStringLiteral("There are items that have been ordered but not received.  Do you want to set the "
                           "quantity ordered to the quantity received and close the order?"),
            QStringLiteral("Close Purchase Order Confirmation"));
        w->btnClose->click();
        // Answering No changes nothing: the quantity stays 10.
        QCOMPARE(cell(w, 1, W::ColQty), QStringLiteral("10"));
        msgs.expect(Answer::Yes, {}, QStringLiteral("Close Purchase Order Confirmation"));
        msgs.expect(Answer::No, {}, kLandedTitle);
        w->btnClose->click();
        QVERIFY(!isOpen());
        const QSqlRecord l = db::firstRow(QStringLiteral("SELECT Quantity, PriceExt FROM PurchaseOrderItems WHERE PO = ?"), {po});
        // Yes sets the quantity to the 4 received, so the extension becomes 4 × 2.5 = 10. Nothing
        // is left on order, and 4 are on hand.
        QCOMPARE(l.value(0).toInt(), 4);
        QCOMPARE(l.value(1).toDouble(), 10.0);
        QCOMPARE(
            value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), QStringLiteral("Closed"));
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 0);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 4);
    }

    void receiveAllThenSaveCloses()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4}, {QStringLiteral("Desk"), 3, 0}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        w->btnReceive->click();
        // Receive All fills each line up to its order, 10 and 3. The status changes only when
        // saved.
        QCOMPARE(column(w, W::ColReceived), (QStringList{"10", "3"}));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        save(w, msgs);
        QCOMPARE(
            value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), QStringLiteral("Closed"));
        QCOMPARE(db::column(QStringLiteral("SELECT Received FROM PurchaseOrderReceiptHistory ORDER BY ItemNumber")),
            (QStringList{"6", "3"}));
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Desk")).toInt(), 3);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).toInt(), 0);

        // Re-opened, it is stored "Open" with a new line, and an insert on it asks first.
        msgs.clear();
        w = openStored(po);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Closed"));
        // On a closed order, inserting asks to reopen it first. Answering No adds nothing, leaving
        // the header plus two lines.
        msgs.expect(Answer::No, QStringLiteral("Are you sure you want to open this purchase order?"),
            QStringLiteral("Open Purchase Order Confirmations"));
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("1"));
        QCOMPARE(w->vsfgItems->rows(), 3);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to open this purchase order?"),
            QStringLiteral("Open Purchase Order Confirmations"));
        w->btnOpenOrder->click();
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("1"));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), QStringLiteral("Open"));
        // Saved with a new line, the order is stored Open again and the Lamp is on order.
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Lamp")).toInt(), 1);
    }

    // ---------------------------------------------------------------- opening

    void copyIsNewOrder()
    {
        const qint32 po = store(
            {{QStringLiteral("Chair"), 10, 5}, {QStringLiteral("Desk"), 3, 0}, {QStringLiteral("Lamp"), 8, 7}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET ETA = 'soon', TrackNumber = 'T1', PODate = '2026-01-05', Freight = 12, "
                                "Memo = 'm' WHERE PO = ?"),
            {po});
        // Adjustments counted before the copy, so only the rows the copy adds are counted
        // afterwards.
        const int moved = count(QStringLiteral("Adjustments"));
        fx::ScriptedMessages msgs;
        frmPurchaseOrderEntry::CopyingPurchaseOrder = true;
        W *w = openStored(po);
        // Opening consumes the copy flag, clearing it for the next opening.
        QVERIFY(!frmPurchaseOrderEntry::CopyingPurchaseOrder);
        QCOMPARE(w->txtPONumber->text(), QString());
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        // The copy is a new order: no number, status Open, today's date with the date box enabled,
        // and the vendor locked. ETA and track number are dropped, memo and freight carry over,
        // and every line starts with none received.
        QCOMPARE(w->dtPODate->date(), QDate(2026, 12, 13));
        QVERIFY(w->dtPODate->isEnabled());
        QVERIFY(!w->cmbVendor->isEnabled());
        QCOMPARE(w->txtETA->text(), QString());
        QCOMPARE(w->txtTrackNumber->text(), QString());
        QCOMPARE(w->txtMemo->text(), QStringLiteral("m"));
        QCOMPARE(w->txtFreight->valueText(), QStringLiteral("12"));
        QCOMPARE(column(w, W::ColReceived), (QStringList{"0", "0", "0"}));
        // Loading scanned receipts on the unsaved copy is refused.
        msgs.expect(Answer::OK, {}, QStringLiteral("Invalid Selection"));
        w->btnLoadBC->click();
        save(w, msgs);
        const qint32 copy = value(QStringLiteral("SELECT MAX(PO) FROM PurchaseOrder")).toInt();
        QVERIFY(copy > po);
        // The copy saves as a new, higher number with no receipts. It writes one adjustment per
        // line, noted with the new number.
        QCOMPARE(count(QStringLiteral("PurchaseOrderReceiptHistory")), 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Adjustments WHERE Notes = ?"),
                     {QStringLiteral("Purchase Order %1 Entry").arg(copy)})
                     .toInt(),
            3);
        QCOMPARE(count(QStringLiteral("Adjustments")), moved + 3);
        // Chair's on-order figure is the original's outstanding 10 − 5 = 5 plus the copy's 10,
        // which makes 15.
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 15);
        QCOMPARE(value(QStringLiteral("SELECT Freight FROM PurchaseOrder WHERE PO = ?"), {copy}).toDouble(), 12.0);
    }

    void voidOpensLockedNextOpenSaves()
    {
        const qint32 voided = store({{QStringLiteral("Chair"), 2, 0}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET Status = 'Void' WHERE PO = ?"), {voided});
        const qint32 stored = store({{QStringLiteral("Desk"), 2, 0}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET ShipToAddress2 = NULL, Status = NULL, Freight = NULL WHERE PO = ?"),
            {stored});
        fx::ScriptedMessages msgs;
        W *w = openStored(voided);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Void"));
        // A void order disables every editing control and command. Memo and Exit stay enabled.
        for (QWidget *c : std::initializer_list<QWidget *>{w->btnSave, w->vsfgItems, w->cmbItem, w->btnInsert, w->btnClose,
                 w->btnReceive, w->txtFreight, w->cmbLocation, w->btnLoadBC})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(w->txtMemo->isEnabled());
        QVERIFY(w->btnExit->isEnabled());

        // The same window loads another order over the void one.
        w->OpenPurchaseOrder(stored);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        // With ShipToAddress2 NULL, the address comes from the location. A NULL status opens as
        // Open, and NULL freight shows as 0.
        QCOMPARE(w->txtAddress2->text(), QStringLiteral("Suite 5")); // the location's own
        QCOMPARE(w->txtFreight->valueText(), QStringLiteral("0"));
        QVERIFY(w->btnSave->isEnabled());
        QVERIFY(w->cmbItem->isEnabled());
        // A stored order's PO date cannot be changed.
        QVERIFY(!w->dtPODate->isEnabled());
        save(w, msgs);
        QVERIFY(!isOpen());
        QCOMPARE(
            value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {stored}).toString(), QStringLiteral("Open"));

        // A number that finds nothing changes nothing.
        w = open();
        choose(w->cmbVendor, QStringLiteral("Acme"));
        // A number that finds no order leaves the vendor choice and the empty number as they were.
        w->OpenPurchaseOrder(0);
        QCOMPARE(w->txtPONumber->text(), QString());
        QVERIFY(w->cmbVendor->isEnabled());
    }

    void copyOfVoidStaysLocked()
    {
        const qint32 voided = store({{QStringLiteral("Chair"), 2, 1}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET Status = 'Void' WHERE PO = ?"), {voided});
        frmPurchaseOrderEntry::CopyingPurchaseOrder = true;
        W *w = openStored(voided);
        // The copy shows Open, but saving and the date stay locked as for the void original.
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        QVERIFY(!w->btnSave->isEnabled());
        QVERIFY(!w->dtPODate->isEnabled());
    }

    void closingRefreshesNavigatorAndClearsCopyFlag()
    {
        MDI::registerWindow(QStringLiteral("frmPurchaseOrderNavigator"), [] { return new NavigatorStandIn; });
        auto *navigator = qobject_cast<NavigatorStandIn *>(m_db->mdi()->openWindow(QStringLiteral("frmPurchaseOrderNavigator")));
        MDI::unregister(QStringLiteral("frmPurchaseOrderNavigator"));
        QVERIFY(navigator);
        frmPurchaseOrderNavigator::PurchaseOrderNavigatorOpen = true;
        frmPurchaseOrderEntry::CopyingPurchaseOrder = true;
        W *w = open();
        w->btnExit->click();
        QVERIFY(!isOpen());
        QVERIFY(!frmPurchaseOrderEntry::CopyingPurchaseOrder);
        // Exit clears the copy flag and refreshes the navigator exactly once.
        QCOMPARE(navigator->updates, 1);
    }

    void failedPrintUndoesNothing()
    {
        // The report fake fails every call with this text.
        m_fakes->reports.failWith = QStringLiteral("The printer is out of paper.");
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("10")));
        msgs.expect(Answer::No, {}, kLandedTitle);
        // The two OK answers cover the messages that follow the landed-cost question. The last of
        // them reports the printer failure.
        msgs.expect(Answer::OK);
        msgs.expect(Answer::OK);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(msgs.texts().last().contains(QStringLiteral("out of paper")));
        // Both report calls were attempted even though they failed.
        QCOMPARE(m_fakes->reports.calls.size(), 2);
        QVERIFY(!isOpen());
        QCOMPARE(value(QStringLiteral("SELECT Status FROM PurchaseOrder")).toString(), QStringLiteral("Closed"));
        // The save stands despite the failed print: the order is stored Closed, and the 10
        // received are on hand.
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 10);
    }

    // ---------------------------------------------------------------- from a sales order

    // A sales order's line: number, item number, the name it stored, quantity, shipped.
    static void addOrderLine(qint32 order, int number, qint32 item, const QString &storedName, double qty, int shipped = 0)
    {
        // PriceEach 99 and CostEach 1 are fixed values. The copied prices must come from the items
        // rather than from these.
        db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, "
                                "CostEach) VALUES (?, ?, ?, ?, ?, ?, 99, 1)"),
            {order, number, item, storedName, qty, shipped});
    }

    void copySalesOrderAppendsItsLines()
    {
        // A void order of items of two vendors, one line partly shipped, one item deleted since,
        // entered out of line order.
        db::exec(QStringLiteral("INSERT INTO Orders (ID, Status) VALUES (7, 'Void')"));
        addOrderLine(7, 3, m_item.value(QStringLiteral("Chair")), QStringLiteral("Chair"), 3);
        addOrderLine(7, 1, m_item.value(QStringLiteral("Desk")), QStringLiteral("Old Desk Name"), 10, 4);
        addOrderLine(7, 4, 9999, QStringLiteral("Gone"), 5);
        addOrderLine(7, 2, m_item.value(QStringLiteral("Sofa's Arm")), QStringLiteral("Sofa's Arm"), 2);
        // The factory cost now, not as the order was taken.
        db::exec(QStringLiteral("UPDATE Item SET FactoryCost = 120, Cubes = 2.5, Weight = 30 WHERE Name = 'Desk'"));
        W *w = open();
        w->CopySalesOrder(7);
        // Lines are taken in line-number order. The missing item is skipped and the rest are
        // renumbered 1 to 3 under their current names.
        QCOMPARE(column(w, W::ColNumber), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(
            column(w, W::ColItem), (QStringList{QStringLiteral("Desk"), QStringLiteral("Sofa's Arm"), QStringLiteral("Chair")}));
        QCOMPARE(column(w, W::ColPartNo), (QStringList{QStringLiteral("D-1"), QStringLiteral("S-1"), QStringLiteral("C-1")}));
        // The full quantity ordered is copied; Desk's 4 shipped are not subtracted. The order's
        // Void status does not stop the copy.
        QCOMPARE(column(w, W::ColQty), (QStringList{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(column(w, W::ColReceived), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        // Prices are the current factory costs: Desk's updated 120, Sofa's Arm 9 and Chair 2.5.
        QCOMPARE(column(w, W::ColPriceEach), (QStringList{QStringLiteral("120"), QStringLiteral("9"), QStringLiteral("2.5")}));
        QCOMPARE(column(w, W::ColPriceExt), (QStringList{QStringLiteral("1200"), QStringLiteral("18"), QStringLiteral("7.5")}));
        QCOMPARE(column(w, W::ColCubesExt), (QStringList{QStringLiteral("25"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(column(w, W::ColWeightExt), (QStringList{QStringLiteral("300"), QStringLiteral("4"), QStringLiteral("6")}));
        QCOMPARE(column(w, W::ColID), (QStringList{QString::number(m_item.value(QStringLiteral("Desk"))),
                                          QString::number(m_item.value(QStringLiteral("Sofa's Arm"))),
                                          QString::number(m_item.value(QStringLiteral("Chair")))}));
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(w->vsfgItems->cellBackColor(r, W::ColReceived), QColor(238, 238, 238));
        // 1200 + 18 + 7.5 = 1225.5. Cubes are 25 + 2 + 3 = 30, and weights are 300 + 4 + 6 = 310.
        QCOMPARE(w->lblSubTotal->valueText(), QStringLiteral("1225.5"));
        QCOMPARE(w->txtTotalCubes->text(), QStringLiteral("30"));
        QCOMPARE(w->txtTotalWeight->text(), QStringLiteral("310"));
        QVERIFY(w->lblItem->text().isEmpty());
        // The grid stays locked and the vendor open until a vendor is chosen.
        QVERIFY(!w->vsfgItems->isEnabled());
        QVERIFY(w->cmbVendor->isEnabled());
        QVERIFY(w->txtPONumber->text().isEmpty());
        QVERIFY(w->lblStatus->text().isEmpty());
        // Choosing the vendor unlocks the grid and keeps the lines; nothing was stored.
        choose(w->cmbVendor, QStringLiteral("Acme"));
        QVERIFY(w->vsfgItems->isEnabled());
        // Acme keeps all three lines, including O'Brien's Sofa's Arm, with the header making 4
        // rows.
        QCOMPARE(w->vsfgItems->rows(), 4);
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 0);
        QCOMPARE(count(QStringLiteral("PurchaseOrderItems")), 0);
        // A number that finds no sales order adds nothing and still locks the grid.
        w->CopySalesOrder(12345);
        QCOMPARE(w->vsfgItems->rows(), 4);
        QVERIFY(!w->vsfgItems->isEnabled());
    }

    // A sales order's quantity an older build left as text (the file's column keeps what it cannot
    // take for a number) is copied as the order's own window reads it: its leading number.
    void copySalesOrderReadsStoredQuantityAsTheOrderDoes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text with a leading number") << QStringLiteral("12 units") << QStringLiteral("12");
        QTest::newRow("letters straight after it") << QStringLiteral("7abc") << QStringLiteral("7");
        QTest::newRow("blanks inside") << QStringLiteral("1 000") << QStringLiteral("1000");
        QTest::newRow("an exponent before a word") << QStringLiteral("1e3 units") << QStringLiteral("1000");
    }
    void copySalesOrderReadsStoredQuantityAsTheOrderDoes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The text case needs a database column that stores whatever type it is given, as SQLite's
        // typeof check shows. A server's numeric column would reject the text, so the test is
        // skipped there.
        if (fx::onServer())
            QSKIP("the server's numeric column holds no text");
        db::exec(QStringLiteral("INSERT INTO Orders (ID, Status) VALUES (9, 'Open')"));
        // The line is inserted with quantity 0 and then overwritten with the text value, so the
        // column holds text.
        addOrderLine(9, 1, m_item.value(QStringLiteral("Desk")), QStringLiteral("Desk"), 0);
        db::exec(QStringLiteral("UPDATE OrderItems SET Quantity = ? WHERE OrderID = 9"), {stored});
        // This confirms the quantity is stored as text; otherwise the test would prove nothing.
        QCOMPARE(db::scalar(QStringLiteral("SELECT typeof(Quantity) FROM OrderItems WHERE OrderID = 9")).toString(),
            QStringLiteral("text"));
        W *w = open();
        w->CopySalesOrder(9);
        QCOMPARE(column(w, W::ColQty), QStringList{shown});
    }

    // A purchase order's quantity an older build left as text: the window and the navigator's lines
    // read it alike, by its leading number.
    void storedQuantityReadAlike_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("reading");
        QTest::newRow("text with a leading number") << QStringLiteral("12 units") << 12;
        QTest::newRow("blanks inside") << QStringLiteral("1 000") << 1000;
    }
    void storedQuantityReadAlike()
    {
        QFETCH(QString, stored);
        QFETCH(int, reading);
        if (fx::onServer())
            QSKIP("the server's whole-number column holds no text");
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4, QStringLiteral("2.5")}});
        db::exec(QStringLiteral("UPDATE PurchaseOrderItems SET Quantity = ? WHERE PO = ?"), {stored, po});
        QCOMPARE(db::scalar(QStringLiteral("SELECT typeof(Quantity) FROM PurchaseOrderItems WHERE PO = ?"), {po}).toString(),
            QStringLiteral("text"));
        // value_or(-1) turns an unread quantity into -1, which no row expects.
        QCOMPARE(PurchaseOrderSearch::lines(po).front().quantity.value_or(-1), qint64(reading));
        W *w = openStored(po);
        QCOMPARE(column(w, W::ColQty), QStringList{QString::number(reading)});
    }

    void copySalesOrderNumbersOnAfterTheLinesShown()
    {
        db::exec(QStringLiteral("INSERT INTO Orders (ID, Status) VALUES (8, 'Open')"));
        addOrderLine(8, 1, m_item.value(QStringLiteral("Desk")), QStringLiteral("Desk"), 1);
        addOrderLine(8, 2, m_item.value(QStringLiteral("Chair")), QStringLiteral("Chair"), 4);
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("2"));
        w->CopySalesOrder(8);
        QCOMPARE(column(w, W::ColNumber),
            (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(column(w, W::ColItem),
            (QStringList{QStringLiteral("Chair"), QStringLiteral("Lamp"), QStringLiteral("Desk"), QStringLiteral("Chair")}));
        // Chair 2.5 + Lamp 2 × 50.5 + Desk 100 + Chair 4 × 2.5 = 213.5.
        QCOMPARE(w->lblSubTotal->valueText(), QStringLiteral("213.5"));
        // Row r holds line r: removing line 3 renumbers the one below it.
        choose(w->cmbVendor, QStringLiteral("Acme"));
        choose(w->cmbLocation, QStringLiteral("Main"), false);
        w->vsfgItems->setRow(3);
        msgs.expect(Answer::Yes, {}, kDeleteTitle);
        w->btnRemove->click();
        QCOMPARE(column(w, W::ColNumber), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(column(w, W::ColItem), (QStringList{QStringLiteral("Chair"), QStringLiteral("Lamp"), QStringLiteral("Chair")}));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(db::column(QStringLiteral("SELECT ItemNumber || ':' || ItemName || ':' || Quantity FROM PurchaseOrderItems "
                                           "ORDER BY ItemNumber"))
                     .join(QLatin1Char(' ')),
            QStringLiteral("1:Chair:1 2:Lamp:2 3:Chair:4"));
    }

    // ---------------------------------------------------------------- the container sales order

    void containerSalesOrderInSalesOrderEntry()
    {
        // FOBPrice becomes the sales order's price each. The purchase order's price becomes the
        // cost each.
        db::exec(
            QStringLiteral("UPDATE Item SET FOBPrice = 55, Description = 'Oak chair', Category = 'Chairs' WHERE Name = 'Chair'"));
        db::exec(
            QStringLiteral("UPDATE Item SET FOBPrice = 20, Description = 'Pine desk', Category = 'Desks' WHERE Name = 'Desk'"));
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"), QStringLiteral("40"));
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("5"), QStringLiteral("12.50"));
        w->chkSalesOrder->setChecked(true);
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        // Only the one message remains; no other message may appear.
        QVERIFY2(msgs.seen().size() == 1, qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!isOpen());
        auto *order = qobject_cast<frmOrderEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry")));
        QVERIFY(order);
        // The sales order window opens 300 twips in from the top left.
        QCOMPARE(order->subWindow()->pos(), QPoint(twips(300), twips(300)));
        QCOMPARE(order->cmbSalesType->currentText(), QStringLiteral("Container"));
        QVERIFY(!order->cmbSalesType->isEnabled());
        QCOMPARE(order->txtAddedFromPO->text(), QStringLiteral("Yes"));
        QCOMPARE(order->vsfgItems->rows(), 3);
        const QString chair = QString::number(m_item.value(QStringLiteral("Chair")));
        const QString desk = QString::number(m_item.value(QStringLiteral("Desk")));
        auto row = [order](int r) {
            QStringList cells;
            for (int c = 0; c < 16; ++c)
                cells << order->vsfgItems->textMatrix(r, c);
            return cells;
        };
        // For Chair: 10 at FOB 55 gives 550, 10 cubes and 20 weight, and cost 40 × 10 gives 400.
        // For Desk: 5 × 20 = 100, and cost 12.5 × 5 = 62.5. The subtotal is 550 + 100 = 650.
        QCOMPARE(row(1), (QStringList{"1", "Chair", "C-1", "Oak chair", "10", "0", "55", "550", "1", "10", "2", "20", chair, "40",
                             "400", "Chairs"}));
        QCOMPARE(row(2), (QStringList{"2", "Desk", "D-1", "Pine desk", "5", "0", "20", "100", "1", "5", "2", "10", desk, "12.5",
                             "62.5", "Desks"}));
        for (int c : {2, 10, 11, 12, 13, 14, 15})
            QVERIFY2(order->vsfgItems->isColHidden(c), qPrintable(QString::number(c)));
        for (int c : {0, 1, 3, 4, 5, 6, 7, 8, 9})
            QVERIFY2(!order->vsfgItems->isColHidden(c), qPrintable(QString::number(c)));
        QCOMPARE(order->lblSubTotal->valueText(), QStringLiteral("650"));
    }

    void containerSalesOrderWhen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("containerType");
        QTest::addColumn<bool>("storedOrderShown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lines"); // as handed over: number:item:qty:price:cost
        const QString noType = QStringLiteral("The container sales order was not created: there is no sales type \"Container\".");
        const QString stored = QStringLiteral(
            "The container sales order was not created: Sales Order Entry shows a stored order.");
        // Chair is priced at its FOB 55 and Desk at 0, since it has none. Their costs are the
        // purchase order prices, 2.5 and 100.
        const QString ordered = QStringLiteral("1:Chair:10:55:2.5 2:Desk:5:0:100");
        QTest::newRow("save, not ticked") << "save" << false << true << false << ""
                                          << "";
        QTest::newRow("save") << "save" << true << true << false << "" << ordered;
        // Closing first sets each quantity to what was received: 4 Chairs and no Desks.
        QTest::newRow("close") << "close" << true << true << false << ""
                               << "1:Chair:4:55:2.5 2:Desk:0:0:100";
        QTest::newRow("void") << "void" << true << true << false << "" << ordered;
        QTest::newRow("void, not ticked") << "void" << false << true << false << ""
                                          << "";
        // With no Container sales type, or with a stored order already shown, a message explains
        // the refusal and nothing is handed over.
        QTest::newRow("no sales type Container") << "save" << true << false << false << noType << "";
        QTest::newRow("a stored order shown") << "save" << true << true << true << stored << "";
    }
    void containerSalesOrderWhen()
    {
        QFETCH(QString, command);
        QFETCH(bool, ticked);
        QFETCH(bool, containerType);
        QFETCH(bool, storedOrderShown);
        QFETCH(QString, message);
        QFETCH(QString, lines);
        db::exec(QStringLiteral("UPDATE Item SET FOBPrice = 55 WHERE Name = 'Chair'"));
        if (!containerType)
            db::exec(QStringLiteral("DELETE FROM SalesType WHERE Name = 'Container'"));
        int asked = 0;
        fx::FakeOrderEntry &orderEntry = m_fakes->orderEntry;
        orderEntry.storedOrderShown = storedOrderShown;
        // The factory counts how often purchase order entry asks for Sales Order Entry, and always
        // returns the fake.
        Neighbours::setOrderEntry([&]() -> IOrderEntry * {
            ++asked;
            return &orderEntry;
        });
        const qint32 po = store(
            {{QStringLiteral("Chair"), 10, 4, QStringLiteral("2.5")}, {QStringLiteral("Desk"), 5, 0, QStringLiteral("100")}});
        W *w = openStored(po);
        w->chkSalesOrder->setChecked(ticked);
        fx::ScriptedMessages msgs;
        // Close and Void each ask to confirm before the landed-cost question that every command
        // reaches.
        if (command == QLatin1String("close"))
            msgs.expect(Answer::Yes, {}, QStringLiteral("Close Purchase Order Confirmation"));
        else if (command == QLatin1String("void"))
            msgs.expect(Answer::Yes, {}, QStringLiteral("Void Purchase Order Confirmations"));
        msgs.expect(Answer::No, {}, kLandedTitle);
        if (!message.isEmpty())
            msgs.expect(Answer::OK, message, QStringLiteral("Create Sales Order"));
        if (command == QLatin1String("close"))
            w->btnClose->click();
        else if (command == QLatin1String("void"))
            w->btnVoidOrder->click();
        else
            w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // The count is one for the landed-cost question, one more for a close or void
        // confirmation, and one more when a refusal message is expected.
        QCOMPARE(msgs.seen().size(),
            message.isEmpty() ? (command == QLatin1String("save") ? 1 : 2) : (command == QLatin1String("save") ? 2 : 3));
        QVERIFY(!isOpen());
        // The purchase order's save stands whatever became of the sales order.
        QCOMPARE(value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(),
            command == QLatin1String("close")  ? QStringLiteral("Closed")
            : command == QLatin1String("void") ? QStringLiteral("Void")
                                               : QStringLiteral("Open"));
        // Sales Order Entry is asked for only when the box is ticked and the sales type exists. It
        // is still asked when it then refuses because it shows a stored order.
        QCOMPARE(asked, ticked && containerType ? 1 : 0);
        QStringList handed;
        for (const ContainerLine &l : orderEntry.containerLines)
            handed << QStringLiteral("%1:%2:%3:%4:%5")
                          .arg(l.number)
                          .arg(l.itemName)
                          .arg(l.quantity)
                          .arg(l.priceEach.toPlainText(), l.costEach.toPlainText());
        QCOMPARE(handed.join(QLatin1Char(' ')), lines);
        // MakeContainerOrder is called with the two lines only when lines were handed over.
        QCOMPARE(orderEntry.calls.contains(QStringLiteral("MakeContainerOrder(2)")), !lines.isEmpty());
    }

    void containerLinesSkipDeletedItems()
    {
        db::exec(QStringLiteral("UPDATE Item SET FOBPrice = 55, Description = 'Oak chair', Category = 'Chairs', "
                                "VendorPartNumber = 'OC-7' WHERE Name = 'Chair'"));
        PurchaseOrderLine gone;
        gone.number = 1;
        gone.itemId = 9999;
        gone.itemName = QStringLiteral("Gone");
        gone.quantity = 3;
        PurchaseOrderLine chair;
        chair.number = 2;
        chair.itemId = m_item.value(QStringLiteral("Chair"));
        chair.itemName = QStringLiteral("Old chair name");
        chair.quantity = 7;
        chair.received = 7;
        chair.priceEach = Money::fromText(QStringLiteral("40.25"));
        chair.cubesEach = 1.5;
        chair.weightEach = 9;
        // The line for item 9999 has no Item row and is dropped.
        const std::vector<ContainerLine> lines = ContainerOrder::lines({gone, chair});
        QCOMPARE(lines.size(), size_t(1));
        const ContainerLine &l = lines.front();
        QCOMPARE(l.number, 2);
        QCOMPARE(l.itemId, chair.itemId);
        // Name, part number, description and category come from the Item row, not from the line's
        // stored name.
        QCOMPARE(l.itemName, QStringLiteral("Chair"));
        QCOMPARE(l.vendorPartNumber, QStringLiteral("OC-7"));
        QCOMPARE(l.description, QStringLiteral("Oak chair"));
        QCOMPARE(l.category, QStringLiteral("Chairs"));
        QCOMPARE(l.quantity, 7);
        // The price each is the FOB 55. The cost each is the purchase order's 40.25, so 7 × 40.25
        // = 281.75, cubes 7 × 1.5 = 10.5 and weight 7 × 9 = 63.
        QCOMPARE(l.priceEach, Money::fromText(QStringLiteral("55")));
        QCOMPARE(l.costEach, Money::fromText(QStringLiteral("40.25")));
        QCOMPARE(l.costExt(), Money::fromText(QStringLiteral("281.75")));
        QCOMPARE(l.cubesExt(), 10.5);
        QCOMPARE(l.weightExt(), 63.0);
    }

    // ---------------------------------------------------------------- neighbours

    void neighboursReachTheWindow()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 2, 0}});
        QVERIFY(!isOpen());
        // The item navigator's double-click: opens the window, then the purchase order.
        IPurchaseOrderEntry *entry = Neighbours::purchaseOrderEntry();
        QVERIFY(entry);
        QVERIFY(isOpen());
        entry->OpenPurchaseOrder(po);
        W *w = qobject_cast<W *>(m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderEntry")));
        QCOMPARE(w->txtPONumber->text(), QString::number(po));
        QCOMPARE(Neighbours::purchaseOrderEntry(), entry); // re-used while open
    }

    void addNewItemHandsBack()
    {
        db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES ('Chairs')"));
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        choose(w->cmbItem, QStringLiteral("(Add New Item)"));
        QVERIFY(Neighbours::ItemEntryFromPurchaseOrder);
        ChildForm *itemEntry = m_db->mdi()->findWindow(QStringLiteral("frmItemEntry"));
        QVERIFY(itemEntry);
        // Item Entry opens with the order's vendor preset and locked.
        auto *vendor = fx::find<QComboBox>(itemEntry, QStringLiteral("cmbVendor"));
        QCOMPARE(vendor->currentText(), QStringLiteral("Acme"));
        QVERIFY(!vendor->isEnabled());
        // Item Entry's save hands the new item back and closes.
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtItem"))->setText(QStringLiteral("Bench"));
        fx::find<QComboBox>(itemEntry, QStringLiteral("cmbCategory"))->setCurrentText(QStringLiteral("Chairs"));
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtVendorPart"))->setText(QStringLiteral("B-9"));
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtFactoryCost"))->setText(QStringLiteral("33"));
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtCubes"))->setText(QStringLiteral("4"));
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtWeight"))->setText(QStringLiteral("5"));
        fx::find<QPushButton>(itemEntry, QStringLiteral("btnSave"))->click();
        // The save raises no message and hides or closes Item Entry.
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!itemEntry->subWindow() || itemEntry->subWindow()->isHidden());
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Bench"));
        // The new item is chosen in the order, with its factory cost 33 as the price each.
        QCOMPARE(w->txtPriceEach->valueText(), QStringLiteral("33"));
        w->txtQty->setText(QStringLiteral("2"));
        w->btnInsert->click();
        QCOMPARE(cell(w, 1, W::ColItem), QStringLiteral("Bench"));
        QCOMPARE(cell(w, 1, W::ColCubesEach), QStringLiteral("4"));
        QCOMPARE(cell(w, 1, W::ColWeightEach), QStringLiteral("5"));
        QCOMPARE(cell(w, 1, W::ColPartNo), QStringLiteral("B-9"));
        // 2 × 33 = 66, and the cubes, weight and part number come from what Item Entry stored.
        QCOMPARE(cell(w, 1, W::ColPriceExt), QStringLiteral("66"));
    }

    void addNewItemAfterPurchaseOrderEntryClosed()
    {
        db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES ('Chairs')"));
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        choose(w->cmbItem, QStringLiteral("(Add New Item)"));
        ChildForm *itemEntry = m_db->mdi()->findWindow(QStringLiteral("frmItemEntry"));
        QVERIFY(itemEntry);
        w->btnExit->click();
        // The closed window is deleted now, so the item save below cannot reach it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!isOpen());
        // A plain save: the item is stored, purchase order entry is not opened again, and
        // Item Entry stays open for the next item.
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtItem"))->setText(QStringLiteral("Bench"));
        fx::find<QComboBox>(itemEntry, QStringLiteral("cmbCategory"))->setCurrentText(QStringLiteral("Chairs"));
        fx::find<QPushButton>(itemEntry, QStringLiteral("btnSave"))->click();
        QApplication::processEvents();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        // The vendor set when Item Entry opened is still stored with the item.
        QCOMPARE(value(QStringLiteral("SELECT Vendor FROM Item WHERE Name = 'Bench'")).toString(), QStringLiteral("Acme"));
        QVERIFY(!isOpen());
        QCOMPARE(m_db->mdi()->findWindow(QStringLiteral("frmItemEntry")), itemEntry);
        // Item Entry stays open with its fields cleared, ready for another item.
        QVERIFY(fx::find<QLineEdit>(itemEntry, QStringLiteral("txtItem"))->text().isEmpty());
    }

    void addNewVendorOpensVendorWindow()
    {
        int opened = 0;
        // Counts how often the vendor window is opened. The factory is unregistered again after
        // use.
        MDI::registerWindow(QStringLiteral("frmVendorEntry"), [&opened] {
            ++opened;
            auto *stand = new ChildForm;
            stand->setObjectName(QStringLiteral("frmVendorEntry"));
            return stand;
        });
        W *w = open();
        choose(w->cmbVendor, QStringLiteral("(Add New Vendor)"));
        MDI::unregister(QStringLiteral("frmVendorEntry"));
        QCOMPARE(opened, 1);
        QVERIFY(frmVendorEntry::VendorEntryFromPurchaseOrder);
        QVERIFY(!w->cmbItem->isEnabled());
        // The combo keeps "(Add New Vendor)" chosen, and the item list stays disabled.
        QCOMPARE(w->cmbVendor->currentText(), QStringLiteral("(Add New Vendor)"));
        // The vendor window's hand-back.
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Zed')"));
        addItem(QStringLiteral("Zed Table"), QStringLiteral("Zed"), 1);
        // The vendors are rebound before the new vendor is chosen, so Zed is in the list. Its item
        // then appears last in the item list.
        w->BindVendors();
        w->chooseVendor(QStringLiteral("Zed"));
        QVERIFY(w->cmbItem->isEnabled());
        QCOMPARE(w->cmbItem->itemText(w->cmbItem->count() - 1), QStringLiteral("Zed Table"));
    }
};

// QTEST_MAIN supplies main() and the QApplication the widget tests need.
QTEST_MAIN(tst_purchaseorderentry)
#include "tst_purchaseorderentry.moc"
