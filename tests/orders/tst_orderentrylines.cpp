// Sales Order Entry lines: priced by sale type and retained prices, kits, removal, and the
// items handed back by item entry and purchase order entry.
#include "AppMain.h"
#include "OrderEntryFixture.h"

class tst_orderentrylines : public OrderEntryFixture {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // ---------------------------------------------------------------- lines

    void itemIsPricedBySaleTypeAndRetainedPrice_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<bool>("retains");
        QTest::addColumn<QVariant>("retainedWarehouse");
        QTest::addColumn<QVariant>("retainedFob");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        // Regular takes the warehouse price: Chair at 40, with a cost of 22.
        QTest::newRow("Regular") << "Regular" << false << QVariant() << QVariant() << "40"
                                 << "22";
        // Container takes the lower price: Chair at 30, with a cost of 15.
        QTest::newRow("Container") << "Container" << false << QVariant() << QVariant() << "30"
                                   << "15";
        // A sale type other than Regular is priced as Container is, 30 and 15.
        QTest::newRow("another type") << "Showroom" << false << QVariant() << QVariant() << "30"
                                      << "15";
        // A retained warehouse price of 35 replaces the list price of 40 under Regular; the cost
        // is unchanged.
        QTest::newRow("retained, Regular") << "Regular" << true << QVariant(35) << QVariant(25) << "35"
                                           << "22";
        // Under Container, the retained FOB price of 25 is used instead of 30.
        QTest::newRow("retained, Container") << "Container" << true << QVariant(35) << QVariant(25) << "25"
                                             << "15";
        // The customer's history holds only a warehouse price, so a Container line falls back to
        // the list price of 30.
        QTest::newRow("retained at the other level only") << "Container" << true << QVariant(35) << QVariant() << "30"
                                                          << "15";
        // A history row is ignored when the customer does not retain prices: Regular stays at 40.
        QTest::newRow("customer keeps no prices") << "Regular" << false << QVariant(35) << QVariant(25) << "40"
                                                  << "22";
    }
    void itemIsPricedBySaleTypeAndRetainedPrice()
    {
        QFETCH(QString, salesType);
        QFETCH(bool, retains);
        QFETCH(QVariant, retainedWarehouse);
        QFETCH(QVariant, retainedFob);
        QFETCH(QString, price);
        QFETCH(QString, cost);
        // The fifth argument says whether the customer retains prices; the empty braces leave
        // discount, tax and rep at their defaults.
        addCustomer(QStringLiteral("Acme"), {}, {}, {}, retains);
        if (retainedWarehouse.isValid())
            db::exec(QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice) "
                                    "VALUES ('Acme', 1, ?, ?)"),
                {retainedWarehouse, retainedFob});
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbSalesType, salesType);
        w->setItemText(QStringLiteral("Chair"));
        QCOMPARE(value(w->txtPriceEach), price);
        QCOMPARE(w->txtCostEach->text(), cost);
        QCOMPARE(w->txtItemID->text(), QStringLiteral("1"));
        QCOMPARE(w->txtDescription->text(), QStringLiteral("Chair desc"));
        // OriginalPrice keeps the price set when the item was chosen, so later edits to Price Each
        // can be compared against it.
        QCOMPARE(w->OriginalPrice.toPlainText(), price);
        w->txtQty->setText(QStringLiteral("3"));
        // The extension is the price times the quantity: 40 × 3 = 120 under Regular.
        QCOMPARE(value(w->lblPriceExt), Money::fromText(price).times(3.0).toPlainText());
        QCOMPARE(w->txtCostExt->text(), Money::fromText(cost).times(3.0).toPlainText());
        // 6 and 15 are three times Chair's cubes and weight per unit.
        QCOMPARE(w->lblCubesExt->text(), QStringLiteral("6"));
        QCOMPARE(w->lblWeightExt->text(), QStringLiteral("15"));
    }

    // The quantity typed key by key, its price as given: from the digit on whose extension the
    // money type cannot hold, Price Ext. shows nothing and no message comes (the user is
    // typing); leaving the box says nothing either; Insert refuses the line with the quantity
    // box's message. The largest quantity that holds is inserted.
    void quantityTypedBeyondWhatALineHolds_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("extension"); // as typed to the end; empty: none shown
        // 9,999,999,999,999 × 100 is about 1e15, which the money type cannot hold, so no extension
        // is shown.
        QTest::newRow("thirteen nines at 100") << "100"
                                               << "9999999999999"
                                               << "";
        // 2,147,483,647 × 999,999,999.99 is about 2.1e18, also beyond the money type.
        QTest::newRow("32 bits at the largest price") << "999999999.99"
                                                      << "2147483647"
                                                      << "";
        // 2,147,483,647 × 100 = 214,748,364,700 fits, so the extension is shown and the line is
        // inserted.
        QTest::newRow("32 bits at 100") << "100"
                                        << "2147483647"
                                        << "214748364700";
    }
    void quantityTypedBeyondWhatALineHolds()
    {
        QFETCH(QString, price);
        QFETCH(QString, qty);
        QFETCH(QString, extension);
        addCustomer(QStringLiteral("Acme"));
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        w->setItemText(QStringLiteral("Chair"));
        w->txtPriceEach->setText(price);
        // The box is cleared so that the typed digits alone make up the quantity.
        w->txtQty->clear();
        fx::ScriptedMessages msgs;
        // One key per digit makes each keystroke recompute the extension, and no keystroke may
        // raise a message.
        for (const QChar digit : qty) {
            QTest::keyClick(w->txtQty, digit.toLatin1());
            QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        }
        QCOMPARE(w->txtQty->text(), qty);
        QCOMPARE(value(w->lblPriceExt), extension);
        // Leaving the quantity box and then the price box must stay silent as well; the refusal
        // comes only on Insert.
        leave(w->txtQty);
        leave(w->txtPriceEach);
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QCOMPARE(value(w->lblPriceExt), extension);

        // Insert refuses only when no extension could be shown, and then with the quantity's
        // message.
        if (extension.isEmpty())
            msgs.expect(Answer::OK, QStringLiteral("Quantity is too large for this line."), QStringLiteral("Invalid Quantity"));
        w->btnInsert->click();
        QVERIFY(!msgs.pendingExpectations());
        // Column 4 is the quantity: the line is there with the typed quantity only when it was
        // accepted.
        QCOMPARE(column(w, 4), extension.isEmpty() ? QStringList() : QStringList{qty});
    }

    // Item, quantity and price all entered, one of them a number beyond what a line holds:
    // Insert says so, as the 13-digit quantity does, and is not taken for a kit.
    void tooLargeOnInsert_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("kit"); // a kit chosen, no item
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString qtyText = QStringLiteral("Quantity is too large for this line.");
        const QString priceText = QStringLiteral("Price Each must be an amount from -999,999,999.99 to 999,999,999.99.");
        // A 14-digit quantity is refused on Insert with the quantity message, even though a price
        // is given.
        QTest::newRow("14-digit quantity") << "99999999999999"
                                           << "10" << false << qtyText << "Invalid Quantity";
        QTest::newRow("quantity 1e308") << "1e308"
                                        << "10" << false << qtyText << "Invalid Quantity";
        // A price of 1e308 is refused with the Price Each range message rather than the quantity
        // one.
        QTest::newRow("price 1e308") << "2"
                                     << "1e308" << false << priceText << "Invalid Price Each";
        QTest::newRow("14-digit price") << "2"
                                        << "99999999999999" << false << priceText << "Invalid Price Each";
        // With a kit chosen and no item, a 14-digit quantity is still refused as a quantity
        // instead of being expanded as a kit.
        QTest::newRow("kit of 14 digits") << "99999999999999"
                                          << "" << true << qtyText << "Invalid Quantity";
    }
    void tooLargeOnInsert()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(bool, kit);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // The kit 'Set' is active and has item 3 as its one member.
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Set', 'Active')"));
        db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Set', 3)"));
        frmOrderEntry *w = open();
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        if (kit)
            choose(w->cmbKit, QStringLiteral("Set"));
        else
            w->setItemText(QStringLiteral("Chair"));
        w->txtQty->setText(qty);
        w->txtPriceEach->setText(price);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        w->btnInsert->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), 1);
        // A refusal must leave the grid without any line.
        QCOMPARE(w->lineModel().count(), 0);
    }

    void lineRefusals_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Each row names a scenario acted out below; every scenario is refused with one box, and
        // the lines stay as they were.
        QTest::newRow("add new item") << "addNew"
                                      << "You must select an item to add."
                                      << "Invalid Item";
        QTest::newRow("no sale type") << "noSaleType"
                                      << "You must select a sale type before adding items."
                                      << "Select Sale Type";
        QTest::newRow("nothing entered") << "nothing"
                                         << "You must enter Item, Quantity, and Price before saving."
                                         << "Not Enough Information";
        QTest::newRow("kit of 0") << "kitZero"
                                  << "You must enter Item, Quantity, and Price before saving."
                                  << "Not Enough Information";
        QTest::newRow("kit without a sale type") << "kitNoType"
                                                 << "You must enter Item, Quantity, and Price before saving."
                                                 << "Not Enough Information";
        QTest::newRow("kit beyond 32 bits") << "kitHuge"
                                            << "Quantity is too large for this line."
                                            << "Invalid Quantity";
        QTest::newRow("kit list left without a sale type") << "leaveKit"
                                                           << "You must select a sale type before adding items."
                                                           << "Select Sale Type";
        QTest::newRow("fraction") << "fraction"
                                  << "Quantity must be a whole number."
                                  << "Invalid Quantity";
        QTest::newRow("unchanged") << "unchanged"
                                   << "Line Item data has not changed."
                                   << "Cannot Change Item";
        QTest::newRow("description only") << "description"
                                          << "Line Item data has not changed."
                                          << "Cannot Change Item";
        QTest::newRow("other item") << "otherItem"
                                    << "You cannot change the item."
                                    << "Cannot Change Item";
        QTest::newRow("below shipped") << "belowShipped"
                                       << "Quantity ordered can't be less than quantity shipped."
                                       << "Cannot Change Item";
    }
    void lineRefusals()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, text);
        QFETCH(QString, title);
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Set', 'Active')"));
        db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Set', 3)"));
        frmOrderEntry *w = open();
        // These three scenarios start without a sale type, so no line is entered first.
        const bool withoutType = scenario == QLatin1String("noSaleType") || scenario == QLatin1String("kitNoType")
                                 || scenario == QLatin1String("leaveKit");
        if (scenario == QLatin1String("belowShipped")) {
            // The stored order's one line has 9 shipped, which is the floor for its quantity.
            showStoredOrder(w, QStringLiteral("Open"), {9});
        } else if (!withoutType) {
            // The other scenarios start from one Chair line of 2 under Regular.
            choose(w->cmbSalesType, QStringLiteral("Regular"));
            enterLine(w, QStringLiteral("Chair"), QStringLiteral("2"));
        }
        // The lines are copied beforehand so they can be compared cell by cell after the refusal.
        const QList<OrderLine> before(w->lineModel().lines().begin(), w->lineModel().lines().end());
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        if (scenario == QLatin1String("addNew")) {
            w->cmbItem->setCurrentIndex(0); // shown without its choice running
            w->btnInsert->click();
        } else if (scenario == QLatin1String("noSaleType")) {
            // Choosing an item without a sale type is refused at once, before any Insert.
            w->setItemText(QStringLiteral("Chair"));
        } else if (scenario == QLatin1String("nothing")) {
            w->btnInsert->click();
        } else if (scenario == QLatin1String("kitZero")) {
            // A kit chosen with no quantity falls short of Item, Quantity and Price.
            choose(w->cmbKit, QStringLiteral("Set"));
            w->btnInsert->click();
        } else if (scenario == QLatin1String("kitNoType") || scenario == QLatin1String("kitHuge")) {
            choose(w->cmbKit, QStringLiteral("Set"));
            // 3,000,000,000 exceeds 2,147,483,647, the largest 32-bit count, and 2 is used for the
            // case without a sale type.
            w->txtQty->setText(scenario == QLatin1String("kitHuge") ? QStringLiteral("3000000000") : QStringLiteral("2"));
            w->btnInsert->click();
        } else if (scenario == QLatin1String("leaveKit")) {
            choose(w->cmbKit, QStringLiteral("Set"));
            // Leaving the kit list is enough to run the sale-type check.
            leave(w->cmbKit);
        } else if (scenario == QLatin1String("fraction")) {
            // 1.5 is refused because a quantity must be whole.
            enterLine(w, QStringLiteral("Desk"), QStringLiteral("1.5"));
        } else {
            select(w, 1);
            QCOMPARE(w->lblItem->text(), QStringLiteral("1"));
            if (scenario == QLatin1String("description"))
                w->txtDescription->setText(QStringLiteral("changed"));
            if (scenario == QLatin1String("otherItem")) {
                w->setItemText(QStringLiteral("Desk"));
                w->txtQty->setText(QStringLiteral("2"));
                w->txtPriceEach->setText(QStringLiteral("40"));
            }
            if (scenario == QLatin1String("belowShipped"))
                w->txtQty->setText(QStringLiteral("8"));
            w->btnInsert->click();
        }
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen().front().icon, Msg::Icon::None);
        // The line count and every cell must match the copy taken before.
        QCOMPARE(w->lineModel().count(), int(before.size()));
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(w->lineModel().at(i).cells(), before[i].cells());
    }

    void linesAreNumberedAndRemoved()
    {
        frmOrderEntry *w = open();
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        QVERIFY(w->cmbSalesType->isEnabled());
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        // The first line locks the sale type.
        QVERIFY(!w->cmbSalesType->isEnabled());
        // A quantity of 0 still makes a line, with an extension of 0.
        enterLine(w, QStringLiteral("Desk"), QStringLiteral("0")); // a quantity of 0 is a line
        enterLine(w, QStringLiteral("Lamp"), QStringLiteral("3"), QStringLiteral("9.5"));
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("2"));
        QCOMPARE(column(w, 0), QStringList({"1", "2", "3", "4"}));
        // The extensions work out as 40 × 1 = 40, 100 × 0 = 0, 9.5 × 3 = 28.5 and 40 × 2 = 80.
        QCOMPARE(column(w, 7), QStringList({"40", "0", "28.5", "80"}));
        // 40 + 0 + 28.5 + 80 = 148.5.
        QCOMPARE(value(w->lblSubTotal), QStringLiteral("148.5"));
        QCOMPARE(w->txtTotalCost->text(), QStringLiteral("66"));
        QCOMPARE(w->vsfgItems->displayText(1, 6), QStringLiteral("$40.00"));

        fx::ScriptedMessages msgs;
        select(w, 2);
        // Answering No keeps all four lines.
        msgs.expect(
            Answer::No, QStringLiteral("Are you sure you want to delete line item 2?"), QStringLiteral("Delete Confirmation"));
        w->btnRemove->click();
        QCOMPARE(w->lineModel().count(), 4);
        select(w, 2);
        msgs.expect(
            Answer::Yes, QStringLiteral("Are you sure you want to delete line item 2?"), QStringLiteral("Delete Confirmation"));
        // Removing the Desk line, whose extension is 0, leaves the subtotal at 148.5 and renumbers
        // the rest 1 to 3.
        w->btnRemove->click();
        QCOMPARE(column(w, 0), QStringList({"1", "2", "3"}));
        QCOMPARE(column(w, 1), QStringList({"Chair", "Lamp", "Chair"}));
        // The item label is cleared, so no line stays selected for editing.
        QVERIFY(w->lblItem->text().isEmpty());
        QCOMPARE(value(w->lblSubTotal), QStringLiteral("148.5"));
        QVERIFY(!w->cmbSalesType->isEnabled());
        for (int i = 0; i < 3; ++i) {
            select(w, 1);
            msgs.expect(Answer::Yes);
            w->btnRemove->click();
        }
        QCOMPARE(w->lineModel().count(), 0);
        // Only when no line is left is the sale type unlocked.
        QVERIFY(w->cmbSalesType->isEnabled());
    }

    void changingALineKeepsItsNumberAndShowsOpen()
    {
        frmOrderEntry *w = open();
        // Two stored lines: the first has 9 shipped and the second none.
        showStoredOrder(w, QStringLiteral("Open"), {9, 0});
        select(w, 1);
        QCOMPARE(w->txtShipped->text(), QStringLiteral("9"));
        QCOMPARE(value(w->txtPriceEach), QStringLiteral("3"));
        // 10 is at least the 9 shipped, so the change is allowed.
        w->txtQty->setText(QStringLiteral("10")); // as many as before: 9 shipped, 10 ordered
        w->txtPriceEach->setText(QStringLiteral("4"));
        w->btnInsert->click();
        QCOMPARE(column(w, 0), QStringList({"1", "2"}));
        // The price changes in place and the line keeps number 1 rather than being added again at
        // the end.
        QCOMPARE(column(w, 6), QStringList({"4", "3"}));
        QCOMPARE(column(w, 5), QStringList({"9", "0"}));
        // The status shown is Open after the change.
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
    }

    void storedLinesGoToTheRemovedList()
    {
        frmOrderEntry *w = open();
        // Three stored lines, none shipped.
        showStoredOrder(w, QStringLiteral("Open"), {0, 0, 0});
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::Yes);
        select(w, 4);
        w->btnRemove->click();
        QCOMPARE(w->lineModel().snapshot().size(), size_t(3));
        QVERIFY(w->lineModel().removedLines().empty());
        select(w, 2);
        w->btnRemove->click();
        QCOMPARE(w->lineModel().removedLines().size(), size_t(1));
        QCOMPARE(w->lineModel().removedLines().front().item, QStringLiteral("Stored 2"));
        QCOMPARE(w->lineModel().snapshot().size(), size_t(2));
        QCOMPARE(w->lineModel().snapshot()[1].item, QStringLiteral("Stored 3"));
    }

    void shippedOrderLinesCannotBeRemoved_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("a line shipped") << false;
        // Nothing shipped any more, but the shipments still name the line.
        QTest::newRow("its shipment reversed") << true;
    }
    void shippedOrderLinesCannotBeRemoved()
    {
        QFETCH(bool, reversed);
        frmOrderEntry *w = open();
        showStoredOrder(w, QStringLiteral("Partially Shipped"), {0, 1});
        if (reversed) {
            // A shipment row of −1 reverses the shipped unit, and Shipped is set back to 0, but
            // shipment rows still name the order.
            db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, Qty, PriceEach, "
                                    "PriceExt) VALUES (2, 5, 2, 0, -1, 3, -3)"));
            db::exec(QStringLiteral("UPDATE OrderItems SET Shipped = 0 WHERE OrderID = 5"));
        }
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QStringLiteral("One or more Shipments exists for this Order. The line item cannot be deleted."),
            QStringLiteral("Cannot Delete Line Item"));
        select(w, 1);
        w->btnRemove->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(w->lineModel().count(), 2);
    }

    void kitsInsertTheirActiveMembers_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("lastLineIsChair");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("quantities");
        QTest::newRow("twice listed") << "2" << false << QStringList{"Chair", "Lamp"} << QStringList{"4", "2"};
        // With a Chair line already last, the kit's first member is added to it: 1 + 4 = 5.
        QTest::newRow("first member merges") << "2" << true << QStringList{"Chair", "Lamp"} << QStringList{"5", "2"};
        // A quantity of 2.5 becomes 2 and 3.5 becomes 4, so halves go to the even whole number
        // before each member is counted.
        QTest::newRow("2.5 gives 2") << "2.5" << false << QStringList{"Chair", "Lamp"} << QStringList{"4", "2"};
        QTest::newRow("3.5 gives 4") << "3.5" << false << QStringList{"Chair", "Lamp"} << QStringList{"8", "4"};
    }
    void kitsInsertTheirActiveMembers()
    {
        QFETCH(QString, qty);
        QFETCH(bool, lastLineIsChair);
        QFETCH(QStringList, items);
        QFETCH(QStringList, quantities);
        // Old is added and listed in the kit below but is absent from every row's expected items.
        const qint64 old = addItem(QStringLiteral("Old"), 1, 1, 0, 0, 1);
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Set', 'Active')"));
        // Chair, item 1, is listed twice, so it counts twice for each kit ordered.
        for (qint64 id : {qint64(3), qint64(1), old, qint64(1)})
            db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Set', ?)"), {id});
        frmOrderEntry *w = open();
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        if (lastLineIsChair)
            enterLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        fx::ScriptedMessages msgs;
        choose(w->cmbKit, QStringLiteral("Set"));
        w->txtQty->setText(qty);
        // Each kit ordered adds each listed member once: a kit quantity of 2 gives Chair 2 × 2 = 4
        // and Lamp 2.
        w->btnInsert->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(column(w, 1), items);
        QCOMPARE(column(w, 4), quantities);
        // Chair's extension is 40 times its quantity, for example 40 × 5 = 200.
        QCOMPARE(column(w, 7).first(), QString::number(40 * quantities.first().toInt()));
        // The kit list is cleared after the insert.
        QCOMPARE(w->cmbKit->currentIndex(), -1);
        // The subtotal is 40 per Chair and 8 per Lamp: for example 40 × 5 + 8 × 2 = 216.
        QCOMPARE(value(w->lblSubTotal), QString::number(40 * quantities[0].toInt() + 8 * quantities[1].toInt()));
    }

    void priceChangeIsOffered_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<bool>("retains");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("answer");  // empty: no question
        QTest::addColumn<QVariant>("stored"); // the sale type's column: WarehousePrice for "Regular", else FOBPrice
        // 33 differs from Chair's 40 under Regular, so the question comes; Yes stores 33 as the
        // warehouse price.
        QTest::newRow("changed, Yes") << "Regular" << true << "33"
                                      << "Yes" << QVariant(33);
        // Under Container, 33 differs from 30, and Yes stores it as the FOB price.
        QTest::newRow("changed, Yes, Container") << "Container" << true << "33"
                                                 << "Yes" << QVariant(33);
        // No is the answer, so no history row is written.
        QTest::newRow("changed, No") << "Regular" << true << "33"
                                     << "No" << QVariant();
        // A price equal to the list price raises no question.
        QTest::newRow("unchanged") << "Regular" << true << "40"
                                   << "" << QVariant();
        QTest::newRow("unchanged, Container") << "Container" << true << "30"
                                              << "" << QVariant();
        // A customer who does not retain prices is never asked.
        QTest::newRow("no retained prices") << "Regular" << false << "33"
                                            << "" << QVariant();
    }
    void priceChangeIsOffered()
    {
        QFETCH(QString, salesType);
        QFETCH(bool, retains);
        QFETCH(QString, price);
        QFETCH(QString, answer);
        QFETCH(QVariant, stored);
        addCustomer(QStringLiteral("Acme"), {}, {}, {}, retains);
        // Asked of a user without "Order Entry" too.
        fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("clerk"));
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbSalesType, salesType);
        fx::ScriptedMessages msgs;
        if (!answer.isEmpty())
            msgs.expect(answer == QLatin1String("Yes") ? Answer::Yes : Answer::No,
                QStringLiteral("The price for this item and customer has been changed. Would you like to set this "
                               "as the default price for this customer and item?"),
                QStringLiteral("Set Price Change?"));
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("1"), price);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), answer.isEmpty() ? 0 : 1);
        const QSqlRecord row = db::firstRow(QStringLiteral("SELECT WarehousePrice, FOBPrice, Modified FROM CustomerPriceHistory "
                                                           "WHERE Customer = 'Acme' AND ItemID = 1"));
        // A history row exists only when a price was stored.
        QCOMPARE(row.isEmpty(), !stored.isValid());
        if (stored.isValid()) {
            const bool regular = salesType == QLatin1String("Regular");
            // Only the sale type's own price column is filled; the other stays null.
            QCOMPARE(row.value(regular ? 0 : 1).toDouble(), stored.toDouble());
            QVERIFY(row.value(regular ? 1 : 0).isNull());
            QVERIFY(row.value(2).toString().startsWith(QStringLiteral("2026-12-13")));
        }
    }

    void quantityAvailableAtTheShipFromLocation()
    {
        // 10 on hand less 4 spoken for leaves 6 available at Main.
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES (1, 'Main', 10, 4)"));
        frmOrderEntry *w = open();
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        w->setItemText(QStringLiteral("Chair"));
        QCOMPARE(w->lblQtyAvail->text(), QStringLiteral("6"));
        choose(w->cmbLocationOE, QStringLiteral("Annex"));
        // Changing the location alone does not requery the quantity.
        QCOMPARE(w->lblQtyAvail->text(), QStringLiteral("6")); // until an item is chosen again
        w->setItemText(QStringLiteral("Chair"));
        // Annex has no stock row for Chair, so choosing the item again shows 0.
        QCOMPARE(w->lblQtyAvail->text(), QStringLiteral("0"));
    }

    void itemGoneSinceTheListWasFilled()
    {
        // Item 3 has 10 on hand at Main.
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES (3, 'Main', 10, 0)"));
        frmOrderEntry *w = open();
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        w->setItemText(QStringLiteral("Desk"));
        // Desk's Regular price of 100 is recorded as the original price.
        QCOMPARE(w->OriginalPrice.toPlainText(), QStringLiteral("100"));
        // Lamp is deleted after the item list was filled, so the list still offers it.
        db::exec(QStringLiteral("DELETE FROM Item WHERE Name = 'Lamp'"));
        fx::ScriptedMessages msgs;
        // Choosing the vanished item raises no box; the name stays and the price, ID, original
        // price and availability are emptied or zeroed.
        w->setItemText(QStringLiteral("Lamp"));
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Lamp"));
        QVERIFY(value(w->txtPriceEach).isEmpty());
        QVERIFY(w->txtItemID->text().isEmpty());
        QVERIFY(w->OriginalPrice.isZero());
        QCOMPARE(w->lblQtyAvail->text(), QStringLiteral("0"));
    }

    void itemEntryHandsTheNewItemBack_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("with a sale type") << "Regular"
                                          << "Stool";
        QTest::newRow("without") << ""
                                 << "";
    }
    void itemEntryHandsTheNewItemBack()
    {
        QFETCH(QString, salesType);
        QFETCH(QString, chosen);
        db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES ('Chairs')"));
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Acme')"));
        // A temporary image folder with an items subfolder is given to the company settings, with
        // the trailing slash the path ends in.
        QTemporaryDir images;
        QDir(images.path()).mkdir(QStringLiteral("items"));
        AppState::CompanySettings.ImageDirectory = images.path() + QLatin1Char('/');
        frmOrderEntry *w = open();
        if (!salesType.isEmpty())
            choose(w->cmbSalesType, salesType);
        // Choosing "(Add New Item)" opens Item Entry and sets the flag checked next.
        w->setItemText(QStringLiteral("(Add New Item)"));
        QVERIFY(Neighbours::ItemEntryFromOrder);
        auto *item = qobject_cast<frmItemEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmItemEntry")));
        QVERIFY(item);
        item->txtItem->setText(QStringLiteral("Stool"));
        item->cmbCategory->setCurrentText(QStringLiteral("Chairs"));
        item->cmbVendor->setCurrentText(QStringLiteral("Acme"));
        item->txtWarehousePrice->setText(QStringLiteral("12"));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        // Saving closes Item Entry and hands the item back to the order.
        item->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmItemEntry")));
        // Stool is listed in both rows, past index 0.
        QVERIFY(w->cmbItem->findText(QStringLiteral("Stool")) > 0);
        // Stool is chosen only when a sale type is set, and then priced at its warehouse price of
        // 12.
        QCOMPARE(w->cmbItem->currentText(), chosen);
        QCOMPARE(value(w->txtPriceEach), chosen.isEmpty() ? QString() : QStringLiteral("12"));
    }

    void containerOrderFromPurchaseOrderEntry()
    {
        frmOrderEntry *w = open();
        IOrderEntry *entryPoint = w;
        // One container line: 5 Chairs at 30, cost 15, and 2 cubes and 5 weight each.
        ContainerLine chair;
        chair.number = 1;
        chair.itemId = 1;
        chair.itemName = QStringLiteral("Chair");
        chair.description = QStringLiteral("Chair desc");
        chair.quantity = 5;
        chair.priceEach = Money::fromText(QStringLiteral("30"));
        chair.costEach = Money::fromText(QStringLiteral("15"));
        chair.cubesEach = 2;
        chair.weightEach = 5;
        chair.category = QStringLiteral("Chairs");
        // MakeContainerOrder is the hand-over that purchase order entry uses.
        entryPoint->MakeContainerOrder({chair});
        // The window is placed 300 twips down and across rather than at the top left.
        QCOMPARE(w->subWindow()->pos(), QPoint(twips(300), twips(300)));
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Container"));
        QVERIFY(!w->cmbSalesType->isEnabled());
        QCOMPARE(w->txtAddedFromPO->text(), QStringLiteral("Yes"));
        // A container order hides columns 10 and 11.
        QVERIFY(w->vsfgItems->isColHidden(10) && w->vsfgItems->isColHidden(11));
        // 5 × 30 = 150.
        QCOMPARE(value(w->lblSubTotal), QStringLiteral("150"));
        // The customer choice keeps the container type locked.
        addCustomer(QStringLiteral("Acme"));
        // The customer list is rebound so Acme, added after the form opened, can be chosen.
        w->BindCustomers();
        w->setCustomerText(QStringLiteral("Acme"));
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Container"));
        QVERIFY(!w->cmbSalesType->isEnabled());
    }
};

VARNOCK_TEST_MAIN(tst_orderentrylines)
#include "tst_orderentrylines.moc"
