// Sales Order Entry as a user works it: opening, the customer's defaults, the box checks and
// the closing hand-offs.
#include "OrderEntryFixture.h"
#include "platform/MoneyEdit.h"
#include "platform/PhoneEdit.h"

#include <QTabBar>
#include <QWindow>

class tst_orderentry : public OrderEntryFixture {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // ---------------------------------------------------------------- opening

    void menuCommandOpensAnEmptyOrderAtTheTopLeft()
    {
        addCustomer(QStringLiteral("Acme"));
        QAction *command = m_db->mdi()->commandAction(QStringLiteral("OrderEntry"));
        QVERIFY(command && command->isEnabled());
        m_db->mdi()->runCommand(QStringLiteral("OrderEntry"));
        auto *w = qobject_cast<frmOrderEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sales Order Entry"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        // The client area holds the row of eight buttons along the bottom edge, with the margin
        // of 120 twips the layout keeps at the top and left also below and to the right.
        for (QPushButton *b : {w->btnLoadBCOrder, w->btnCloseOrder, w->btnAddItem, w->btnVoid, w->btnOpenOrder, w->btnSaveShip,
                 w->btnSave, w->btnExit})
            QVERIFY2(w->rect().contains(b->geometry()), qPrintable(b->objectName()));
        // twips(120) turns the layout's margin into pixels, and bottom() + 1 is the first row
        // below the Exit button, so the gap from there to the client area's lower edge must be at
        // least that margin.
        QVERIFY(w->height() - (w->btnExit->geometry().bottom() + 1) >= twips(120));
        // The tab strip is the right-most control, so the same margin is measured from its right
        // edge to the client area's right edge.
        QVERIFY(w->width() - (w->tbsInfo->geometry().right() + 1) >= twips(120));
        // The sub-window's frame must hold the whole form, mapped into its own coordinates, so no
        // part of the client area is cut off.
        QVERIFY(w->subWindow()->geometry().contains(QRect(w->mapTo(w->subWindow(), QPoint(0, 0)), w->size())));
        QCOMPARE(w->tbsInfo->currentIndex(), 0);
        // The trailing space in "Memo " is part of the expected tab text, so trimming the caption
        // would fail this check.
        QCOMPARE(w->tbsInfo->tabText(3), QStringLiteral("Memo "));
        // Every list starts with nothing chosen, so no customer or sale-type default is in effect
        // before the user picks one.
        for (QComboBox *list : {w->cmbCustomer, w->cmbSalesType, w->cmbLocationOE, w->cmbTerms, w->cmbSalesRep, w->cmbShipMethod,
                 w->cmbItem, w->cmbKit})
            QVERIFY2(list->currentIndex() == -1, qPrintable(list->objectName()));
        // Acme is expected at index 1 because another entry comes before it in the customer list;
        // the permissions test shows that "(Add New Customer)" takes index 0 when the user may add
        // customers.
        QCOMPARE(w->cmbCustomer->itemText(1), QStringLiteral("Acme"));
        QCOMPARE(w->cmbSalesType->count(), 3);
        // A single row means the grid holds only its header line when the form opens.
        QCOMPARE(w->vsfgItems->rows(), 1);
        QCOMPARE(w->vsfgItems->cols(), 16);
        QCOMPARE(w->vsfgItems->textMatrix(0, 0), QStringLiteral("#"));
        QCOMPARE(w->vsfgItems->textMatrix(0, 15), QStringLiteral("Category"));
        // Columns 2 and 12 to 15 stay hidden on an ordinary order; column 10 stays visible here,
        // while the container order in tst_orderentrylines hides both 10 and 11.
        for (int c : {2, 12, 13, 14, 15})
            QVERIFY(w->vsfgItems->isColHidden(c));
        QVERIFY(!w->vsfgItems->isColHidden(10));
        // Price Each as its box shows it.
        QCOMPARE(w->vsfgItems->colFormat(6), MoneyEdit::displayPattern(MoneyEdit::Keeps::UnitDecimals));
        QCOMPARE(value(w->txtFreight), QStringLiteral("0"));
        QCOMPARE(value(w->txtMisc), QStringLiteral("0"));
        // value() gives the bare amount, but the label's own text is currency with two decimals.
        QCOMPARE(w->lblTotal->text(), QStringLiteral("$0.00"));
        QVERIFY(!w->lblQtyAvail->isEnabled());
        QVERIFY(!w->txtTotalCubes->isEnabled());
        // Opening again re-uses the window as it stands.
        w->txtOrderNumber->setText(QStringLiteral("typed"));
        m_db->mdi()->runCommand(QStringLiteral("OrderEntry"));
        QCOMPARE(w->txtOrderNumber->text(), QStringLiteral("typed"));
    }

