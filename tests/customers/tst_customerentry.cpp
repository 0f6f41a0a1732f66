// The Customer Entry window: loading by name, the save with its refusals, the apostrophe
// guards, Same as Above, the rep list, the hand-back to order entry and the rename button.
#include "Fakes.h"
#include "Fixture.h"
#include "platform/core/Format.h"

#include "customers/frmCustomerEntry.h"
#include "db/Database.h"
#include "shell/MDI.h"
#include "platform/core/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

namespace {

// Reads one column of the customer row whose Name equals the given text. The column is spliced
// into the SQL text, so only a column name belongs there, while the name goes in as a bound
// parameter.
QVariant stored(const QString &name, const QString &column)
{
    return db::scalar(QStringLiteral("SELECT %1 FROM Customer WHERE Name = ?").arg(column), {name});
}

// Counts every customer row, so a test can tell an update (count unchanged) from an insert (count
// grown).
int customerCount()
{
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt();
}

// Adds a customer with the given columns besides its name.
qint64 addCustomer(const QString &name, const QVariantMap &columns = {})
{
    // The three lists grow in step, starting with Name. For example, {City: Oslo} gives "INSERT
    // INTO Customer (Name,City) VALUES (?,?)" with the values [name, "Oslo"].
    QStringList cols{QStringLiteral("Name")};
    QStringList marks{QStringLiteral("?")};
    QVariantList values{name};
    // One pass over the map adds the key, a placeholder and the value together, so each column
    // stays paired with its value.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    // Runs the insert and returns the new row's ID, which tests compare with the window's ID box.
    return db::lastInsertId(
        db::exec(QStringLiteral("INSERT INTO Customer (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')), values));
}

// Every column of the customer rows, to show that nothing was written.
QString snapshot()
{
    // Rows are joined by newlines and cells by '|', so two snapshots are equal only when every
    // cell of every row is unchanged. toString turns a null and an empty text into the same empty
    // cell.
    QStringList out;
    // Ordering by ID keeps the row order stable between the snapshot before and the one after.
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT * FROM Customer ORDER BY ID"))) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << r.value(i).toString();
        out << cells.join(u'|');
    }
    return out.join(u'\n');
}

} // namespace

// Drives the customer window through its widgets, the way a user would. init gives each test a
// fresh database, login, lists and two reps, and cleanup drops the database again.
class tst_customerentry : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // IDs of the two reps added in init, used to check the rep number lists and the saved SalesRep
    // column.
    qint64 m_rita = 0, m_sam = 0;

    // Opens the window through the menu command, then finds it by its object name. A second call
    // while it is open returns the same window, as opensAtTopLeftWithItsLists checks.
    frmCustomerEntry *open()
    {
        // Runs the same command the menu uses, so the test goes through the shell's normal opening
        // path.
        m_db->mdi()->runCommand(QStringLiteral("CustomerEntry"));
        // qobject_cast yields null if no window of that name is found, and the tests check that
        // with QVERIFY(w).
        return qobject_cast<frmCustomerEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry")));
    }

    // Types the name as a user does, one key at a time, after emptying the box.
    void typeName(frmCustomerEntry *w, const QString &text)
    {
        // Emptying the box first means the typed text replaces any earlier name rather than adding
        // to it.
        w->cmbCustomer->lineEdit()->clear();
        // Each key click fires the window's handling once, so every prefix is looked up along the
        // way. Typing "Acme" passes through "A", "Ac" and "Acm".
        QTest::keyClicks(w->cmbCustomer->lineEdit(), text);
    }

    // Picks an entry by its exact text. A missing entry fails the test with that text as the
    // message, and QVERIFY2 then returns from this helper.
    void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }

    // The four required choices.
    void fillRequired(frmCustomerEntry *w)
    {
        // These four are the fields the save refuses to go without, as the "Required Fields"
        // message in saveRefusals lists them.
        choose(w->cmbState, QStringLiteral("NY"));
        choose(w->cmbTerms, QStringLiteral("Net 30"));
        choose(w->cmbSalesRep, QStringLiteral("Rita Rep"));
        choose(w->cmbZone, QStringLiteral("East"));
    }

