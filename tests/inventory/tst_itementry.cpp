// The Item Entry window: the record, its save, copy and delete, the hand-back to the window
// that opened it, the item list and the stock grid.
#include "ItemEntryFixture.h"
#include "inventory/core/Items.h"

// Each slot opens frmItemEntry through the fixture's open(), drives its widgets, and then checks
// three things: the messages caught by fx::ScriptedMessages, the rows left in the Item table, and
// what the form still shows.
class tst_itementry : public ItemEntryFixture {
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once before the first slot, and init and cleanup around every slot,
    // so each test starts from the fixture's setUp state.
    void initTestCase() { setUpTestCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // ---- refusals ---------------------------------------------------------------------------

    void saveRefusals_data()
    {
        // Each row gives the three required inputs, whether the user may save, and the text and
        // title of the one message the save must show.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Four rows share this text, so the wording of the required-fields message is checked in
        // one place.
        const QString required = QStringLiteral("Name, Category, and Vendor are required.");
        QTest::newRow("no name") << ""
                                 << "Chairs"
                                 << "Acme" << true << required << "Required Fields";
        // A name made only of blanks is refused like an empty one, so the check trims the name
        // before testing it.
        QTest::newRow("name of blanks") << "   "
                                        << "Chairs"
                                        << "Acme" << true << required << "Required Fields";
        QTest::newRow("no category") << "Stool"
                                     << ""
                                     << "Acme" << true << required << "Required Fields";
        QTest::newRow("no vendor") << "Stool"
                                   << "Chairs"
                                   << "" << true << required << "Required Fields";
        // All three required inputs are filled here, so only the missing permission can refuse the
        // save, and it has its own title.
        QTest::newRow("no permission") << "Stool"
                                       << "Chairs"
                                       << "Acme" << false << "You do not have permission to save this record."
                                       << "Invalid Permission";
    }
    void saveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, vendor);
        QFETCH(bool, permitted);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Only the no-permission row logs in again, as a user with an empty list of rights; the
        // other rows keep the fixture's logged-in user.
        if (!permitted)
            fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("guest"));
        frmItemEntry *w = open();
        w->txtItem->setText(name);
        // An empty category or vendor is meant to give index -1, which leaves no choice selected.
        w->cmbCategory->setCurrentIndex(w->cmbCategory->findText(category));
        w->cmbVendor->setCurrentIndex(w->cmbVendor->findText(vendor));
        // The description is a field the refusal must not touch; the check at the end proves a
        // refused save does not clear the form.
        w->txtDescription->setPlainText(QStringLiteral("kept"));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        // The required-fields message shows no icon and the permission message shows the
        // exclamation icon, so the icon tells the two refusals apart.
        QCOMPARE(int(msgs.seen().first().icon), int(permitted ? Msg::Icon::None : Msg::Icon::Exclamation));
        // A refused save writes no row, and the name stays exactly as typed, blanks included.
        QCOMPARE(itemCount(), 0);
        QCOMPARE(w->txtItem->text(), name);
        QCOMPARE(w->txtDescription->toPlainText(), QStringLiteral("kept"));
    }

    // Each row types a name beside a stored "Oak Chair" and gives the vendor part number before
    // and after focus leaves the name box.
    void nameCheckOnLeavingTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("vendorPart");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("vendorPartAfter");
        // The existence check ignores letter case and outer blanks: "OAK chair" and "  Oak Chair "
        // both match the stored item, and the form empties the name box.
        QTest::newRow("other letter case") << "OAK chair"
                                           << "" << true << "";
        QTest::newRow("blanks around") << "  Oak Chair "
                                       << "" << true << "";
        // A new name is copied, trimmed, into an empty vendor part box: "  Pine Chair " gives
        // "Pine Chair", while the name box keeps its blanks (see the check at the end).
        QTest::newRow("new name fills vendor no.") << "  Pine Chair "
                                                   << "" << false << "Pine Chair";
        // A vendor part number already typed is not overwritten by the name.
        QTest::newRow("vendor no. already typed") << "Pine Chair"
                                                  << "PC-1" << false << "PC-1";
        // The apostrophe row proves a name holding a quote goes through the lookup without a
        // message and is copied as typed.
        QTest::newRow("apostrophe") << "Kid's Chair"
                                    << "" << false << "Kid's Chair";
    }
    void nameCheckOnLeavingTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, vendorPart);
        QFETCH(bool, exists);
        QFETCH(QString, vendorPartAfter);
        addItem(QStringLiteral("Oak Chair"));
        m_db->mdi()->show();
        frmItemEntry *w = open();
        w->txtItem->setText(typed);
        w->txtVendorPart->setText(vendorPart);
        fx::ScriptedMessages msgs;
        if (exists)
            msgs.expect(Answer::OK, QStringLiteral("An item with this name already exists"), QStringLiteral("Item Exists"));
        // leaveNameBox is the fixture's way to move focus out of txtItem, which runs the same
        // check the user triggers by tabbing away.
        leaveNameBox(w);
        QVERIFY(!msgs.pendingExpectations());
        // After a match the name box is emptied, so the user must type another name; after no
        // match it is left as typed.
        QCOMPARE(w->txtItem->text(), exists ? QString() : typed);
        QCOMPARE(w->txtVendorPart->text(), vendorPartAfter);
    }

    // Save clicked without leaving the name box: the same refusal, not the database's index.
    void saveRefusesExistingNameBeforeTheIndex()
    {
        // " oak chair" differs from the stored name only in case and a leading blank, so the check
        // at save must trim and ignore case to catch it.
        addItem(QStringLiteral("Oak Chair"));
        frmItemEntry *w = open();
        fillRequired(w, QStringLiteral(" oak chair"));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QStringLiteral("An item with this name already exists"), QStringLiteral("Item Exists"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        // The count stays at one and the name box is emptied, the same result as leaving the box.
        QCOMPARE(itemCount(), 1);
        QVERIFY(w->txtItem->text().isEmpty());
    }

    // Every row expects the title "Invalid Input". A text that does not parse as a whole number
    // gets the short message, and a number outside the column's range gets the message that states
    // the range.
    void numberBoxRefusals_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("factory cost") << "txtFactoryCost"
                                      << "abc"
                                      << "Factory Cost must be a number.";
        // The whole text must parse: "12x" and "1.2.3" are refused even though they start with a
        // number.
        QTest::newRow("landed cost, trailing text") << "txtLandedCost"
                                                    << "12x"
                                                    << "Landed Cost must be a number.";
        QTest::newRow("prev landed cost") << "txtPrevLandedCost"
                                          << "1.2.3"
                                          << "Prev. Landed Cost must be a number.";
        QTest::newRow("fob price") << "txtFOBPrice"
                                   << "$"
                                   << "FOB Price must be a number.";
        QTest::newRow("warehouse price") << "txtWarehousePrice"
                                         << "--5"
                                         << "Warehouse Price must be a number.";
        QTest::newRow("weight") << "txtWeight"
                                << "heavy"
                                << "Weight must be a number.";
        QTest::newRow("cubes") << "txtCubes"
                               << "3 cu"
                               << "Cubes must be a number.";
        QTest::newRow("reorder point") << "txtReorderPoint"
                                       << "ten"
                                       << "Reorder Point must be a whole number.";
        // "2.5" is a number but not a whole one, so Reorder Point refuses it with the same message
        // as "ten".
        QTest::newRow("reorder fraction") << "txtReorderPoint"
                                          << "2.5"
                                          << "Reorder Point must be a whole number.";
        // "9999999999" parses as a whole number but is above 2,147,483,647, the top of a 32-bit
        // int, so the range message is shown instead.
        QTest::newRow("reorder too large") << "txtReorderPoint"
                                           << "9999999999"
                                           << "Reorder Point must be a whole number from -2,147,483,648 to 2,147,483,647.";
        // "1e308" is accepted as a number in exponent form, and only the range check refuses it.
        QTest::newRow("weight too large") << "txtWeight"
                                          << "1e308"
                                          << "Weight must be a number from -9,999,999,999,999 to 9,999,999,999,999.";
        // The fourteen nines are above 999,999,999.99, the limit for money boxes, which is
        // narrower than the limit for weight.
        QTest::newRow("factory cost too large") << "txtFactoryCost"
                                                << "99999999999999"
                                                << "Factory Cost must be an amount from -999,999,999.99 to 999,999,999.99.";
    }
    void numberBoxRefusals()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        frmItemEntry *w = open();
        fillRequired(w, QStringLiteral("Stool"));
        // The box is looked up by the name given in the row, so each name must match the object
        // name of a line edit on the window.
        fx::find<QLineEdit>(w, box)->setText(text);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, message, QStringLiteral("Invalid Input"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(itemCount(), 0);
        // A refusal leaves the form filled in, so the user can correct the one box.
        QCOMPARE(w->txtItem->text(), QStringLiteral("Stool"));
    }

    // Each row gives the text typed into Factory Cost, the text the box shows at once, and the
    // value the save writes.
    void moneyTextsAsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        // A money box shows the currency sign and at least two decimals: "12.5" is shown as
        // "$12.50".
        QTest::newRow("plain") << "12.5"
                               << "$12.50" << 12.5;
        QTest::newRow("currency and separators") << "$1,234.56"
                                                 << "$1,234.56" << 1234.56;
        // A negative amount is shown in parentheses, and parentheses typed by the user are read as
        // a minus: "($5.25)" is stored as -5.25.
        QTest::newRow("parentheses") << "($5.25)"
                                     << "($5.25)" << -5.25;
        // Outer blanks are dropped and a leading minus is read, so " -7 " is shown as "($7.00)".
        QTest::newRow("minus and blanks") << " -7 "
                                          << "($7.00)" << -7.0;
        // Up to four decimals are kept as typed. A fifth is rounded, so "0.12345" is shown as
        // "$0.1235" and stored as 0.1235.
        QTest::newRow("three decimals") << "12.345"
                                        << "$12.345" << 12.345;
        QTest::newRow("four decimals") << "0.1234"
                                       << "$0.1234" << 0.1234;
        QTest::newRow("five decimals") << "0.12345"
                                       << "$0.1235" << 0.1235;
    }
    void moneyTextsAsShown()
    {
        QFETCH(QString, text);
        QFETCH(double, stored);
        frmItemEntry *w = open();
        fillRequired(w, QStringLiteral("Stool"));
        w->txtFactoryCost->setText(text);
        // The box is reformatted as soon as its text is set, so the shown form is checked before
        // any save.
        QTEST(w->txtFactoryCost->text(), "shown");
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        // The stored value is the parsed number, not the shown text with its sign and separators.
        QCOMPARE(db::scalar(QStringLiteral("SELECT FactoryCost FROM Item")).toDouble(), stored);
    }

    // ---- save, edit, copy -------------------------------------------------------------------

    void newItemSavedAndWindowCleared()
    {
        frmItemEntry *w = open();
        // The name is typed with outer blanks and stored trimmed as "Walnut Desk".
        fillRequired(w, QStringLiteral("  Walnut Desk "));
        w->txtVendorPart->setText(QStringLiteral("WD-9"));
        w->txtDescription->setPlainText(QStringLiteral("Two drawers"));
        // Width is a text column, so "60 in" is stored as typed rather than parsed as a number.
        w->txtWidth->setText(QStringLiteral("60 in"));
        w->txtHeight->setText(QStringLiteral("30"));
        w->txtDepth->setText(QStringLiteral("24"));
        w->txtFactoryCost->setText(QStringLiteral("100.25"));
        w->txtLandedCost->setText(QStringLiteral("120"));
        w->txtFOBPrice->setText(QStringLiteral("150"));
        w->txtWarehousePrice->setText(QStringLiteral("199.99"));
        w->txtWeight->setText(QStringLiteral("45.5"));
        w->txtCubes->setText(QStringLiteral("7.25"));
        w->txtReorderPoint->setText(QStringLiteral("4"));
        w->txtBinLocation->setText(QStringLiteral("A-12"));
        w->chkInactive->setChecked(true);
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());

        // Only one item exists, so the first row of Item is the one just saved.
        const QSqlRecord r = db::firstRow(QStringLiteral("SELECT * FROM Item"));
        QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Walnut Desk"));
        QCOMPARE(r.value(QStringLiteral("Category")).toString(), QStringLiteral("Chairs"));
        QCOMPARE(r.value(QStringLiteral("Vendor")).toString(), QStringLiteral("Acme"));
        QCOMPARE(r.value(QStringLiteral("VendorPartNumber")).toString(), QStringLiteral("WD-9"));
        QCOMPARE(r.value(QStringLiteral("Description")).toString(), QStringLiteral("Two drawers"));
        QCOMPARE(r.value(QStringLiteral("Width")).toString(), QStringLiteral("60 in"));
        QCOMPARE(r.value(QStringLiteral("FactoryCost")).toDouble(), 100.25);
        QCOMPARE(r.value(QStringLiteral("WarehousePrice")).toDouble(), 199.99);
        // Prev. Landed Cost was left empty, so the column is NULL rather than zero.
        QVERIFY(r.value(QStringLiteral("LandedCostPrev")).isNull());
        QCOMPARE(r.value(QStringLiteral("Weight")).toDouble(), 45.5);
        QCOMPARE(r.value(QStringLiteral("Cubes")).toDouble(), 7.25);
        QCOMPARE(r.value(QStringLiteral("ReorderPoint")).toInt(), 4);
        QCOMPARE(r.value(QStringLiteral("BinLocation")).toString(), QStringLiteral("A-12"));
        QCOMPARE(r.value(QStringLiteral("Inactive")).toInt(), 1);
        // EnteredBy comes from the user logged in by the fixture, and DateEntered from the
        // fixture's clock, written as year-month-day text.
        QCOMPARE(r.value(QStringLiteral("EnteredBy")).toString(), QStringLiteral("clerk"));
        QCOMPARE(r.value(QStringLiteral("DateEntered")).toString(), QStringLiteral("2026-12-13"));
        // No picture was chosen, so no thumbnail is stored.
        QVERIFY(r.value(QStringLiteral("ImageBlob")).isNull());

        // Ready for the next item; the list is not refreshed by a save.
        QCOMPARE(w->txtItemID->text(), QStringLiteral("0"));
        QVERIFY(w->txtItem->text().isEmpty() && w->txtItem->isEnabled());
        QCOMPARE(w->cmbVendor->currentIndex(), -1);
        QVERIFY(w->txtFactoryCost->text().isEmpty() && w->txtDescription->toPlainText().isEmpty());
        QVERIFY(!w->chkInactive->isChecked());
        // One row means the header only: the list was empty when the window opened and a save does
        // not rebuild it.
        QCOMPARE(w->vsfgItems->rows(), 1);
        // With no opener waiting for the item, the window stays open after the save.
        QVERIFY(m_db->mdi()->child<frmItemEntry>(false));
    }

    void editKeepsEmptiedOptionalsAndWritesBinLocation()
    {
        // The third argument is the Inactive value (compare "Old Lamp" in itemListModes); the
        // column list and the value list after it pair up in order.
        const qint64 id = addItem(QStringLiteral("Oak Chair"), QStringLiteral("Acme"), 0,
            QStringLiteral("Description, VendorPartNumber, FactoryCost, Weight, ReorderPoint, Width, "
                           "BinLocation, DateEntered, EnteredBy"),
            {QStringLiteral("Solid oak"), QStringLiteral("OC-1"), 55.5, 12.0, 3, QStringLiteral("20"), QStringLiteral("B-7"),
                QStringLiteral("2020-01-02"), QStringLiteral("founder")});
        frmItemEntry *w = open();
        show(w, id);
        QCOMPARE(w->txtItem->text(), QStringLiteral("Oak Chair"));
        // A loaded item's name box is disabled, so an edit cannot rename the item.
        QVERIFY(!w->txtItem->isEnabled());
        QCOMPARE(w->cmbCategory->currentText(), QStringLiteral("Chairs"));
        // valueText gives the plain number "55.5" behind the shown "$55.50".
        QCOMPARE(w->txtFactoryCost->valueText(), QStringLiteral("55.5"));
        QCOMPARE(w->txtFactoryCost->text(), QStringLiteral("$55.50"));
        // Weight is a plain number with no fixed decimals, so 12.0 is shown as "12", not "12.00".
        QCOMPARE(w->txtWeight->text(), QStringLiteral("12"));
        QCOMPARE(w->txtReorderPoint->text(), QStringLiteral("3"));

        // Every optional box is emptied. The save keeps the stored values for all of them except
        // Bin Location, which is written as empty.
        for (QLineEdit *box : std::initializer_list<QLineEdit *>{
                 w->txtVendorPart, w->txtFactoryCost, w->txtWeight, w->txtReorderPoint, w->txtWidth, w->txtBinLocation})
            box->clear();
        w->txtDescription->clear();
        w->cmbCategory->setCurrentText(QStringLiteral("Tables"));
        // The clock is moved so that a rewritten DateEntered would show up; the check at the end
        // finds the original date kept.
        Clock::setToday(QDate(2027, 3, 1));
        // A user whose rights include "Item Entry" may save, and an edit writes that user into
        // EnteredBy.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Item Entry")}, QStringLiteral("second"));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(itemCount(), 1);
        QCOMPARE(column(id, QStringLiteral("Description")).toString(), QStringLiteral("Solid oak"));
        QCOMPARE(column(id, QStringLiteral("VendorPartNumber")).toString(), QStringLiteral("OC-1"));
        QCOMPARE(column(id, QStringLiteral("FactoryCost")).toDouble(), 55.5);
        QCOMPARE(column(id, QStringLiteral("Weight")).toDouble(), 12.0);
        QCOMPARE(column(id, QStringLiteral("ReorderPoint")).toInt(), 3);
        QCOMPARE(column(id, QStringLiteral("Width")).toString(), QStringLiteral("20"));
        // QString() compares equal to both a null and an empty string, so either counts as the
        // emptied Bin Location.
        QCOMPARE(column(id, QStringLiteral("BinLocation")).toString(), QString());
        QCOMPARE(column(id, QStringLiteral("Category")).toString(), QStringLiteral("Tables"));
        QCOMPARE(column(id, QStringLiteral("EnteredBy")).toString(), QStringLiteral("second"));
        QCOMPARE(column(id, QStringLiteral("DateEntered")).toString(), QStringLiteral("2020-01-02"));
    }

    // A cost of one unit keeps four decimals and shows them; saving the item keeps them.
    void unchangedMoneyKeepsItsDecimals()
    {
        // A landed cost with four decimals is stored directly, to prove that loading and saving
        // without a change does not round it to two.
        const qint64 id = addItem(QStringLiteral("Oak Chair"), QStringLiteral("Acme"), 0, QStringLiteral("LandedCost"), {12.3456});
        frmItemEntry *w = open();
        show(w, id);
        QCOMPARE(w->txtLandedCost->text(), QStringLiteral("$12.3456"));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QCOMPARE(column(id, QStringLiteral("LandedCost")).toDouble(), 12.3456);
    }

    // Only a stored 1 checks the box; 0, 2 and NULL all leave it unchecked.
    void inactiveShown_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void inactiveShown()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, checked);
        const qint64 id = addItem(QStringLiteral("Oak Chair"));
        // The value is written with UPDATE so the row can hold 2 or NULL, and an invalid QVariant
        // is bound as NULL.
        db::exec(QStringLiteral("UPDATE Item SET Inactive = ? WHERE ID = ?"), {stored, id});
        frmItemEntry *w = open();
        show(w, id);
        QCOMPARE(w->chkInactive->isChecked(), checked);
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        // The save writes back only 1 or 0, so a stored 2 or NULL becomes 0.
        QCOMPARE(column(id, QStringLiteral("Inactive")).toInt(), checked ? 1 : 0);
    }

    void copyAddsRowWithSameValuesAndNoThumbnail()
    {
        // The picture file is placed in the items folder under the name held in the Image column,
        // which lets the form load it into ImageBox1.
        QFile::copy(makePicture(QStringLiteral("oak.png"), 40, 30), itemsFolder() + QStringLiteral("/oak.png"));
        const qint64 id = addItem(QStringLiteral("Oak Chair"), QStringLiteral("Birch & Co"), 0,
            QStringLiteral("FOBPrice, Height, BinLocation, Image, ImageBlob"),
            {80, QStringLiteral("36"), QStringLiteral("C-1"), QStringLiteral("oak.png"), QByteArray("thumb")});
        frmItemEntry *w = open();
        show(w, id);
        QCOMPARE(w->txtImage->text(), QStringLiteral("oak.png"));
        QVERIFY(!w->ImageBox1->pixmap().isNull());
        // Copy keeps every value on the form but sets the ID to 0 and empties and enables the name
        // box, so the next save inserts a new row under a new name.
        w->btnCopy->click();
        QCOMPARE(w->txtItemID->text(), QStringLiteral("0"));
        QVERIFY(w->txtItem->text().isEmpty() && w->txtItem->isEnabled());
        QCOMPARE(w->cmbVendor->currentText(), QStringLiteral("Birch & Co"));
        w->txtItem->setText(QStringLiteral("Oak Chair II"));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(itemCount(), 2);
        // The name is unique among the rows, so the first row of this query is the copy.
        const QSqlRecord r = db::firstRow(QStringLiteral("SELECT * FROM Item WHERE Name = 'Oak Chair II'"));
        QVERIFY(r.value(QStringLiteral("ID")).toLongLong() != id);
        QCOMPARE(r.value(QStringLiteral("Vendor")).toString(), QStringLiteral("Birch & Co"));
        QCOMPARE(r.value(QStringLiteral("FOBPrice")).toDouble(), 80.0);
        QCOMPARE(r.value(QStringLiteral("Height")).toString(), QStringLiteral("36"));
        QCOMPARE(r.value(QStringLiteral("BinLocation")).toString(), QStringLiteral("C-1"));
        QCOMPARE(r.value(QStringLiteral("Image")).toString(), QStringLiteral("oak.png"));
        // The copy keeps the picture's file name but stores no thumbnail, while the original row
        // keeps its "thumb" bytes.
        QVERIFY(r.value(QStringLiteral("ImageBlob")).isNull());
        QCOMPARE(column(id, QStringLiteral("ImageBlob")).toByteArray(), QByteArray("thumb"));
    }

    // ---- delete -----------------------------------------------------------------------------

    void deleteOfAUsedItemIsRefused_data()
    {
        // Any ItemLocation row naming the item counts as use, even one whose quantity, spoken-for
        // and on-order figures are all zero, and so does any order line.
        QTest::addColumn<QString>("use");
        QTest::newRow("stock row of zeros")
            << "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (?, 'Main', 0, 0, 0)";
        QTest::newRow("order line") << "INSERT INTO OrderItems (OrderID, ItemNumber, Item) VALUES (1, 1, ?)";
    }
    void deleteOfAUsedItemIsRefused()
    {
        QFETCH(QString, use);
        const qint64 id = addItem(QStringLiteral("Oak Chair"));
        // Each statement has one placeholder, which is bound to the new item's ID.
        db::exec(use, {id});
        frmItemEntry *w = open();
        show(w, id);
        fx::ScriptedMessages msgs;
        // The confirmation comes first and is answered Yes. Only then is the use found, and the
        // refusal is shown as a second message.
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete the selected Item: Oak Chair"),
            QStringLiteral("Delete Confirmation"));
        msgs.expect(Answer::OK, QStringLiteral("This Item has been used in a previous transaction. It cannot be deleted."),
            QStringLiteral("Cannot Delete Item"));
        w->btnDelete->click();
        QVERIFY(!msgs.pendingExpectations());
        // The refused delete leaves the row and the form as they were.
        QCOMPARE(itemCount(), 1);
        QCOMPARE(w->txtItem->text(), QStringLiteral("Oak Chair"));
    }

    void deleteOfAnUnusedItem()
    {
        const qint64 id = addItem(QStringLiteral("Oak Chair"));
        addItem(QStringLiteral("Pine Chair"));
        // A kit line naming the item does not count as use, so it does not block the delete.
        db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Dining', ?)"), {id});
        frmItemEntry *w = open();
        // Three rows are the header and the two items.
        QCOMPARE(w->vsfgItems->rows(), 3);
        show(w, id);

        fx::ScriptedMessages msgs;
        // Answering No to the confirmation ends the delete before anything is removed.
        msgs.expect(Answer::No, {}, QStringLiteral("Delete Confirmation"));
        w->btnDelete->click();
        QCOMPARE(itemCount(), 2);

        msgs.expect(Answer::Yes, {}, QStringLiteral("Delete Confirmation"));
        w->btnDelete->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(itemCount(), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM KitItems")).toInt(), 1);
        // Unlike a save, a delete rebuilds the list: the header and Pine Chair are left.
        QCOMPARE(w->vsfgItems->rows(), 2);
        // After the delete the form is cleared for a new item.
        QCOMPARE(w->txtItemID->text(), QStringLiteral("0"));
        QVERIFY(w->txtItem->text().isEmpty());
    }

    void deleteRefusals()
    {
        const qint64 id = addItem(QStringLiteral("Oak Chair"));
        frmItemEntry *w = open();
        fx::ScriptedMessages msgs;
        // A new item: nothing happens and nothing is shown.
        w->btnDelete->click();
        QVERIFY(msgs.seen().isEmpty());

        show(w, id);
        // Rights are checked only after the empty-form case: a guest with no rights who presses
        // Delete on a loaded item gets the same permission message that save uses.
        fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("guest"));
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to save this record."), QStringLiteral("Invalid Permission"));
        w->btnDelete->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(itemCount(), 1);
    }

    // Oak Chair shown; another workstation deletes it; Save: refused as changed there, and no
    // item comes back under its name with another number.
    void itemDeletedElsewhereIsNotAddedBackBySave()
    {
        const qint64 id = addItem(QStringLiteral("Oak Chair"));
        frmItemEntry *w = open();
        show(w, id);
        QCOMPARE(w->txtItem->text(), QStringLiteral("Oak Chair"));
        // The row is removed straight through the database while the form still shows it.
        db::exec(QStringLiteral("DELETE FROM Item WHERE ID = ?"), {id});

        fx::ScriptedMessages msgs;
        // Every message is answered OK, so the test only counts the messages and reads their
        // titles.
        msgs.answerAll(Answer::OK);
        w->btnSave->click();
        // The save must not insert the shown values as a new row, so the table stays empty.
        QCOMPARE(itemCount(), 0);
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen().first().title, QLatin1String(Items::kChangedTitle));
    }

    // ---- hand-back --------------------------------------------------------------------------

    void handBackToOrderEntry_data()
    {
        // Each row gives whether the opener is still open, the sales type it holds, and the calls
        // it must receive after the save, in order.
        QTest::addColumn<bool>("openerOpen");
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<QStringList>("calls");
        // With a sales type chosen, the opener rebinds its item list and is then handed the
        // trimmed name "Oak Chair".
        QTest::newRow("open, sales type chosen") << true << "Regular" << QStringList{"BindItems()", "setItemText(Oak Chair)"};
        // With no sales type, the opener is only asked to rebind its list.
        QTest::newRow("open, no sales type") << true << "" << QStringList{"BindItems()"};
        QTest::newRow("closed meanwhile") << false << "Regular" << QStringList{};
    }
    void handBackToOrderEntry()
    {
        QFETCH(bool, openerOpen);
        QFETCH(QString, salesType);
        QFETCH(QStringList, calls);
        // fakes records each call its windows receive as a line of text in their calls lists.
        fx::FakeNeighbours fakes;
        fakes.orderEntry.salesType = salesType;
        // As order entry opens the window for a new item.
        Neighbours::ItemEntryFromOrder = true;
        // Asking Neighbours for the item entry opens the window; the comparison below proves it is
        // the same window that open() returns.
        IItemEntry *entry = Neighbours::itemEntry();
        QVERIFY(entry);
        // Both windows are registered, but only the one whose flag is set is told of the save.
        entry->handBackTo(&fakes.orderEntry);
        entry->handBackTo(&fakes.purchaseOrderEntry); // its flag is not set: never told
        frmItemEntry *w = open();
        QCOMPARE(static_cast<QObject *>(w), entry->neighbourWindow());
        if (!openerOpen)
            fakes.orderEntry.close();
        fillRequired(w, QStringLiteral(" Oak Chair "));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(itemCount(), 1);
        QCOMPARE(fakes.orderEntry.calls, calls);
        QVERIFY(fakes.purchaseOrderEntry.calls.isEmpty());
        // orderEntryOpened stays 0: a closed opener is not opened again.
        QCOMPARE(fakes.orderEntryOpened, 0); // a closed opener is not opened again
        // Posted deferred deletes are run here so that a window closed by the save is really gone
        // before the MDI lookup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool stillOpen = m_db->mdi()->child<frmItemEntry>(false) != nullptr;
        // When the opener is told, the Item Entry window closes and the flag is cleared. When the
        // opener was closed meanwhile, the window stays open with the flag still set and the form
        // cleared.
        QCOMPARE(stillOpen, !openerOpen);
        QCOMPARE(Neighbours::ItemEntryFromOrder, !openerOpen);
        if (stillOpen)
            QCOMPARE(w->txtItemID->text(), QStringLiteral("0"));
    }

    // Older data holds "Oak Chair " beside "Oak Chair": the first shown and saved from Item
    // Entry opened by order entry, which is handed that item by its name as stored, not the other.
    void handBackOfAnOlderNameWithABlank()
    {
        addItem(QStringLiteral("Oak Chair"));
        // The name with a trailing blank is stored directly, since the form would trim a newly
        // typed name.
        const qint64 older = addItem(QStringLiteral("Oak Chair "));
        fx::FakeNeighbours fakes;
        fakes.orderEntry.salesType = QStringLiteral("Regular");
        Neighbours::ItemEntryFromOrder = true;
        IItemEntry *entry = Neighbours::itemEntry();
        QVERIFY(entry);
        entry->handBackTo(&fakes.orderEntry);
        frmItemEntry *w = open();
        show(w, older);
        // The change to Bin Location proves the save updates this older row and not the trimmed
        // namesake.
        w->txtBinLocation->setText(QStringLiteral("B-9"));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(column(older, QStringLiteral("BinLocation")).toString(), QStringLiteral("B-9"));
        // The opener is handed "Oak Chair " with its blank kept, as stored, unlike a new name,
        // which is handed trimmed.
        QCOMPARE(fakes.orderEntry.calls, (QStringList{QStringLiteral("BindItems()"), QStringLiteral("setItemText(Oak Chair )")}));
    }

    void handBackToPurchaseOrderEntry()
    {
        fx::FakeNeighbours fakes;
        // As purchase order entry opens the window for a new item.
        Neighbours::ItemEntryFromPurchaseOrder = true;
        IItemEntry *entry = Neighbours::itemEntry();
        QVERIFY(entry);
        entry->handBackTo(&fakes.purchaseOrderEntry);
        entry->handBackTo(&fakes.orderEntry); // its flag is not set: never told
        // lockVendor fixes the vendor choice and disables the combo, so the user cannot pick
        // another vendor.
        entry->lockVendor(QStringLiteral("Birch & Co"));
        frmItemEntry *w = open();
        QVERIFY(!w->cmbVendor->isEnabled());
        // New keeps the locked vendor, so the item can still be saved.
        w->btnNew->click();
        QCOMPARE(w->cmbVendor->currentText(), QStringLiteral("Birch & Co"));
        w->txtItem->setText(QStringLiteral("Birch Stool"));
        w->cmbCategory->setCurrentText(QStringLiteral("Chairs"));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(fakes.purchaseOrderEntry.calls,
            (QStringList{QStringLiteral("BindItems()"), QStringLiteral("setItemText(Birch Stool)")}));
        QVERIFY(fakes.orderEntry.calls.isEmpty());
        // The saved item carries the locked vendor.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Vendor FROM Item")).toString(), QStringLiteral("Birch & Co"));
        // Telling the purchase order window clears its flag, as the hand-back to order entry does.
        QVERIFY(!Neighbours::ItemEntryFromPurchaseOrder);
    }

    void providerOpensTheWindowAgainOnceClosed()
    {
        IItemEntry *first = Neighbours::itemEntry();
        QVERIFY(first);
        // A QPointer becomes null when its object is deleted, which lets the test see the window
        // destroyed after Exit.
        QPointer<QObject> window = first->neighbourWindow();
        // The window opened for Neighbours is the one the MDI frame lists under "frmItemEntry".
        QCOMPARE(static_cast<QObject *>(m_db->mdi()->findWindow(QStringLiteral("frmItemEntry"))), window.data());
        // Asked again while open: the same window.
        QCOMPARE(Neighbours::itemEntry(), first);
        // open() returns the window already open, and Exit closes it.
        open()->btnExit->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        // Once the window is gone, asking again opens a new one, which the MDI frame then lists.
        IItemEntry *second = Neighbours::itemEntry();
        QVERIFY(second);
        QVERIFY(second->neighbourWindow());
        QCOMPARE(static_cast<QObject *>(m_db->mdi()->findWindow(QStringLiteral("frmItemEntry"))), second->neighbourWindow());
    }

    // ---- lists, stock grid, costs, guards, layout -------------------------------------------

    void itemListModes()
    {
        // Zebra Rug holds a zero and a negative amount. apple crate holds NULL cost and weight.
        // Old Lamp is stored as inactive.
        addItem(QStringLiteral("Zebra Rug"), QStringLiteral("Acme"), 0,
            QStringLiteral("FactoryCost, LandedCost, FOBPrice, WarehousePrice, Weight, Cubes"), {1234.5, 12, 0, -3, 1500.25, 0});
        addItem(QStringLiteral("apple crate"), QStringLiteral("Birch & Co"), 0, QStringLiteral("FactoryCost, Weight"),
            {QVariant(), QVariant()});
        addItem(QStringLiteral("Old Lamp"), QStringLiteral("Birch & Co"), 1);
        frmItemEntry *w = open();
        Grid *g = w->vsfgItems;
        // The list has 15 columns, with headers in row 0.
        QCOMPARE(g->cols(), 15);
        QCOMPARE(g->textMatrix(0, 6), QStringLiteral("Vendor Part No."));
        QCOMPARE(g->textMatrix(0, 14), QStringLiteral("Reorder Point"));
        // Old Lamp is left out while Show Inactives is unchecked, so the list holds the header and
        // two active items.
        QCOMPARE(g->rows(), 3);
        QCOMPARE(g->textMatrix(1, 1), QStringLiteral("apple crate"));
        QCOMPARE(g->textMatrix(2, 1), QStringLiteral("Zebra Rug"));
        // Column 3 shows the Inactive value as the words "Active" or "Inactive".
        QCOMPARE(g->textMatrix(2, 3), QStringLiteral("Active"));
        // Columns 7 to 11 are money shown with a currency sign and two decimals. A negative amount
        // is shown with a minus, as "-$3.00", not in parentheses as in the edit boxes.
        QCOMPARE(g->displayText(2, 7), QStringLiteral("$1,234.50"));
        QCOMPARE(g->displayText(2, 8), QStringLiteral("$12.00"));
        QCOMPARE(g->displayText(2, 10), QStringLiteral("$0.00"));
        QCOMPARE(g->displayText(2, 11), QStringLiteral("-$3.00"));
        // Columns 12 and 13 (weight and cubes) are shown with a thousands separator and two
        // decimals but no currency sign.
        QCOMPARE(g->displayText(2, 12), QStringLiteral("1,500.25"));
        QCOMPARE(g->displayText(2, 13), QStringLiteral("0.00"));
        // A NULL is shown as empty, while a stored zero is shown as "$0.00" or "0.00".
        QCOMPARE(g->displayText(1, 7), QString()); // nothing stored: nothing shown
        QCOMPARE(g->displayText(1, 12), QString());
        // A window disabled as a whole (nobody logged in) is not in vendor mode.
        w->subWindow()->setEnabled(false);
        w->UpdateItemGrid();
        w->subWindow()->setEnabled(true);
        QCOMPARE(g->rows(), 3);

        w->chkShowInactives->setChecked(true);
        // Toggling the box does not rebuild the list by itself; Refresh does.
        QCOMPARE(g->rows(), 3); // takes effect at the next rebuild
        w->btnRefresh->click();
        QCOMPARE(g->rows(), 4);
        // With inactives shown, Zebra Rug, added first, moves from row 2 to row 1.
        QCOMPARE(g->textMatrix(1, 1), QStringLiteral("Zebra Rug")); // stored order
        QCOMPARE(g->textMatrix(3, 1), QStringLiteral("Old Lamp"));
        QCOMPARE(g->textMatrix(3, 3), QStringLiteral("Inactive"));
        // An inactive row is drawn in red in every column from 0 to 14, and active rows are not.
        QCOMPARE(g->cellForeColor(3, 0), QColor(240, 0, 0));
        QCOMPARE(g->cellForeColor(3, 14), QColor(240, 0, 0));
        QVERIFY(g->cellForeColor(1, 0) != QColor(240, 0, 0));

        // Locked to a vendor: its active items, whatever Show Inactives says.
        w->lockVendor(QStringLiteral("Birch & Co"));
        w->btnRefresh->click();
        QCOMPARE(g->rows(), 2);
        QCOMPARE(g->textMatrix(1, 1), QStringLiteral("apple crate"));
    }

    // Prices and measures the row before shows too are shown as the row before shows them; a
    // change, or nothing stored, as its own.
    void itemListRepeatedFigures()
    {
        // In the list these four columns are 7, 11, 12 and 13.
        const QString columns = QStringLiteral("FactoryCost, WarehousePrice, Weight, Cubes");
        addItem(QStringLiteral("Chair A"), QStringLiteral("Acme"), 0, columns, {10.5, 25.99, 2.25, 3});
        addItem(QStringLiteral("Chair B"), QStringLiteral("Acme"), 0, columns, {10.5, 25.99, 2.25, 3});
        addItem(QStringLiteral("Chair C"), QStringLiteral("Acme"), 0, columns, {11, 25.99, QVariant(), 3.5});
        addItem(QStringLiteral("Chair D"), QStringLiteral("Acme"), 0, columns, {11, QVariant(), QVariant(), 3.5});
        frmItemEntry *w = open();
        Grid *g = w->vsfgItems;
        QCOMPARE(g->rows(), 5);
        // textMatrix holds the plain number text without trailing zeros, so 3 is "3" and 10.5 is
        // "10.5". A NULL, such as Chair C's weight, is "" even though Chair B above it has one.
        const QList<QStringList> expected{{"10.5", "25.99", "2.25", "3"}, {"10.5", "25.99", "2.25", "3"},
            {"11", "25.99", "", "3.5"}, {"11", "", "", "3.5"}};
        for (int r = 1; r <= 4; ++r) {
            const QStringList shown{g->textMatrix(r, 7), g->textMatrix(r, 11), g->textMatrix(r, 12), g->textMatrix(r, 13)};
            QCOMPARE(shown, expected[r - 1]);
        }
    }

    void rowChangeLoadsItemAndSearchOnlyScrolls()
    {
        QStringList names;
        // The names run from "Item 00" to "Item 59", zero-padded to two digits so that text order
        // matches number order.
        for (int i = 0; i < 60; ++i)
            names << QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'));
        for (const QString &n : names)
            addItem(n);
        m_db->mdi()->show();
        frmItemEntry *w = open();
        Grid *g = w->vsfgItems;
        // Row 1 holds Item 00, so row 3 is Item 02. Moving to a row loads that item into the form,
        // and column 0 of the list holds its ID.
        g->setRow(3);
        QCOMPARE(w->txtItem->text(), QStringLiteral("Item 02"));
        QCOMPARE(w->txtItemID->text(), g->textMatrix(3, 0));
        QVERIFY(!w->txtItem->isEnabled());

        // The search ignores letter case and matches the start of the name. "item 4" first matches
        // Item 40 on row 41, which the list scrolls to the top, while the current row and the form
        // stay on Item 02.
        w->txtSearch->setText(QStringLiteral("item 4"));
        QCOMPARE(g->topRow(), 41);
        QCOMPARE(g->row(), 3);
        QCOMPARE(w->txtItem->text(), QStringLiteral("Item 02"));
        // A search with no match leaves the list where it was.
        w->txtSearch->setText(QStringLiteral("nothing like it"));
        QCOMPARE(g->topRow(), 41);
        // Clearing the search scrolls back to row 1.
        w->txtSearch->clear();
        QCOMPARE(g->topRow(), 1);

        // Moving to no row empties the record.
        g->setRow(-1);
        QCOMPARE(w->txtItemID->text(), QStringLiteral("0"));
        QVERIFY(w->txtItem->text().isEmpty());
    }

    void stockGridWithTotalRow()
    {
        const qint64 id = addItem(QStringLiteral("Oak Chair"));
        const qint64 other = addItem(QStringLiteral("Pine Chair"));
        // Each post adds an amount to one figure of one item at one location. The other item's 99
        // must not appear in this item's grid.
        StockLedger::post(qint32(id), QStringLiteral("A"), StockFigure::Quantity, 10, QStringLiteral("count"));
        StockLedger::post(qint32(id), QStringLiteral("A"), StockFigure::SpokenFor, 4, QStringLiteral("order"));
        StockLedger::post(qint32(id), QStringLiteral("B"), StockFigure::Quantity, 2, QStringLiteral("count"));
        StockLedger::post(qint32(id), QStringLiteral("B"), StockFigure::SpokenFor, 5, QStringLiteral("order"));
        StockLedger::post(qint32(id), QStringLiteral("B"), StockFigure::OnOrder, 7, QStringLiteral("po"));
        StockLedger::post(qint32(other), QStringLiteral("A"), StockFigure::Quantity, 99, QStringLiteral("count"));
        frmItemEntry *w = open();
        show(w, id);
        Grid *g = w->vsfgLocations;
        // Four rows are the header, locations A and B, and the total.
        QCOMPARE(g->rows(), 4);
        const QStringList header{"Location", "Quantity", "Spoken For", "Avail.", "On Order"};
        for (int c = 0; c < 5; ++c)
            QCOMPARE(g->textMatrix(0, c), header.at(c));
        auto row = [g](int r) {
            QStringList cells;
            for (int c = 1; c < 5; ++c)
                cells << g->displayText(r, c);
            return cells;
        };
        // Avail. is Quantity less Spoken For: 10 − 4 = 6 at A and 2 − 5 = −3 at B, and a negative
        // result is kept.
        QCOMPARE(row(1), (QStringList{"10", "4", "6", "0"}));
        QCOMPARE(row(2), (QStringList{"2", "5", "-3", "7"}));
        // The total row adds up the locations: 10 + 2 = 12, 4 + 5 = 9, 6 − 3 = 3 and 0 + 7 = 7.
        QCOMPARE(row(3), (QStringList{"12", "9", "3", "7"}));
        // The total row has a light green background from column 0 to column 4.
        QCOMPARE(g->cellBackColor(3, 0), QColor(230, 250, 230));
        QCOMPARE(g->cellBackColor(3, 4), QColor(230, 250, 230));

        // A new item shows no stock row.
        w->btnNew->click();
        // A new item leaves at most one row below the header, and that row is a subtotal row.
        QVERIFY(g->rows() <= 2);
        for (int r = 1; r < g->rows(); ++r)
            QVERIFY(g->isSubtotal(r));
    }

    void hideItemCosts()
    {
        frmItemEntry *w = open();
        // Costs start hidden: Factory, Landed and Prev. Landed Cost are hidden, but FOB Price
        // stays visible.
        QVERIFY(w->chkHideCosts->isChecked());
        QVERIFY(w->txtFactoryCost->isHidden() && w->txtLandedCost->isHidden() && w->txtPrevLandedCost->isHidden());
        QVERIFY(!w->txtFOBPrice->isHidden());
        w->txtLandedCost->setText(QStringLiteral("9"));
        w->chkHideCosts->setChecked(false);
        QVERIFY(!w->txtFactoryCost->isHidden() && !w->txtLandedCost->isHidden() && !w->txtPrevLandedCost->isHidden());
        // A value typed while the box was hidden is kept when the box is shown again.
        QCOMPARE(w->txtLandedCost->valueText(), QStringLiteral("9"));
    }

    void dimensionAndCubesGuards_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("left");
        const QString dimA = QStringLiteral("You cannot use apostrophe in dimensions");
        const QString dimQ = QStringLiteral("You cannot use quotations in dimensions");
        // An apostrophe in a dimension box gives three identical messages, and only the text
        // before the apostrophe, "12", is left.
        QTest::newRow("apostrophe in the middle") << "txtWidth"
                                                  << "12'34" << QStringList{dimA, dimA, dimA} << "12";
        // A quote at the end gives one message and is removed, leaving "30".
        QTest::newRow("quote at the end") << "txtDepth"
                                          << "30\"" << QStringList{dimQ} << "30";
        // The Cubes box has its own apostrophe message.
        QTest::newRow("cubes") << "txtCubes"
                               << "4'" << QStringList{"You cannot use apostrophe in cubes"} << "4";
        // Text without quote marks is left as typed, letters and blank included, and no message is
        // shown.
        QTest::newRow("clean") << "txtHeight"
                               << "7 ft" << QStringList{} << "7 ft";
    }
    void dimensionAndCubesGuards()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, left);
        frmItemEntry *w = open();
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        // The guard runs as the text is set, with no save, and every message it shows has the
        // title "Invalid Input".
        fx::find<QLineEdit>(w, box)->setText(typed);
        QCOMPARE(msgs.texts(), messages);
        for (const Msg::Request &r : msgs.seen())
            QCOMPARE(r.title, QStringLiteral("Invalid Input"));
        QCOMPARE(fx::find<QLineEdit>(w, box)->text(), left);
    }

    void openedFromTheMenuAndReused()
    {
        // The menu command opens the window inside the MDI frame.
        m_db->mdi()->runCommand(QStringLiteral("ItemEntry"));
        frmItemEntry *w = m_db->mdi()->child<frmItemEntry>(false);
        QVERIFY(w);
        w->txtItem->setText(QStringLiteral("half typed"));
        // Running the command again reuses the open window and keeps what was typed in it.
        m_db->mdi()->runCommand(QStringLiteral("ItemEntry"));
        QCOMPARE(m_db->mdi()->child<frmItemEntry>(false), w);
        QCOMPARE(w->txtItem->text(), QStringLiteral("half typed"));
    }

    void placementAndLayout()
    {
        m_db->mdi()->show();
        frmItemEntry *w = open();
        QMdiSubWindow *sub = w->subWindow();
        QCOMPARE(sub->pos(), QPoint(0, 0));
        // twips converts the form's twip sizes to pixels. The window opens at the top-left corner
        // at 9330 by 9045 twips, on its first tab.
        QCOMPARE(sub->size(), QSize(twips(9330), twips(9045)));
        QCOMPARE(w->windowTitle(), QStringLiteral("Item Entry/Edit"));
        QCOMPARE(w->SSTab1->currentIndex(), 0);

        sub->resize(twips(12000), twips(11000));
        // The list frame is 300 twips narrower than the window.
        QCOMPARE(w->fItems->width(), twips(12000 - 300));
        const int frameHeight = w->fItems->height();
        // The frame's height is what remains after fixed heights: 11000 − 3975 − 375 − 675 = 5975
        // twips, within 2 pixels of rounding.
        QVERIFY(qAbs(frameHeight - twips(11000 - 3975 - 375 - 675)) <= 2);
        // The list grid is 250 twips narrower than its frame, and the tab control sits 100 twips
        // below the frame.
        QVERIFY(qAbs(w->vsfgItems->width() - (w->fItems->width() - twips(250))) <= 1);
        QVERIFY(qAbs(w->SSTab1->y() - (w->fItems->y() + frameHeight + twips(100))) <= 1);
        // Save and the Inactive box share the row of New, which sits 50 twips below the tab
        // control.
        QCOMPARE(w->btnSave->y(), w->btnNew->y());
        QCOMPARE(w->chkInactive->y(), w->btnNew->y());
        QVERIFY(qAbs(w->btnNew->y() - (w->SSTab1->y() + w->SSTab1->height() + twips(50))) <= 1);

        // Shorter than the tab control and buttons need: the list frame keeps its height.
        sub->resize(twips(12000), twips(4000));
        QCOMPARE(w->fItems->height(), frameHeight);
        QVERIFY(qAbs(w->btnNew->y() - (w->SSTab1->y() + w->SSTab1->height() + twips(50))) <= 1);
    }

    void categoryAndVendorTypeAhead()
    {
        // KeyPressDelay is set to 1 before the window opens.
        AppState::CompanySettings.KeyPressDelay = 1;
        frmItemEntry *w = open();
        // Typing "bi" selects the vendor whose name starts with those letters, ignoring case.
        QTest::keyClicks(w->cmbVendor, QStringLiteral("bi"));
        QCOMPARE(w->cmbVendor->currentText(), QStringLiteral("Birch & Co"));
        // resetTypeAhead is called between the two boxes so that the "t" typed into the category
        // box begins its own search.
        TypeAhead::resetTypeAhead();
        QTest::keyClicks(w->cmbCategory, QStringLiteral("t"));
        QCOMPARE(w->cmbCategory->currentText(), QStringLiteral("Tables"));
    }

    void closingClearsTheFlags()
    {
        frmItemEntry *w = open();
        // Both flags are set by hand, so Exit must clear them whether or not any opener
        // registered.
        Neighbours::ItemEntryFromOrder = true;
        Neighbours::ItemEntryFromPurchaseOrder = true;
        w->btnExit->click();
        QVERIFY(!Neighbours::ItemEntryFromOrder);
        QVERIFY(!Neighbours::ItemEntryFromPurchaseOrder);
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every slot. The moc
// include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_itementry)
#include "tst_itementry.moc"
