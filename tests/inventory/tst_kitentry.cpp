// Kit Entry/Edit as a user works it.
#include "Fixture.h"

#include "db/Database.h"
#include "inventory/frmKitEntry.h"
#include "platform/Ui.h"
#include "shell/MDI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

// Each test gets a fresh TestDb from init, seeded with three items, and drops it in cleanup, so no
// kit or login carries over between tests.
class tst_kitentry : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Returns the new row's ID narrowed to int; inactive is stored as given.
    int addItem(const QString &name, const QString &description, int inactive = 0)
    {
        return int(db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO Item (Name, Description, Inactive) VALUES (?, ?, ?)"), {name, description, inactive})));
    }
    // Opens the form by class name through the MDI; qobject_cast yields null if the window opened
    // is of another class.
    frmKitEntry *open() { return qobject_cast<frmKitEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmKitEntry"))); }
    // Selects the first row of lstAllItems whose text begins with startsWith and presses Add, the
    // way a user moves one item into the kit.
    void pick(frmKitEntry *w, const QString &startsWith)
    {
        for (int i = 0; i < w->lstAllItems->count(); ++i)
            if (w->lstAllItems->item(i)->text().startsWith(startsWith)) {
                w->lstAllItems->setCurrentRow(i);
                w->btnAdd->click();
                return;
            }
        // QFAIL records the failure and returns from this helper only; the calling test goes on.
        QFAIL("no such item");
    }
    // Names of a kit's members in the order they were inserted, duplicates kept, so tests can
    // check both order and repeats.
    QStringList members(const QString &kit)
    {
        QStringList out;
        for (const auto &r : db::rows(QStringLiteral("SELECT Item.Name FROM KitItems JOIN Item ON Item.ID = KitItems.ItemID "
                                                     "WHERE KitName = ? ORDER BY KitItems.rowid"),
                 {kit}))
            out << r.value(0).toString();
        return out;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        // A and B are active, B with a null description; Z is inactive, which lets the listing
        // test show that inactive items are left out.
        addItem(QStringLiteral("A"), QStringLiteral("Chair"));
        addItem(QStringLiteral("B"), QString());
        addItem(QStringLiteral("Z"), QStringLiteral("Old"), 1);
    }
    void cleanup() { m_db.reset(); }

    void listsActiveItemsWithDescriptions()
    {
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Item Entry")});
        frmKitEntry *w = open();
        // Two rows, not three: inactive Z is not offered.
        QCOMPARE(w->lstAllItems->count(), 2);
        QCOMPARE(w->lstAllItems->item(0)->text(), QStringLiteral("A -- Chair"));
        // Text is name, ' -- ', then description, so B's null description leaves the separator
        // with nothing after it.
        QCOMPARE(w->lstAllItems->item(1)->text(), QStringLiteral("B -- "));
        // Each entry carries its item's number; no hidden list beside it.
        QCOMPARE(w->lstAllItems->item(0)->data(Qt::UserRole).toLongLong(),
            db::scalar(QStringLiteral("SELECT ID FROM Item WHERE Name = 'A'")).toLongLong());
        // No lstAllItemsID widget exists, so the ID comes only from the entry's Qt::UserRole data.
        QVERIFY(!w->findChild<QListWidget *>(QStringLiteral("lstAllItemsID")));
    }

    void opensAtTheTopLeftWithItsOuterSize()
    {
        fx::loginAs(QStringLiteral("Admin"));
        // The MDI is shown and waited on so the sub-window has a real position and size to read.
        m_db->mdi()->show();
        frmKitEntry *w = open();
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
        QMdiSubWindow *sub = w->subWindow();
        QVERIFY(sub);
        QCOMPARE(sub->pos(), QPoint(0, 0));
        // The outer frame is 9075 by 8595 twips, converted by twips to the sizes compared.
        QCOMPARE(sub->size(), QSize(twips(9075), twips(8595)));
        // Every button still shows whole inside that frame.
        for (QPushButton *b : {w->btnNew, w->btnDelete, w->btnSave, w->btnExit})
            QVERIFY(w->rect().contains(b->geometry()));
    }

    void saveNewAndRewrite()
    {
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Item Entry")});
        fx::ScriptedMessages msgs;
        frmKitEntry *w = open();
        w->cmbKitName->setEditText(QStringLiteral("K1"));
        pick(w, QStringLiteral("A"));
        // A is added twice on purpose: a kit may hold the same item more than once, as the A, A, B
        // result shows.
        pick(w, QStringLiteral("A"));
        pick(w, QStringLiteral("B"));
        w->btnSave->click();
        QCOMPARE(members(QStringLiteral("K1")), (QStringList{"A", "A", "B"}));
        QCOMPARE(db::scalar(QStringLiteral("SELECT Status FROM Kit WHERE KitName = 'K1'")).toString(), QStringLiteral("Active"));
        // After a save the form is cleared, and the kit box now lists the one saved kit.
        QCOMPARE(w->cmbKitName->currentText(), QString());
        QCOMPARE(w->lstKitItems->count(), 0);
        QCOMPARE(w->cmbKitName->count(), 1);

        // Typed in other case: the stored kit is shown and rewritten, its name and date added kept.
        db::exec(QStringLiteral("UPDATE Kit SET DateAdded = '2020-01-01'"));
        // With DateAdded set to a known past value just above, typing the name in lower case loads
        // the stored K1 with its three members.
        w->cmbKitName->setEditText(QStringLiteral("k1"));
        QCOMPARE(w->lstKitItems->count(), 3);
        w->lstKitItems->setCurrentRow(0);
        // Removing row 0 takes off the first A, leaving two members.
        w->btnRemove->click();
        w->chkInActive->setChecked(true);
        w->btnSave->click();
        // Still one Kit row: the save rewrote K1 rather than adding k1.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Kit")).toInt(), 1);
        const QSqlRecord kit = db::firstRow(QStringLiteral("SELECT * FROM Kit"));
        QCOMPARE(kit.value(QStringLiteral("KitName")).toString(), QStringLiteral("K1"));
        // The ticked box is stored as Status InActive, against Active for the kit first saved.
        QCOMPARE(kit.value(QStringLiteral("Status")).toString(), QStringLiteral("InActive"));
        QCOMPARE(kit.value(QStringLiteral("DateAdded")).toString(), QStringLiteral("2020-01-01"));
        QCOMPARE(members(QStringLiteral("K1")).size(), 2);
        QVERIFY(msgs.seen().isEmpty());

        // Shown again with its box ticked.
        w->cmbKitName->setEditText(QStringLiteral("K1"));
        // Reloading the kit ticks the box from its stored status.
        QVERIFY(w->chkInActive->isChecked());
    }

    // permitted decides whether the user holds Item Entry; name and withMember build the form;
    // text and title are the one box expected.
    void refusals_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withMember");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("no permission") << false << "K" << true << "You do not have permission to save this record."
                                       << "Invalid Permission";
        // An empty name and an empty member list give the same Required Fields box.
        QTest::newRow("no name") << true << "" << true << "Kit Name and one or more items are required."
                                 << "Required Fields";
        QTest::newRow("no member") << true << "K" << false << "Kit Name and one or more items are required."
                                   << "Required Fields";
    }
    void refusals()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, name);
        QFETCH(bool, withMember);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Without Item Entry the user is logged in with no rights at all.
        fx::loginAs(QStringLiteral("User"), permitted ? QStringList{QStringLiteral("Item Entry")} : QStringList{});
        fx::ScriptedMessages msgs;
        frmKitEntry *w = open();
        w->cmbKitName->setEditText(name);
        if (withMember)
            pick(w, QStringLiteral("A"));
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Kit")).toInt(), 0);
        // A refused save stores no Kit and leaves the chosen member in the list.
        QCOMPARE(w->lstKitItems->count(), withMember ? 1 : 0);
    }

    // As Admin, with nothing chosen in either list or the kit box, each button raises its own box
    // and does nothing else.
    void noSelection()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmKitEntry *w = open();
        msgs.expect(Answer::OK, QStringLiteral("No Item selected."), QStringLiteral("No Item Selected"));
        w->btnAdd->click();
        msgs.expect(Answer::OK, QStringLiteral("No Item selected."), QStringLiteral("No Item Selected"));
        w->btnRemove->click();
        msgs.expect(Answer::OK, QStringLiteral("No Kit selected."), QStringLiteral("No Kit Selected"));
        w->btnDelete->click();
        QVERIFY(!msgs.pendingExpectations());
    }

    void deleteAsksAndNeedsPermission()
    {
        const int user = fx::loginAs(QStringLiteral("User"), {});
        // K1 is stored directly with two members so delete has a kit to act on without a save.
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, DateAdded, Status) VALUES ('K1', '2026-01-01', 'Active')"));
        db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('K1', 1), ('K1', 2)"));
        fx::ScriptedMessages msgs;
        frmKitEntry *w = open();
        w->cmbKitName->setEditText(QStringLiteral("K1"));
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to save this record."), QStringLiteral("Invalid Permission"));
        // Delete is refused with the same text as save when Item Entry is missing, and the kit
        // stays.
        w->btnDelete->click();
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Kit")).toInt(), 1);

        fx::grant(user, QStringLiteral("Item Entry"));
        // Answering No keeps the kit and both of its members.
        msgs.expect(
            Answer::No, QStringLiteral("Are you sure you want to delete the 'K1' Kit?"), QStringLiteral("Delete Confirmation"));
        w->btnDelete->click();
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM KitItems")).toInt(), 2);

        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete the 'K1' Kit?"));
        w->btnDelete->click();
        // Yes removes the kit and its KitItems rows, and the kit box is emptied of it.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Kit")).toInt(), 0);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM KitItems")).toInt(), 0);
        QCOMPARE(w->cmbKitName->count(), 0);
    }

    // The kit box completes nothing: a typed prefix of a stored kit's name is a name of its own.
    void typedNameIsTakenAsTyped()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, DateAdded, Status) VALUES ('K10', '2026-01-01', 'Active')"));
        db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('K10', 1)"));
        frmKitEntry *w = open();
        // The MDI is shown so the typed keys reach a real line edit, where no completion turns K1
        // into K10.
        m_db->mdi()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
        w->cmbKitName->setFocus();
        QTest::keyClicks(w->cmbKitName->lineEdit(), QStringLiteral("K1"));
        QCOMPARE(w->cmbKitName->currentText(), QStringLiteral("K1"));
        // K1 matches no stored kit, so no members load.
        QCOMPARE(w->lstKitItems->count(), 0);
        QTest::keyClicks(w->cmbKitName->lineEdit(), QStringLiteral("0"));
        QCOMPARE(w->lstKitItems->count(), 1); // the whole name of a stored kit shows it

        // New clears the form; a kit named just K is then saved beside K10, which keeps its own
        // member A.
        w->btnNew->click();
        QTest::keyClicks(w->cmbKitName->lineEdit(), QStringLiteral("K"));
        pick(w, QStringLiteral("B"));
        w->btnSave->click();
        QCOMPARE(members(QStringLiteral("K")), QStringList{QStringLiteral("B")});
        QCOMPARE(members(QStringLiteral("K10")), QStringList{QStringLiteral("A")});
        QVERIFY(msgs.seen().isEmpty());
    }

    // A removal leaves nothing selected: each "<" removes only a member the user chose.
    void removeTakesOnlyTheChosenMember()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmKitEntry *w = open();
        w->cmbKitName->setEditText(QStringLiteral("K"));
        pick(w, QStringLiteral("A"));
        pick(w, QStringLiteral("B"));
        pick(w, QStringLiteral("A"));
        // Row 1 is B, the middle of A, B, A.
        w->lstKitItems->setCurrentRow(1);
        w->btnRemove->click();
        QCOMPARE(w->lstKitItems->count(), 2);
        // Both remaining members carry A's ID, the first entry of lstAllItems.
        QCOMPARE(w->lstKitItems->item(0)->data(Qt::UserRole), w->lstAllItems->item(0)->data(Qt::UserRole));
        QCOMPARE(w->lstKitItems->item(1)->data(Qt::UserRole), w->lstAllItems->item(0)->data(Qt::UserRole));
        msgs.expect(Answer::OK, QStringLiteral("No Item selected."), QStringLiteral("No Item Selected"));
        // Nothing is selected after the removal, so a second press only warns and removes nothing.
        w->btnRemove->click();
        QCOMPARE(w->lstKitItems->count(), 2);
        QVERIFY(!msgs.pendingExpectations());
    }

    void apostropheNameIsPlainText()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmKitEntry *w = open();
        // The apostrophe is kept as part of the name and stored as typed.
        w->cmbKitName->setEditText(QStringLiteral("Men's Set"));
        pick(w, QStringLiteral("B"));
        w->btnSave->click();
        // Looking the kit up in lower case still finds it, so the name match ignores case.
        QCOMPARE(members(QStringLiteral("men's set")), QStringList{QStringLiteral("B")});
        w->cmbKitName->setEditText(QStringLiteral("Men's Set"));
        QCOMPARE(w->lstKitItems->count(), 1);
        QVERIFY(msgs.seen().isEmpty());
    }
};

QTEST_MAIN(tst_kitentry)
#include "tst_kitentry.moc"
