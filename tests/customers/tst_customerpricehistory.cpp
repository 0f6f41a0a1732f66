// Retained prices: the Customer Price History window (lists, grid, Add, Delete, edits, Save)
// and the lookup and one-price write that sales order entry calls.
#include "Fixture.h"
#include "platform/core/Format.h"

#include "customers/core/RetainedPrices.h"
#include "customers/frmCustomerPriceHistory.h"
#include "db/Database.h"
#include "platform/Grid.h"
#include "platform/core/Clock.h"
#include "shell/MDI.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

namespace {

// Inserts an Item row and returns the id the database gave it. Price history rows and the grid's
// Item ID column refer to items by that id. opensWithItsLists shows that an item added with
// inactive set to 1 is left out of the window's item list.
qint64 addItem(
    const QString &name, const QVariant &warehouse, const QVariant &fob, int inactive = 0, const QString &description = {})
{
    return db::lastInsertId(db::exec(
        QStringLiteral("INSERT INTO Item (Name, Description, WarehousePrice, FOBPrice, Inactive) VALUES (?, ?, ?, ?, ?)"),
        {name, description, warehouse, fob, inactive}));
}

// Both retain values that reach the window's list, -1 and 1, appear in opensWithItsLists. A
// customer with 0 is left out, and so is an inactive customer even when its retain value is -1.
void addCustomer(const QString &name, int retain, int inactive)
{
    db::exec(QStringLiteral("INSERT INTO Customer (Name, RetainItemPrice, Inactive) VALUES (?, ?, ?)"), {name, retain, inactive});
}

// saveStoresExactlyTheGridRows counts rows that still carry the default Modified stamp. That
// proves Save left rows it did not change alone.
void addPrice(const QString &customer, qint64 item, const QVariant &warehouse, const QVariant &fob,
    const QString &modified = QStringLiteral("2026-01-05 14:30:00"))
{
    db::exec(QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice, Modified) "
                            "VALUES (?, ?, ?, ?, ?)"),
        {customer, item, warehouse, fob, modified});
}

// A null QVariant typed as double binds as SQL NULL in a price column. It models a row with a
// price at only one level. Such a row shows an empty cell in the grid and makes lookup return no
// price for that level.
const QVariant kNull = QVariant(QMetaType(QMetaType::Double));

// The stored rows of a customer: item, warehouse price, FOB price ("-" for empty), by item.
QStringList storedRows(const QString &customer)
{
    QStringList out;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ItemID, WarehousePrice, FOBPrice FROM CustomerPriceHistory "
                                                       "WHERE Customer = ? ORDER BY ItemID"),
             {customer})) {
        // NULL prints as "-" so a missing price cannot be mistaken for a stored zero. Other values
        // use QVariant's string form, so 1234.5 stays "1234.5" and 9.0 prints as "9".
        auto cell = [&](int i) { return r.value(i).isNull() ? QStringLiteral("-") : r.value(i).toString(); };
        out << cell(0) + QLatin1Char('/') + cell(1) + QLatin1Char('/') + cell(2);
    }
    return out;
}

} // namespace