    // A fully filled customer. Its stored bill-to state differs from its own state, so a test can
    // tell which block a shown value came from. EnteredBy is "old", so a save that writes the
    // logged-in user shows up as a change.
    qint64 addAcme()
    {
        // RetainItemPrice -1 shows as a ticked box, and Discounts 2 and TaxRate 8.25 are checked
        // as text after loading.
        return addCustomer(QStringLiteral("Acme"),
            {{QStringLiteral("Address1"), QStringLiteral("1 Main St")}, {QStringLiteral("Address2"), QStringLiteral("Suite 5")},
                {QStringLiteral("City"), QStringLiteral("Albany")}, {QStringLiteral("State"), QStringLiteral("NY")},
                {QStringLiteral("Phone"), QStringLiteral("555-123-4567")}, {QStringLiteral("TaxRate"), 8.25},
                {QStringLiteral("Terms"), QStringLiteral("Net 30")}, {QStringLiteral("Discounts"), 2},
                {QStringLiteral("SalesRep"), m_rita}, {QStringLiteral("Zone"), QStringLiteral("East")},
                {QStringLiteral("RetainItemPrice"), -1}, {QStringLiteral("Inactive"), 0},
                {QStringLiteral("DateEntered"), QStringLiteral("2020-01-02 03:04:05")},
                {QStringLiteral("EnteredBy"), QStringLiteral("old")}, {QStringLiteral("BillTo"), QStringLiteral("Acme Billing")},
                {QStringLiteral("BillAddress2"), QStringLiteral("PO Box 9")},
                {QStringLiteral("BillState"), QStringLiteral("CA")}});
    }

private slots:
    // Runs the fixture's one-time setup before any test slot.
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // A new database for each test, so no rows carry over between tests.
        m_db = std::make_unique<fx::TestDb>();
        // The "Customer Entry" permission lets saves through, and "clerk" is the name the save
        // writes as EnteredBy. saveRefusals logs in again without the permission.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Customer Entry")}, QStringLiteral("clerk"));
        // Three states, two terms and two zones. The list counts and index checks in the first
        // test rest on these.
        for (const char *s : {"CA", "NY", "TX"})
            db::exec(QStringLiteral("INSERT INTO State (State) VALUES (?)"), {QString::fromLatin1(s)});
        for (const char *t : {"COD", "Net 30"})
            db::exec(QStringLiteral("INSERT INTO Term (Name) VALUES (?)"), {QString::fromLatin1(t)});
        for (const char *z : {"East", "West"})
            db::exec(QStringLiteral("INSERT INTO Zone (Name) VALUES (?)"), {QString::fromLatin1(z)});
        // Both reps have type "Sales Rep". m_sam is added with an extra true argument, and the
        // listing test still expects it as the second rep.
        m_rita = fx::addUser(QStringLiteral("Rita Rep"), {}, {}, QStringLiteral("Sales Rep"));
        m_sam = fx::addUser(QStringLiteral("Sam Seller"), {}, {}, QStringLiteral("Sales Rep"), {}, true);
    }
    // Drops the database after each test, before init makes the next one.
    void cleanup() { m_db.reset(); }

    // ---- opening and loading -----------------------------------------------------------------

    void opensAtTopLeftWithItsLists()
    {
        // Zeta is stored as inactive, yet the customer list holds both customers.
        addAcme();
        addCustomer(QStringLiteral("Zeta"), {{QStringLiteral("Inactive"), 1}});
        frmCustomerEntry *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Customer Entry/Edit"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        // With integer division the expected size is 8070 / 15 = 538 wide and 7530 / 15 = 502
        // high.
        QCOMPARE(w->size(), QSize(8070 / 15, 7530 / 15));
        QCOMPARE(w->cmbCustomer->count(), 2); // inactive customers too
        QCOMPARE(w->cmbState->count(), 3);
        // The bill-to state list holds the same three states as the main one, so index 2 is the
        // third state inserted in init.
        QCOMPARE(w->cmbBillState->itemText(2), QStringLiteral("TX"));
        // Inactive reps are listed; the number list runs beside the names.
        QCOMPARE(w->cmbSalesRep->itemText(1), QStringLiteral("Sam Seller"));
        // The ID list stands at the same index as the name list, so index 1 gives m_sam's number
        // beside the second name.
        QCOMPARE(w->cmbSalesRepID->itemText(1), QString::number(m_sam));
        // An empty window shows 0, not blank, in both number boxes.
        QCOMPARE(w->txtTaxRate->text(), QStringLiteral("0"));
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("0"));
        // The rename button stays hidden until a stored customer has loaded.
        QVERIFY(w->btnChangeName->isHidden());
        QCOMPARE(w->cmbCustomer->lineEdit()->maxLength(), 75);
        QCOMPARE(w->txtBillAddress1->maxLength(), 50);
        // The six lists search as keys are typed; the name box takes the keys as text.
        QTest::keyClicks(w->cmbZone, QStringLiteral("w"));
        QCOMPARE(w->cmbZone->currentText(), QStringLiteral("West"));
        QTest::keyClicks(w->cmbShipState, QStringLiteral("t"));
        QCOMPARE(w->cmbShipState->currentText(), QStringLiteral("TX"));
        // The menu re-uses the open window with its contents.
        typeName(w, QStringLiteral("Ac"));
        QCOMPARE(open(), w);
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Ac"));
    }

    void typingLoadsEachMatchAndClearsOtherwise()
    {
        // "Ac" is both a customer and a prefix of "Acme", so typing "Acme" loads one customer,
        // then none, then the other.
        addAcme();
        addCustomer(QStringLiteral("Ac"), {{QStringLiteral("Address1"), QStringLiteral("Short St")}});
        frmCustomerEntry *w = open();
        fx::ScriptedMessages msgs;
        // "AC" finds "Ac" without regard to letter case.
        typeName(w, QStringLiteral("AC"));
        QCOMPARE(w->txtAddress1->text(), QStringLiteral("Short St"));
        QCOMPARE(w->txtTaxRate->text(), QStringLiteral("0")); // none stored
        // "ACM" matches no customer, so the loaded fields and the ID box are emptied.
        QTest::keyClicks(w->cmbCustomer->lineEdit(), QStringLiteral("M"));
        QCOMPARE(w->txtAddress1->text(), QString()); // "ACM": no customer
        QVERIFY(w->txtCustomerID->text().isEmpty());
        QTest::keyClicks(w->cmbCustomer->lineEdit(), QStringLiteral("E"));
        // "ACME" loads the stored "Acme"; the typed text stays as typed.
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("ACME"));
        // The ID box holds the stored ID as text.
        QCOMPARE(w->txtCustomerID->text(), stored(QStringLiteral("Acme"), QStringLiteral("ID")).toString());
        QCOMPARE(w->txtAddress1->text(), QStringLiteral("1 Main St"));
        QCOMPARE(w->cmbState->currentText(), QStringLiteral("NY"));
        QCOMPARE(w->txtTaxRate->text(), QStringLiteral("8.25"));
        QCOMPARE(w->txtDiscount->text(), QStringLiteral("2"));
        QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("Net 30"));
        QCOMPARE(w->cmbSalesRep->currentText(), QStringLiteral("Rita Rep"));
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(m_rita));
        QVERIFY(w->chkRetainPrice->isChecked());
        QCOMPARE(w->txtBillTo->text(), QStringLiteral("Acme Billing"));
        QCOMPARE(w->cmbBillState->currentText(), QStringLiteral("CA"));
        // Acme has no ship state stored, so that list has no selection (-1).
        QCOMPARE(w->cmbShipState->currentIndex(), -1);
        QVERIFY(!w->btnChangeName->isHidden());
        // The name box completes nothing: a shorter stored name is not grown to a longer one.
        typeName(w, QStringLiteral("Ac"));
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Ac"));
        QCOMPARE(w->txtBillTo->text(), QString()); // replaced by Ac's empty block
        // No message box came up during any of the loads.
        QVERIFY(msgs.seen().isEmpty());
    }

    // A stored value that its list does not hold is added and chosen, so a save keeps it.
    void storedValueMissingFromItsListIsKept()
    {
        // ZZ, Net 90 and North are in none of the lists that init fills.
        addCustomer(QStringLiteral("Old Co"),
            {{QStringLiteral("State"), QStringLiteral("ZZ")}, {QStringLiteral("Terms"), QStringLiteral("Net 90")},
                {QStringLiteral("Zone"), QStringLiteral("North")}, {QStringLiteral("SalesRep"), m_rita}});
        frmCustomerEntry *w = open();
        typeName(w, QStringLiteral("Old Co"));
        QCOMPARE(w->cmbState->currentText(), QStringLiteral("ZZ"));
        QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("Net 90"));
        QCOMPARE(w->cmbZone->currentText(), QStringLiteral("North"));
        // Guards the save below without expecting any box. The required fields are all filled from
        // the stored row and the rep.
        fx::ScriptedMessages msgs;
        // The save writes back the values added to the lists, unchanged.
        w->btnSave->click();
        QCOMPARE(stored(QStringLiteral("Old Co"), QStringLiteral("State")).toString(), QStringLiteral("ZZ"));
        QCOMPARE(stored(QStringLiteral("Old Co"), QStringLiteral("Terms")).toString(), QStringLiteral("Net 90"));
        QCOMPARE(stored(QStringLiteral("Old Co"), QStringLiteral("Zone")).toString(), QStringLiteral("North"));
    }

    // A rep no longer of type "Sales Rep" is shown, added once, and kept by the save; of two reps
    // with one name, the customer keeps its own.
    void repsByNumber()
    {
        // Older data: two reps of one name.
        fx::allowNamesTwice();
        // This user has type User, so it is not in the rep list when the window opens, which holds
        // three reps.
        const int former = fx::addUser(QStringLiteral("Fred Former"), {}, {}, QStringLiteral("User"));
        // twin shares m_rita's name, so the shown name cannot tell the two apart and only the
        // number list can.
        const int twin = fx::addUser(QStringLiteral("Rita Rep"), {}, {}, QStringLiteral("Sales Rep"));
        addCustomer(QStringLiteral("Fred Co"), {{QStringLiteral("SalesRep"), former}});
        addCustomer(QStringLiteral("Twin Co"), {{QStringLiteral("SalesRep"), twin}});
        frmCustomerEntry *w = open();
        // Three "Sales Rep" users: m_rita, m_sam and twin.
        QCOMPARE(w->cmbSalesRep->count(), 3);
        // Loading the two customers in turn three times still leaves the count at 4. The former
        // rep is added once, not once per load.
        for (int i = 0; i < 3; ++i) {
            typeName(w, QStringLiteral("Fred Co"));
            typeName(w, QStringLiteral("Twin Co"));
        }
        typeName(w, QStringLiteral("Fred Co"));
        QCOMPARE(w->cmbSalesRep->count(), 4);
        QCOMPARE(w->cmbSalesRepID->count(), 4);
        QCOMPARE(w->cmbSalesRep->currentText(), QStringLiteral("Fred Former"));
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(former));
        fx::ScriptedMessages msgs;
        choose(w->cmbState, QStringLiteral("CA"));
        choose(w->cmbTerms, QStringLiteral("COD"));
        choose(w->cmbZone, QStringLiteral("West"));
        w->btnSave->click();
        // The save writes the former rep's own number, although that user is not of type "Sales
        // Rep".
        QCOMPARE(stored(QStringLiteral("Fred Co"), QStringLiteral("SalesRep")).toInt(), former);

        typeName(w, QStringLiteral("Twin Co"));
        // Twin Co shows twin's number, not m_rita's, though both names read the same.
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(twin));
        choose(w->cmbState, QStringLiteral("CA"));
        choose(w->cmbTerms, QStringLiteral("COD"));
        choose(w->cmbZone, QStringLiteral("West"));
        w->btnSave->click();
        // The save keeps twin's number rather than the first rep found by that name.
        QCOMPARE(stored(QStringLiteral("Twin Co"), QStringLiteral("SalesRep")).toInt(), twin);
        QVERIFY(msgs.seen().isEmpty());
    }

    // ---- saving ------------------------------------------------------------------------------

    // A name typed with blanks around it (a tab or a non-breaking space too) finds the stored
    // customer, as the save does: the window shows it, and its save writes that customer.
    void saveUpdatesTheStoredCustomer_data()
    {
        // Each row types Acme with different surrounding whitespace, and the last row also changes
        // the letter case.
        QTest::addColumn<QString>("typed");
        QTest::newRow("blanks around") << " Acme ";
        QTest::newRow("a blank after") << "Acme ";
        QTest::newRow("a non-breaking space after, another letter case") << QStringLiteral("ACME\u00a0");
    }
    void saveUpdatesTheStoredCustomer()
    {
        QFETCH(QString, typed);
        const qint64 id = addAcme();
        frmCustomerEntry *w = open();
        typeName(w, typed);
        // The padded or re-cased text still loads the stored Acme row.
        QCOMPARE(w->txtCustomerID->text(), QString::number(id));
        QCOMPARE(w->txtPhone->text(), QStringLiteral("555-123-4567"));
        QCOMPARE(w->txtAddress2->text(), QStringLiteral("Suite 5"));
        w->txtCity->setText(QStringLiteral("Troy"));
        w->txtTaxRate->setText(QStringLiteral("7.5"));
        fillRequired(w);
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        // Still one row, so the save updated Acme instead of inserting a second customer.
        QCOMPARE(customerCount(), 1);
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("ID")).toLongLong(), id);
        // The stored name keeps its own spelling, not the typed blanks or case.
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("Name")).toString(), QStringLiteral("Acme"));
        // An update keeps the stored entry time, while EnteredBy below becomes the logged-in user.
        QCOMPARE(fromIsoDateTime(stored(QStringLiteral("Acme"), QStringLiteral("DateEntered"))),
            QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("EnteredBy")).toString(), QStringLiteral("clerk"));
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("Phone")).toString(), QStringLiteral("555-123-4567"));
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("City")).toString(), QStringLiteral("Troy"));
        // The new tax text 7.5 is stored as a number.
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("TaxRate")).toDouble(), 7.5);
        // The window is cleared for the next customer.
        QCOMPARE(w->cmbCustomer->currentText(), QString());
        QCOMPARE(w->txtCity->text(), QString());
        QCOMPARE(w->txtTaxRate->text(), QStringLiteral("0"));
        QCOMPARE(w->cmbState->currentIndex(), -1);
        QVERIFY(!w->chkRetainPrice->isChecked());
    }

    // Older data holds "Acme Supply" and " Acme Supply" as two customers: chosen from the list,
    // or typed, each opens as itself (a typed name with a blank after it the one stored without
    // blanks), and its save writes it by its number, the other left as it was.
    void olderNamesApartByBlanksEachOpenAsItself_data()
    {
        // opens is the index into ids of the row that should load: 0 for the one stored without
        // blanks, 1 for the one with a leading blank.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chosen"); // from the list, else typed
        QTest::addColumn<int>("opens");   // 0: "Acme Supply", 1: " Acme Supply"
        QTest::newRow("Acme Supply chosen") << "Acme Supply" << true << 0;
        QTest::newRow(" Acme Supply chosen") << " Acme Supply" << true << 1;
        QTest::newRow(" Acme Supply typed") << " Acme Supply" << false << 1;
        QTest::newRow("Acme Supply typed with a blank after") << "Acme Supply " << false << 0;
    }
    void olderNamesApartByBlanksEachOpenAsItself()
    {
        QFETCH(QString, name);
        QFETCH(bool, chosen);
        QFETCH(int, opens);
        const QList<qint64> ids{
            addCustomer(QStringLiteral("Acme Supply"), {{QStringLiteral("Address1"), QStringLiteral("1 Main St")},
                                                           {QStringLiteral("Phone"), QStringLiteral("555-000-0001")}}),
            addCustomer(QStringLiteral(" Acme Supply"), {{QStringLiteral("Address1"), QStringLiteral("5 Elm Rd")},
                                                            {QStringLiteral("Phone"), QStringLiteral("555-000-0005")}})};
        // Returns every cell of one row by ID, joined by '|', so the untouched row can be compared
        // whole.
        const auto row = [](qint64 id) {
            const QSqlRecord r = db::firstRow(QStringLiteral("SELECT * FROM Customer WHERE ID = ?"), {id});
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.value(i).toString();
            return cells.join(u'|');
        };
        // 1 - opens picks the other row. When opens is 0 this is ids.at(1), the one that must stay
        // as it was.
        const QString other = row(ids.at(1 - opens));
        frmCustomerEntry *w = open();
        if (chosen) {
            // Chooses the entry from the list. chooseEntry reports whether it found the entry.
            QVERIFY(fx::chooseEntry(w->cmbCustomer, name));
        } else {
            typeName(w, name);
        }
        // The window loads the row by its own ID, even where the two names differ only by a blank.
        QCOMPARE(w->txtCustomerID->text(), QString::number(ids.at(opens)));
        QCOMPARE(w->txtAddress1->text(), opens ? QStringLiteral("5 Elm Rd") : QStringLiteral("1 Main St"));
        QCOMPARE(w->txtPhone->text(), opens ? QStringLiteral("555-000-0005") : QStringLiteral("555-000-0001"));
        w->txtCity->setText(QStringLiteral("Troy"));
        fillRequired(w);
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        // Still two rows, so the save updated one of them rather than adding a third.
        QCOMPARE(customerCount(), 2);
        const auto savedCity = [](qint64 id) {
            return db::scalar(QStringLiteral("SELECT City FROM Customer WHERE ID = ?"), {id}).toString();
        };
        QCOMPARE(savedCity(ids.at(opens)), QStringLiteral("Troy"));
        // The phone is unchanged, which shows the save wrote the loaded row's own values back to
        // it.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Phone FROM Customer WHERE ID = ?"), {ids.at(opens)}).toString(),
            opens ? QStringLiteral("555-000-0005") : QStringLiteral("555-000-0001"));
        // The other row matches its earlier snapshot cell for cell.
        QCOMPARE(row(ids.at(1 - opens)), other);
    }

    void saveAddsANewCustomer()
    {
        frmCustomerEntry *w = open();
        // Blanks around a new name are stripped before the insert, so the exact lookup of "New Co"
        // below finds it.
        typeName(w, QStringLiteral("  New Co  "));
        w->txtAddress1->setText(QStringLiteral("9 Elm"));
        fillRequired(w);
        w->chkInactive->setChecked(true);
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(customerCount(), 1);
        QCOMPARE(stored(QStringLiteral("New Co"), QStringLiteral("Name")).toString(), QStringLiteral("New Co"));
        QVERIFY(
            fromIsoDateTime(stored(QStringLiteral("New Co"), QStringLiteral("DateEntered"))).date() == QDate(2026, 12, 13));
        QCOMPARE(stored(QStringLiteral("New Co"), QStringLiteral("Inactive")).toInt(), 1);
        // An unticked Retain Price box stores 0, while the checked one in addAcme was stored as
        // -1.
        QCOMPARE(stored(QStringLiteral("New Co"), QStringLiteral("RetainItemPrice")).toInt(), 0);
        // The rep chosen by fillRequired is stored by its number.
        QCOMPARE(stored(QStringLiteral("New Co"), QStringLiteral("SalesRep")).toLongLong(), m_rita);
        QCOMPARE(stored(QStringLiteral("New Co"), QStringLiteral("TaxRate")).toDouble(), 0.0);
        // Empty text boxes such as Phone and BillTo are stored as NULL, while the tax rate box,
        // which shows 0, stores 0.
        QVERIFY(stored(QStringLiteral("New Co"), QStringLiteral("Phone")).isNull());
        QVERIFY(stored(QStringLiteral("New Co"), QStringLiteral("BillTo")).isNull());
        // Not in the list until it is filled again, but typing the name loads it.
        QCOMPARE(w->cmbCustomer->findText(QStringLiteral("New Co")), -1);
        typeName(w, QStringLiteral("New Co"));
        QCOMPARE(w->txtAddress1->text(), QStringLiteral("9 Elm"));
        QVERIFY(w->chkInactive->isChecked());
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString required = QStringLiteral("State, Terms, Sales Rep, and Ship Zone are required.");
        const QString numeric = QStringLiteral("You must enter a numeric value.");
        // This row also has a blank name, no zone and a non-numeric tax, yet only the permission
        // message appears, so permission is checked first.
        QTest::newRow("no permission, before the required check") << "   " << false << ""
                                                                  << "x"
                                                                  << "0"
                                                                  << "You do not have permission to save this record."
                                                                  << "Invalid Permission";
        // A name of blanks only counts as missing and gives the required-fields message.
        QTest::newRow("blanks only") << "   " << true << "East"
                                     << "0"
                                     << "0" << required << "Required Fields";
        QTest::newRow("no zone") << "Acme" << true << ""
                                 << "0"
                                 << "0" << required << "Required Fields";
        // "12x" does not parse as a number, so the save is refused.
        QTest::newRow("tax not a number") << "Acme" << true << "East"
                                          << "12x"
                                          << "0" << numeric << "Invalid Tax Percent";
        QTest::newRow("discount not a number") << "Acme" << true << "East"
                                               << "5"
                                               << "abc" << numeric << "Invalid Discount Percent";
        // 1e308 parses as a number but lies outside the range the message gives, so it gets its
        // own text.
        QTest::newRow("tax 1e308") << "Acme" << true << "East"
                                   << "1e308"
                                   << "0"
                                   << "Tax Percent must be a number from -9,999,999,999,999 to 9,999,999,999,999."
                                   << "Invalid Tax Percent";
    }
    void saveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(bool, permitted);
        QFETCH(QString, zone);
        QFETCH(QString, tax);
        QFETCH(QString, discount);
        QFETCH(QString, text);
        QFETCH(QString, title);
        addAcme();
        // Logs in again as "guest" with no permissions, which replaces the login from init.
        if (!permitted)
            fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("guest"));
        // Taken before the window opens, so any write during the refused save would change the
        // snapshot.
        const QString before = snapshot();
        frmCustomerEntry *w = open();
        typeName(w, name);
        fillRequired(w);
        // findText on an empty zone finds no entry and returns -1, which clears the zone. "East"
        // selects East again.
        w->cmbZone->setCurrentIndex(w->cmbZone->findText(zone));
        w->txtCity->setText(QStringLiteral("Changed"));
        w->txtTaxRate->setText(tax);
        w->txtDiscount->setText(discount);
        fx::ScriptedMessages msgs;
        // Exactly one box is expected, with this text and title, and it is answered with OK.
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        // Only the permission refusal carries the exclamation icon; the other refusals show no
        // icon.
        QCOMPARE(msgs.seen().at(0).icon, permitted ? Msg::Icon::None : Msg::Icon::Exclamation);
        QCOMPARE(snapshot(), before);
        // Every entry stays as it was.
        QCOMPARE(w->cmbCustomer->currentText(), name);
        QCOMPARE(w->txtCity->text(), QStringLiteral("Changed"));
    }

    void failingSaveKeepsTheWindow()
    {
        addAcme();
        // Makes UPDATE statements on Customer fail with "disk full", so the save of the loaded
        // Acme errors.
        fx::failStatements(QStringLiteral("Customer"), QStringLiteral("UPDATE"), QStringLiteral("disk full"));
        const QString before = snapshot();
        frmCustomerEntry *w = open();
        typeName(w, QStringLiteral("Acme"));
        w->txtCity->setText(QStringLiteral("Troy"));
        fx::ScriptedMessages msgs;
        // An empty text matches any message, so only the "Database Error" title is checked.
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        // The expected error box was shown and used up.
        QVERIFY(!msgs.pendingExpectations());
        // A failed update leaves the stored rows unchanged, and the window keeps its entries for
        // another try.
        QCOMPARE(snapshot(), before);
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Acme"));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Troy"));
    }

    // ---- apostrophes -------------------------------------------------------------------------

    void nameBoxRefusesAnApostrophe()
    {
        // The stored customer "O" makes it visible what stays after the refusal: the box holds "O"
        // and O's city is still shown.
        addCustomer(QStringLiteral("O"), {{QStringLiteral("City"), QStringLiteral("Oslo")}});
        frmCustomerEntry *w = open();
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QStringLiteral("You cannot use apostrophe in customer names"), QStringLiteral("Invalid Input"));
        // Typing "O" loads that customer, and then the apostrophe key is refused with one message.
        typeName(w, QStringLiteral("O'"));
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("O"));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Oslo"));
    }

    void contactAndNameBoxesRefuseApostrophes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("left");
        // For each of these five boxes, pasting "ab'cd" raises three refusals and leaves "ab", as
        // the rows expect.
        for (const char *b : {"txtContact", "txtBillContact", "txtShipContact", "txtBillTo", "txtShipTo"})
            QTest::newRow(b) << QString::fromLatin1(b) << 3 << QStringLiteral("ab");
        // The address boxes take apostrophes.
        QTest::newRow("txtAddress1") << QStringLiteral("txtAddress1") << 0 << QStringLiteral("ab'cd");
    }
    void contactAndNameBoxesRefuseApostrophes()
    {
        QFETCH(QString, box);
        QFETCH(int, messages);
        QFETCH(QString, left);
        frmCustomerEntry *w = open();
        // Finds the edit box inside the window by its object name.
        auto *edit = fx::find<QLineEdit>(w, box);
        fx::ScriptedMessages msgs;
        for (int i = 0; i < messages; ++i)
            msgs.expect(Answer::OK, QStringLiteral("You cannot use apostrophe."), QStringLiteral("Invalid Input"));
        // setText stands for a paste: the whole text arrives at once rather than key by key.
        edit->setText(QStringLiteral("ab'cd")); // pasted
        QCOMPARE(msgs.seen().size(), messages);
        QCOMPARE(edit->text(), left);
    }

    // ---- Same as Above -----------------------------------------------------------------------

    void sameAsAboveBilling()
    {
        // Beta has its own bill-to name, city and state, so a later load shows whether they
        // replace Acme's copied values.
        addAcme();
        addCustomer(QStringLiteral("Beta"),
            {{QStringLiteral("BillTo"), QStringLiteral("Beta Accounts")}, {QStringLiteral("BillCity"), QStringLiteral("Boston")},
                {QStringLiteral("BillState"), QStringLiteral("TX")}});
        frmCustomerEntry *w = open();
        typeName(w, QStringLiteral("Acme"));
        // Ticking copies the main block into bill-to: BillTo gets the customer name, and Address 2
        // and State are copied too.
        w->chkSameBill->click();
        QCOMPARE(w->txtBillTo->text(), QStringLiteral("Acme"));
        QCOMPARE(w->txtBillAddress2->text(), QStringLiteral("Suite 5"));
        QCOMPARE(w->cmbBillState->currentText(), QStringLiteral("NY"));
        // Later edits of the main block are not copied, but the save takes the main block.
        w->txtAddress2->setText(QStringLiteral("Floor 3"));
        w->txtCity->clear();
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("BillAddress2")).toString(), QStringLiteral("Floor 3"));
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("BillTo")).toString(), QStringLiteral("Acme"));
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("BillCity")).toString(), QString()); // never stored
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("BillState")).toString(), QStringLiteral("NY"));

        // An empty main Address 2 keeps the stored bill-to one.
        typeName(w, QStringLiteral("Acme"));
        w->chkSameBill->click();
        w->txtAddress2->clear();
        w->btnSave->click();
        QCOMPARE(stored(QStringLiteral("Acme"), QStringLiteral("BillAddress2")).toString(), QStringLiteral("Floor 3"));

        // Left ticked while another stored customer loads: it stays ticked, showing that
        // customer's own bill-to block, and that customer's save takes its main block.
        typeName(w, QStringLiteral("Acme"));
        w->chkSameBill->click();
        QCOMPARE(w->txtBillTo->text(), QStringLiteral("Acme"));
        // Choosing Beta keeps the box ticked but shows Beta's stored bill-to values, not a copy of
        // its main block.
        choose(w->cmbCustomer, QStringLiteral("Beta"));
        QVERIFY(w->chkSameBill->isChecked());
        QCOMPARE(w->txtBillTo->text(), QStringLiteral("Beta Accounts"));
        QCOMPARE(w->txtBillCity->text(), QStringLiteral("Boston"));
        QCOMPARE(w->cmbBillState->currentText(), QStringLiteral("TX"));

        // Unticking empties the bill-to block and its state.
        w->chkSameBill->click();
        QCOMPARE(w->txtBillTo->text(), QString());
        QCOMPARE(w->txtBillCity->text(), QString());
        QCOMPARE(w->cmbBillState->currentIndex(), -1);
    }

    void noMatchClearsTheTicksThroughTheirHandling()
    {
        addAcme();
        frmCustomerEntry *w = open();
        typeName(w, QStringLiteral("Acme"));
        // Ticking Same as Above for shipping copies the customer name into Ship To.
        w->chkSameShip->click();
        QCOMPARE(w->txtShipTo->text(), QStringLiteral("Acme"));
        // "AcmeX" matches no customer. The clearing unticks the box through its own handling,
        // which also empties the ship-to block.
        QTest::keyClick(w->cmbCustomer->lineEdit(), Qt::Key_X);
        QVERIFY(!w->chkSameShip->isChecked());
        QCOMPARE(w->txtShipTo->text(), QString());
        QCOMPARE(w->txtShipAddress1->text(), QString());
    }

    // ---- hand-back to order entry ------------------------------------------------------------

    void handBackToOrderEntry_data()
    {
        // One row runs with order entry open. In the other, order entry is closed before the
        // window opens.
        QTest::addColumn<bool>("orderEntryOpen");
        QTest::newRow("order entry open") << true;
        QTest::newRow("order entry closed meanwhile") << false;
    }
    void handBackToOrderEntry()
    {
        QFETCH(bool, orderEntryOpen);
        // fakes records the calls made to order entry and counts how often it is opened.
        fx::FakeNeighbours fakes;
        if (!orderEntryOpen)
            fakes.orderEntry.close();
        // Marks the window as opened from order entry, which makes a save hand the new customer
        // back.
        Neighbours::CustomerEntryFromOrder = true;
        frmCustomerEntry *w = open();
        // The trailing blank is stripped, so order entry is handed "New Co".
        typeName(w, QStringLiteral("New Co "));
        fillRequired(w);
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        // Order entry first refreshes its customer list, then receives the new name, in that
        // order.
        QCOMPARE(
            fakes.orderEntry.calls, QStringList({QStringLiteral("BindCustomers()"), QStringLiteral("setCustomerText(New Co)")}));
        // Asked through the provider, which opens order entry again when it was closed.
        QCOMPARE(fakes.orderEntryOpened, 1);
        QVERIFY(fakes.orderEntry.isOpen());
        // The hand-back clears the flag, so a later open of the window does not hand anything
        // back.
        QVERIFY(!Neighbours::CustomerEntryFromOrder);
        // The window closes later rather than at once, so QTRY waits for it to go.
        QTRY_VERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry")));
        QCOMPARE(customerCount(), 1);
    }

    // Exit also clears the flag and closes the window. Order entry gets no call, and nothing is
    // saved.
    void exitClearsTheFlagAndHandsNothingBack()
    {
        fx::FakeNeighbours fakes;
        Neighbours::CustomerEntryFromOrder = true;
        frmCustomerEntry *w = open();
        typeName(w, QStringLiteral("New Co"));
        w->btnExit->click();
        QTRY_VERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry")));
        QVERIFY(!Neighbours::CustomerEntryFromOrder);
        QVERIFY(fakes.orderEntry.calls.isEmpty());
        QCOMPARE(fakes.orderEntryOpened, 0);
        QCOMPARE(customerCount(), 0);
    }

    // ---- Change Name -------------------------------------------------------------------------

    void changeNameButton()
    {
        addAcme();
        frmCustomerEntry *w = open();
        // "Acm" matches no customer, so the button stays hidden.
        typeName(w, QStringLiteral("Acm"));
        QVERIFY(w->btnChangeName->isHidden());
        // Adding "e" loads Acme, which shows the button.
        QTest::keyClicks(w->cmbCustomer->lineEdit(), QStringLiteral("e"));
        QVERIFY(!w->btnChangeName->isHidden());
        fillRequired(w);
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        // The clearing after the save does not hide the button again.
        QVERIFY(!w->btnChangeName->isHidden()); // stays after the clearing
        // With an empty name it does nothing.
        w->btnChangeName->click();
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmCustomerNameChange")));
        // With a name that matches no customer it still opens the rename window with it.
        typeName(w, QStringLiteral("Nobody"));
        // The rename window opens with the typed text as its old name, even though no customer has
        // that name.
        w->btnChangeName->click();
        ChildForm *rename = m_db->mdi()->findWindow(QStringLiteral("frmCustomerNameChange"));
        QVERIFY(rename);
        QCOMPARE(fx::find<QLineEdit>(rename, QStringLiteral("txtOldName"))->text(), QStringLiteral("Nobody"));
    }
};

// Creates the application, then runs each private slot in turn, with init and cleanup around each
// test.
QTEST_MAIN(tst_customerentry)
#include "tst_customerentry.moc"
