// Vendor Entry/Edit and Change Vendor Name: lookup while typing, the save of new and stored
// vendors, the hand-back to purchase order entry, and the rename of a vendor everywhere.
#include "Fakes.h"
#include "Fixture.h"

#include "db/Database.h"
#include "platform/PhoneEdit.h"
#include "platform/core/AppState.h"
#include "purchasing/frmVendorEntry.h"
#include "purchasing/frmVendorNameChange.h"
#include "shell/MDI.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using Msg::Answer;

class tst_vendors : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Asks the MDI shell to open the window by its class name. qobject_cast yields null when the
    // shell hands back a window of another type.
    frmVendorEntry *openVendors()
    {
        return qobject_cast<frmVendorEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmVendorEntry")));
    }
    // Only looks for a rename window that is already open, so it gives null unless an earlier
    // step, such as Change Name, opened it.
    frmVendorNameChange *renameWindow()
    {
        return qobject_cast<frmVendorNameChange *>(m_db->mdi()->findWindow(QStringLiteral("frmVendorNameChange")));
    }
    // Pending events are processed first so that a close still queued as an event takes effect
    // before the shell is asked. Without this, a window that Save has just closed could still be
    // found.
    bool isOpen(const char *name)
    {
        QApplication::processEvents();
        return m_db->mdi()->findWindow(QLatin1String(name)) != nullptr;
    }
    // Stores one vendor, Acme, with a full address and a phone already in dashed form. The lookup
    // and phone tests read these exact values back.
    static void addAcme()
    {
        db::exec(QStringLiteral("INSERT INTO Vendor (Name, Address1, City, State, Zip, Phone, Country) "
                                "VALUES ('Acme', '1 Mill Rd', 'Newark', 'NJ', '07101', '555-123-4567', 'USA')"));
    }
    // Exact match on Name with a bound value, so the tests see the spelling that is actually
    // stored, not the one typed.
    static QSqlRecord vendor(const QString &name)
    {
        return db::firstRow(QStringLiteral("SELECT * FROM Vendor WHERE Name = ?"), {name});
    }
    static int vendorCount() { return db::scalar(QStringLiteral("SELECT COUNT(*) FROM Vendor")).toInt(); }
    // Select-all then Backspace empties the name box through real key events, and the text then
    // goes in one key at a time. The window therefore reacts to every keystroke, including lookup
    // and apostrophe removal, as it would for a user.
    static void typeName(frmVendorEntry *w, const QString &text)
    {
        w->cmbName->lineEdit()->selectAll();
        QTest::keyClick(w->cmbName->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(w->cmbName->lineEdit(), text);
    }

    // Clears and types the phone the same way, so the box applies its own formatting. For example,
    // 2015550100 is saved as (201) 555-0100 in newVendorAddedThenUpdated.
    static void typePhone(PhoneEdit *box, const QString &digits)
    {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, digits);
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Three states are added to each fresh database, which is why menuCommandOpensTheWindowEmpty
    // expects exactly three entries in cmbState.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        for (const char *s : {"CA", "NJ", "NY"})
            db::exec(QStringLiteral("INSERT INTO State (State) VALUES (?)"), {QLatin1String(s)});
    }
    void cleanup()
    {
        // The hand-back flag is a static member, so it outlives both the window and the database.
        // Clearing it here stops a test that sets it from changing where the next test's save
        // goes.
        frmVendorEntry::VendorEntryFromPurchaseOrder = false;
        m_db.reset();
        // Events queued while the database was torn down run now, before the next test's init
        // builds a new one.
        QApplication::processEvents();
    }

    // Uses runCommand rather than openWindow, so the command's enabled state and the empty start
    // of the form are both checked. The one stored vendor is listed (count 1), but none is chosen.
    void menuCommandOpensTheWindowEmpty()
    {
        fx::loginAs(QStringLiteral("Admin"));
        addAcme();
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("VendorEntry"))->isEnabled());
        m_db->mdi()->runCommand(QStringLiteral("VendorEntry"));
        auto *w = qobject_cast<frmVendorEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Vendor Entry/Edit"));
        QCOMPARE(w->cmbName->count(), 1);
        QVERIFY(w->cmbName->currentText().isEmpty());
        QCOMPARE(w->cmbState->count(), 3);
        // Change Name and the vendor ID stay hidden until a stored vendor is shown.
        QVERIFY(w->btnChangeName->isHidden());
        QVERIFY(w->txtVendorID->isHidden());
        QVERIFY(w->btnSave->isDefault());
        QCOMPARE(w->txtEmail->maxLength(), 50);
        QCOMPARE(w->cmbName->lineEdit()->maxLength(), 50);
    }

    // Typing shows a stored vendor as soon as the text names it; the stored spelling replaces
    // a typed one that differs in letter case alone, and a longer name can still be typed.
    void typingLooksUpTheStoredVendor()
    {
        fx::loginAs(QStringLiteral("Admin"));
        addAcme();
        fx::ScriptedMessages msgs;
        frmVendorEntry *w = openVendors();
        // "ac" does not name a stored vendor in full, so nothing is filled in and the ID and
        // Change Name stay empty and hidden.
        typeName(w, QStringLiteral("ac"));
        QVERIFY(w->txtCity->text().isEmpty());
        QVERIFY(w->txtVendorID->text().isEmpty());
        QVERIFY(w->btnChangeName->isHidden());
        // The text is now "acME", which matches "Acme" when letter case is ignored. The box takes
        // the stored spelling and every stored field fills in.
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("ME"));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Acme"));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Newark"));
        QCOMPARE(w->cmbState->currentText(), QStringLiteral("NJ"));
        QCOMPARE(w->txtCountry->text(), QStringLiteral("USA"));
        QCOMPARE(w->txtPhone->text(), QStringLiteral("555-123-4567"));
        QVERIFY(!w->txtVendorID->text().isEmpty());
        QVERIFY(!w->btnChangeName->isHidden());

        // With a trailing blank the fields stay filled, so the text is matched without its
        // surrounding blanks. The box keeps the typed blank.
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral(" "));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Acme "));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Newark"));
        // "Acme Tools" names no vendor. The fields empty, the state goes back to no choice (-1)
        // and the ID clears.
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("Tools"));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Acme Tools"));
        QVERIFY(w->txtCity->text().isEmpty());
        QVERIFY(w->txtPhone->number().isEmpty());
        QCOMPARE(w->cmbState->currentIndex(), -1);
        QVERIFY(w->txtVendorID->text().isEmpty());
        // Once shown, the button stays.
        QVERIFY(!w->btnChangeName->isHidden());
        QVERIFY(msgs.seen().isEmpty());
    }

    // The apostrophe is dropped as it is typed and the warning appears once, so "Bob's" ends as
    // "Bobs".
    void apostropheIsRemoved()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmVendorEntry *w = openVendors();
        msgs.expect(Answer::OK, QStringLiteral("You cannot use apostrophe in vendor names"), QStringLiteral("Invalid Input"));
        typeName(w, QStringLiteral("Bob's"));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Bobs"));
        QCOMPARE(msgs.seen().size(), 1);
    }

    void newVendorAddedThenUpdated()
    {
        // A plain user given only the Vendor Entry permission, which is enough to save.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Vendor Entry")});
        fx::ScriptedMessages msgs;
        frmVendorEntry *w = openVendors();
        // Leading and trailing blanks are removed on save; the row stored is "Zenith Supply".
        typeName(w, QStringLiteral("  Zenith Supply "));
        typePhone(w->txtPhone, QStringLiteral("2015550100"));
        w->txtCity->setText(QStringLiteral("Albany"));
        w->cmbState->setCurrentIndex(w->cmbState->findText(QStringLiteral("NY")));
        w->txtWebsite->setText(QStringLiteral("zenith.example"));
        w->btnSave->click();
        // A successful save closes the window.
        QVERIFY(!isOpen("frmVendorEntry"));
        QCOMPARE(vendorCount(), 1);
        QSqlRecord r = vendor(QStringLiteral("Zenith Supply"));
        QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Zenith Supply"));
        QCOMPARE(r.value(QStringLiteral("Phone")).toString(), QStringLiteral("(201) 555-0100"));
        QCOMPARE(r.value(QStringLiteral("City")).toString(), QStringLiteral("Albany"));
        QCOMPARE(r.value(QStringLiteral("State")).toString(), QStringLiteral("NY"));
        // Fields never filled are stored as NULL, not as empty strings.
        QVERIFY(r.value(QStringLiteral("Fax")).isNull());
        QVERIFY(r.value(QStringLiteral("Email")).isNull());

        // Again, typed with blanks and in other letter case: the same row, another phone,
        // the emptied city and state kept.
        w = openVendors();
        // Upper case with blanks still finds the row stored above and fills its city.
        typeName(w, QStringLiteral(" ZENITH SUPPLY "));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Albany"));
        typePhone(w->txtPhone, QStringLiteral("2015550199"));
        w->txtCity->clear();
        w->cmbState->setCurrentIndex(-1);
        // Return in the email box saves, because Save is the default button.
        QTest::keyClick(w->txtEmail, Qt::Key_Return);
        QVERIFY(!isOpen("frmVendorEntry"));
        QCOMPARE(vendorCount(), 1);
        r = vendor(QStringLiteral("Zenith Supply"));
        QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Zenith Supply"));
        QCOMPARE(r.value(QStringLiteral("Phone")).toString(), QStringLiteral("(201) 555-0199"));
        // City and state were emptied in the form, yet the stored Albany and NY remain. Emptied
        // fields do not overwrite stored values, while the retyped phone does.
        QCOMPARE(r.value(QStringLiteral("City")).toString(), QStringLiteral("Albany"));
        QCOMPARE(r.value(QStringLiteral("State")).toString(), QStringLiteral("NY"));
        QVERIFY(msgs.seen().isEmpty());
    }

    // A stored phone the mask cannot show goes back unchanged; an emptied phone keeps it.
    void storedPhoneKeptUnlessEdited_data()
    {
        // One row leaves the phone alone and one empties it; both must keep the stored phone.
        QTest::addColumn<bool>("empty");
        QTest::newRow("not edited") << false;
        QTest::newRow("emptied") << true;
    }
    void storedPhoneKeptUnlessEdited()
    {
        QFETCH(bool, empty);
        fx::loginAs(QStringLiteral("Admin"));
        addAcme();
        fx::ScriptedMessages msgs;
        frmVendorEntry *w = openVendors();
        typeName(w, QStringLiteral("acme"));
        // The dashed stored phone is shown as stored, not forced through the mask.
        QVERIFY(w->txtPhone->showsAsStored());
        if (empty)
            w->txtPhone->setText(QString());
        w->txtEmail->setText(QStringLiteral("sales@acme.example"));
        w->btnSave->click();
        const QSqlRecord r = vendor(QStringLiteral("Acme"));
        // In both rows the phone goes back unchanged, while the new email is saved on the same
        // single row.
        QCOMPARE(r.value(QStringLiteral("Phone")).toString(), QStringLiteral("555-123-4567"));
        QCOMPARE(r.value(QStringLiteral("Email")).toString(), QStringLiteral("sales@acme.example"));
        QCOMPARE(vendorCount(), 1);
    }

    void saveRefusals_data()
    {
        // Each row pairs one cause of refusal with the message text, title and icon it must raise.
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        // "Depot" is a valid name, so missing permission is the only cause in this row.
        QTest::newRow("no permission") << false << "Depot"
                                       << "You do not have permission to save this record."
                                       << "Invalid Permission" << int(Msg::Icon::Exclamation);
        QTest::newRow("empty name") << true << ""
                                    << "Name is Required."
                                    << "Required Fields" << int(Msg::Icon::None);
        // Blanks alone count as an empty name.
        QTest::newRow("blank name") << true << "   "
                                    << "Name is Required."
                                    << "Required Fields" << int(Msg::Icon::None);
    }
    void saveRefusals()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        fx::loginAs(QStringLiteral("User"), permitted ? QStringList{QStringLiteral("Vendor Entry")} : QStringList{});
        fx::FakeNeighbours fakes;
        // The hand-back flag is set so the test can also show that a refused save never reaches
        // purchase order entry.
        frmVendorEntry::VendorEntryFromPurchaseOrder = true;
        fx::ScriptedMessages msgs;
        frmVendorEntry *w = openVendors();
        typeName(w, name);
        w->txtCity->setText(QStringLiteral("Trenton"));
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        // The permission refusal uses the exclamation icon; the required-name refusal uses none.
        QCOMPARE(int(msgs.seen().at(0).icon), icon);
        QVERIFY(isOpen("frmVendorEntry"));
        // After a refusal the window stays open with the typed city intact, and no row is written.
        QCOMPARE(w->txtCity->text(), QStringLiteral("Trenton"));
        QCOMPARE(vendorCount(), 0);
        QVERIFY(fakes.purchaseOrderEntry.calls.isEmpty());
    }

    // From purchase order entry the saved vendor goes back to it under its stored name (opened
    // again when it was closed meanwhile); from the menu the save only closes.
    void handBack_data()
    {
        // Covers the hand-back, the hand-back after purchase order entry was closed, and a save
        // started from the menu.
        QTest::addColumn<bool>("fromPurchaseOrder");
        QTest::addColumn<bool>("closedMeanwhile");
        QTest::newRow("from purchase order entry") << true << false;
        QTest::newRow("purchase order entry closed meanwhile") << true << true;
        QTest::newRow("from the menu") << false << false;
    }
    void handBack()
    {
        QFETCH(bool, fromPurchaseOrder);
        QFETCH(bool, closedMeanwhile);
        fx::loginAs(QStringLiteral("Admin"));
        addAcme();
        fx::FakeNeighbours fakes;
        fx::ScriptedMessages msgs;
        frmVendorEntry::VendorEntryFromPurchaseOrder = fromPurchaseOrder;
        frmVendorEntry *w = openVendors();
        if (closedMeanwhile)
            fakes.purchaseOrderEntry.close();
        // "acme " finds the stored Acme despite the case and the trailing blank.
        typeName(w, QStringLiteral("acme "));
        w->btnSave->click();
        QVERIFY(!isOpen("frmVendorEntry"));
        // Save clears the flag in every row, so a later save from the menu cannot hand back.
        QVERIFY(!frmVendorEntry::VendorEntryFromPurchaseOrder);
        if (fromPurchaseOrder) {
            // The purchase order window receives the stored spelling "Acme", not the typed "acme
            // ".
            QCOMPARE(fakes.purchaseOrderEntry.calls, QStringList{QStringLiteral("takeNewVendor(Acme)")});
            // In both purchase-order rows the fake records one opening and ends open.
            QCOMPARE(fakes.purchaseOrderEntryOpened, 1);
            QVERIFY(fakes.purchaseOrderEntry.isOpen());
        } else {
            QVERIFY(fakes.purchaseOrderEntry.calls.isEmpty());
            QCOMPARE(fakes.purchaseOrderEntryOpened, 0);
        }
        QCOMPARE(vendorCount(), 1);
    }

    // Exit clears the flag as well, not just Save.
    void exitClearsTheFlag()
    {
        fx::loginAs(QStringLiteral("Admin"));
        frmVendorEntry::VendorEntryFromPurchaseOrder = true;
        frmVendorEntry *w = openVendors();
        w->btnExit->click();
        QVERIFY(!isOpen("frmVendorEntry"));
        QVERIFY(!frmVendorEntry::VendorEntryFromPurchaseOrder);
    }

    // ---------------------------------------------------------------- rename

    void changeNameOpensTheRenameWindow()
    {
        fx::loginAs(QStringLiteral("Admin"));
        addAcme();
        frmVendorEntry *w = openVendors();
        // "ACME" finds the stored vendor, and that makes Change Name visible.
        typeName(w, QStringLiteral("ACME"));
        w->btnChangeName->click();
        frmVendorNameChange *r = renameWindow();
        QVERIFY(r);
        QCOMPARE(r->windowTitle(), QStringLiteral("Change Vendor Name"));
        // The rename window gets the stored spelling, and the old name cannot be edited.
        QCOMPARE(r->txtOldName->text(), QStringLiteral("Acme"));
        QVERIFY(!r->txtOldName->isEnabled());
        QVERIFY(r->txtNewName->text().isEmpty());
        QCOMPARE(r->txtNewName->maxLength(), 50);
    }

    void renameRefusals_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // This one message covers every case where the new name clashes with a stored one.
        const QString exists = QStringLiteral(
            "The new Vendor name you have entered already exists in the database.  Please choose another name.");
        QTest::newRow("no permission") << false << "Apex"
                                       << "You do not have permission to save this record."
                                       << "Invalid Permission";
        QTest::newRow("empty") << true << ""
                               << "New Name is a required field."
                               << "Required Field";
        QTest::newRow("blanks") << true << "  "
                                << "New Name is a required field."
                                << "Required Field";
        QTest::newRow("another vendor's") << true << "Brill" << exists << "Vendor Exists";
        // "ACME" is refused even though it is Acme's own name in other case, because comparison
        // ignores letter case.
        QTest::newRow("letter case only") << true << "ACME" << exists << "Vendor Exists";
        // " brill " matches Brill once the blanks are removed and case is ignored.
        QTest::newRow("another's, with blanks") << true << " brill " << exists << "Vendor Exists";
        QTest::newRow("apostrophe") << true << "Acme's"
                                    << "You cannot use apostrophe in vendor names"
                                    << "Invalid Input";
    }
    void renameRefusals()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, newName);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // The rename needs the Vendor Name Change permission; Admin is not used here, so each
        // row's permission is set explicitly.
        fx::loginAs(QStringLiteral("User"), permitted ? QStringList{QStringLiteral("Vendor Name Change")} : QStringList{});
        addAcme();
        // Brill supplies a clashing name, and the item gives a reference that must stay on Acme.
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Brill')"));
        db::exec(QStringLiteral("INSERT INTO Item (Name, Vendor) VALUES ('Chair', 'Acme')"));
        fx::ScriptedMessages msgs;
        // Opened directly and given the old name through setOldName, with no vendor window
        // involved.
        auto *r = qobject_cast<frmVendorNameChange *>(m_db->mdi()->openWindow(QStringLiteral("frmVendorNameChange")));
        r->setOldName(QStringLiteral("Acme"));
        r->txtNewName->setText(newName);
        msgs.expect(Answer::OK, text, title);
        r->btnChange->click();
        QCOMPARE(msgs.seen().size(), 1);
        QVERIFY(isOpen("frmVendorNameChange"));
        // After any refusal the typed name is kept, both vendors remain and the item still points
        // to Acme.
        QCOMPARE(r->txtNewName->text(), newName);
        QCOMPARE(db::column(QStringLiteral("SELECT Name FROM Vendor ORDER BY Name")),
            (QStringList{QStringLiteral("Acme"), QStringLiteral("Brill")}));
        QCOMPARE(db::scalar(QStringLiteral("SELECT Vendor FROM Item")).toString(), QStringLiteral("Acme"));
    }

    // Yes renames the vendor, its items and its purchase orders, and the vendor window shows
    // it under the new name, opened again when it was closed meanwhile. No changes nothing.
    void rename_data()
    {
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("closeVendorWindow");
        QTest::newRow("no") << false << false;
        QTest::newRow("yes") << true << false;
        QTest::newRow("yes, vendor window closed") << true << true;
    }
    void rename()
    {
        QFETCH(bool, answerYes);
        QFETCH(bool, closeVendorWindow);
        fx::loginAs(QStringLiteral("Admin"));
        addAcme();
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Brill')"));
        // Lamp and the second purchase order belong to Brill and must not change, which proves
        // only Acme's rows are renamed.
        db::exec(QStringLiteral("INSERT INTO Item (Name, Vendor) VALUES ('Chair', 'Acme'), ('Desk', 'Acme'), ('Lamp', 'Brill')"));
        db::exec(QStringLiteral("INSERT INTO PurchaseOrder (Vendor, Status) VALUES ('Acme', 'Open'), ('Brill', 'Open')"));
        fx::ScriptedMessages msgs;
        frmVendorEntry *w = openVendors();
        typeName(w, QStringLiteral("Acme"));
        w->btnChangeName->click();
        frmVendorNameChange *r = renameWindow();
        // The blanks around " Apex Mills " are removed before the name is used, as the
        // confirmation text shows.
        r->txtNewName->setText(QStringLiteral(" Apex Mills "));
        // Closing the vendor window first checks that a Yes opens it again.
        if (closeVendorWindow) {
            w->btnExit->click();
            QVERIFY(!isOpen("frmVendorEntry"));
        }
        msgs.expect(answerYes ? Answer::Yes : Answer::No,
            QStringLiteral("Are you sure you want to change this Vendor's name to Apex Mills?"),
            QStringLiteral("Confirm Change"));
        if (answerYes)
            msgs.expect(Answer::OK, QStringLiteral("The Vendor's name has been changed"), QStringLiteral("Name Changed"));
        r->btnChange->click();
        // All expected messages were used, in order.
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), answerYes ? 2 : 1);

        const QString name = answerYes ? QStringLiteral("Apex Mills") : QStringLiteral("Acme");
        // Ordered by ID, so Acme, inserted first, leads the list.
        QCOMPARE(db::column(QStringLiteral("SELECT Name FROM Vendor ORDER BY ID")), (QStringList{name, QStringLiteral("Brill")}));
        // Ordered by name (Chair, Desk, Lamp), so the first two are Acme's items and the last is
        // Brill's.
        QCOMPARE(db::column(QStringLiteral("SELECT Vendor FROM Item ORDER BY Name")),
            (QStringList{name, name, QStringLiteral("Brill")}));
        QCOMPARE(db::column(QStringLiteral("SELECT Vendor FROM PurchaseOrder ORDER BY PO")),
            (QStringList{name, QStringLiteral("Brill")}));
        // The rename window closes only after Yes; after No it stays open.
        QCOMPARE(isOpen("frmVendorNameChange"), !answerYes);
        if (answerYes) {
            auto *v = qobject_cast<frmVendorEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")));
            QVERIFY(v);
            QCOMPARE(v->cmbName->currentText(), QStringLiteral("Apex Mills"));
            // The list in the vendor window holds the new name and no longer holds the old one.
            QVERIFY(v->cmbName->findText(QStringLiteral("Apex Mills")) >= 0);
            QCOMPARE(v->cmbName->findText(QStringLiteral("Acme")), -1);
            QCOMPARE(v->txtCity->text(), QStringLiteral("Newark"));
            QVERIFY(!v->btnChangeName->isHidden());
        }
    }

    // A failure in the last update leaves every table as it was.
    void renameIsOneTransaction()
    {
        fx::loginAs(QStringLiteral("Admin"));
        addAcme();
        db::exec(QStringLiteral("INSERT INTO Item (Name, Vendor) VALUES ('Chair', 'Acme')"));
        db::exec(QStringLiteral("INSERT INTO PurchaseOrder (Vendor, Status) VALUES ('Acme', 'Open')"));
        // Makes the UPDATE on PurchaseOrder fail. The vendor and item updates that ran before it
        // must be undone with it.
        fx::failStatements(QStringLiteral("PurchaseOrder"), QStringLiteral("UPDATE"), QStringLiteral("disk full"));
        fx::ScriptedMessages msgs;
        auto *r = qobject_cast<frmVendorNameChange *>(m_db->mdi()->openWindow(QStringLiteral("frmVendorNameChange")));
        r->setOldName(QStringLiteral("Acme"));
        r->txtNewName->setText(QStringLiteral("Apex"));
        msgs.expect(Answer::Yes);
        // Only the title of the error message is checked; its text comes from the failed
        // statement.
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        r->btnChange->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(db::scalar(QStringLiteral("SELECT Name FROM Vendor")).toString(), QStringLiteral("Acme"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT Vendor FROM Item")).toString(), QStringLiteral("Acme"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT Vendor FROM PurchaseOrder")).toString(), QStringLiteral("Acme"));
        // The window stays open after the failure.
        QVERIFY(isOpen("frmVendorNameChange"));
    }

    void renameOfAVendorNoLongerStored()
    {
        fx::loginAs(QStringLiteral("Admin"));
        // An item names a vendor that has no Vendor row.
        db::exec(QStringLiteral("INSERT INTO Item (Name, Vendor) VALUES ('Chair', 'Gone')"));
        fx::ScriptedMessages msgs;
        auto *r = qobject_cast<frmVendorNameChange *>(m_db->mdi()->openWindow(QStringLiteral("frmVendorNameChange")));
        r->setOldName(QStringLiteral("Gone"));
        r->txtNewName->setText(QStringLiteral("Apex"));
        msgs.expect(Answer::Yes);
        msgs.expect(Answer::OK, QStringLiteral("There is no vendor named Gone. No changes have been made."),
            QStringLiteral("Vendor Not Found"));
        r->btnChange->click();
        QVERIFY(!msgs.pendingExpectations());
        // The rename stops with a "not found" message; no vendor row is created and the item keeps
        // "Gone".
        QCOMPARE(vendorCount(), 0);
        QCOMPARE(db::scalar(QStringLiteral("SELECT Vendor FROM Item")).toString(), QStringLiteral("Gone"));
    }
};

QTEST_MAIN(tst_vendors)
#include "tst_vendors.moc"
