// The seven one-field list editors: adding, letter case, blanks, deleting, permissions,
// the state's length and names with apostrophes.
#include "Fixture.h"

#include "admin/frmListEntry.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

namespace {
// One row per list editor: the window's object name as the MDI opens it, the name combo's object
// name, the table and column that hold the names, the permission a plain user needs to save, the
// required-name message, and the exact window title and label text, which are compared character
// for character, doubled blanks included.
struct ListCase {
    const char *window, *box, *table, *column, *permission, *required, *caption, *label;
};
// The tests pick rows by index: deleteAsksFirst uses 4 and 5 for the payment method and product
// category lists, and index 0 (ship method) is handled apart in two tests, so reordering these
// rows changes what those tests check.
const ListCase kCases[] = {
    {"frmShipMethodEntry", "cmbName", "ShipMethod", "Name", "Shipmethod Entry", "Shipping Name is Required.",
        "Shipping Method  Entry", "Shipping Name"},
    {"frmCategoryEntry", "cmbCategory", "Category", "Name", "Category Entry", "Category Name is Required.", "Category Entry",
        "Category Name"},
    {"frmZoneEntry", "cmbName", "Zone", "Name", "Zone Entry", "Zone Name is Required.", "Shipping Zone  Entry", "Zone Name"},
    {"frmTerritoryEntry", "cmbName", "Territory", "Name", "Territory Entry", "Territory Name is Required.", "Territory  Entry",
        "Territory Name"},
    {"frmPaymentMethodEntry", "cmbName", "PaymentType", "PaymentType", "Paymentmethod Entry", "Payment Name is Required.",
        "Payment Method  Entry", "Payment Name:"},
    {"frmProductCategoryForContainerEntry", "cmbName", "ProductCategoryForContainer", "ProductCategory",
        "ProductCategoryForContainer Entry", "Product Category Name is Required.", "Product Category for Container  Entry",
        "Product Category"},
    {"frmStateEntry", "cmbState", "State", "State", "State Entry", "State Name is Required.", "State Entry", "State Name"},
};
} // namespace