    // Each row logs in with one permission. Only "Customer Entry" puts "(Add New Customer)" at the
    // head of the customer list, and only "Item Entry" puts "(Add New Item)" at the head of the
    // item list and enables Add Item.
    void addNewEntriesFollowThePermissions_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("addCustomer");
        QTest::addColumn<bool>("addItem");
        QTest::newRow("neither") << QStringList{QStringLiteral("Order Entry")} << false << false;
        QTest::newRow("Customer Entry") << QStringList{QStringLiteral("Customer Entry")} << true << false;
        QTest::newRow("Item Entry") << QStringList{QStringLiteral("Item Entry")} << false << true;
    }
    void addNewEntriesFollowThePermissions()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, addCustomer);
        QFETCH(bool, addItem);
        // The login has to come before open(), because the lists are expected to follow the
        // permissions in force when the form is built.
        fx::loginAs(QStringLiteral("User"), permissions, QStringLiteral("clerk"));
        frmOrderEntry *w = open();
        QCOMPARE(w->cmbCustomer->findText(QStringLiteral("(Add New Customer)")) == 0, addCustomer);
        QCOMPARE(w->cmbItem->findText(QStringLiteral("(Add New Item)")) == 0, addItem);
        // Chair moves down one place when the add-new entry heads the list: index 1 with "Item
        // Entry", index 0 without.
        QCOMPARE(w->cmbItem->findText(QStringLiteral("Chair")), addItem ? 1 : 0);
        QCOMPARE(w->btnAddItem->isEnabled(), addItem);
    }

    // ---------------------------------------------------------------- the customer

    void customerFillsDefaultsAndTotals()
    {
        // The true argument marks Fred as the former rep, and he is also the one assigned to Acme,
        // so the form has to show a rep that its list does not hold at the start.
        const qint64 former = addRep(QStringLiteral("Fred Former"), true);
        addRep(QStringLiteral("Ann Active"));
        addCustomer(QStringLiteral("Acme"), 10, 8, former);
        frmOrderEntry *w = open();
        // Only the active rep is listed when the form opens, so the count is 1.
        QCOMPARE(w->cmbSalesRep->count(), 1);
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        // One Desk under the Regular sale type gives the subtotal of 100 that the totals below are
        // built on.
        enterLine(w, QStringLiteral("Desk"), QStringLiteral("1"));
        w->setCustomerText(QStringLiteral("Acme"));
        QCOMPARE(w->txtShipTo->text(), QStringLiteral("Acme Dock"));
        QCOMPARE(w->txtShipCity->text(), QStringLiteral("Springfield"));
        QCOMPARE(w->cmbShipState->currentText(), QStringLiteral("CA"));
        QCOMPARE(w->txtBillTo->text(), QStringLiteral("Acme AP"));
        QCOMPARE(w->cmbBillState->currentText(), QStringLiteral("NV"));
        QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("Net 30"));
        QCOMPARE(w->txtDiscountPercent->text(), QStringLiteral("10"));
        QCOMPARE(w->txtTaxPercent->text(), QStringLiteral("8"));
        // The inactive rep is added to both lists, once, and chosen.
        QCOMPARE(w->cmbSalesRep->currentText(), QStringLiteral("Fred Former"));
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(former));
        // Choosing the same customer a second time must not add the inactive rep again, so both
        // parallel lists stay at two entries.
        w->setCustomerText(QStringLiteral("Acme"));
        QCOMPARE(w->cmbSalesRep->count(), 2);
        QCOMPARE(w->cmbSalesRepID->count(), 2);

        // The totals must come out without any message box; the check after the totals relies on
        // this.
        fx::ScriptedMessages msgs;
        w->txtFreight->setText(QStringLiteral("10"));
        leave(w->txtFreight);
        w->txtMisc->setText(QStringLiteral("5"));
        leave(w->txtMisc);
        QCOMPARE(value(w->lblSubTotal), QStringLiteral("100"));
        // Worked through: 100 less the 10% discount is 90, plus freight 10 and misc 5 is 105, and
        // 105 × 1.08 for the 8% tax is 113.4.
        QCOMPARE(value(w->lblTotal), QStringLiteral("113.4"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("$113.40"));
        QVERIFY(msgs.seen().isEmpty());
    }

    void customerValuesTheListsLackAreAddedAndChosen()
    {
        // Older data: two reps of one name.
        fx::allowNamesTwice();
        addRep(QStringLiteral("Sam Lee"));
        // Only the second of the two same-named reps' IDs is kept, because that is the one
        // assigned to the customer and the one the form must pick.
        const qint64 second = addRep(QStringLiteral("Sam Lee"));
        addCustomer(QStringLiteral("Acme"), {}, {}, second);
        // Terms 'COD' and ship state 'TX' are written straight into the customer row, so the form
        // meets values its lists do not offer.
        db::exec(QStringLiteral("UPDATE Customer SET Terms = 'COD', ShipState = 'TX'"));
        frmOrderEntry *w = open();
        QCOMPARE(w->cmbSalesRep->count(), 2);
        w->setCustomerText(QStringLiteral("Acme"));
        // Chosen by number: the second of the two with one name.
        QCOMPARE(w->cmbSalesRep->count(), 2);
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(second));
        // The name list and the ID list are used in parallel, so the chosen name must sit at the
        // same index as the chosen ID; choosing by name alone would land on the first Sam Lee.
        QCOMPARE(w->cmbSalesRep->currentIndex(), w->cmbSalesRepID->currentIndex());
        QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("COD"));
        QCOMPARE(w->cmbShipState->currentText(), QStringLiteral("TX"));
        // findText returns the first match, so equal indexes mean the chosen TX is the only TX in
        // the list, or at least the first one.
        QCOMPARE(w->cmbShipState->findText(QStringLiteral("TX")), w->cmbShipState->currentIndex());
        // The UPDATE leaves the bill state alone, so it keeps the NV that addCustomer wrote.
        QCOMPARE(w->cmbBillState->currentText(), QStringLiteral("NV"));
    }

    void anotherCustomerKeepsLinesAndResetsTheHeader()
    {
        addCustomer(QStringLiteral("Acme"), 10, 8);
        addCustomer(QStringLiteral("Birch"), 0, 5);
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        // With the Container sale type, Chair is priced at 30, the value checked once Birch is
        // chosen.
        choose(w->cmbSalesType, QStringLiteral("Container"));
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("2"));
        w->txtOrderNumber->setText(QStringLiteral("PO 1"));
        w->txtPayment->setText(QStringLiteral("5"));
        w->txtDownPaymentID->setText(QStringLiteral("9"));
        w->dtOrderDate->setDate(QDate(2026, 1, 1));
        w->txtFreight->setText(QStringLiteral("10"));
        // Switching customer is the step under test: the line and the sale type stay, while the
        // order number, payment, down payment and order date are reset.
        w->setCustomerText(QStringLiteral("Birch"));
        QCOMPARE(column(w, 1), QStringList{QStringLiteral("Chair")});
        QCOMPARE(column(w, 6), QStringList{QStringLiteral("30")});
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Container"));
        // The typed order date is not kept; the date moves off the day set above.
        QCOMPARE(w->dtOrderDate->date(), QDate(2026, 12, 13));
        QVERIFY(w->txtOrderNumber->text().isEmpty());
        QVERIFY(w->txtPayment->text().isEmpty());
        QVERIFY(w->txtDownPaymentID->text().isEmpty());
        // Freight stays; the new customer's tax applies: (10 + 60) x 1.05.
        QCOMPARE(value(w->lblTotal), QStringLiteral("73.5"));

        // Without lines the sale type goes.
        frmOrderEntry *empty = w;
        select(empty, 1);
        fx::ScriptedMessages msgs;
        msgs.expect(
            Answer::Yes, QStringLiteral("Are you sure you want to delete line item 1?"), QStringLiteral("Delete Confirmation"));
        empty->btnRemove->click();
        // Once the last line is removed, the sale type can be changed again.
        QVERIFY(empty->cmbSalesType->isEnabled());
        empty->setCustomerText(QStringLiteral("Acme"));
        // Without lines, choosing a customer clears the sale type instead of keeping it.
        QCOMPARE(empty->cmbSalesType->currentIndex(), -1);
        // Freight 10 stays, and Acme's 8% tax applies to it alone: 10 × 1.08 = 10.8; the 10%
        // discount has no lines to reduce.
        QCOMPARE(value(empty->lblTotal), QStringLiteral("10.8"));
    }

    void addNewCustomerOpensCustomerEntry()
    {
        frmOrderEntry *w = open();
        w->cmbCustomer->setFocus();
        // Typing '(' selects the first entry starting with that character by keyboard search, and
        // that choice opens Customer Entry and sets the flag checked next.
        QTest::keyClick(w->cmbCustomer, '(');
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("(Add New Customer)"));
        QVERIFY(Neighbours::CustomerEntryFromOrder);
        ChildForm *entry = m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry"));
        QVERIFY(entry);
        // Closing Customer Entry without saving leaves the add-new entry shown in the order's
        // customer box.
        entry->closeForm();
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("(Add New Customer)"));
        // Customer Entry's hand-back: the new (even inactive) customer is chosen with its defaults.
        addCustomer(QStringLiteral("Zeta"), 3, 0);
        db::exec(QStringLiteral("UPDATE Customer SET Inactive = -1 WHERE Name = 'Zeta'"));
        // The form is driven through IOrderEntry, the interface Customer Entry uses to hand a
        // customer back.
        IOrderEntry *entryPoint = w;
        // The list is rebound so that Zeta, added after the form opened, can be chosen even though
        // it is inactive.
        entryPoint->BindCustomers();
        entryPoint->setCustomerText(QStringLiteral("Zeta"));
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Zeta"));
        QCOMPARE(w->txtDiscountPercent->text(), QStringLiteral("3"));
    }

    void customerEntryHandsTheNewCustomerBack()
    {
        const qint64 rep = addRep(QStringLiteral("Ann Active"));
        // A zone row is inserted so that Customer Entry has one to choose.
        db::exec(QStringLiteral("INSERT INTO Zone (Name) VALUES ('North')"));
        frmOrderEntry *w = open();
        w->cmbCustomer->setFocus();
        QTest::keyClick(w->cmbCustomer, '(');
        auto *entry = qobject_cast<frmCustomerEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry")));
        QVERIFY(entry);
        entry->cmbCustomer->setEditText(QStringLiteral("Zeta"));
        choose(entry->cmbState, QStringLiteral("CA"));
        choose(entry->cmbTerms, QStringLiteral("Net 30"));
        choose(entry->cmbSalesRep, QStringLiteral("Ann Active"));
        choose(entry->cmbZone, QStringLiteral("North"));
        entry->txtDiscount->setText(QStringLiteral("3"));
        entry->txtTaxRate->setText(QStringLiteral("7"));
        fx::ScriptedMessages msgs;
        // Any box is answered OK so that none blocks the test; the check after saving then fails
        // if any box appeared.
        msgs.answerAll(Answer::OK);
        // Saving must close Customer Entry, clear the flag and fill the order with the new
        // customer's terms, rates and rep.
        entry->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry")));
        QVERIFY(!Neighbours::CustomerEntryFromOrder);
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Zeta"));
        QCOMPARE(w->txtDiscountPercent->text(), QStringLiteral("3"));
        QCOMPARE(w->txtTaxPercent->text(), QStringLiteral("7"));
        QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("Net 30"));
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(rep));
    }

    // The item list's leave check runs when the user put the focus into the list and moves it
    // on, not when the focus only passes through the list on its way to another tab page.
    void itemListCheckRunsWhenTheUserLeavesIt_data()
    {
        QTest::addColumn<bool>("tabPage"); // the focus passes on the way to "Shipping Information"
        QTest::addColumn<bool>("checked");
        QTest::newRow("another tab page chosen") << true << false;
        QTest::newRow("the list entered and left with Tab") << false << true;
    }
    void itemListCheckRunsWhenTheUserLeavesIt()
    {
        QFETCH(bool, tabPage);
        QFETCH(bool, checked);
        addCustomer(QStringLiteral("Acme"));
        frmOrderEntry *w = open();
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        if (tabPage) {
            // Clicking the customer box puts the focus there by mouse; the popup the click opens
            // is closed so that the tab click below reaches the tab bar.
            QTest::mouseClick(w->cmbCustomer, Qt::LeftButton);
            QApplication::processEvents();
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            choose(w->cmbCustomer, QStringLiteral("Acme"));
            // activated is emitted as a user's pick would emit it, so the customer's handlers run
            // before the tab page changes.
            emit w->cmbCustomer->activated(w->cmbCustomer->currentIndex());
            QTabBar *bar = w->tbsInfo->tabBar();
            // Clicking the middle of tab 2 moves the focus through the pages, which must not count
            // as leaving the item list.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
            QCOMPARE(w->tbsInfo->currentIndex(), 2);
        } else {
            // Focus given with the Tab reason and then moved on with Tab is the user entering and
            // leaving the list, which has to run the sale-type check.
            w->cmbItem->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w->cmbItem, Qt::Key_Tab);
        }
        // Pending events are delivered first, so a message raised from a queued focus change is
        // counted.
        QApplication::processEvents();
        QCOMPARE(msgs.texts(),
            checked ? QStringList{QStringLiteral("You must select a sale type before adding items.")} : QStringList());
    }

    // After a refused entry the box has the focus again as the user sees it: the message box
    // has taken the activation from the window and given it back, and the next digit typed
    // goes into the box.
    void refusedBoxHasTheFocusAgain_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("title");
        for (const char *box : {"txtFreight", "txtMisc", "txtDiscountPercent", "txtTaxPercent", "txtPayment"})
            QTest::newRow(box) << box
                               << (QLatin1String(box) == QLatin1String("txtPayment") ? QStringLiteral("Invalid Entry")
                                                                                     : QString());
    }
    void refusedBoxHasTheFocusAgain()
    {
        QFETCH(QString, box);
        QFETCH(QString, title);
        frmOrderEntry *w = open();
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        auto *edit = fx::find<QLineEdit>(w, box);
        edit->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        // Keys go to the MDI window handle, so they pass through the application's real focus
        // routing rather than straight to the box.
        QWindow *window = m_db->mdi()->windowHandle();
        // "abc" is not numeric in any of these boxes, so leaving the box must raise a refusal.
        for (char c : {'a', 'b', 'c'})
            QTest::keyClick(window, c);
        fx::ScriptedMessages msgs;
        // Modal boxes take the activation away from the window as a real message box does, which
        // is the case where the focus could be lost.
        msgs.showAsModalBoxes();
        msgs.expect(Answer::OK, {}, title);
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(!msgs.pendingExpectations());
        // QTRY polls because the activation and focus return only after the box is gone and events
        // have run.
        QTRY_VERIFY(m_db->mdi()->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        // Waiting 20 ms and checking again catches a focus change that arrives after the first
        // match.
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClick(window, '7');
        // What a refused box holds differs by box (Payment keeps its text, the others reset to 0
        // as totalBoxesAreChecked shows), so only the last character typed is checked.
        QVERIFY2(value(edit).endsWith(QLatin1Char('7')), qPrintable(value(edit)));
    }

    // ---------------------------------------------------------------- box checks

    void totalBoxesAreChecked_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title"); // empty: accepted
        QTest::addColumn<QString>("after"); // a money box holds "0.00" as its amount, 0
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("tooLarge"); // answered as a number too large
        QTest::newRow("freight abc") << "txtFreight"
                                     << "abc"
                                     << "Invalid Freight"
                                     << "0"
                                     << "0" << false;
        QTest::newRow("freight empty") << "txtFreight"
                                       << ""
                                       << "Invalid Freight"
                                       << "0"
                                       << "0" << false;
        // The thousands separator is accepted: "1,000" is read as 1000, and with no lines the
        // total is the freight alone.
        QTest::newRow("freight 1,000") << "txtFreight"
                                       << "1,000"
                                       << ""
                                       << "1000"
                                       << "1000" << false;
        QTest::newRow("misc x") << "txtMisc"
                                << "x"
                                << "Invalid Miscellaneous"
                                << "0"
                                << "0" << false;
        QTest::newRow("misc 2.5") << "txtMisc"
                                  << "2.5"
                                  << ""
                                  << "2.5"
                                  << "2.5" << false;
        QTest::newRow("discount abc") << "txtDiscountPercent"
                                      << "abc"
                                      << "Invalid Discount Percent"
                                      << "0"
                                      << "0" << false;
        // 12.345 is rounded to whole cents as 12.35.
        QTest::newRow("freight of fractions of a cent") << "txtFreight"
                                                        << "12.345"
                                                        << ""
                                                        << "12.35"
                                                        << "12.35" << false;
        // -0.125 becomes -0.13, so a half cent is rounded away from zero on the negative side too.
        QTest::newRow("misc. of fractions of a cent") << "txtMisc"
                                                      << "-0.125"
                                                      << ""
                                                      << "-0.13"
                                                      << "-0.13" << false;
        // 1e308 parses as a number but is beyond a money amount's range, so the range message is
        // expected rather than the numeric one.
        QTest::newRow("freight 1e308") << "txtFreight"
                                       << "1e308"
                                       << "Invalid Freight"
                                       << "0"
                                       << "0" << true;
        QTest::newRow("misc. of 14 digits") << "txtMisc"
                                            << "99999999999999"
                                            << "Invalid Miscellaneous"
                                            << "0"
                                            << "0" << true;
        // The discount is a plain number box, so 14 digits exceed its range of thirteen nines
        // either side of zero.
        QTest::newRow("discount of 14 digits") << "txtDiscountPercent"
                                               << "99999999999999"
                                               << "Invalid Discount Percent"
                                               << "0"
                                               << "0" << true;
        // The percent sign makes the text non-numeric; the tax box then holds "0.00".
        QTest::newRow("tax 5%") << "txtTaxPercent"
                                << "5%"
                                << "Invalid Tax Percent"
                                << "0.00"
                                << "0" << false;
    }
    void totalBoxesAreChecked()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, after);
        QFETCH(QString, total);
        QFETCH(bool, tooLarge);
        frmOrderEntry *w = open();
        auto *edit = fx::find<QLineEdit>(w, box);
        edit->setText(typed);
        fx::ScriptedMessages msgs;
        if (!title.isEmpty())
            msgs.expect(Answer::OK,
                !tooLarge ? QStringLiteral("You must enter a numeric value.")
                : qobject_cast<MoneyEdit *>(edit)
                    ? title.mid(8) + QStringLiteral(" must be an amount from -999,999,999.99 to 999,999,999.99.")
                    : title.mid(8) + QStringLiteral(" must be a number from -9,999,999,999,999 to 9,999,999,999,999."),
                title);
        // Leaving the box is what runs its check; setText alone only fills it.
        leave(edit);
        QVERIFY(!msgs.pendingExpectations());
        // A refusal raises exactly one box, and an accepted entry raises none.
        QCOMPARE(msgs.seen().size(), title.isEmpty() ? 0 : 1);
        QCOMPARE(value(edit), after);
        // Without lines, an accepted freight or misc amount is the whole total, for example 1000
        // or 2.5, and a refusal leaves it at 0.
        QCOMPARE(value(w->lblTotal), total);
    }

    void paymentIsCheckedAgainstTheTotal_data()
    {
        QTest::addColumn<QString>("freight");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("balance"); // empty: left as it was
        const QString tooMuch = QStringLiteral("Payment amount cannot be greater than Order Total.");
        // Freight 113.4 with no tax makes the total 113.4, so paying it all leaves a balance of 0.
        QTest::newRow("equal") << "113.4"
                               << ""
                               << "113.40"
                               << ""
                               << "0";
        // 113.41 is one cent over the total and is refused; the balance is left as it was, which
        // shows here as empty.
        QTest::newRow("one cent more") << "113.4"
                                       << ""
                                       << "113.41" << tooMuch << "";
        QTest::newRow("abc") << "113.4"
                             << ""
                             << "abc"
                             << "Payment amount must be numeric."
                             << "";
        // An empty payment is taken as no payment: the balance is the whole 113.4.
        QTest::newRow("empty") << "113.4"
                               << ""
                               << ""
                               << ""
                               << "113.4";
        // 13.405 is rounded to 13.41 before the balance is worked out: 113.40 − 13.41 = 99.99.
        QTest::newRow("fractions of a cent") << "113.4"
                                             << ""
                                             << "13.405"
                                             << ""
                                             << "99.99";
        QTest::newRow("1e308") << "113.4"
                               << ""
                               << "1e308"
                               << "Payment Amount must be an amount from -999,999,999.99 to 999,999,999.99."
                               << "";
        // The currency sign is accepted: $13.40 leaves 113.40 − 13.40 = 100.
        QTest::newRow("part") << "113.4"
                              << ""
                              << "$13.40"
                              << ""
                              << "100";
        // 10.833 shows as $10.83, 10.837 as $10.84: the payment meets the total as shown.
        QTest::newRow("total shown rounded down, equal") << "10"
                                                         << "8.33"
                                                         << "10.83"
                                                         << ""
                                                         << "0";
        QTest::newRow("total shown rounded down, a cent more") << "10"
                                                               << "8.33"
                                                               << "10.84" << tooMuch << "";
        // 10 × 1.0837 = 10.837 shows as $10.84, so paying 10.84 is accepted and leaves a balance
        // of 0 rather than a fraction of a cent.
        QTest::newRow("total shown rounded up, equal") << "10"
                                                       << "8.37"
                                                       << "10.84"
                                                       << ""
                                                       << "0";
    }
    void paymentIsCheckedAgainstTheTotal()
    {
        QFETCH(QString, freight);
        QFETCH(QString, tax);
        QFETCH(QString, payment);
        QFETCH(QString, message);
        QFETCH(QString, balance);
        frmOrderEntry *w = open();
        w->txtFreight->setText(freight);
        w->txtTaxPercent->setText(tax);
        // UpdateTotals is called directly because setText on freight and tax does not leave the
        // boxes that would recompute the total.
        w->UpdateTotals();
        w->txtPayment->setText(payment);
        fx::ScriptedMessages msgs;
        if (!message.isEmpty())
            msgs.expect(Answer::OK, message, QStringLiteral("Invalid Entry"));
        leave(w->txtPayment);
        QVERIFY(!msgs.pendingExpectations());
        // An empty expected balance means the refusal left the balance box as it stood.
        QCOMPARE(value(w->txtOrderBalance), balance);
        if (!message.isEmpty())
            QCOMPARE(value(w->txtPayment), payment);
    }

    // What the boxes show is what the order stores: a contact box with nothing typed in its
    // mask stores nothing, and the line grid shows a Price Each as its box does.
    void storedAsShown()
    {
        addCustomer(QStringLiteral("Acme"));
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        enterLine(w, QStringLiteral("Desk"), QStringLiteral("1"), QStringLiteral("12.3457"));
        // The grid shows the price with all four decimals, as the Price Each box does, rather than
        // rounding it to cents.
        QCOMPARE(w->vsfgItems->displayText(1, 6), QStringLiteral("$12.3457"));
        // The bill contact is emptied, so its mask holds no typed digits.
        w->txtBillContact->setText(QString());
        w->txtShipContact->setFocus();
        // The cursor goes to the start of the mask so the ten digits fill it from the first
        // position.
        w->txtShipContact->home(false);
        QTest::keyClicks(w->txtShipContact, QStringLiteral("5551234567"));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        const QSqlRecord r = db::firstRow(QStringLiteral("SELECT BillToContact, ShipToContact FROM Orders"));
        // A mask with nothing typed is stored as an empty value, not as the mask's literal
        // characters.
        QCOMPARE(r.value(0).toString(), QString());
        // The typed digits are stored with the mask's punctuation, as the box shows them.
        QCOMPARE(r.value(1).toString(), QStringLiteral("(555) 123-4567"));
    }

    void repeatedOrderNumberWarns()
    {
        // The apostrophe is doubled inside the SQL literal, so the stored order number holds one
        // apostrophe; the warning must find it through that quote.
        db::exec(QStringLiteral("INSERT INTO Orders (ID, OrderNumber) VALUES (1, 'O''Brien PO')"));
        frmOrderEntry *w = open();
        fx::ScriptedMessages msgs;
        w->txtOrderNumber->setText(QStringLiteral("O'Brien PO"));
        msgs.expect(
            Answer::OK, QStringLiteral("A previous order with this order number exists."), QStringLiteral("Order Number Exists"));
        // The warning is only a notice: the typed number stays in the box.
        leave(w->txtOrderNumber);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(w->txtOrderNumber->text(), QStringLiteral("O'Brien PO"));
        // The order's own number, and an empty box, give no warning.
        w->lblID->setText(QStringLiteral("1"));
        leave(w->txtOrderNumber);
        w->txtOrderNumber->clear();
        w->lblID->clear();
        // An empty order number is never checked against stored orders.
        leave(w->txtOrderNumber);
        // Only the first leave warned; the two later ones added nothing.
        QCOMPARE(msgs.seen().size(), 1);
    }

    void directSale()
    {
        frmOrderEntry *w = open();
        fx::ScriptedMessages msgs;
        // Each click toggles the box, and Save and Ship is disabled while Direct Sale is checked.
        w->chkDirectSale->click();
        QVERIFY(w->chkDirectSale->isChecked());
        QVERIFY(!w->btnSaveShip->isEnabled());
        w->chkDirectSale->click();
        QVERIFY(w->btnSaveShip->isEnabled());
        QVERIFY(msgs.seen().isEmpty());
        // The status label alone marks the order as having a shipment.
        w->lblStatus->setText(QStringLiteral("Partially Shipped"));
        msgs.expect(Answer::OK, QStringLiteral("You cannot select Direct Sale if this Order already has a shipment."),
            QStringLiteral("Invalid Selection"));
        // Checking Direct Sale is then refused and the box is put back to unchecked.
        w->chkDirectSale->click();
        QVERIFY(!w->chkDirectSale->isChecked());
        QVERIFY(!msgs.pendingExpectations());
        // The refusal box carries no icon.
        QCOMPARE(msgs.seen().front().icon, Msg::Icon::None);
    }

    // ---------------------------------------------------------------- closing

    void closingTellsTheNeighbours_data()
    {
        QTest::addColumn<bool>("navigatorOpen");
        QTest::addColumn<bool>("fromShipment");
        QTest::addColumn<QStringList>("calls");
        // Each row sets whether the navigator is open and whether the form came from Shipment
        // Entry; the expected calls follow these two flags.
        QTest::newRow("neither") << false << false << QStringList{};
        QTest::newRow("navigator") << true << false << QStringList{QStringLiteral("UpdateGrids()")};
        QTest::newRow("shipment") << false << true << QStringList{QStringLiteral("RefreshAfterOrderEntry(70000)")};
        QTest::newRow("both") << true << true
                              << QStringList{QStringLiteral("UpdateGrids()"), QStringLiteral("RefreshAfterOrderEntry(70000)")};
    }
    void closingTellsTheNeighbours()
    {
        QFETCH(bool, navigatorOpen);
        QFETCH(bool, fromShipment);
        QFETCH(QStringList, calls);
        QStringList log;
        // The recorders write each call they receive into log, so the test sees which neighbours
        // were told and in what order.
        RecordingNavigator navigator(&log);
        RecordingShipmentEntry shipment(&log);
        // The current providers are kept so they can be put back at the end for the tests that
        // follow.
        const auto oldNavigator = Neighbours::orderNavigatorProvider();
        const auto oldShipment = Neighbours::shipmentEntryProvider();
        Neighbours::setOrderNavigator([&]() -> IOrderNavigator * { return &navigator; });
        Neighbours::setShipmentEntry([&]() -> IShipmentEntry * { return &shipment; });
        frmOrderEntry *w = open();
        IOrderEntry *entryPoint = w;
        // The ship number given here is the one expected in RefreshAfterOrderEntry(70000).
        entryPoint->setShipNum(70000);
        frmOrderNavigator::OrderNavigatorOpen = navigatorOpen;
        Neighbours::OrderEntryFromShipment = fromShipment;
        // CopyingOrder is set so the test can see Exit clear it.
        frmOrderEntry::CopyingOrder = true;
        w->btnExit->click();
        // The log must match in order: the navigator's UpdateGrids comes before the shipment's
        // refresh when both apply.
        QCOMPARE(log, calls);
        // Closing clears both flags and removes the window from the MDI area.
        QVERIFY(!Neighbours::OrderEntryFromShipment);
        QVERIFY(!frmOrderEntry::CopyingOrder);
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry")));
        Neighbours::setOrderNavigator(oldNavigator);
        Neighbours::setShipmentEntry(oldShipment);
    }
};

// QTEST_MAIN builds the test program's main, which runs every private slot of tst_orderentry.
QTEST_MAIN(tst_orderentry)
#include "tst_orderentry.moc"
