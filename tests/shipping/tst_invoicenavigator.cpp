// Invoice Navigator as a user works it: the menu's permission, the search, an invoice's
// payments, Delete Payment and Print Invoice.
#include "Fakes.h"
#include "Fixture.h"
#include "SalesData.h"
#include "ShippingData.h"

#include "db/Database.h"
#include "platform/Grid.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "shell/MDI.h"
#include "shipping/frmInvoiceNavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

namespace {
// Stores an invoice whose columns can be traced back from the total: freight is always 5 and
// discount 2, so the subtotal is total - 5; the due date is 30 days after the invoice date; the
// shipment is id + 100; the memo holds a tab. For invoice 17 with total 105 this gives subtotal
// 100, due 12/31/2026 and shipment 117.
void addInvoice(qint64 id, const QString &customer, const QDate &date, double total, double tax = 0, qint64 order = 0)
{
    db::exec(QStringLiteral("INSERT INTO Invoice (ID, Customer, InvoiceDate, DueDate, Subtotal, Freight, Miscellaneous, Discount, "
                            "Tax, Total, TermName, Shipment, OrderID, MemoField) "
                            "VALUES (?, ?, ?, ?, ?, 5, 0, 2, ?, ?, 'Net 30', ?, ?, 'Call\tfirst')"),
        {id, customer, isoDate(date), isoDate(date.addDays(30)), total - 5, tax, total, id + 100, order});
}
// Every payment is stored for customer Acme, entered 2026-12-05 by clerk as check 1001, so only
// the invoice, amount and adjustment differ between rows.
void addPayment(qint64 id, qint64 invoice, double amount, double adjustment)
{
    db::exec(
        QStringLiteral("INSERT INTO Payments (ID, Invoice, Customer, EntryDate, Amount, Adjustment, Method, CheckNum, EnteredBy) "
                       "VALUES (?, ?, 'Acme', '2026-12-05', ?, ?, 'Check', '1001', 'clerk')"),
        {id, invoice, amount, adjustment});
}
} // namespace

