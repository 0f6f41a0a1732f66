// The User Entry window: loading, the checks, the type and web rules, the save.
#include "Fixture.h"

#include "admin/frmUserEntry.h"
#include "db/Database.h"
#include "platform/core/AppSettings.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"
#include "platform/core/Passwords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using Msg::Answer;

// Each test gets a fresh database fixture in init() and drives the User Entry window the way a
// user would: it sets widget values, then sends a focus-out event, because the window's checks and
// loads run when a box loses focus rather than as text changes.
class tst_userentry : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // The command opens the window inside the MDI and the lookup finds it by object name;
    // qobject_cast yields nullptr if no such window exists. Tests call this again after a save,
    // because a successful save closes the window.
    frmUserEntry *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("UserEntry"));
        return qobject_cast<frmUserEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmUserEntry")));
    }
    // A synthetic focus-out sent straight to the widget, so its leave handler runs without moving
    // real keyboard focus; the tab reason mirrors a user tabbing away.
    static void leave(QWidget *w)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
    // Setting the edit text alone loads nothing (see nameLoadsWhenTheFocusLeaves); the focus-out
    // that follows is what makes the window look the name up and fill the form.
    static void typeName(frmUserEntry *w, const QString &name)
    {
        w->cmbName->setEditText(name);
        leave(w->cmbName);
    }
    // Row order is kept, so callers can check the order in which the window moves entries between
    // lists.
    static QStringList texts(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // Clears first so only the named rows end up selected; setCurrentRow with Select also moves
    // the current item, so the last matching row is left current, which matters where the window
    // acts on the current entry only.
    static void select(QListWidget *l, const QStringList &names)
    {
        l->clearSelection();
        for (int i = 0; i < l->count(); ++i)
            if (names.contains(l->item(i)->text())) {
                l->setCurrentRow(i, QItemSelectionModel::Select);
            }
    }
    // The column name is pasted into the SQL text while the ID is bound; a NULL column comes back
    // as a null QVariant, which tests check with isNull().
    static QVariant column(int id, const char *name)
    {
        return db::scalar(QStringLiteral("SELECT %1 FROM \"User\" WHERE ID = ?").arg(QLatin1String(name)), {id});
    }
    // Sorted by name, so comparisons do not depend on the order the window inserted the grants.
    static QStringList permissionsOf(qint64 id)
    {
        QStringList out;
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT p.Name FROM UserPermission up JOIN Permission p "
                                                           "ON p.ID = up.PermissionID WHERE up.UserID = ? ORDER BY p.Name"),
                 {id}))
            out << r.value(0).toString();
        return out;
    }
    // Sorted too, so the saved set is checked apart from the order the entries were moved in the
    // window.
    static QStringList webCustomersOf(qint64 id)
    {
        QStringList out;
        for (const QSqlRecord &r :
            db::rows(QStringLiteral("SELECT CustomerName FROM WebUserCustomers WHERE UserID = ? ORDER BY CustomerName"), {id}))
            out << r.value(0).toString();
        return out;
    }
    int userCount() { return db::scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toInt(); }
    bool isOpen() { return m_db->mdi()->findWindow(QStringLiteral("frmUserEntry")) != nullptr; }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Seeds two states, two territories and three customers, one of them inactive, which is what
    // the customer-list tests rely on.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        // Without show() the widgets are hidden and the focus-out handlers driven by leave() do
        // nothing.
        m_db->mdi()->show(); // boxes react to the focus leaving only when shown
        for (const char *s : {"NY", "CA"})
            db::exec(QStringLiteral("INSERT INTO State (State) VALUES (?)"), {QLatin1String(s)});
        for (const char *t : {"East", "West"})
            db::exec(QStringLiteral("INSERT INTO Territory (Name) VALUES (?)"), {QLatin1String(t)});
        // "Gone Ltd" is inactive: a blank window lists only Acme and Bolt, while a loaded stored
        // user also sees it.
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0), ('Bolt', 0), ('Gone Ltd', 1)"));
    }
    void cleanup()
    {
        m_db.reset();
        // Lets events queued by the closed window run before the next test builds a new fixture.
        QApplication::processEvents();
    }

    // Each row leaves exactly one of the three required fields blank; the other two are valid.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("type");
        QTest::newRow("no name") << ""
                                 << "NY"
                                 << "User";
        QTest::newRow("no state") << "Dana"
                                  << ""
                                  << "User";
        QTest::newRow("no type") << "Dana"
                                 << "NY"
                                 << "";
    }
    // A blank value is looked up with findText, so the matching combo is left without that choice;
    // the save must then show one message, change no rows and keep the window and its other input
    // as they were.
    void requiredFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, state);
        QFETCH(QString, type);
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        typeName(w, name);
        w->cmbState->setCurrentIndex(w->cmbState->findText(state));
        w->cmbType->setCurrentIndex(w->cmbType->findText(type));
        w->txtEmail->setText(QStringLiteral("d@example.com"));
        const int before = userCount();
        msgs.expect(Answer::OK, QStringLiteral("Name, State, and Type are Required."), QStringLiteral("Required Fields"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        // The required-fields message carries no icon.
        QCOMPARE(int(msgs.seen().first().icon), int(Msg::Icon::None));
        QCOMPARE(userCount(), before);
        QVERIFY(isOpen());
        QCOMPARE(w->txtEmail->text(), QStringLiteral("d@example.com"));
    }

    // Bob is stored with login "Bob.Smith"; the window is then used for a different name to hit
    // the clash, and later for Bob himself.
    void usernameCheck()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::addUser(QStringLiteral("Bob"), QStringLiteral("Bob.Smith"), QStringLiteral("pw"), QStringLiteral("User"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();

        // Another user's login name in other letter case is refused and the box emptied.
        typeName(w, QStringLiteral("Ann"));
        // Differs from Bob's login only in letter case, so the check must compare without case to
        // refuse it.
        w->txtUsername->setText(QStringLiteral("BOB.SMITH"));
        msgs.expect(Answer::OK, QStringLiteral("This username already exists.  Please choose a different username."),
            QStringLiteral("Username Exists"));
        leave(w->txtUsername);
        QCOMPARE(msgs.seen().size(), 1);
        QVERIFY(w->txtUsername->text().isEmpty());

        // An empty box and the user's own login name pass.
        leave(w->txtUsername);
        typeName(w, QStringLiteral("Bob"));
        QCOMPARE(w->txtUsername->text(), QStringLiteral("Bob.Smith"));
        // Bob's own login in another case is not a clash with himself, so it stays as typed.
        w->txtUsername->setText(QStringLiteral("bob.smith"));
        leave(w->txtUsername);
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(w->txtUsername->text(), QStringLiteral("bob.smith"));
    }

    // The check runs as the text changes, with no focus-out needed; each message is answered OK by
    // answerAll.
    void apostropheRefused()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        msgs.answerAll(Answer::OK);
        // Worked case: "O'Brien" loses one character from the end per message, giving "O'Brie",
        // "O'Bri", "O'Br", "O'B", "O'" and finally "O", which is six messages.
        w->cmbName->setEditText(QStringLiteral("O'Brien"));
        // Characters go from the end until no apostrophe is left.
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("O"));
        QCOMPARE(msgs.seen().size(), 6);
        for (const Msg::Request &r : msgs.seen()) {
            QCOMPARE(r.text, QStringLiteral("You cannot use apostrophe in user names"));
            QCOMPARE(r.title, QStringLiteral("Invalid Input"));
        }
    }

    // Each keystroke goes through the combo's editor, and only the first 50 characters survive, so
    // a save with valid type and state stores exactly those 50.
    void longNameStopsAtTheColumnWidth()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        QTest::keyClicks(w->cmbName, QString(300, QLatin1Char('n')));
        leave(w->cmbName);
        QCOMPARE(w->cmbName->currentText().size(), 50);
        w->cmbType->setCurrentIndex(w->cmbType->findText(QStringLiteral("User")));
        w->cmbState->setCurrentIndex(w->cmbState->findText(QStringLiteral("NY")));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(db::scalar(QStringLiteral("SELECT Name FROM \"User\" WHERE Type = 'User'")).toString(),
            QString(50, QLatin1Char('n')));
    }

    // One row per type: which controls the type enables, and the territory and permissions that a
    // save stores for it.
    void newUserAndTypeRule_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("territoryEnabled");
        QTest::addColumn<bool>("permissionsEnabled");
        QTest::addColumn<QVariant>("territory");
        QTest::addColumn<QStringList>("permissions");
        const QStringList granted{QStringLiteral("Item Entry"), QStringLiteral("Order Entry")};
        QTest::newRow("Sales Rep") << "Sales Rep" << true << true << QVariant(QStringLiteral("East")) << granted;
        QTest::newRow("User") << "User" << false << true << QVariant() << granted;
        QTest::newRow("Admin") << "Admin" << false << false << QVariant() << QStringList();
    }
    // The user is first set up as a Sales Rep with a territory and two grants, then switched to
    // the row's type before saving, so each row checks what that type keeps of the earlier
    // choices.
    void newUserAndTypeRule()
    {
        QFETCH(QString, type);
        QFETCH(bool, territoryEnabled);
        QFETCH(bool, permissionsEnabled);
        QFETCH(QVariant, territory);
        QFETCH(QStringList, permissions);
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        // Both the name list and its parallel ID list must hold every permission for a new user,
        // and typing a new name must not alter them.
        const int allPermissions = db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt();
        QCOMPARE(w->lstAllPermissions->count(), allPermissions);
        // A new, unsaved user is offered active customers only.
        QCOMPARE(texts(w->lstAllCustomers), (QStringList{"Acme", "Bolt"}));

        typeName(w, QStringLiteral("Dana"));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Dana"));
        // An unknown name leaves the user ID empty, so the save inserts a new row.
        QVERIFY(w->txtUserID->text().isEmpty());
        QCOMPARE(w->lstAllPermissions->count(), allPermissions);
        QCOMPARE(w->lstAllPermissionsID->count(), allPermissions);

        // Granted as a sales rep first; an Admin keeps none of them.
        w->cmbType->setCurrentIndex(w->cmbType->findText(QStringLiteral("Sales Rep")));
        w->cmbTerritory->setCurrentIndex(w->cmbTerritory->findText(QStringLiteral("East")));
        select(w->lstAllPermissions, {QStringLiteral("Item Entry"), QStringLiteral("Order Entry")});
        w->btnAdd->click();
        QCOMPARE(w->lstUserPermissions->count(), 2);
        w->lstUserPermissions->clearSelection(); // saved whether selected or not

        w->cmbType->setCurrentIndex(w->cmbType->findText(type));
        QCOMPARE(w->cmbTerritory->isEnabled(), territoryEnabled);
        QCOMPARE(w->lstAllPermissions->isEnabled(), permissionsEnabled);
        QCOMPARE(w->btnAddAll->isEnabled(), permissionsEnabled);
        w->cmbState->setCurrentIndex(w->cmbState->findText(QStringLiteral("NY")));
        w->txtSalesOrderPrintQty->setText(QStringLiteral("2"));
        // A non-numeric quantity does not block the save; it is stored as NULL, while "2" is
        // stored as a number.
        w->txtInvoicePrintQty->setText(QStringLiteral("many"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());

        const int id = db::scalar(QStringLiteral("SELECT ID FROM \"User\" WHERE Name = 'Dana'")).toInt();
        QVERIFY(id > 0);
        QCOMPARE(column(id, "Type").toString(), type);
        // An absent territory is expected as a null string-typed QVariant, the form in which the
        // NULL column reads back.
        QCOMPARE(column(id, "Territory"), territory.isValid() ? territory : QVariant(QMetaType(QMetaType::QString)));
        QCOMPARE(column(id, "DateEntered").toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(column(id, "SalesOrderPrintQty").toInt(), 2);
        QVERIFY(column(id, "InvoicePrintQty").isNull());
        // No web option was touched, so the default "None" is stored.
        QCOMPARE(column(id, "WebPermission").toString(), QStringLiteral("None"));
        // Sales Rep and User keep the two grants; Admin stores none, even though they were granted
        // before the switch.
        QCOMPARE(permissionsOf(id), permissions);
    }

    // Type-ahead key clicks select the matching entry, and the type rule must follow that
    // selection as well as setCurrentIndex: "s" picks Sales Rep and enables territory and
    // permissions, and "a" picks Admin and disables them.
    void typeAheadAppliesTheTypeRule()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        typeName(w, QStringLiteral("Kim"));
        QTest::keyClicks(w->cmbType, QStringLiteral("s"));
        QCOMPARE(w->cmbType->currentText(), QStringLiteral("Sales Rep"));
        QVERIFY(w->cmbTerritory->isEnabled());
        QVERIFY(w->lstAllPermissions->isEnabled());
        QTest::keyClicks(w->cmbType, QStringLiteral("a"));
        QCOMPARE(w->cmbType->currentText(), QStringLiteral("Admin"));
        QVERIFY(!w->cmbTerritory->isEnabled());
        QVERIFY(!w->lstAllPermissions->isEnabled());
    }

    // Carl is stored as a User with two grants; typing his name in lower case must still load him,
    // so the name lookup ignores case.
    void adminLosesStoredPermissions()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const int carl = fx::addUser(QStringLiteral("Carl"), QStringLiteral("carl"), QStringLiteral("pw"), QStringLiteral("User"),
            {QStringLiteral("Item Entry"), QStringLiteral("DB Maint")});
        db::exec(QStringLiteral("UPDATE \"User\" SET State = 'CA' WHERE ID = ?"), {carl});
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        typeName(w, QStringLiteral("carl"));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Carl"));
        QCOMPARE(texts(w->lstUserPermissions), (QStringList{"DB Maint", "Item Entry"}));
        // The available and granted lists split the permission table between them: each permission
        // is in exactly one of them.
        QCOMPARE(w->lstAllPermissions->count() + w->lstUserPermissions->count(),
            db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt());
        w->cmbType->setCurrentIndex(w->cmbType->findText(QStringLiteral("Admin")));
        w->btnSave->click();
        QCOMPARE(column(carl, "Type").toString(), QStringLiteral("Admin"));
        // Saving as Admin deletes the stored grants, and the count of two (the logged-in admin
        // plus Carl) shows that the row was updated, not duplicated.
        QVERIFY(permissionsOf(carl).isEmpty());
        QCOMPARE(userCount(), 2);
    }

    // Eve has a stored password, address and pick-ticket quantity; the first save empties two
    // boxes and sets an email.
    void passwordNeverShownEmptyKeeps()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const int eve = fx::addUser(
            QStringLiteral("Eve"), QStringLiteral("eve"), QStringLiteral("Secret1"), QStringLiteral("User"));
        db::exec(QStringLiteral("UPDATE \"User\" SET State = 'NY', Address1 = '1 Main St', PickTicketPrintQty = 4 WHERE ID = ?"),
            {eve});
        const QString storedHash = column(eve, "Password").toString();
        fx::ScriptedMessages msgs;

        frmUserEntry *w = open();
        typeName(w, QStringLiteral("Eve"));
        // The stored password is never put back into the box, so an empty box on save means the
        // password stays as stored.
        QVERIFY(w->txtPassword->text().isEmpty());
        QCOMPARE(w->txtPickTicketPrintQty->text(), QStringLiteral("4"));
        // Emptied boxes keep what is stored.
        w->txtAddress1->clear();
        w->txtPickTicketPrintQty->clear();
        w->txtEmail->setText(QStringLiteral("eve@example.com"));
        w->btnSave->click();
        // Emptied boxes leave their stored values untouched, while the changed email is written.
        QCOMPARE(column(eve, "Password").toString(), storedHash);
        QCOMPARE(column(eve, "Address1").toString(), QStringLiteral("1 Main St"));
        QCOMPARE(column(eve, "PickTicketPrintQty").toInt(), 4);
        QCOMPARE(column(eve, "Email").toString(), QStringLiteral("eve@example.com"));

        w = open();
        typeName(w, QStringLiteral("Eve"));
        QVERIFY(w->txtPassword->text().isEmpty());
        // A typed password is stored as a hash, not as the plain text; afterwards only the new
        // password authenticates.
        w->txtPassword->setText(QStringLiteral("NewPass9"));
        w->btnSave->click();
        const QString stored = column(eve, "Password").toString();
        QVERIFY(Passwords::isHash(stored));
        QVERIFY(!stored.contains(QStringLiteral("NewPass9")));
        QVERIFY(MainMod::Authenticate(QStringLiteral("eve"), QStringLiteral("NewPass9")));
        QVERIFY(!MainMod::Authenticate(QStringLiteral("eve"), QStringLiteral("Secret1")));
    }

    // Fay is stored with City Albany; Gus exists only so another name can be loaded in between.
    void leavingNameKeepsEditsUnlessNameChanges()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const int fay = fx::addUser(QStringLiteral("Fay"), QStringLiteral("fay"), QStringLiteral("pw"), QStringLiteral("User"));
        db::exec(QStringLiteral("UPDATE \"User\" SET State = 'NY', City = 'Albany' WHERE ID = ?"), {fay});
        fx::addUser(QStringLiteral("Gus"), QStringLiteral("gus"), QStringLiteral("pw"), QStringLiteral("User"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        typeName(w, QStringLiteral("Fay"));
        w->txtCity->setText(QStringLiteral("Troy"));
        // Leaving with the same name, even typed in another case as just below, does not reload,
        // so the unsaved "Troy" survives.
        leave(w->cmbName); // same name: nothing reloaded
        typeName(w, QStringLiteral("FAY"));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Troy"));
        // A different name replaces the form; Gus has no city, so the box empties, and going back
        // to Fay reloads the stored "Albany".
        typeName(w, QStringLiteral("Gus")); // another name replaces what is shown
        QVERIFY(w->txtCity->text().isEmpty());
        typeName(w, QStringLiteral("Fay"));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Albany"));
        w->txtCity->setText(QStringLiteral("Troy"));
        // Leaving the city box and then the unchanged name box before saving still keeps the edit,
        // so "Troy" is written.
        leave(w->txtCity);
        leave(w->cmbName);
        w->btnSave->click();
        QCOMPARE(column(fay, "City").toString(), QStringLiteral("Troy"));
    }

    void webCustomers()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const int hal = fx::addUser(QStringLiteral("Hal"), QStringLiteral("hal"), QStringLiteral("pw"), QStringLiteral("User"));
        db::exec(QStringLiteral("UPDATE \"User\" SET State = 'NY' WHERE ID = ?"), {hal});
        fx::ScriptedMessages msgs;

        frmUserEntry *w = open();
        // A blank window starts with no web access and the customer list disabled; choosing
        // WebCustomer enables the list and its add button.
        QVERIFY(w->optNoWeb->isChecked());
        QVERIFY(!w->lstAllCustomers->isEnabled());
        typeName(w, QStringLiteral("Hal"));
        // A stored user sees inactive customers too.
        QCOMPARE(texts(w->lstAllCustomers), (QStringList{"Acme", "Bolt", "Gone Ltd"}));
        w->optWebCustomer->setChecked(true);
        QVERIFY(w->lstAllCustomers->isEnabled() && w->btnAddCustomer->isEnabled());
        // Only the current entry moves, even with several selected.
        select(w->lstAllCustomers, {QStringLiteral("Acme"), QStringLiteral("Gone Ltd")});
        // Row 2 is "Gone Ltd", which select() already left current; the assertion below shows only
        // that current entry moves, though Acme is selected too.
        w->lstAllCustomers->setCurrentRow(2, QItemSelectionModel::Select);
        w->btnAddCustomer->click();
        w->lstAllCustomers->setCurrentRow(0);
        w->btnAddCustomer->click();
        // The user list holds entries in the order they were moved; the saved rows are read back
        // sorted.
        QCOMPARE(texts(w->lstUserCustomers), (QStringList{"Gone Ltd", "Acme"}));
        w->btnSave->click();
        QCOMPARE(column(hal, "WebPermission").toString(), QStringLiteral("WebCustomer"));
        QCOMPARE(webCustomersOf(hal), (QStringList{"Acme", "Gone Ltd"}));

        // Emptying the list and saving removes the stored rows.
        w = open();
        typeName(w, QStringLiteral("Hal"));
        QVERIFY(w->optWebCustomer->isChecked());
        // A stored user's granted customers are left out of the available list, so only Bolt
        // remains there.
        QCOMPARE(texts(w->lstAllCustomers), QStringList{"Bolt"});
        // Remove acts on the current entry, so row 0 is made current before each click until the
        // list is empty.
        while (w->lstUserCustomers->count() > 0) {
            w->lstUserCustomers->setCurrentRow(0);
            w->btnRemoveCustomer->click();
        }
        w->btnSave->click();
        QVERIFY(webCustomersOf(hal).isEmpty());

        // Web Admin keeps none.
        db::exec(QStringLiteral("INSERT INTO WebUserCustomers (UserID, CustomerName) VALUES (?, 'Bolt')"), {hal});
        w = open();
        typeName(w, QStringLiteral("Hal"));
        QCOMPARE(texts(w->lstUserCustomers), QStringList{"Bolt"});
        w->optWebAdmin->setChecked(true);
        // Web Admin disables the customer list, and saving with it deletes every stored web
        // customer row for the user.
        QVERIFY(!w->lstUserCustomers->isEnabled());
        w->btnSave->click();
        QCOMPARE(column(hal, "WebPermission").toString(), QStringLiteral("WebAdmin"));
        QVERIFY(webCustomersOf(hal).isEmpty());
    }

    // Add All moves entries one at a time, so the granted list ends in reverse order, and the
    // parallel ID list is reversed the same way, keeping each name beside its ID.
    void permissionButtonsReverseOrder()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        typeName(w, QStringLiteral("Ivy"));
        w->cmbType->setCurrentIndex(w->cmbType->findText(QStringLiteral("User")));
        const QStringList all = texts(w->lstAllPermissions);
        const QStringList ids = texts(w->lstAllPermissionsID);
        w->btnAddAll->click();
        QStringList reversed = all;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(texts(w->lstUserPermissions), reversed);
        QStringList reversedIds = ids;
        std::reverse(reversedIds.begin(), reversedIds.end());
        QCOMPARE(texts(w->lstUserPermissionsID), reversedIds);
        QCOMPARE(w->lstAllPermissions->count(), 0);
        // With no current row and no selection, Remove moves nothing.
        w->lstUserPermissions->setCurrentRow(-1);
        w->lstUserPermissions->clearSelection();
        w->btnRemove->click(); // no current entry: nothing moves
        QCOMPARE(w->lstAllPermissions->count(), 0);
        // Remove All reverses the order again, so both available lists come back exactly as first
        // loaded.
        w->btnRemoveAll->click();
        QCOMPARE(texts(w->lstAllPermissions), all);
        QCOMPARE(texts(w->lstAllPermissionsID), ids);
    }

    // A User without the "User Entry" grant gets the window opened on their own record with only
    // the password, save and exit usable; the stored phone, web access, grant and web customer
    // check that the save leaves the rest of the row alone.
    void ownPasswordMode()
    {
        const int me = fx::loginAs(QStringLiteral("User"), {QStringLiteral("Item Entry")}, QStringLiteral("joe"));
        db::exec(QStringLiteral("UPDATE \"User\" SET State = 'NY', WebPermission = 'WebSalesRep', Phone = '(555) 123-4567' "
                                "WHERE ID = ?"),
            {me});
        db::exec(QStringLiteral("INSERT INTO WebUserCustomers (UserID, CustomerName) VALUES (?, 'Acme')"), {me});
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        QVERIFY(w->ownPasswordMode());
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("joe"));
        QVERIFY(w->txtPassword->text().isEmpty());
        QVERIFY(w->txtPassword->isEnabled() && w->btnSave->isEnabled() && w->btnExit->isEnabled());
        // Each disabled control is named in the failure text so a broken case points to its
        // widget.
        for (QWidget *c : std::initializer_list<QWidget *>{w->cmbName, w->txtUsername, w->cmbType, w->cmbState, w->txtEmail,
                 w->lstAllPermissions, w->btnAdd, w->optNoWeb, w->lstUserCustomers, w->SSTab1, w->Frame1, w->chkInactive})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(w->Label1->isEnabled());

        w->txtPassword->setText(QStringLiteral("Mine2"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());
        QVERIFY(MainMod::Authenticate(QStringLiteral("joe"), QStringLiteral("Mine2")));
        QCOMPARE(permissionsOf(me), QStringList{"Item Entry"});
        QCOMPARE(webCustomersOf(me), QStringList{"Acme"});
        QCOMPARE(column(me, "Phone").toString(), QStringLiteral("(555) 123-4567"));
        QCOMPARE(column(me, "WebPermission").toString(), QStringLiteral("WebSalesRep"));

        // With "User Entry" the full window opens.
        fx::grant(me, QStringLiteral("User Entry"));
        w = open();
        QVERIFY(!w->ownPasswordMode());
        QVERIFY(w->cmbName->isEnabled());
        QVERIFY(w->cmbName->currentText().isEmpty());
    }

    // A number the mask cannot show is saved back as stored, in either mode.
    void unchangedSaveKeepsPhoneAndFax_data()
    {
        QTest::addColumn<bool>("ownPassword");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("fax");
        // Three phone and fax shapes for each of the two modes, six rows in all; addRow formats
        // the mode into each row name.
        for (bool own : {false, true}) {
            const char *mode = own ? "own password" : "editor";
            QTest::addRow("%s, dashes and spaces", mode) << own << "555-123-4567"
                                                         << "+1 555 987 6543";
            QTest::addRow("%s, as the mask shows", mode) << own << "(555) 123-4567"
                                                         << "(555) 987-6543";
            QTest::addRow("%s, partly typed", mode) << own << "(555) ___-1234"
                                                    << "ext. 12";
        }
    }
    void unchangedSaveKeepsPhoneAndFax()
    {
        QFETCH(bool, ownPassword);
        QFETCH(QString, phone);
        QFETCH(QString, fax);
        // The editor case logs in as Admin and then loads joe by name; the own-password case opens
        // on joe directly.
        const int me = fx::loginAs(ownPassword ? QStringLiteral("User") : QStringLiteral("Admin"), {}, QStringLiteral("joe"));
        db::exec(QStringLiteral("UPDATE \"User\" SET State = 'NY', Phone = ?, Fax = ? WHERE ID = ?"), {phone, fax, me});
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        QCOMPARE(w->ownPasswordMode(), ownPassword);
        if (!ownPassword)
            typeName(w, QStringLiteral("joe"));
        // The boxes show the stored text as it is, even where it does not fit the input mask, and
        // an unchanged save writes that same text back.
        QCOMPARE(w->txtPhone->displayText(), phone);
        QCOMPARE(w->txtFax->displayText(), fax);
        w->txtPassword->setText(QStringLiteral("Mine2"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());
        QCOMPARE(column(me, "Phone").toString(), phone);
        QCOMPARE(column(me, "Fax").toString(), fax);
        QVERIFY(MainMod::Authenticate(QStringLiteral("joe"), QStringLiteral("Mine2")));
    }

    // The own-password mode writes the password alone: a stored row that the full editor
    // would refuse (no state) or rewrite (a text the boxes cannot hold) stays as it was.
    void ownPasswordModeWritesOnlyThePassword()
    {
        const int me = fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("joe"));
        const QString longCity(70, QLatin1Char('c'));
        // The 70-character city and the NULL state check that the save writes only the password
        // and leaves these columns untouched.
        db::exec(
            QStringLiteral("UPDATE \"User\" SET State = NULL, City = ?, SalesOrderPrintQty = 3 WHERE ID = ?"), {longCity, me});
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        QVERIFY(w->ownPasswordMode());
        w->txtPassword->setText(QStringLiteral("Mine3"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());
        QVERIFY(MainMod::Authenticate(QStringLiteral("joe"), QStringLiteral("Mine3")));
        QCOMPARE(column(me, "City").toString(), longCity);
        QVERIFY(column(me, "State").isNull());
        QCOMPARE(column(me, "SalesOrderPrintQty").toInt(), 3);
    }

    // joe holds the grant, but the grant table is renamed so the permission query fails.
    void failedPermissionCheckOpensOnlyOwnPassword()
    {
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("User Entry")}, QStringLiteral("joe"));
        // The grant cannot be read: the window must not fall back to editing every user.
        db::exec(QStringLiteral("ALTER TABLE UserPermission RENAME TO UserPermissionGone"));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        frmUserEntry *w = open();
        // The failure is reported as a database error, and the window then opens in own-password
        // mode, not the full editor.
        QVERIFY(!msgs.seen().isEmpty());
        QCOMPARE(msgs.seen().first().title, QStringLiteral("Database Error"));
        QVERIFY(w->ownPasswordMode());
        QVERIFY(!w->cmbName->isEnabled());
        QVERIFY(!w->cmbType->isEnabled());
        QVERIFY(w->txtPassword->isEnabled());
    }

    // Uses real focus changes instead of leave(), so the window must be shown and active;
    // QTRY_VERIFY polls because the focus change and the load it triggers may land after later
    // events.
    void nameLoadsWhenTheFocusLeaves()
    {
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("boss"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        m_db->mdi()->show();
        QApplication::setActiveWindow(m_db->mdi());
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        w->cmbName->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->cmbName->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("boss"));
        // Typing alone fills nothing; the user ID appears only once focus moves on to another box.
        QVERIFY(w->txtUserID->text().isEmpty()); // typing alone loads nothing
        w->txtEmail->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!w->txtUserID->text().isEmpty());
        w->txtEmail->setText(QStringLiteral("boss@example.com"));
        // Passing through the name box on the way to a button keeps the edits.
        w->cmbName->setFocus(Qt::MouseFocusReason);
        w->btnSave->setFocus(Qt::MouseFocusReason);
        QCOMPARE(w->txtEmail->text(), QStringLiteral("boss@example.com"));
    }

    // Older data holds "Sam" and "SAM", two users. Sam shown, SAM chosen from the list and the
    // box left: SAM is shown, and Save writes SAM, Sam as it was.
    void olderUserApartByLetterCaseOpensAsItself()
    {
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("boss"));
        fx::allowNamesTwice();
        const int sam = fx::addUser(QStringLiteral("Sam"), QStringLiteral("sam"), QStringLiteral("pw"), QStringLiteral("User"));
        const int upper = fx::addUser(QStringLiteral("SAM"), QStringLiteral("sam2"), QStringLiteral("pw"), QStringLiteral("User"));
        db::exec(QStringLiteral("UPDATE \"User\" SET State = 'NY', City = CASE WHEN ID = ? THEN 'Albany' ELSE 'Troy' END"), {sam});
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        typeName(w, QStringLiteral("Sam"));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Albany"));
        // Choosing from the list, unlike the case-free typed lookup, must load the exact entry;
        // the ID and city confirm SAM's row.
        QVERIFY(fx::chooseEntry(w->cmbName, QStringLiteral("SAM")));
        leave(w->cmbName);
        QCOMPARE(w->txtUserID->text(), QString::number(upper));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Troy"));
        w->txtEmail->setText(QStringLiteral("upper@example.com"));
        w->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(column(upper, "Email").toString(), QStringLiteral("upper@example.com"));
        // The save goes to SAM's row alone; Sam's email stays empty.
        QVERIFY(column(sam, "Email").toString().isEmpty());
    }

    // The default row passes no setting, so the window uses its built-in hidden name; the other
    // row sets one through the override.
    void hiddenUserNotListed_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("default") << QVariant() << "Tovrane";
        QTest::newRow("setting") << QVariant(QStringLiteral("Keeper")) << "Keeper";
    }
    void hiddenUserNotListed()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, hidden);
        AppSettings::setOverride(QStringLiteral("Users/HiddenUserName"), setting);
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("boss"));
        // Older data: the name twice, in two letter cases.
        fx::allowNamesTwice();
        // The hidden name is added as an Admin, plus a lower-case copy as another user.
        fx::addUser(hidden, QStringLiteral("h"), QStringLiteral("pw"), QStringLiteral("Admin"));
        fx::addUser(hidden.toLower(), QStringLiteral("h2"), QStringLiteral("pw"), QStringLiteral("User"));
        fx::ScriptedMessages msgs;
        frmUserEntry *w = open();
        QStringList listed;
        for (int i = 0; i < w->cmbName->count(); ++i)
            listed << w->cmbName->itemText(i);
        // Only the exact-case hidden name is left out of the list; the lower-case copy and the
        // logged-in "boss" are still shown.
        QCOMPARE(listed, (QStringList{QStringLiteral("boss"), hidden.toLower()}));
        // Typed, it opens.
        typeName(w, hidden);
        QVERIFY(!w->txtUserID->text().isEmpty());
    }
};

// Builds the QApplication the widgets need and runs every private slot as a test, with the _data
// slots feeding their rows.
QTEST_MAIN(tst_userentry)
#include "tst_userentry.moc"