class tst_reflists : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Shared by the _data functions so that every data-driven test runs once per list, with the
    // row index as its only column.
    static void addListColumn() { QTest::addColumn<int>("list"); }
    static void addListRows()
    {
        // Each data row is named after the window, so a failure report shows which list broke.
        for (int i = 0; i < int(std::size(kCases)); ++i)
            QTest::newRow(kCases[i].window) << i;
    }
    // Opens the list's window by object name through the MDI and records a test failure when
    // nothing comes back or the window is not a frmListEntry.
    frmListEntry *open(const ListCase &c)
    {
        auto *w = qobject_cast<frmListEntry *>(m_db->mdi()->openWindow(QLatin1String(c.window)));
        if (!w)
            QTest::qFail("window not opened", __FILE__, __LINE__);
        return w;
    }
    QComboBox *nameBox(frmListEntry *w, const ListCase &c) { return fx::find<QComboBox>(w, QLatin1String(c.box)); }
    // Reads the stored names straight from the table, which lets a test check the table's own
    // order apart from the sorted combo list.
    QStringList stored(const ListCase &c)
    {
        QStringList out;
        // In the order they were added: by the autonumber, or the row's own number.
        const db::TableDef *t = db::findTable(QLatin1String(c.table));
        // Tables whose schema entry has an autonumber key are ordered by that key, and any other
        // table by its rowid. Either way, names come back in the order they were inserted.
        const QString order = t && t->autoKey() ? t->autoKey()->name : QStringLiteral("rowid");
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY %3")
                                                .arg(QLatin1String(c.column), QLatin1String(c.table), order)))
            out << r.value(0).toString();
        return out;
    }
    // Seeds one name with a bound parameter, bypassing the window. It is called before open() so
    // that the combo's list loads the name.
    void store(const ListCase &c, const QString &name)
    {
        db::exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(QLatin1String(c.table), QLatin1String(c.column)),
            {name});
    }
    // Returns the combo's entries in display order. After a save they come back sorted (Ground
    // before Zeta), while stored() keeps insert order.
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Each test function gets a fresh database and MDI, so every list starts empty: requiredName
    // relies on stored() being empty.
    void init() { m_db = std::make_unique<fx::TestDb>(); }
    // Destroying the fixture after each function closes its windows, so open() in the next test
    // never finds a window left behind.
    void cleanup() { m_db.reset(); }

    void windowsAreTheirOwnClasses_data()
    {
        addListColumn();
        addListRows();
    }
    void windowsAreTheirOwnClasses()
    {
        QFETCH(int, list);
        const ListCase &c = kCases[list];
        fx::loginAs(QStringLiteral("Admin"));
        frmListEntry *w = open(c);
        QCOMPARE(w->objectName(), QLatin1String(c.window));
        QCOMPARE(w->windowTitle(), QLatin1String(c.caption));
        QCOMPARE(w->lblName->text(), QLatin1String(c.label));
        // Every list window is expected at the MDI's top-left corner.
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        // Only the payment method and product category editors have a delete button. The other
        // five have to lack it.
        const bool deletes = QByteArray(c.window) == "frmPaymentMethodEntry"
                             || QByteArray(c.window) == "frmProductCategoryForContainerEntry";
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btnDelete")) != nullptr, deletes);
        // Another list's window is a different window; the same command re-uses this one.
        const char *other = list == 0 ? "frmZoneEntry" : "frmShipMethodEntry";
        QVERIFY(m_db->mdi()->openWindow(QLatin1String(other)) != w);
        // Typed text that survives reopening proves the second openWindow call returned the same
        // window and did not build a fresh one.
        nameBox(w, c)->setEditText(QStringLiteral("typed"));
        QCOMPARE(m_db->mdi()->openWindow(QLatin1String(c.window)), w);
        QCOMPARE(nameBox(w, c)->currentText(), QStringLiteral("typed"));
        // Only the state list's window is the frmStateEntry subclass. The other six are plain
        // frmListEntry windows.
        QCOMPARE(qobject_cast<frmStateEntry *>(w) != nullptr, QByteArray(c.window) == "frmStateEntry");
    }

    void saveStoresTrimmedNameOnce_data()
    {
        addListColumn();
        addListRows();
    }
    void saveStoresTrimmedNameOnce()
    {
        QFETCH(int, list);
        const ListCase &c = kCases[list];
        // A plain user holding just this list's permission, which shows that permission is enough
        // to save.
        fx::loginAs(QStringLiteral("User"), {QLatin1String(c.permission)});
        store(c, QStringLiteral("Zeta"));
        fx::ScriptedMessages msgs;
        frmListEntry *w = open(c);
        QComboBox *box = nameBox(w, c);
        QCOMPARE(items(box), QStringList{QStringLiteral("Zeta")});
        // When the window opens, the name box lists the stored names but its edit text starts
        // empty.
        QVERIFY(box->currentText().isEmpty());

        box->setEditText(QStringLiteral("  Ground  "));
        w->btnSave->click();
        // "  Ground  " is stored as "Ground". The box is then cleared, and the window reloads its
        // sorted list.
        QCOMPARE(stored(c), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Ground")}));
        QCOMPARE(items(box), (QStringList{QStringLiteral("Ground"), QStringLiteral("Zeta")}));
        QVERIFY(box->currentText().isEmpty());

        // Other letter case, or with blanks around it: nothing added, nothing said.
        for (const QString &again : {QStringLiteral("GROUND"), QStringLiteral(" zeta ")}) {
            box->setEditText(again);
            w->btnSave->click();
            QVERIFY(box->currentText().isEmpty());
        }
        QCOMPARE(stored(c).size(), 2);

        // Enter in the name box saves.
        box->setEditText(QStringLiteral("Air"));
        // Return pressed in the combo's line edit triggers the same save as the button.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(stored(c), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Ground"), QStringLiteral("Air")}));
        QCOMPARE(items(box), (QStringList{QStringLiteral("Air"), QStringLiteral("Ground"), QStringLiteral("Zeta")}));
        // ScriptedMessages records every message box raised, so an empty list means none of the
        // saves above showed anything.
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(m_db->mdi()->findWindow(QLatin1String(c.window)), w); // stays open
    }

    void apostropheNamesAreStoredAndFound_data()
    {
        addListColumn();
        addListRows();
    }
    void apostropheNamesAreStoredAndFound()
    {
        QFETCH(int, list);
        const ListCase &c = kCases[list];
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmListEntry *w = open(c);
        QComboBox *box = nameBox(w, c);
        // The name holds apostrophes and SQL keywords. It is cut to 20 characters so that it fits
        // the narrowest list, State, whose limit stateNameLength checks.
        const QString tricky = QStringLiteral("O'Neil'); DELETE FROM %1; --").arg(QLatin1String(c.table)).left(20);
        // "MEN'S" differs from "Men's" only in case, so it counts as a duplicate. Only two names
        // should be stored.
        for (const QString &name : {QStringLiteral("Men's"), QStringLiteral("MEN'S"), tricky}) {
            box->setEditText(name);
            w->btnSave->click();
        }
        // The text is stored exactly as typed, and no other row is added or removed.
        QCOMPARE(stored(c), (QStringList{QStringLiteral("Men's"), tricky}));
        QVERIFY(items(box).contains(QStringLiteral("Men's")));
        QVERIFY(msgs.seen().isEmpty());
    }

    // Two rows per list, fourteen in all: a null string and three blanks, since both are empty
    // once trimmed.
    void requiredName_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("typed");
        for (int i = 0; i < int(std::size(kCases)); ++i) {
            QTest::newRow(qPrintable(QStringLiteral("%1 empty").arg(QLatin1String(kCases[i].window)))) << i << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1 blanks").arg(QLatin1String(kCases[i].window))))
                << i << QStringLiteral("   ");
        }
    }
    void requiredName()
    {
        QFETCH(int, list);
        QFETCH(QString, typed);
        const ListCase &c = kCases[list];
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmListEntry *w = open(c);
        QComboBox *box = nameBox(w, c);
        box->setEditText(typed);
        // The expected message is queued before the click that raises it, so ScriptedMessages can
        // answer it with OK.
        msgs.expect(Answer::OK, QLatin1String(c.required), QStringLiteral("Required Fields"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        // The required-name message has no icon, while the permission message in permissionRefused
        // uses the exclamation icon.
        QCOMPARE(int(msgs.seen().first().icon), int(Msg::Icon::None));
        // A refused save leaves the typed text in the box rather than clearing it.
        QCOMPARE(box->currentText(), typed);
        QVERIFY(stored(c).isEmpty());
        // btnDelete is null on the five lists without a delete button. Where the button exists,
        // delete checks for a blank name first and shows the same message.
        if (w->btnDelete) {
            msgs.expect(Answer::OK, QLatin1String(c.required), QStringLiteral("Required Fields"));
            w->btnDelete->click();
            QCOMPARE(msgs.seen().size(), 2);
        }
    }

    void permissionRefused_data()
    {
        addListColumn();
        addListRows();
    }
    void permissionRefused()
    {
        QFETCH(int, list);
        const ListCase &c = kCases[list];
        // Another list's permission is not this one's.
        fx::loginAs(QStringLiteral("User"), {list == 0 ? QStringLiteral("Zone Entry") : QStringLiteral("Shipmethod Entry")});
        store(c, QStringLiteral("Kept"));
        fx::ScriptedMessages msgs;
        frmListEntry *w = open(c);
        QComboBox *box = nameBox(w, c);
        box->setEditText(QStringLiteral("New One"));
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to save this record."), QStringLiteral("Invalid Permission"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(int(msgs.seen().first().icon), int(Msg::Icon::Exclamation));
        QCOMPARE(box->currentText(), QStringLiteral("New One"));
        if (w->btnDelete) {
            box->setEditText(QStringLiteral("Kept"));
            // A refused delete uses the same "save this record" text and title as a refused save.
            msgs.expect(Answer::OK, QStringLiteral("You do not have permission to save this record."),
                QStringLiteral("Invalid Permission"));
            w->btnDelete->click();
            QCOMPARE(msgs.seen().size(), 2);
        }
        // Neither refusal changed the table: "New One" was not added and "Kept" was not deleted.
        QCOMPARE(stored(c), QStringList{QStringLiteral("Kept")});
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("question");
        // 4 and 5 index kCases: the payment method and product category rows, the only lists with
        // a delete button.
        QTest::newRow("payment method") << 4 << QStringLiteral("Are you sure you want to delete this Payment Method?");
        QTest::newRow("product category") << 5 << QStringLiteral("Are you sure you want to delete this Product Category?");
    }
    void deleteAsksFirst()
    {
        QFETCH(int, list);
        QFETCH(QString, question);
        const ListCase &c = kCases[list];
        fx::loginAs(QStringLiteral("User"), {QLatin1String(c.permission)});
        store(c, QStringLiteral("Check"));
        store(c, QStringLiteral("Cash"));
        fx::ScriptedMessages msgs;
        frmListEntry *w = open(c);
        QComboBox *box = nameBox(w, c);

        // "cHECK" is matched to the stored "Check" regardless of letter case.
        box->setEditText(QStringLiteral("cHECK"));
        // Answering No leaves the row, the combo list and the typed text untouched.
        msgs.expect(Answer::No, question, QStringLiteral("Delete Confirmation"));
        w->btnDelete->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(int(msgs.seen().first().buttons), int(Msg::Buttons::YesNo));
        QCOMPARE(stored(c).size(), 2);
        QCOMPARE(box->currentText(), QStringLiteral("cHECK"));
        QCOMPARE(box->count(), 2);

        // Yes deletes Check, reloads the list and clears the box.
        msgs.expect(Answer::Yes, question, QStringLiteral("Delete Confirmation"));
        w->btnDelete->click();
        QCOMPARE(stored(c), QStringList{QStringLiteral("Cash")});
        QCOMPARE(items(box), QStringList{QStringLiteral("Cash")});
        QVERIFY(box->currentText().isEmpty());

        // A name no row holds: nothing removed, nothing more said.
        box->setEditText(QStringLiteral("Wire"));
        // A name with no row is still asked about (the third message). Nothing is removed, and the
        // box is cleared as after a real delete.
        msgs.expect(Answer::Yes, question);
        w->btnDelete->click();
        QCOMPARE(stored(c), QStringList{QStringLiteral("Cash")});
        QCOMPARE(msgs.seen().size(), 3);
        QVERIFY(box->currentText().isEmpty());
    }

    void stateNameLength()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        // The MDI is shown and made active so that the focus changes below deliver real focus-out
        // events, which trigger the length check.
        m_db->mdi()->show();
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        // child<frmStateEntry>() supplies the state window here without an earlier openWindow
        // call.
        auto *w = m_db->mdi()->child<frmStateEntry>();
        QComboBox *box = w->cmbState;
        const QString twenty(20, QLatin1Char('x'));
        const QString longer = QStringLiteral(" ") + twenty; // a blank counts

        box->setFocus();
        box->setEditText(twenty);
        // Moving focus to Exit runs the length check. Twenty characters pass silently.
        w->btnExit->setFocus();
        QVERIFY(msgs.seen().isEmpty());

        box->setFocus();
        // With the leading blank the text is 21 characters long, which is over the limit.
        box->setEditText(longer);
        msgs.expect(Answer::OK, QStringLiteral("State Name cannot be longer than 20 characters. Please Re-Enter."),
            QStringLiteral("Invalid State Name"));
        w->btnExit->setFocus();
        QCOMPARE(msgs.seen().size(), 1);
        // After the message, focus goes back to the name box and the too-long text stays there for
        // correction.
        QVERIFY(box->hasFocus());
        QCOMPARE(box->currentText(), longer);

        // Enter saves without leaving the box: the length is checked there too.
        msgs.expect(Answer::OK, QStringLiteral("State Name cannot be longer than 20 characters. Please Re-Enter."),
            QStringLiteral("Invalid State Name"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(msgs.seen().size(), 2);
        // Both refusals left the State table empty.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM State")).toInt(), 0);

        box->setEditText(twenty);
        // Exactly twenty characters save, and no further message is raised.
        w->btnSave->click();
        QCOMPARE(db::scalar(QStringLiteral("SELECT State FROM State")).toString(), twenty);
        QCOMPARE(msgs.seen().size(), 2);
    }

    void otherListsStopAtTheirWidth()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        auto *w = m_db->mdi()->child<frmCategoryEntry>();
        // Sixty characters are typed key by key, but only fifty reach the Category table. No
        // message is expected or scripted for the extra ten.
        QTest::keyClicks(w->cmbCategory->lineEdit(), QString(60, QLatin1Char('c')));
        w->btnSave->click();
        QCOMPARE(db::scalar(QStringLiteral("SELECT Name FROM Category")).toString(), QString(50, QLatin1Char('c')));
    }
};

// Generates main() for this test class. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(tst_reflists)
#include "tst_reflists.moc"
