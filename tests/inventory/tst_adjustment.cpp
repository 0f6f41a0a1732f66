// Inventory Adjustment and the scanned-count dialog as a user works them.
#include "Fixture.h"

#include <QWheelEvent>

#include "db/Database.h"
#include "inventory/frmBCInventoryCount.h"
#include "inventory/frmInventoryAdjustment.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/PrintService.h"
#include "platform/Ui.h"
#include "shell/MDI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

namespace {
// Must match the form's message word for word, since ScriptedMessages compares the text it is
// given.
const QString kTwoCounts = QStringLiteral(
    "You can only load one BC Inventory Count before saving the adjustment and creating a new one.");
// Builds the message shown for a scanned row that has no grid row. For example, ("Ghost", 6) names
// that item and that quantity. It must match the form's text exactly.
QString notFound(const QString &name, int qty)
{
    return QStringLiteral("The Item: %1 with scanned qty: %2 was NOT found in the grid. The item must be inactive. "
                          "You must activate the item before ajusting its quantity.")
        .arg(name)
        .arg(qty);
}
} // namespace

// Each test starts from a fresh database with locations Main and Annex, active items Chair, Desk
// and Lamp, and inactive Old. Chair has 12 at Main, and Lamp has 3 at Main and 7 at Annex. Desk
// has no stock row anywhere. Tests drive the adjustment window through its widgets and check the
// grid, the scripted messages and the stored quantities.
class tst_adjustment : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Item IDs set in init(), used to seed counts and to look up stock.
    int m_chair = 0, m_desk = 0, m_lamp = 0, m_old = 0;

    int addItem(const QString &name, int inactive = 0)
    {
        // All items share one category and vendor. The description is the name plus " desc", which
        // the grid shows in its description column.
        return int(db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO Item (Name, Description, Category, Vendor, Inactive) VALUES (?, ?, 'Seating', 'Acme', ?)"),
            {name, name + QStringLiteral(" desc"), inactive})));
    }
    void stock(int item, const QString &location, int qty)
    {
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity) VALUES (?, ?, ?)"), {item, location, qty});
    }
    // One scanned count row; rows sharing a CountDate form one count in the dialog's list. Returns
    // the rowid so a test can single out that row later.
    qint64 addCount(const QString &date, int item, const QString &name, int qty)
    {
        return db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO InventoryCountBC (CountDate, ItemID, ItemName, Qty) VALUES (?, ?, ?, ?)"),
                {date, item, name, qty}));
    }
    // Null when the item has no stock row at that location, which is how tests tell a created row
    // from an untouched one.
    QVariant onHand(int item, const QString &location)
    {
        return db::scalar(QStringLiteral("SELECT Quantity FROM ItemLocation WHERE Item = ? AND Location = ?"), {item, location});
    }
    // The condition is spliced into the SQL, so callers pass literal conditions only.
    int countRows(const QString &where = QStringLiteral("1 = 1"))
    {
        return db::scalar(QStringLiteral("SELECT COUNT(*) FROM InventoryCountBC WHERE ") + where).toInt();
    }

    // Inventory > Adjust Inventory.
    frmInventoryAdjustment *open()
    {
        // Opened through the menu command and then found by window name, so the result is null if
        // the command opened nothing.
        m_db->mdi()->runCommand(QStringLiteral("AdjustInventory"));
        return qobject_cast<frmInventoryAdjustment *>(m_db->mdi()->findWindow(QStringLiteral("frmInventoryAdjustment")));
    }
    // The open count dialog (a closed one may wait for deletion a moment longer).
    frmBCInventoryCount *countDialog()
    {
        // Hidden sub-windows are skipped, so a dialog that is closed but not yet deleted counts as
        // gone.
        for (QMdiSubWindow *sub : m_db->mdi()->area()->subWindowList())
            if (auto *d = qobject_cast<frmBCInventoryCount *>(sub->widget()); d && !sub->isHidden())
                return d;
        return nullptr;
    }
    static void chooseLocation(frmInventoryAdjustment *w, const QString &name)
    {
        const int i = w->cmbLocation->findText(name);
        QVERIFY(i >= 0);
        w->cmbLocation->setCurrentIndex(i);
    }
    // Finds the row whose column 0 holds the item name. Grid rows count the heading row, so the
    // first item is row 1.
    static int rowOf(frmInventoryAdjustment *w, const QString &item) { return w->vsfgItems->findRow(item, 0, false); }
    // The user's edit of a cell (what the cell editor commits).
    static bool type(frmInventoryAdjustment *w, int row, int col, const QString &text)
    {
        QAbstractItemModel *m = w->vsfgItems->model();
        return m->setData(m->index(row - w->vsfgItems->fixedRows(), col), text, Qt::EditRole);
    }
    static QString cell(frmInventoryAdjustment *w, const QString &item, int col)
    {
        return w->vsfgItems->textMatrix(rowOf(w, item), col);
    }
    // Opens the dialog, picks the count by its date text and confirms. The form must be enabled
    // again afterwards, since it is disabled while the dialog is open.
    void loadCount(frmInventoryAdjustment *w, const QString &date)
    {
        w->btnLoadBCInventoryCount->click();
        frmBCInventoryCount *d = countDialog();
        QVERIFY(d);
        d->cmbCounts->setCurrentIndex(d->cmbCounts->findText(date));
        d->btnOK->click();
        QVERIFY(w->isEnabled());
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main'), ('Annex')"));
        m_chair = addItem(QStringLiteral("Chair"));
        m_desk = addItem(QStringLiteral("Desk"));
        m_lamp = addItem(QStringLiteral("Lamp"));
        // Inactive, so it gets no grid row and its scanned counts are reported as not found.
        m_old = addItem(QStringLiteral("Old"), 1);
        stock(m_chair, QStringLiteral("Main"), 12);
        stock(m_lamp, QStringLiteral("Main"), 3);
        stock(m_lamp, QStringLiteral("Annex"), 7);
    }
    void cleanup() { m_db.reset(); }

    void locationListsActiveItemsWithOnHand()
    {
        frmInventoryAdjustment *w = open();
        // Only the heading row before a location is chosen.
        QCOMPARE(w->vsfgItems->rows(), 1);
        QCOMPARE(w->cmbLocation->currentIndex(), -1);
        QCOMPARE(w->dtDate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->cmbLocation->count(), 2);

        chooseLocation(w, QStringLiteral("Main"));
        // Heading plus Chair, Desk and Lamp. Desk is listed with 0 on hand even though it has no
        // stock row.
        QCOMPARE(w->vsfgItems->rows(), 4); // the inactive item is not listed
        QCOMPARE(w->vsfgItems->textMatrix(0, 3), QStringLiteral("New Qty On Hand"));
        // Columns in order: name, on hand, adjustment, new on hand, item ID (hidden), description,
        // category, vendor.
        const QStringList chair{QStringLiteral("Chair"), QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("0"),
            QString::number(m_chair), QStringLiteral("Chair desc"), QStringLiteral("Seating"), QStringLiteral("Acme")};
        for (int c = 0; c < 8; ++c)
            QCOMPARE(w->vsfgItems->textMatrix(1, c), chair.at(c));
        QCOMPARE(cell(w, QStringLiteral("Desk"), 1), QStringLiteral("0"));
        QVERIFY(w->vsfgItems->isColHidden(4));
        // Adjustment cells get their own background; this checks the second item row's cell.
        QCOMPARE(w->vsfgItems->cellBackColor(2, 2), QColor(238, 238, 238));

        chooseLocation(w, QStringLiteral("Annex"));
        // Choosing another location reloads on-hand for it: Chair has no stock row at Annex, so it
        // shows 0.
        QCOMPARE(cell(w, QStringLiteral("Chair"), 1), QStringLiteral("0"));
        QCOMPARE(cell(w, QStringLiteral("Lamp"), 1), QStringLiteral("7"));
    }

    void typedAdjustment_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("adjustment");
        QTest::addColumn<QString>("newOnHand");
        // Chair has 12 on hand and the test types 1 first. A whole number, trimmed of blanks and
        // with an optional sign, replaces that 1, so New Qty On Hand becomes 12 plus the typed
        // value. For example, -15 gives -3.
        QTest::newRow("positive") << "5"
                                  << "5"
                                  << "17";
        QTest::newRow("negative") << "-15"
                                  << "-15"
                                  << "-3";
        QTest::newRow("blanks and sign") << " +4 "
                                         << "4"
                                         << "16";
        QTest::newRow("zero") << "0"
                              << "0"
                              << "12";
        // Not whole numbers: the cell becomes 0 and New Qty On Hand keeps what it showed.
        QTest::newRow("text") << "abc"
                              << "0"
                              << "13";
        QTest::newRow("fraction") << "2.5"
                                  << "0"
                                  << "13";
        QTest::newRow("leading number") << "3 boxes"
                                        << "0"
                                        << "13";
        QTest::newRow("thousands") << "1,000"
                                   << "0"
                                   << "13";
        QTest::newRow("empty") << ""
                               << "0"
                               << "13";
        // Larger than an int can hold, so it is treated like any other text.
        QTest::newRow("too large") << "99999999999"
                                   << "0"
                                   << "13";
    }
    void typedAdjustment()
    {
        QFETCH(QString, typed);
        QFETCH(QString, adjustment);
        QFETCH(QString, newOnHand);
        frmInventoryAdjustment *w = open();
        chooseLocation(w, QStringLiteral("Main"));
        const int r = rowOf(w, QStringLiteral("Chair"));
        // Typing 1 first gives 13, so a refused entry (still 13) can be told apart from one that
        // recomputed the total from 12.
        QVERIFY(type(w, r, 2, QStringLiteral("1")));
        QCOMPARE(w->vsfgItems->textMatrix(r, 3), QStringLiteral("13"));
        QVERIFY(type(w, r, 2, typed));
        QCOMPARE(w->vsfgItems->textMatrix(r, 2), adjustment);
        QCOMPARE(w->vsfgItems->textMatrix(r, 3), newOnHand);
    }

    void wheelOverLocationKeepsTypedAdjustments()
    {
        frmInventoryAdjustment *w = open();
        chooseLocation(w, QStringLiteral("Main"));
        const int r = rowOf(w, QStringLiteral("Chair"));
        QVERIFY(type(w, r, 2, QStringLiteral("4")));
        const int chosen = w->cmbLocation->currentIndex();
        const QPointF at(w->cmbLocation->rect().center());
        // The combo must ignore the wheel. Choosing another location reloads the grid, which would
        // drop the typed 4.
        for (int delta : {-120, 120}) {
            QWheelEvent wheel(at, w->cmbLocation->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(w->cmbLocation, &wheel);
        }
        QCOMPARE(w->cmbLocation->currentIndex(), chosen);
        QCOMPARE(w->vsfgItems->textMatrix(r, 2), QStringLiteral("4"));
    }

    void onlyAdjustmentColumnTakesEdits()
    {
        frmInventoryAdjustment *w = open();
        chooseLocation(w, QStringLiteral("Main"));
        // Every shown column except the adjustment refuses a typed value. Column 4 is the hidden
        // ID and is left out.
        for (int c : {0, 1, 3, 5, 6, 7})
            QVERIFY2(!type(w, 1, c, QStringLiteral("9")), qPrintable(QString::number(c)));
        QCOMPARE(w->vsfgItems->textMatrix(1, 1), QStringLiteral("12"));
        // The cell editor cannot be opened on the on-hand column either.
        QVERIFY(!w->vsfgItems->editCell(1, 1));
    }

    void saveAdjustsLogsAndResets()
    {
        // A clerk with the adjustment right; the log stores that login name as AdjBy.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Inventory Adjustment")}, QStringLiteral("clerk"));
        fx::ScriptedMessages msgs;
        frmInventoryAdjustment *w = open();
        w->dtDate->setDate(QDate(2026, 11, 30));
        chooseLocation(w, QStringLiteral("Main"));
        w->txtAdjDesc->setPlainText(QStringLiteral("Year-end count"));
        QVERIFY(type(w, rowOf(w, QStringLiteral("Chair")), 2, QStringLiteral("5")));
        QVERIFY(type(w, rowOf(w, QStringLiteral("Desk")), 2, QStringLiteral("4")));
        // A zero adjustment writes no log row and changes no stock.
        QVERIFY(type(w, rowOf(w, QStringLiteral("Lamp")), 2, QStringLiteral("0")));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());

        QCOMPARE(onHand(m_chair, QStringLiteral("Main")).toInt(), 17);
        QCOMPARE(onHand(m_desk, QStringLiteral("Main")).toInt(), 4); // the row was created
        QCOMPARE(onHand(m_lamp, QStringLiteral("Main")).toInt(), 3);
        QCOMPARE(onHand(m_lamp, QStringLiteral("Annex")).toInt(), 7);
        const auto log = db::rows(QStringLiteral("SELECT EntryDate, Item, Location, AdjQty, AdjAcFor, AdjOrder, Notes, AdjBy "
                                                 "FROM Adjustments ORDER BY ID"));
        // Only Chair and Desk appear, because Lamp's zero left no log row.
        QCOMPARE(int(log.size()), 2);
        const QSqlRecord &first = log.at(0);
        // Dated by the form's date picker, not by the day the save ran.
        QCOMPARE(first.value(0).toString(), QStringLiteral("2026-11-30"));
        QCOMPARE(first.value(1).toString(), QString::number(m_chair));
        QCOMPARE(first.value(2).toString(), QStringLiteral("Main"));
        QCOMPARE(first.value(3).toInt(), 5);
        // The two fields an adjustment does not use stay null.
        QVERIFY(first.value(4).isNull());
        QVERIFY(first.value(5).isNull());
        QCOMPARE(first.value(6).toString(), QStringLiteral("Year-end count"));
        QCOMPARE(first.value(7).toString(), QStringLiteral("clerk"));
        QCOMPARE(log.at(1).value(1).toString(), QString::number(m_desk));
        QCOMPARE(log.at(1).value(3).toInt(), 4);

        // Ready for the next adjustment.
        QCOMPARE(w->dtDate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->cmbLocation->currentIndex(), -1);
        QCOMPARE(w->txtAdjDesc->toPlainText(), QString());
        QCOMPARE(w->vsfgItems->rows(), 1);
        // The window stays open after the save.
        QVERIFY(w->subWindow() && !w->subWindow()->isHidden());
    }

    void saveRefusals_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // The permission check runs before the description check: with no right and no
        // description, only the permission message appears.
        QTest::newRow("no permission comes first") << false << ""
                                                   << "You do not have permission to save this record."
                                                   << "Invalid Permission";
        QTest::newRow("no permission") << false << "Count"
                                       << "You do not have permission to save this record."
                                       << "Invalid Permission";
        QTest::newRow("no description") << true << ""
                                        << "Description is a required fields"
                                        << "Required Fields";
    }
    void saveRefusals()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, description);
        QFETCH(QString, text);
        QFETCH(QString, title);
        fx::loginAs(QStringLiteral("User"), permitted ? QStringList{QStringLiteral("Inventory Adjustment")} : QStringList{});
        fx::ScriptedMessages msgs;
        frmInventoryAdjustment *w = open();
        chooseLocation(w, QStringLiteral("Main"));
        w->txtAdjDesc->setPlainText(description);
        QVERIFY(type(w, 1, 2, QStringLiteral("5")));
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        // Exactly one refusal and nothing stored. The typed adjustment and description stay in
        // place for a retry.
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(onHand(m_chair, QStringLiteral("Main")).toInt(), 12);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Adjustments")).toInt(), 0);
        QCOMPARE(w->vsfgItems->textMatrix(1, 2), QStringLiteral("5"));
        QCOMPARE(w->txtAdjDesc->toPlainText(), description);
    }

    void descriptionHoldsAtMost255()
    {
        frmInventoryAdjustment *w = open();
        w->txtAdjDesc->setPlainText(QString(300, QLatin1Char('x')));
        // The description box cuts pasted or typed text to 255 characters.
        QCOMPARE(w->txtAdjDesc->toPlainText().size(), 255);
    }

    void printsAdjustedRowsAfterTheSave()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        // Records print dialogs and documents instead of printing them.
        PrintCapture capture;
        frmInventoryAdjustment *w = open();
        w->chkPrint->setChecked(true);
        chooseLocation(w, QStringLiteral("Main"));
        w->txtAdjDesc->setPlainText(QStringLiteral("Damaged"));
        QVERIFY(type(w, rowOf(w, QStringLiteral("Lamp")), 2, QStringLiteral("-2")));
        w->btnSave->click();
        QCOMPARE(capture.dialogsShown(), 1);
        QCOMPARE(capture.documents().size(), 1);
        const PrintedDocument &doc = capture.documents().first();
        // The document name joins the form's date and the description with a spaced dash.
        QCOMPARE(doc.name, QStringLiteral("12/13/2026  - Damaged"));
        QCOMPARE(doc.orientation, QPageLayout::Portrait);
        QCOMPARE(doc.lines(),
            (QStringList{QStringLiteral("Item\tQty On Hand\tAdjustment\tNew Qty On Hand\tDescription\tCategory\tVendor"),
                QStringLiteral("Lamp\t3\t-2\t1\tLamp desc\tSeating\tAcme")}));
        QCOMPARE(onHand(m_lamp, QStringLiteral("Main")).toInt(), 1);
        // The print box stays checked for the next save while the grid is cleared.
        QVERIFY(w->chkPrint->isChecked());
        QCOMPARE(w->vsfgItems->rows(), 1);

        // A cancelled print dialog leaves the committed save as it is.
        capture.setAcceptDialogs(false);
        chooseLocation(w, QStringLiteral("Main"));
        w->txtAdjDesc->setPlainText(QStringLiteral("Found"));
        QVERIFY(type(w, rowOf(w, QStringLiteral("Lamp")), 2, QStringLiteral("4")));
        w->btnSave->click();
        // The dialog appeared and nothing was printed, yet the stock had already changed: 1 plus 4
        // gives 5.
        QCOMPARE(capture.dialogsShown(), 2);
        QCOMPARE(capture.documents().size(), 1);
        QCOMPARE(onHand(m_lamp, QStringLiteral("Main")).toInt(), 5);
        QCOMPARE(w->vsfgItems->rows(), 1);
        QVERIFY(msgs.seen().isEmpty());
    }

    void countLoadSetsAdjustmentsToTheCount()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        // One count date with five rows: Chair 9, Lamp counted twice, inactive Old, and an unknown
        // ID. Another day holds one more row.
        const QString date = QStringLiteral("2026-12-01 08:30");
        addCount(date, m_chair, QStringLiteral("Chair"), 9);
        addCount(date, m_lamp, QStringLiteral("Lamp"), 2);
        addCount(date, m_old, QStringLiteral("Old"), 1);
        addCount(date, m_lamp, QStringLiteral("Lamp"), 4); // one item counted in two places
        // No item has this ID, so the load reports it as not found.
        addCount(date, 999, QStringLiteral("Ghost"), 6);
        addCount(QStringLiteral("2026-12-02"), m_chair, QStringLiteral("Chair"), 1);

        frmInventoryAdjustment *w = open();
        chooseLocation(w, QStringLiteral("Main"));
        w->btnLoadBCInventoryCount->click();
        frmBCInventoryCount *d = countDialog();
        QVERIFY(d);
        // The adjustment window is disabled while the dialog is open.
        QVERIFY(!w->isEnabled());
        QCOMPARE(d->cmbCounts->count(), 2);
        QCOMPARE(d->cmbCounts->itemText(0), date);
        // No count is preselected, so the first OK must be refused.
        QCOMPARE(d->cmbCounts->currentIndex(), -1);
        msgs.expect(Answer::OK, QStringLiteral("You must select an Inventory Count."), QStringLiteral("Invalid Selection"));
        d->btnOK->click();
        // The refused OK leaves the same dialog open.
        QCOMPARE(countDialog(), d);

        d->cmbCounts->setCurrentIndex(0);
        // In item name order; the load goes on after each message.
        msgs.expect(Answer::OK, notFound(QStringLiteral("Ghost"), 6), QStringLiteral("Item Inactive"));
        msgs.expect(Answer::OK, notFound(QStringLiteral("Old"), 1), QStringLiteral("Item Inactive"));
        d->btnOK->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(w->isEnabled());
        QVERIFY(w->isBCCountLoaded());

        const int chair = rowOf(w, QStringLiteral("Chair"));
        // Chair has 12 on hand and 9 counted, giving -3, so New Qty On Hand shows the counted 9.
        QCOMPARE(w->vsfgItems->textMatrix(chair, 2), QStringLiteral("-3"));
        QCOMPARE(w->vsfgItems->textMatrix(chair, 3), QStringLiteral("9"));
        // Loaded rows are highlighted across all eight columns, while untouched Desk keeps the
        // default colour.
        for (int c = 0; c < 8; ++c)
            QCOMPARE(w->vsfgItems->cellBackColor(chair, c), QColor(0, 100, 200));
        // 2 + 4 counted against 3 on hand, once.
        QCOMPARE(cell(w, QStringLiteral("Lamp"), 2), QStringLiteral("3"));
        QCOMPARE(cell(w, QStringLiteral("Lamp"), 3), QStringLiteral("6"));
        QCOMPARE(cell(w, QStringLiteral("Desk"), 2), QStringLiteral("0"));
        QCOMPARE(w->vsfgItems->cellBackColor(rowOf(w, QStringLiteral("Desk")), 0), QColor());

        // A second load before saving is refused. Answering Cancel opens no dialog.
        msgs.expect(Answer::Cancel, kTwoCounts, QStringLiteral("Cannot Load More Than One Count"));
        w->btnLoadBCInventoryCount->click();
        // The refusal offers both OK and Cancel.
        QCOMPARE(msgs.seen().last().buttons, Msg::Buttons::OKCancel);
        QVERIFY(!countDialog());

        // A scanner adds to the same count meanwhile: that row is not deleted unapplied.
        const qint64 late = addCount(date, m_desk, QStringLiteral("Desk"), 8);
        w->txtAdjDesc->setPlainText(QStringLiteral("Scanned count"));
        w->btnSave->click();
        // Only the loaded values are saved: Chair to 9 and Lamp to 6. Desk's late row was never
        // loaded, so it still has no stock row.
        QCOMPARE(onHand(m_chair, QStringLiteral("Main")).toInt(), 9);
        QCOMPARE(onHand(m_lamp, QStringLiteral("Main")).toInt(), 6);
        QVERIFY(onHand(m_desk, QStringLiteral("Main")).isNull());
        // The rows the load could not apply (an inactive item, an unknown one) stay too.
        QCOMPARE(countRows(), 4);
        // Seven rows existed: six seeded plus the late one. The save removed the three it applied
        // (Chair and both Lamp rows), leaving four: late Desk, the other day's Chair, Old and
        // Ghost.
        QCOMPARE(countRows(QStringLiteral("rowid = %1").arg(late)), 1);
        QCOMPARE(countRows(QStringLiteral("CountDate = '2026-12-02'")), 1);
        QCOMPARE(countRows(QStringLiteral("ItemName IN ('Old', 'Ghost')")), 2);
        QVERIFY(!w->isBCCountLoaded());

        // The mark is clear: the next count can be loaded, and the item activated meanwhile counts.
        db::exec(QStringLiteral("UPDATE Item SET Inactive = 0 WHERE ID = ?"), {m_old});
        chooseLocation(w, QStringLiteral("Main"));
        // With Old active, only Ghost is still not found.
        msgs.expect(Answer::OK, notFound(QStringLiteral("Ghost"), 6), QStringLiteral("Item Inactive"));
        loadCount(w, date);
        QVERIFY(!msgs.pendingExpectations());
        // Desk's late row loads now: 8 counted against 0 on hand.
        QCOMPARE(cell(w, QStringLiteral("Desk"), 2), QStringLiteral("8"));
        // Old had no stock row, so its new on hand is its count of 1.
        QCOMPARE(cell(w, QStringLiteral("Old"), 3), QStringLiteral("1"));
        w->txtAdjDesc->setPlainText(QStringLiteral("Rest of the count"));
        w->btnSave->click();
        QCOMPARE(onHand(m_old, QStringLiteral("Main")).toInt(), 1);
        // After the second save, only Ghost's row is left of that count.
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName FROM InventoryCountBC WHERE CountDate = ?"), {date}),
            QStringList{"Ghost"});
    }

    void countStaysWhenNotSaved()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        const QString date = QStringLiteral("2026-12-01");
        addCount(date, m_chair, QStringLiteral("Chair"), 9);

        frmInventoryAdjustment *w = open();
        // No location: refused before the dialog opens.
        msgs.expect(Answer::OK, QStringLiteral("You must select a location before loading a BC Inventory Count."),
            QStringLiteral("Select Location"));
        // With no location chosen, the load is refused before the dialog opens.
        w->btnLoadBCInventoryCount->click();
        QVERIFY(!countDialog());
        QVERIFY(w->isEnabled());

        // Cancel loads nothing.
        chooseLocation(w, QStringLiteral("Main"));
        w->btnLoadBCInventoryCount->click();
        QVERIFY(countDialog());
        countDialog()->btnCancel->click();
        QVERIFY(w->isEnabled());
        QVERIFY(!w->isBCCountLoaded());
        QCOMPARE(cell(w, QStringLiteral("Chair"), 2), QStringLiteral("0"));
        QVERIFY(!countDialog());

        // Another location after a load drops the loaded rows and the mark, not the count.
        loadCount(w, date);
        QVERIFY(w->isBCCountLoaded());
        // Changing location drops the loaded adjustments and the loaded mark but keeps the count
        // rows.
        chooseLocation(w, QStringLiteral("Annex"));
        QVERIFY(!w->isBCCountLoaded());
        QCOMPARE(cell(w, QStringLiteral("Chair"), 2), QStringLiteral("0"));
        w->txtAdjDesc->setPlainText(QStringLiteral("Other"));
        QVERIFY(type(w, rowOf(w, QStringLiteral("Lamp")), 2, QStringLiteral("1")));
        w->btnSave->click();
        // Lamp at Annex: 7 plus 1.
        QCOMPARE(onHand(m_lamp, QStringLiteral("Annex")).toInt(), 8);
        // The count row is still there, since no load was saved.
        QCOMPARE(countRows(), 1);

        // Loaded and closed unsaved: still there for a later load.
        chooseLocation(w, QStringLiteral("Main"));
        QVERIFY(!countDialog());
        loadCount(w, date);
        w->btnExit->click();
        // The window may close only after events run, so the check retries until it is gone.
        QTRY_VERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmInventoryAdjustment")));
        QCOMPARE(countRows(), 1);
        w = open();
        // A reopened window starts without the loaded mark, so the same count loads again without
        // the two-count refusal.
        QVERIFY(!w->isBCCountLoaded());
        chooseLocation(w, QStringLiteral("Main"));
        QVERIFY(!countDialog());
        loadCount(w, date);
        // Chair still has 12 at Main, so the count applies exactly as the first time.
        QCOMPARE(cell(w, QStringLiteral("Chair"), 3), QStringLiteral("9"));
        // The only message in the whole test was the missing-location refusal.
        QVERIFY(msgs.seen().size() == 1);
    }

    void failedSaveKeepsEverything()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        const QString date = QStringLiteral("2026-12-01");
        addCount(date, m_chair, QStringLiteral("Chair"), 9);
        frmInventoryAdjustment *w = open();
        chooseLocation(w, QStringLiteral("Main"));
        loadCount(w, date);
        QVERIFY(type(w, rowOf(w, QStringLiteral("Lamp")), 2, QStringLiteral("2")));
        w->txtAdjDesc->setPlainText(QStringLiteral("Count"));
        // The movement log cannot be written: nothing of the save may stay.
        fx::failStatements(QStringLiteral("Adjustments"), QStringLiteral("INSERT"), QStringLiteral("log refused"),
            QStringLiteral("NEW.Item = '%1'").arg(m_lamp));
        // Every message is acknowledged; exactly one, carrying the database's error text, must
        // appear.
        msgs.answerAll(Answer::OK);
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QVERIFY(msgs.seen().first().text.contains(QStringLiteral("log refused")));
        QCOMPARE(onHand(m_chair, QStringLiteral("Main")).toInt(), 12);
        QCOMPARE(onHand(m_lamp, QStringLiteral("Main")).toInt(), 3);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Adjustments")).toInt(), 0);
        QCOMPARE(countRows(), 1);
        // The form keeps the loaded count and its adjustments, so the save can be tried again.
        QVERIFY(w->isBCCountLoaded());
        QCOMPARE(cell(w, QStringLiteral("Chair"), 2), QStringLiteral("-3"));
    }

    void layoutStretchesFrameAndGrid()
    {
        m_db->mdi()->show();
        frmInventoryAdjustment *w = open();
        QMdiSubWindow *sub = w->subWindow();
        QVERIFY(sub);
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
        sub->resize(800, 600);
        // Expected sizes are the sub-window size times 15 less a fixed margin, passed through
        // twips(). So frame and grid grow with the window while the Save button keeps its place.
        QCOMPARE(w->Frame2->width(), twips(800 * 15 - 300));
        QCOMPARE(w->vsfgItems->width(), twips(800 * 15 - 500));
        QCOMPARE(w->Frame2->height(), twips(600 * 15 - 2400));
        QCOMPARE(w->vsfgItems->height(), twips(600 * 15 - 3150));
        QCOMPARE(w->btnSave->geometry(), QRect(twips(4560), twips(1320), twips(1455), twips(375)));
    }
};

QTEST_MAIN(tst_adjustment)
#include "tst_adjustment.moc"