// Each test slot gets a new database and new fakes from init() and loses them in cleanup(), so no
// test sees rows or report calls left by another.
class tst_invoicenavigator : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Records the report calls the form makes, so printing can be checked as text without a real
    // report.
    std::unique_ptr<fx::FakeNeighbours> m_fakes;

    // Opens the form through the same menu command a user runs, then looks it up by window name.
    // The result is null when the command refused to open the window, which is how a permission
    // refusal is detected.
    frmInvoiceNavigator *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("InvoiceNavigator"));
        return qobject_cast<frmInvoiceNavigator *>(m_db->mdi()->findWindow(QStringLiteral("frmInvoiceNavigator")));
    }
    // Starts at row 1 because row 0 is the header, so an empty list means the grid holds only its
    // header or nothing.
    static QStringList column(const Grid *g, int col)
    {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, col);
        return out;
    }
    // A text not in the list makes findText return -1, and setting index -1 leaves the box with no
    // choice; the criteria rows use an empty text to mean no criterion.
    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }
    // Finds an invoice's row by its number in column 0, so tests stay right however the search
    // sorts the rows.
    static int rowOf(const Grid *g, qint64 invoice) { return g->findRow(QString::number(invoice), 0, false); }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Four invoices for three customers on four successive days, with two payments on 17 (ids 40
    // and 31, inserted in that order) and one on 9; Admin is logged in so that every test can open
    // the form unless it logs in again.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        shipping::addBasics();
        fx::loginAs(QStringLiteral("Admin"));
        addInvoice(17, QStringLiteral("Zed's"), QDate(2026, 12, 1), 105, 7);
        addInvoice(5, QStringLiteral("Acme"), QDate(2026, 12, 2), 50);
        addInvoice(9, QStringLiteral("Acme"), QDate(2026, 12, 3), 60);
        addInvoice(3, QStringLiteral("Gone"), QDate(2026, 12, 4), 70);
        addPayment(40, 17, 50, 2.1);
        addPayment(31, 17, 10, 0);
        addPayment(50, 9, 60, 0);
    }
    void cleanup()
    {
        m_fakes.reset();
        m_db.reset();
    }

    // The menu item stays enabled without the permission; the refusal only comes as a message when
    // the window is opened.
    void menuAsksThePermission()
    {
        fx::loginAs(QStringLiteral("Clerk"), {}, QStringLiteral("clerk"));
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("InvoiceNavigator"))->isEnabled());
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QString::fromLatin1(AppState::kRefuseScreen), QStringLiteral("Invalid Permission"));
        QVERIFY(!open());
        QVERIFY(!msgs.pendingExpectations());

        fx::loginAs(QStringLiteral("Clerk"), {QStringLiteral("Invoice Navigator")}, QStringLiteral("clerk2"));
        frmInvoiceNavigator *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Invoice Navigator"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        QCOMPARE(w->subWindow()->width(), twips(9000));
        // Three customers have invoices: Zed's, Acme and Gone.
        QCOMPARE(w->cmbCustomer->count(), 3);
        QCOMPARE(w->cmbInvoice->count(), 4);
        // The invoice list is in numeric order, 3 to 17; in text order "17" would come before "3".
        QCOMPARE(w->cmbInvoice->itemText(0), QStringLiteral("3"));
        QCOMPARE(w->cmbInvoice->itemText(3), QStringLiteral("17"));
        QCOMPARE(w->dtStartDate->date(), Clock::today());
        // Both grids stay empty, header included, until the first search.
        QCOMPARE(w->vsfgInvoices->rows(), 0);
        QCOMPARE(w->vsfgPayments->rows(), 0);
    }

    // With no criteria every invoice is found, sorted by customer: Acme's 5 and 9, then Gone's 3,
    // then Zed's 17, which is not the order of ids or of dates.
    void findWithoutCriteria()
    {
        frmInvoiceNavigator *w = open();
        w->btnFind->click();
        const Grid *g = w->vsfgInvoices;
        QCOMPARE(g->cols(), 14);
        QCOMPARE(g->textMatrix(0, 13), QStringLiteral("Memo"));
        QCOMPARE(column(g, 0), (QStringList{"5", "9", "3", "17"}));
        const int r = rowOf(g, 17);
        QCOMPARE(g->displayText(r, 2), QStringLiteral("12/01/2026"));
        // The due date is the invoice date plus 30 days, as addInvoice stores it.
        QCOMPARE(g->displayText(r, 3), QStringLiteral("12/31/2026"));
        // Subtotal 100 is the total 105 less freight 5.
        QCOMPARE(g->displayText(r, 4), QStringLiteral("$100.00"));
        QCOMPARE(g->displayText(r, 7), QStringLiteral("$2.00"));
        // The stored 7 % tax in the money format of its neighbours.
        QCOMPARE(g->displayText(r, 8), QStringLiteral("$7.00"));
        QCOMPARE(g->displayText(r, 9), QStringLiteral("$105.00"));
        QCOMPARE(g->textMatrix(r, 10), QStringLiteral("Net 30"));
        // Shipment 117 is 17 + 100; the order column holds 0 because addInvoice's order defaulted.
        QCOMPARE(g->textMatrix(r, 11), QStringLiteral("117"));
        QCOMPARE(g->textMatrix(r, 12), QStringLiteral("0"));
        // The tab stored in the memo is shown as a space so the text stays on one line.
        QCOMPARE(g->textMatrix(r, 13), QStringLiteral("Call first"));
    }

    // Cells as stored: dates read as dates (a time of day or the M/d/yyyy form too, anything
    // else empty), amounts and percentages as numbers, free texts on one line.
    void storedValuesAsCells_data()
    {
        QTest::addColumn<QVariantList>("stored"); // InvoiceDate, DueDate, Subtotal, Discount, Shipment, Memo, Customer
        QTest::addColumn<QStringList>("cells");
        // A null variant of string type is bound as SQL NULL, not as an empty text.
        const QVariant null(QMetaType(QMetaType::QString));
        QTest::newRow("as saved") << QVariantList{"2026-12-05", "2027-01-04", 1234.5, 2, 7, "Call first", "Acme"}
                                  << QStringList{"2026-12-05", "2027-01-04", "1234.5", "2", "7", "Call first", "Acme"};
        QTest::newRow("time of day, M/d/yyyy") << QVariantList{"2026-12-05T10:30:00", "1/4/2027", 0.1, 2.5, 0, "", "Café Ünal"}
                                               << QStringList{"2026-12-05", "2027-01-04", "0.1", "2.5", "0", "", "Café Ünal"};
        // 2026-02-30 is no real date and so is shown empty; the amount is cut to four decimals;
        // the tab and the CR and LF each become one space, giving two spaces between b and c.
        QTest::newRow("not dates") << QVariantList{"soon", "2026-02-30", 1234.56789, -1.25, 12, "a\tb\r\nc", "O'Brien"}
                                   << QStringList{"", "", "1234.5679", "-1.25", "12", "a b  c", "O'Brien"};
        QTest::newRow("empty") << QVariantList{null, "", null, null, null, null, null} << QStringList{"", "", "", "", "", "", ""};
        // A number stored as text is read as a number (12.50 shows as 12.5); a text that is not a
        // number leaves the cell empty.
        QTest::newRow("texts in number columns") << QVariantList{"2026-12-05", "2026-12-06", "12.50", "abc", "x12", "m", "Acme"}
                                                 << QStringList{"2026-12-05", "2026-12-06", "12.5", "", "", "m", "Acme"};
    }
    // Clearing the table first makes invoice 8 the only result, so row 1 is its row.
    void storedValuesAsCells()
    {
        QFETCH(QVariantList, stored);
        QFETCH(QStringList, cells);
        db::exec(QStringLiteral("DELETE FROM Invoice"));
        try {
            db::exec(QStringLiteral("INSERT INTO Invoice (ID, InvoiceDate, DueDate, Subtotal, Discount, Shipment, MemoField, "
                                    "Customer) VALUES (8, ?, ?, ?, ?, ?, ?, ?)"),
                stored);
        } catch (const db::Error &) {
            // Only a server database may refuse these values; on SQLite the insert must succeed,
            // so an error there is rethrown and fails the test.
            if (!fx::onServer())
                throw;
            QSKIP("The server's typed columns refuse this value (SQLite keeps it as another program wrote it).");
        }
        frmInvoiceNavigator *w = open();
        w->btnFind->click();
        const Grid *g = w->vsfgInvoices;
        QCOMPARE(g->rows(), 2);
        QStringList shown;
        // The columns are read in the same order as the stored values: invoice date, due date,
        // subtotal, discount, shipment, memo, customer.
        for (const int col : {2, 3, 4, 7, 11, 13, 1})
            shown << g->textMatrix(1, col);
        QCOMPARE(shown, cells);
        QCOMPARE(g->textMatrix(1, 0), QStringLiteral("8"));
        // The grid also keeps the invoice id as the row's key, apart from the text in column 0.
        QCOMPARE(g->rowKey(1), qint64(8));
    }

    // An empty customer or invoice text chooses nothing, so that criterion is not applied.
    void criteria_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("invoices");
        const QDate d;
        QTest::newRow("customer with an apostrophe") << "Zed's"
                                                     << "" << false << d << d << QStringList{"17"};
        QTest::newRow("inactive customer") << "Gone"
                                           << "" << false << d << d << QStringList{"3"};
        QTest::newRow("number") << ""
                                << "9" << false << d << d << QStringList{"9"};
        // Customer and number must both match, so Acme with Zed's invoice 17 finds nothing.
        QTest::newRow("another customer's number") << "Acme"
                                                   << "17" << false << d << d << QStringList{};
        // Both the start day and the end day are included: 12/2 to 12/3 finds 5 and 9.
        QTest::newRow("both days included") << ""
                                            << "" << true << QDate(2026, 12, 2) << QDate(2026, 12, 3) << QStringList{"5", "9"};
        QTest::newRow("start after end") << ""
                                         << "" << true << QDate(2026, 12, 3) << QDate(2026, 12, 2) << QStringList{};
    }
    void criteria()
    {
        QFETCH(QString, customer);
        QFETCH(QString, invoice);
        QFETCH(bool, dated);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, invoices);
        frmInvoiceNavigator *w = open();
        choose(w->cmbCustomer, customer);
        choose(w->cmbInvoice, invoice);
        w->chkDate->setChecked(dated);
        // Without a date in the row the edits are set to today, which the unchecked box must
        // ignore.
        w->dtStartDate->setDate(from.isValid() ? from : Clock::today());
        w->dtEndDate->setDate(to.isValid() ? to : Clock::today());
        w->btnFind->click();
        QCOMPARE(column(w->vsfgInvoices, 0), invoices);
        // A search with no matches still has its header row, so rows() is 1, not the 0 seen before
        // any search.
        QCOMPARE(w->vsfgInvoices->rows(), invoices.size() + 1);
    }

    // Choosing an invoice row loads its payments into the lower grid and names the invoice in the
    // frame's title.
    void paymentsOfTheCurrentInvoice()
    {
        frmInvoiceNavigator *w = open();
        w->btnFind->click();
        Grid *g = w->vsfgInvoices;
        g->setRow(rowOf(g, 17));
        QCOMPARE(w->Frame3->title(), QStringLiteral("Invoice 17 Payments"));
        const Grid *p = w->vsfgPayments;
        QCOMPARE(p->textMatrix(0, 6), QStringLiteral("Entered By"));
        // Payments are listed by id, 31 before 40, although 40 was stored first.
        QCOMPARE(column(p, 0), (QStringList{"31", "40"}));
        QCOMPARE(p->displayText(2, 1), QStringLiteral("12/05/2026"));
        QCOMPARE(p->displayText(2, 2), QStringLiteral("$50.00"));
        // The 2.1 adjustment is shown with two decimals as money.
        QCOMPARE(p->displayText(2, 3), QStringLiteral("$2.10"));
        QCOMPARE(p->textMatrix(2, 4), QStringLiteral("Check"));
        QCOMPARE(p->textMatrix(2, 5), QStringLiteral("1001"));
        QCOMPARE(p->textMatrix(2, 6), QStringLiteral("clerk"));
        // Another cell of the same row shows the same payments; a new search empties them.
        g->setCol(4);
        QCOMPARE(column(p, 0), (QStringList{"31", "40"}));
        // A new search empties the payments but leaves the frame's title naming the last invoice.
        w->btnFind->click();
        QCOMPARE(p->rows(), 0);
        QCOMPARE(w->Frame3->title(), QStringLiteral("Invoice 17 Payments"));
    }

    void printInvoiceOfTheChosenRow()
    {
        frmInvoiceNavigator *w = open();
        w->btnFind->click();
        Grid *g = w->vsfgInvoices;
        // Sorting by total descending puts 17 (total 105) in row 1.
        g->sortByCol(9, Qt::DescendingOrder); // by total: 17 first
        // Moving the invoice column to another visual place must not change which invoice gets
        // printed.
        g->horizontalHeader()->moveSection(0, 5);
        g->setRow(1);
        w->btnPrintInvoice->click();
        QCOMPARE(m_fakes->reports.calls, QStringList{"PrintInvoice(17, Preview, 1)"});
        QCOMPARE(w->Frame3->title(), QStringLiteral("Invoice 17 Payments"));
    }

    // The permission is checked before the selection; in the second row no search has run, so no
    // invoice row exists.
    void printInvoiceRefusals_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("permission") << false << QString::fromLatin1(AppState::kRefuseRunReport) << "Invalid Permission";
        QTest::newRow("no row") << true << "You must select an Invoice."
                                << "Invalid Selection";
    }
    void printInvoiceRefusals()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QStringList permissions{QStringLiteral("Invoice Navigator")};
        if (permitted)
            permissions << QStringLiteral("Invoice Report");
        fx::loginAs(QStringLiteral("Clerk"), permissions, QStringLiteral("clerk"));
        frmInvoiceNavigator *w = open();
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        w->btnPrintInvoice->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(m_fakes->reports.calls.isEmpty());
    }

    // The first row shows that the permission is checked before the selection: without it the
    // refusal is the same whether or not a payment row is chosen.
    void deletePaymentRefusals_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<bool>("rowChosen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("permission before the selection")
            << false << false << QString::fromLatin1(AppState::kRefuseSave) << "Invalid Permission";
        QTest::newRow("permission with a row")
            << false << true << QString::fromLatin1(AppState::kRefuseSave) << "Invalid Permission";
        QTest::newRow("no payment row") << true << false << "No payment selected."
                                        << "No Payment Selected";
    }
    void deletePaymentRefusals()
    {
        QFETCH(bool, permitted);
        QFETCH(bool, rowChosen);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QStringList permissions{QStringLiteral("Invoice Navigator")};
        if (permitted)
            permissions << QStringLiteral("Delete Payments");
        fx::loginAs(QStringLiteral("Clerk"), permissions, QStringLiteral("clerk"));
        frmInvoiceNavigator *w = open();
        w->btnFind->click();
        w->vsfgInvoices->setRow(rowOf(w->vsfgInvoices, 17));
        if (rowChosen)
            w->vsfgPayments->setRow(1);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        w->btnDeletePayment->click();
        QVERIFY(!msgs.pendingExpectations());
        // The three payments stored by init() are all still there.
        QCOMPARE(shipping::count(QStringLiteral("Payments")), 3);
    }

    // Deleting a payment of a paid order recomputes the order's status from what is left, while a
    // void order keeps its status.
    void deletePayment_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("onlyPayment");
        QTest::addColumn<QString>("after");
        QTest::newRow("paid order, a payment left") << "Paid" << false << "Partially Paid";
        QTest::newRow("paid order, its only payment") << "Paid" << true << "Fully Shipped";
        QTest::newRow("void order") << "Void" << false << "Void";
    }
    void deletePayment()
    {
        QFETCH(QString, status);
        QFETCH(bool, onlyPayment);
        QFETCH(QString, after);
        // A fully shipped order: the deletion recomputes its status, a void one stays void.
        const qint64 order = sales::addOrder(60, status);
        sales::addLine(order, 1, 1);
        sales::addShipmentLine(sales::addShipment(order), order, 1, 1);
        db::exec(QStringLiteral("UPDATE Invoice SET OrderID = ? WHERE ID = 17"), {order});
        if (onlyPayment)
            db::exec(QStringLiteral("UPDATE Payments SET Invoice = 9 WHERE ID = 31"));
        frmInvoiceNavigator *w = open();
        w->btnFind->click();
        w->vsfgInvoices->setRow(rowOf(w->vsfgInvoices, 17));
        w->vsfgPayments->setRow(onlyPayment ? 1 : 2);
        const QStringList left = onlyPayment ? QStringList() : QStringList{"31"};

        fx::ScriptedMessages msgs;
        // Answering No leaves the payment, the grid and the order's status as they were.
        msgs.expect(
            Answer::No, QStringLiteral("Are you sure you want to delete payment ID 40?"), QStringLiteral("Delete Confirmation"));
        w->btnDeletePayment->click();
        QCOMPARE(shipping::count(QStringLiteral("Payments")), 3);
        QCOMPARE(column(w->vsfgPayments, 0), left + QStringList{"40"});
        QCOMPARE(sales::statusOf(order), status);

        // Answering Yes removes payment 40 only: the three payments become two, the grid is
        // reloaded without it and the order gets its new status.
        msgs.expect(
            Answer::Yes, QStringLiteral("Are you sure you want to delete payment ID 40?"), QStringLiteral("Delete Confirmation"));
        w->btnDeletePayment->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(shipping::count(QStringLiteral("Payments"), QStringLiteral("ID = 40")), 0);
        QCOMPARE(shipping::count(QStringLiteral("Payments")), 2);
        QCOMPARE(column(w->vsfgPayments, 0), left);
        QCOMPARE(sales::statusOf(order), after);
    }

    // The date box is checked and unchecked again before the search, so the search runs by
    // customer and number alone and finds invoice 9.
    void clear()
    {
        frmInvoiceNavigator *w = open();
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        choose(w->cmbInvoice, QStringLiteral("9"));
        w->chkDate->setChecked(true);
        w->dtStartDate->setDate(QDate(2026, 1, 1));
        w->chkDate->setChecked(false);
        w->btnFind->click();
        w->vsfgInvoices->setRow(1);
        w->chkDate->setChecked(true);
        // Clear resets the criteria and empties both grids, but it keeps the invoice list and the
        // frame's title naming the last invoice chosen.
        w->btnClear->click();
        QCOMPARE(w->cmbCustomer->currentIndex(), -1);
        QCOMPARE(w->cmbInvoice->currentIndex(), -1);
        QVERIFY(!w->chkDate->isChecked());
        QCOMPARE(w->dtStartDate->date(), Clock::today());
        QCOMPARE(w->vsfgInvoices->rows(), 0);
        QCOMPARE(w->vsfgPayments->rows(), 0);
        QCOMPARE(w->Frame3->title(), QStringLiteral("Invoice 9 Payments"));
        QCOMPARE(w->cmbInvoice->count(), 4);
    }

    void resizePlacesTheDeleteButton()
    {
        frmInvoiceNavigator *w = open();
        // The MDI area is sized and shown so the subwindow can be laid out; processEvents lets the
        // resize reach the form before its geometry is read.
        m_db->mdi()->resize(1200, 900);
        m_db->mdi()->show();
        w->subWindow()->resize(twips(9000), twips(9000));
        QCoreApplication::processEvents();
        // The payments frame grows with the window and takes the same height as Frame2.
        QVERIFY(w->Frame3->height() > twips(2295));
        QCOMPARE(w->Frame3->height(), w->Frame2->height());
        // The payments grid is 750 twips shorter than its frame, with the frame's pixel height
        // times 15 taken as its height in twips; a 300-pixel frame gives 4500 - 750 = 3750 twips.
        QCOMPARE(w->vsfgPayments->height(), twips(w->Frame3->height() * 15 - 750));
        // 1600 twips from the frame's right for the button's 1455; a wider button (for its
        // caption in this font) keeps the same right edge.
        QCOMPARE(w->btnDeletePayment->geometry().right() + 1, twips(w->Frame3->width() * 15 - 1600) + twips(1455));
        // The button sits 450 twips above the frame's bottom.
        QCOMPARE(w->btnDeletePayment->y(), twips(w->Frame3->height() * 15 - 450));
    }
};

// Makes a main that runs each private slot in turn, with init() before it and cleanup() after it.
QTEST_MAIN(tst_invoicenavigator)
#include "tst_invoicenavigator.moc"