// init builds a fresh TestDb for each test and cleanup drops it, so rows added in one test never
// reach the next. The item ids are held in members because the database assigns them.
class tst_customerpricehistory : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Filled by init; m_old is the inactive item.
    qint64 m_chair = 0, m_desk = 0, m_lamp = 0, m_old = 0;

    // Opens the window through the shell command, as a user would. It then finds the window by
    // object name. The result is null when no such window exists, which opensWithItsLists checks.
    frmCustomerPriceHistory *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("CustomerPriceHistory"));
        return qobject_cast<frmCustomerPriceHistory *>(m_db->mdi()->findWindow(QStringLiteral("frmCustomerPriceHistory")));
    }

    // The lookup failure message is the missing text itself. The window reacts to the index
    // change: choosing a customer fills the grid, as the tests that follow each call show.
    void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }

    // With shown false the raw cell value is returned, for example "1100.25". With shown true the
    // formatted text is returned, for example "$1,100.25".
    QStringList row(Grid *g, int r, bool shown = false)
    {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << (shown ? g->displayText(r, c) : g->textMatrix(r, c));
        return cells;
    }

    // Types into the cell as a user does and presses Enter.
    void editCell(Grid *g, int r, int c, const QString &text)
    {
        // editCell returns false for read-only columns, which editRules uses to check columns 0,
        // 1, 2, 5, 6 and 7.
        QVERIFY(g->editCell(r, c));
        QLineEdit *editor = nullptr;
        // The grid's cell editor is found as the visible QLineEdit among the grid's children. This
        // is why editRules and saveStoresExactlyTheGridRows show the MDI window first.
        for (QLineEdit *e : g->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        // Selecting all makes the typed text replace the old value instead of being appended to
        // it.
        editor->selectAll();
        // keyClicks with an empty string would type nothing, so Delete on the selection is what
        // empties the cell.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The edit commits in response to Return. Any message box it raises is answered by a
        // ScriptedMessages object, so the loop waits until editing has ended.
        QTRY_VERIFY(!g->isEditing());
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        // The Item Entry permission lets Save write; saveRefusals logs in again without it to see
        // the refusal.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Item Entry")}, QStringLiteral("clerk"));
        // Chair is the only item with a description. Desk's Edge carries an apostrophe in its
        // name. Old Stool is inactive, so it can hold a stored price but never appears in the item
        // list.
        m_chair = addItem(QStringLiteral("Chair"), 10.5, 8, 0, QStringLiteral("Oak chair"));
        m_desk = addItem(QStringLiteral("Desk's Edge"), 1234.5, 900);
        m_lamp = addItem(QStringLiteral("Lamp"), 20, 15);
        m_old = addItem(QStringLiteral("Old Stool"), 5, 4, 1);
        // The four customers cover the retain and inactive cases; only Acme and Beta reach the
        // customer list.
        addCustomer(QStringLiteral("Acme"), -1, 0);
        addCustomer(QStringLiteral("Beta"), 1, 0);
        addCustomer(QStringLiteral("Plain"), 0, 0);
        addCustomer(QStringLiteral("Gone"), -1, 1);
    }
    void cleanup() { m_db.reset(); }

    void opensWithItsLists()
    {
        // Until a customer is chosen the grid has no rows and no columns. Both lists are
        // read-only, so only listed names can be picked.
        frmCustomerPriceHistory *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Customer Price History"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        QCOMPARE(w->subWindow()->size(), QSize(8490 / 15, 6585 / 15));
        QVERIFY(!(w->subWindow()->windowFlags() & Qt::WindowMaximizeButtonHint));
        QStringList customers, items;
        for (int i = 0; i < w->cmbCustomer->count(); ++i)
            customers << w->cmbCustomer->itemText(i);
        for (int i = 0; i < w->cmbItem->count(); ++i)
            items << w->cmbItem->itemText(i);
        QCOMPARE(customers, QStringList({QStringLiteral("Acme"), QStringLiteral("Beta")}));
        QCOMPARE(items, QStringList({QStringLiteral("Chair"), QStringLiteral("Desk's Edge"), QStringLiteral("Lamp")}));
        QCOMPARE(w->cmbCustomer->currentIndex(), -1);
        QVERIFY(!w->cmbCustomer->isEditable());
        QVERIFY(!w->cmbItem->isEditable());
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->vsfgItems->cols(), 0);
    }

    void customerWithoutRowsShowsTheHeaderOnly()
    {
        frmCustomerPriceHistory *w = open();
        // A customer with no stored rows still gets the 8-column header row.
        choose(w->cmbCustomer, QStringLiteral("Beta"));
        QCOMPARE(w->vsfgItems->rows(), 1);
        QCOMPARE(row(w->vsfgItems, 0),
            QStringList({QStringLiteral("Item ID"), QStringLiteral("Name"), QStringLiteral("Description"),
                QStringLiteral("Cust. FOB Price"), QStringLiteral("Cust. Fact. Price"), QStringLiteral("FOB Price"),
                QStringLiteral("Fact. Price"), QStringLiteral("Last Modified")}));
    }

    void loadsTheRowsByItemName()
    {
        // Acme's rows reach the grid ordered by item name. The orphan row with item 999 has no
        // name, so it sorts first. Desk's Edge, Lamp and Old Stool follow, and Beta's row is never
        // loaded.
        addPrice(QStringLiteral("Acme"), m_lamp, 18, 14);
        addPrice(QStringLiteral("Acme"), m_old, 4.5, kNull); // inactive item, one price only
        addPrice(QStringLiteral("Acme"), 999, 7, 6);         // its item deleted since
        addPrice(QStringLiteral("Acme"), m_desk, 1100.25, 850);
        addPrice(QStringLiteral("Beta"), m_chair, 1, 1);
        frmCustomerPriceHistory *w = open();
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        Grid *g = w->vsfgItems;
        // Row 1 shows that column 3 holds the stored WarehousePrice (7) and column 4 the FOBPrice
        // (6). The item's own prices in columns 5 and 6 stay blank because item 999 no longer
        // exists.
        QCOMPARE(g->rows(), 5);
        QCOMPARE(row(g, 1), QStringList({QStringLiteral("999"), {}, {}, QStringLiteral("7"), QStringLiteral("6"), {}, {},
                                QStringLiteral("1/5/2026 2:30:00 PM")}));
        QCOMPARE(row(g, 2, true), QStringList({QString::number(m_desk), QStringLiteral("Desk's Edge"), {},
                                      QStringLiteral("$1,100.25"), QStringLiteral("$850.00"), QStringLiteral("$1,234.50"),
                                      QStringLiteral("$900.00"), QStringLiteral("1/5/2026 2:30:00 PM")}));
        QCOMPARE(g->textMatrix(3, 1), QStringLiteral("Lamp"));
        QCOMPARE(row(g, 4), QStringList({QString::number(m_old), QStringLiteral("Old Stool"), {}, QStringLiteral("4.5"), {},
                                QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("1/5/2026 2:30:00 PM")}));
        for (int c = 0; c < 8; ++c)
            QCOMPARE(g->colAlignment(c) & Qt::AlignHCenter, Qt::AlignHCenter);
        // The customer price columns 3 and 4 get the gray back color whether filled or empty,
        // while the item price columns do not.
        QCOMPARE(g->cellBackColor(1, 3), QColor(238, 238, 238));
        QCOMPARE(g->cellBackColor(4, 4), QColor(238, 238, 238));
        QVERIFY(g->cellBackColor(1, 5) != QColor(238, 238, 238));
    }

    void addRefusesAnItemTheGridHolds()
    {
        addPrice(QStringLiteral("Acme"), m_desk, 1, 2);
        frmCustomerPriceHistory *w = open();
        // Every message box the window shows in this test goes through msgs, so an unexpected one
        // is caught.
        fx::ScriptedMessages msgs;
        // Nothing chosen: nothing happens.
        choose(w->cmbItem, QStringLiteral("Lamp"));
        // Add with no customer chosen does nothing, even with an item chosen. With a customer
        // chosen and no item, it also adds no row and shows no message.
        w->btnAdd->click();
        QCOMPARE(w->vsfgItems->rows(), 0);
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        w->cmbItem->setCurrentIndex(-1);
        w->btnAdd->click();
        QCOMPARE(w->vsfgItems->rows(), 2);
        QVERIFY(msgs.seen().isEmpty());

        choose(w->cmbItem, QStringLiteral("Desk's Edge"));
        // Adding an item the grid already holds shows this message, adds no row, and keeps the
        // item choice.
        msgs.expect(Answer::OK, QStringLiteral("Item already exists in grid, please modify existing entry."),
            QStringLiteral("Item Already Exists"));
        w->btnAdd->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(w->vsfgItems->rows(), 2);
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Desk's Edge"));

        // A new row starts with the item's own prices; nothing is written.
        choose(w->cmbItem, QStringLiteral("Chair"));
        w->btnAdd->click();
        QCOMPARE(w->vsfgItems->rows(), 3);
        // The new row is appended after the loaded rows, not sorted in. Its customer prices start
        // as copies of the item's own prices, 10.5 and 8. Last Modified takes the day Clock
        // reports as today, the item choice is cleared, and the database still holds only the one
        // row.
        QCOMPARE(row(w->vsfgItems, 2).mid(0, 7),
            QStringList({QString::number(m_chair), QStringLiteral("Chair"), QStringLiteral("Oak chair"), QStringLiteral("10.5"),
                QStringLiteral("8"), QStringLiteral("10.5"), QStringLiteral("8")}));
        QVERIFY(w->vsfgItems->textMatrix(2, 7).startsWith(QStringLiteral("12/13/2026")));
        QCOMPARE(w->vsfgItems->cellBackColor(2, 4), QColor(238, 238, 238));
        QCOMPARE(w->cmbItem->currentIndex(), -1);
        QCOMPARE(storedRows(QStringLiteral("Acme")).size(), 1);
    }

    void editRules_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("message");
        // The out-of-range message names the Cust. Fact. Price column, so the rows that expect it
        // all edit column 4.
        const QString tooLarge = QStringLiteral("Cust. Fact. Price must be an amount from -999,999,999.99 to 999,999,999.99.");
        QTest::newRow("a price") << 3 << "12.75"
                                 << "12.75"
                                 << "";
        // The price a cell shows is the one Save stores: four decimals, as the money type keeps.
        QTest::newRow("five decimals") << 3 << "12.34567"
                                       << "12.3457"
                                       << "";
        // Formatted input, as the cell displays it, is accepted and stored raw, so "$1,234.50"
        // becomes 1234.5.
        QTest::newRow("as shown") << 4 << "$1,234.50"
                                  << "1234.5"
                                  << "";
        // Values past the range, whether huge or 14 digits, leave 0 in the cell along with the
        // message. Text that is not a number, or an emptied cell, also leaves 0 but shows no
        // message.
        QTest::newRow("1e308") << 4 << "1e308"
                               << "0" << tooLarge;
        QTest::newRow("14 digits") << 4 << "99999999999999"
                                   << "0" << tooLarge;
        QTest::newRow("not a number") << 4 << "abc"
                                      << "0"
                                      << "";
        QTest::newRow("emptied") << 3 << ""
                                 << "0"
                                 << "";
    }
    void editRules()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(QString, message);
        addPrice(QStringLiteral("Acme"), m_lamp, 18, 14);
        // The window must be exposed so the cell editor becomes visible for editCell to find.
        m_db->mdi()->show();
        frmCustomerPriceHistory *w = open();
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        fx::ScriptedMessages msgs;
        // Every message is answered with OK so the edit can finish; the texts are compared
        // afterwards.
        msgs.answerAll(Msg::Answer::OK);
        editCell(w->vsfgItems, 1, col, typed);
        QCOMPARE(w->vsfgItems->textMatrix(1, col), cell);
        QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        for (int c : {0, 1, 2, 5, 6, 7})
            QVERIFY(!w->vsfgItems->editCell(1, c));
        // Editing only changes the grid; the stored row keeps 18 and 14 until Save.
        QCOMPARE(storedRows(QStringLiteral("Acme")), QStringList({QStringLiteral("%1/18/14").arg(m_lamp)}));
    }

    void deleteAsksAndWritesNothing()
    {
        addPrice(QStringLiteral("Acme"), m_lamp, 18, 14);
        addPrice(QStringLiteral("Acme"), m_chair, 9, 7);
        frmCustomerPriceHistory *w = open();
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        fx::ScriptedMessages msgs;
        // With no grid row selected, Delete only reports it.
        w->vsfgItems->setRow(-1);
        msgs.expect(Answer::OK, QStringLiteral("No Item selected."), QStringLiteral("No Row Selected"));
        w->btnDelete->click();
        w->vsfgItems->setRow(2);
        // Answering No keeps the row. The Yes that follows removes grid row 2, which is Lamp,
        // since Chair sorts first.
        msgs.expect(Answer::No, QStringLiteral("Are you sure you want to delete the selected Item?"),
            QStringLiteral("Delete Confirmation"));
        w->btnDelete->click();
        QCOMPARE(w->vsfgItems->rows(), 3);
        msgs.expect(Answer::Yes);
        w->btnDelete->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(w->vsfgItems->rows(), 2);
        QCOMPARE(w->vsfgItems->textMatrix(1, 1), QStringLiteral("Chair"));
        // The database keeps both rows until Save.
        QCOMPARE(storedRows(QStringLiteral("Acme")).size(), 2); // until Save
        // Save then stores the remaining row only: the row keys follow the deletion.
        w->btnSave->click();
        QCOMPARE(storedRows(QStringLiteral("Acme")), QStringList({QStringLiteral("%1/9/7").arg(m_chair)}));
    }

    void saveRefusals_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<bool>("removeRows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("no permission") << false << false << "You do not have permission to save this record."
                                       << "Invalid Permission";
        // With every row deleted, the grid holds only its header when Save is pressed.
        QTest::newRow("every row removed") << true << true << "Customr Name and one or more items are required."
                                           << "Required Fields";
    }
    void saveRefusals()
    {
        QFETCH(bool, permitted);
        QFETCH(bool, removeRows);
        QFETCH(QString, text);
        QFETCH(QString, title);
        addPrice(QStringLiteral("Acme"), m_lamp, 18, 14);
        // Logging in again as a user with no permissions leaves the window open but refuses Save.
        if (!permitted)
            fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("guest"));
        frmCustomerPriceHistory *w = open();
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        fx::ScriptedMessages msgs;
        if (removeRows) {
            w->vsfgItems->setRow(1);
            msgs.expect(Answer::Yes);
            w->btnDelete->click();
        }
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // A refused Save writes nothing and keeps the chosen customer and the grid as they were,
        // including a deletion made before it.
        QCOMPARE(storedRows(QStringLiteral("Acme")), QStringList({QStringLiteral("%1/18/14").arg(m_lamp)}));
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Acme"));
        QCOMPARE(w->vsfgItems->rows(), removeRows ? 1 : 2);
    }

    void saveStoresExactlyTheGridRows()
    {
        addPrice(QStringLiteral("Acme"), m_lamp, 18, 14);
        addPrice(QStringLiteral("Acme"), 999, 7, 6);         // its item deleted since
        addPrice(QStringLiteral("Acme"), m_old, 4.5, kNull); // one price only
        addPrice(QStringLiteral("Beta"), m_lamp, 1, 1);
        // Shown so the edit below can find its visible editor.
        m_db->mdi()->show();
        frmCustomerPriceHistory *w = open();
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        choose(w->cmbItem, QStringLiteral("Desk's Edge"));
        // Desk's Edge is appended as grid row 4, behind the orphan row, Lamp and Old Stool.
        w->btnAdd->click();
        QCOMPARE(w->vsfgItems->textMatrix(2, 1), QStringLiteral("Lamp")); // after the orphan row
        editCell(w->vsfgItems, 2, 3, QStringLiteral("19.99"));
        // Moving Clock's today forward before Save lets the Modified counts tell rewritten rows
        // from untouched ones. Resetting it afterwards keeps the following checks on the usual
        // day.
        Clock::setToday(QDate(2026, 12, 20));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        Clock::setToday(QDate(2026, 12, 13));
        QVERIFY(msgs.seen().isEmpty());
        // The stored rows are ordered by ItemID here. Desk's Edge is new, Lamp carries its edit,
        // the orphan row and the NULL FOB price are kept, and Beta is not touched.
        QCOMPARE(storedRows(QStringLiteral("Acme")),
            QStringList({QStringLiteral("%1/1234.5/900").arg(m_desk), QStringLiteral("%1/19.99/14").arg(m_lamp),
                QStringLiteral("%1/4.5/-").arg(m_old), QStringLiteral("999/7/6")}));
        QCOMPARE(storedRows(QStringLiteral("Beta")), QStringList({QStringLiteral("%1/1/1").arg(m_lamp)}));
        // Only the rows added or changed are written; the others keep when they were set.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerPriceHistory WHERE Customer = 'Acme' "
                                           "AND Modified >= '2026-12-20' AND Modified < '2026-12-21'"))
                     .toInt(),
            2);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM CustomerPriceHistory WHERE Customer = 'Acme' "
                                           "AND Modified = '2026-01-05 14:30:00'"))
                     .toInt(),
            2);
        // The window is cleared; choosing the customer again shows the rows by item name.
        QCOMPARE(w->cmbCustomer->currentIndex(), -1);
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->vsfgItems->cols(), 0);
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        QStringList order;
        for (int r = 1; r < w->vsfgItems->rows(); ++r)
            order << w->vsfgItems->textMatrix(r, 0);
        // Reloading sorts by item name again, so the orphan row comes first and Desk's Edge is no
        // longer last.
        QCOMPARE(order,
            QStringList({QStringLiteral("999"), QString::number(m_desk), QString::number(m_lamp), QString::number(m_old)}));
    }

    void anotherCustomerDropsUnsavedRows()
    {
        frmCustomerPriceHistory *w = open();
        // Lamp is added to the grid but not saved.
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        choose(w->cmbItem, QStringLiteral("Lamp"));
        w->btnAdd->click();
        choose(w->cmbCustomer, QStringLiteral("Beta"));
        // Switching customers reloads from the database, so Acme comes back with only its header
        // and the added row is lost.
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        QCOMPARE(w->vsfgItems->rows(), 1);
        QVERIFY(storedRows(QStringLiteral("Acme")).isEmpty());
    }

    // ---- what order entry calls ---------------------------------------------------------------

    void lookup_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<QVariant>("warehouse");
        QTest::addColumn<QVariant>("fob");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("expected"); // empty: no retained price
        // Only the exact text Regular selects the warehouse price; lowercase regular and any other
        // sales type take the FOB price.
        QTest::newRow("Regular takes the warehouse price") << "Regular" << QVariant(12.5) << QVariant(9.0) << true << "12.5";
        QTest::newRow("Container takes the FOB price") << "Container" << QVariant(12.5) << QVariant(9.0) << true << "9";
        QTest::newRow("another type takes the FOB price") << "Showroom" << QVariant(12.5) << QVariant(9.25) << true << "9.25";
        QTest::newRow("only exactly Regular") << "regular" << QVariant(12.5) << QVariant(9.0) << true << "9";
        // A NULL at the chosen level yields no price, even when the other level holds one.
        QTest::newRow("Regular, no price at that level") << "Regular" << kNull << QVariant(9.0) << true << "";
        QTest::newRow("Container, no price at that level") << "Container" << QVariant(12.5) << kNull << true << "";
        QTest::newRow("no row") << "Regular" << QVariant() << QVariant() << false << "";
    }
    void lookup()
    {
        QFETCH(QString, salesType);
        QFETCH(QVariant, warehouse);
        QFETCH(QVariant, fob);
        QFETCH(bool, hasRow);
        QFETCH(QString, expected);
        // The Beta row is always present, so a case with no Acme row proves another customer's
        // price is never returned.
        if (hasRow)
            addPrice(QStringLiteral("Acme"), m_lamp, warehouse, fob);
        addPrice(QStringLiteral("Beta"), m_lamp, 1, 1);
        // The customer is passed as ACME, yet Acme's row is still found. toPlainText prints 9.0 as
        // "9", which is why the expected values are written that way.
        const std::optional<Money> price = RetainedPrices::lookup(QStringLiteral("ACME"), qint32(m_lamp), salesType);
        QCOMPARE(price ? price->toPlainText() : QString(), expected);
    }

    void storePrice_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("stored");
        // With no row yet, a new one is inserted holding 42.5 at the sales type's level and NULL
        // at the other. With a row already there, only that level is replaced and the other price
        // is kept, for example 12 stays when Showroom writes the FOB price.
        QTest::newRow("Regular, row added") << "Regular" << false << "42.5/-";
        QTest::newRow("Container, row added") << "Container" << false << "-/42.5";
        QTest::newRow("Regular, row kept") << "Regular" << true << "42.5/9";
        QTest::newRow("another type, row kept") << "Showroom" << true << "12/42.5";
    }
    void storePrice()
    {
        QFETCH(QString, salesType);
        QFETCH(bool, hasRow);
        QFETCH(QString, stored);
        if (hasRow)
            addPrice(QStringLiteral("Acme"), m_lamp, 12, 9, QStringLiteral("2020-01-01 00:00:00"));
        // Money::fromText gives the value to store.
        RetainedPrices::storePrice(QStringLiteral("Acme"), qint32(m_lamp), salesType, Money::fromText(QStringLiteral("42.5")));
        QCOMPARE(storedRows(QStringLiteral("Acme")), QStringList({QStringLiteral("%1/").arg(m_lamp) + stored}));
        // Modified takes the day Clock reports as today, whether the row was inserted or updated.
        QCOMPARE(fromIsoDateTime(db::scalar(QStringLiteral("SELECT Modified FROM CustomerPriceHistory"))).date(),
            QDate(2026, 12, 13));
        // The level without a price leaves the item's own price standing.
        const QString other = salesType == QLatin1String("Regular") ? QStringLiteral("Container") : QStringLiteral("Regular");
        // A newly inserted row has NULL at the other level, so lookup finds nothing there. A kept
        // row still offers its old price.
        QCOMPARE(RetainedPrices::lookup(QStringLiteral("Acme"), qint32(m_lamp), other).has_value(), hasRow);
    }
};

// Builds the application object and runs every private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(tst_customerpricehistory)
#include "tst_customerpricehistory.moc"
