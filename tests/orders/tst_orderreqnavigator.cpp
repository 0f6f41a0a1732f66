// Requisition Navigator: the search, the lines, and converting or denying a requisition
// while the web application may decide on it too.
#include "Fakes.h"
#include "Fixture.h"

#include "db/Database.h"
#include "orders/frmOrderReqNavigator.h"
#include "platform/Grid.h"
#include "shell/MDI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

using Msg::Answer;

namespace {
// Each text must match the form's message exactly, because ScriptedMessages compares it with what
// the form shows.
const QString kNoneSelected = QStringLiteral("No Requisition selected. Please select a requisition first.");
const QString kCannotConvert = QStringLiteral("Selected Requisition cannot be converted, it is already Denied or Approved.");
const QString kCannotDeny = QStringLiteral("Selected Requisition cannot be denied, it is already Denied or Approved.");
const QString kIncomplete = QStringLiteral("Selected Requisition cannot be converted, it has no lines or lacks its customer, "
                                           "order number, sales type, delivery date or terms.");
} // namespace

// Each test function gets a fresh database. init builds the users, customers, term and four
// requisitions, and cleanup drops them. m_reqs lets the tests find requisitions by their reference
// instead of by ID.
class tst_orderreqnavigator : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // User ID of the sales rep made in init. Only A120 is given it, so the "rep" search row should
    // find that requisition alone.
    int m_rep = 0;
    // A second addReq with a reference already in the hash replaces the earlier ID under that key.
    QHash<QString, qint32> m_reqs; // by reference

    // Every header gets the same total, sales type, terms 'Net 30', delivery 'next week', memo and
    // 'webuser' as entry user. The only things that vary are reference, customer, date, status,
    // line count and rep.
    qint32 addReq(
        const QString &reference, const QString &customer, const QString &date, const QString &status, int lines = 1, int rep = 0)
    {
        // A rep of 0 binds a null Int QVariant, so SalesRep is stored as NULL rather than as 0.
        const qint32 id = qint32(db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO OrderReqs (OrderNumber, Customer, ReqDate, ReqDelDate, Status, Total, SalesType, Terms, "
                           "Memo, SalesRep, EnteredBy) VALUES (?, ?, ?, 'next week', ?, 1500.25, 'Regular', 'Net 30', "
                           "'ring first', ?, 'webuser')"),
            {reference, customer, date, status, rep ? QVariant(rep) : QVariant(QMetaType(QMetaType::Int))})));
        // Lines are numbered 1 to lines, and all of them carry item 77's values. With lines = 0
        // the loop never runs, which gives a requisition with no items.
        for (int l = 1; l <= lines; ++l)
            db::exec(QStringLiteral("INSERT INTO OrderReqItems (ReqID, ItemNumber, Item, ItemName, Description, Quantity, "
                                    "PriceEach, PriceExt, WeightEach, WeightExt, CubesEach, CubesExt) "
                                    "VALUES (?, ?, 77, 'Chair', 'Oak chair', 3, 1250.5, 3751.5, 1234.567, 3703.7, 2.5, 7.5)"),
                {id, l});
        m_reqs.insert(reference, id);
        return id;
    }
    // Runs the ReqNav command through the MDI shell and then looks the window up by object name.
    // qobject_cast yields null if no window of that type is found.
    frmOrderReqNavigator *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("ReqNav"));
        return qobject_cast<frmOrderReqNavigator *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderReqNavigator")));
    }
    // Starts at row 1 because row 0 holds the column headers. A grid with 0 or 1 rows therefore
    // gives an empty list.
    static QStringList column(const Grid *g, int col)
    {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, col);
        return out;
    }
    // findText returns -1 for text that is not listed, and setCurrentIndex(-1) leaves nothing
    // selected. That is how the data rows pass an empty string to leave a filter unset.
    static void choose(QComboBox *list, const QString &text) { list->setCurrentIndex(list->findText(text)); }
    // Reads the stored status from the database, not from the grid. The tests compare the two to
    // prove they agree.
    QString statusOf(const QString &reference) const
    {
        return db::scalar(QStringLiteral("SELECT Status FROM OrderReqs WHERE ID = ?"), {m_reqs.value(reference)}).toString();
    }
    // Finds the row by the requisition's ID rather than by position, so it still works after the
    // grid is sorted or its columns are moved.
    int rowOf(frmOrderReqNavigator *w, const QString &reference) const
    {
        return w->vsfgOrders->findRowByKey(m_reqs.value(reference));
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Runs before every test function, after logging in as Admin. 'Net 30' must exist in Term
    // because every requisition from addReq uses those terms.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
        m_rep = fx::addUser(QStringLiteral("Rita Rep"), QStringLiteral("rita"), QStringLiteral("pw"), QStringLiteral("Sales Rep"));
        // The doubled quote stores O'Brien. Sleepy is inactive so the refusal cases can switch a
        // requisition to an inactive customer.
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0), ('O''Brien', 0), ('Sleepy', 1)"));
        db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays) VALUES ('Net 30', 30)"));
        m_reqs.clear();
        addReq(QStringLiteral("A120"), QStringLiteral("Acme"), QStringLiteral("2026-12-02"), QStringLiteral("Requisition"), 2,
            m_rep);
        // 12B's date carries a time of day. A date range starting on 2026-12-01 must still include
        // it.
        addReq(QStringLiteral("12B"), QStringLiteral("Acme"), QStringLiteral("2026-12-01T09:15:00"), QStringLiteral("Approved"));
        addReq(QStringLiteral("OB-1"), QStringLiteral("O'Brien"), QStringLiteral("2026-12-05"), QStringLiteral("Denied"));
        // 7% has no lines and contains a percent sign, so a "%" search must match it literally
        // rather than as a wildcard.
        addReq(QStringLiteral("7%"), QStringLiteral("O'Brien"), QStringLiteral("2026-12-03"), QStringLiteral("Requisition"), 0);
    }
    void cleanup() { m_db.reset(); }

    // found is the expected order of the reference column after Find, one entry per data row.
    void search_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("from"); // invalid: not ticked
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rep");
        QTest::addColumn<QStringList>("found");
        // With no filters, rows sort by customer and then by date. Acme gives 12B (12-01) and A120
        // (12-02), then O'Brien gives 7% (12-03) and OB-1 (12-05).
        QTest::newRow("none: by customer, then date") << ""
                                                      << "" << QDate() << QDate() << ""
                                                      << "" << QStringList{"12B", "A120", "7%", "OB-1"};
        QTest::newRow("customer and status") << "Acme"
                                             << "Requisition" << QDate() << QDate() << ""
                                             << "" << QStringList{"A120"};
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "" << QDate() << QDate() << ""
                                    << "" << QStringList{"7%", "OB-1"};
        // "12" matches anywhere in the reference: at the start of 12B and in the middle of A120.
        QTest::newRow("contains 12") << ""
                                     << "" << QDate() << QDate() << "12"
                                     << "" << QStringList{"12B", "A120"};
        QTest::newRow("percent only itself") << ""
                                             << "" << QDate() << QDate() << "%"
                                             << "" << QStringList{"7%"};
        // The range is inclusive at both ends. 12B at 09:15 on 12-01 and 7% on 12-03 count, while
        // OB-1 on 12-05 falls outside.
        QTest::newRow("both end days, a time of day included") << ""
                                                               << "" << QDate(2026, 12, 1) << QDate(2026, 12, 3) << ""
                                                               << "" << QStringList{"12B", "A120", "7%"};
        QTest::newRow("rep") << ""
                             << "" << QDate() << QDate() << ""
                             << "Rita Rep" << QStringList{"A120"};
    }
    // Opening the navigator shows an empty grid. Nothing is loaded until Find is clicked.
    void search()
    {
        QFETCH(QString, customer);
        QFETCH(QString, status);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, text);
        QFETCH(QString, rep);
        QFETCH(QStringList, found);
        frmOrderReqNavigator *w = open();
        QCOMPARE(w->vsfgOrders->rows(), 0);
        choose(w->cmbCustomer, customer);
        choose(w->cmbStatus, status);
        choose(w->cmbSalesRep, rep);
        // The date filter is ticked only when a from date is given, and the to date is set
        // together with it.
        w->chkOrderDate->setChecked(from.isValid());
        if (from.isValid()) {
            w->dtStartDate->setDate(from);
            w->dtEndDate->setDate(to);
        }
        w->txtOrderNumber->setText(text);
        w->btnFind->click();
        QCOMPARE(column(w->vsfgOrders, 0), found);
    }

    // Checks the column formats in both grids, the loading of lines when the row changes, and
    // which fields Clear resets.
    void gridsAndClear()
    {
        frmOrderReqNavigator *w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Sales Order Requisition Navigator"));
        QCOMPARE(w->cmbStatus->count(), 3);
        w->btnFind->click();
        Grid *g = w->vsfgOrders;
        QCOMPARE(g->cols(), 11);
        const int row = rowOf(w, QStringLiteral("A120"));
        // Dates show as month/day/year without leading zeros, so 2026-12-02 appears as 12/2/2026.
        // The total of 1500.25 is displayed as currency.
        QCOMPARE(g->textMatrix(row, 2), QStringLiteral("12/2/2026"));
        QCOMPARE(g->textMatrix(row, 3), QStringLiteral("next week"));
        QCOMPARE(g->displayText(row, 5), QStringLiteral("$1,500.25"));
        QCOMPARE(g->textMatrix(row, 9), QString::number(m_reqs.value(QStringLiteral("A120"))));
        QCOMPARE(g->textMatrix(row, 10), QStringLiteral("webuser"));

        // Changing the current row loads that requisition's lines and puts its reference into
        // Frame3's title.
        g->setRow(row);
        Grid *items = w->vsfgItems;
        QCOMPARE(w->Frame3->title(), QStringLiteral("Requisition A120 Line Items"));
        // Three rows means the header row plus A120's two lines.
        QCOMPARE(items->rows(), 3);
        QCOMPARE(items->textMatrix(1, 1), QStringLiteral("77"));
        QCOMPARE(items->textMatrix(1, 2), QStringLiteral("Chair"));
        QCOMPARE(items->displayText(1, 5), QStringLiteral("$1,250.50"));
        QCOMPARE(items->displayText(1, 6), QStringLiteral("$3,751.50"));
        // WeightEach 1234.567 shows rounded to two decimals with a thousands separator and no
        // currency sign. CubesExt 7.5 shows as 7.50.
        QCOMPARE(items->displayText(1, 7), QStringLiteral("1,234.57"));
        QCOMPARE(items->displayText(1, 10), QStringLiteral("7.50"));
        g->setRow(rowOf(w, QStringLiteral("7%")));
        QCOMPARE(items->rows(), 1); // no lines: the header alone

        // These fields are changed before Clear so the checks can prove that Clear keeps the end
        // date but unticks the date filter, clears status and text, empties both grids and resets
        // the title.
        w->dtEndDate->setDate(QDate(2026, 2, 3));
        w->chkOrderDate->setChecked(true);
        choose(w->cmbStatus, QStringLiteral("Denied"));
        w->txtOrderNumber->setText(QStringLiteral("x"));
        w->btnClear->click();
        QCOMPARE(g->rows(), 0);
        QCOMPARE(items->rows(), 0);
        QCOMPARE(w->Frame3->title(), QStringLiteral("Line Items"));
        QCOMPARE(w->dtEndDate->date(), QDate(2026, 2, 3));
        QVERIFY(!w->chkOrderDate->isChecked());
        QCOMPARE(w->cmbStatus->currentIndex(), -1);
        QVERIFY(w->txtOrderNumber->text().isEmpty());
    }

    // Answering No leaves the requisition untouched and hands nothing to order entry. Answering
    // Yes approves it, passes its ID to LoadRequisition and empties the line grid.
    void convertHandsOverAndApproves()
    {
        fx::FakeNeighbours fakes;
        const qint32 id = m_reqs.value(QStringLiteral("A120"));
        QString statusAtHandOver;
        // The hook records the stored status at the moment of hand-over, showing the approval is
        // written before order entry gets the requisition.
        fakes.orderEntry.onLoadRequisition = [&](qint32) { statusAtHandOver = statusOf(QStringLiteral("A120")); };
        frmOrderReqNavigator *w = open();
        w->btnFind->click();
        // Sorting and moving the ID column to the front would catch code that reads a fixed row or
        // visual column instead of the selected requisition's key.
        w->vsfgOrders->sortByCol(1, Qt::DescendingOrder);
        w->vsfgOrders->horizontalHeader()->moveSection(9, 0);
        w->vsfgOrders->setRow(rowOf(w, QStringLiteral("A120")));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::No, QStringLiteral("Are you sure you want to convert the selected Requisition?"),
            QStringLiteral("Convert Requisition Confirmation"));
        w->cmbConvert->click();
        QVERIFY(fakes.orderEntry.calls.isEmpty());
        QCOMPARE(statusOf(QStringLiteral("A120")), QStringLiteral("Requisition"));

        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to convert the selected Requisition?"));
        w->cmbConvert->click();
        // The confirmation question is shown with no icon.
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::None);
        QCOMPARE(fakes.orderEntry.calls, QStringList{QStringLiteral("LoadRequisition(%1)").arg(id)});
        // Taken before the hand-over: no other workstation converts it meanwhile.
        QCOMPARE(statusAtHandOver, QStringLiteral("Approved"));
        QCOMPARE(statusOf(QStringLiteral("A120")), QStringLiteral("Approved"));
        QCOMPARE(w->vsfgOrders->textMatrix(rowOf(w, QStringLiteral("A120")), 4), QStringLiteral("Approved"));
        QCOMPARE(w->vsfgItems->rows(), 0);
    }

    // Two workstations convert the same requisition at once: the second clicks while the first's
    // order entry is still taking it (its questions wait for the user there). One order entry
    // takes it; the other workstation is told, and its order entry is never handed it.
    void convertAtTwoWorkstations()
    {
        fx::FakeNeighbours fakes;
        const qint32 id = m_reqs.value(QStringLiteral("A120"));
        frmOrderReqNavigator *a = open();
        // b uses the same database as a, so a's approval is already stored when b's click runs.
        auto *b = new frmOrderReqNavigator;
        m_db->mdi()->addChild(b);
        for (frmOrderReqNavigator *w : {a, b}) {
            w->btnFind->click();
            w->vsfgOrders->setRow(rowOf(w, QStringLiteral("A120")));
        }
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to convert the selected Requisition?"));
        // Only a's question is scripted. b is refused before any question, because the status is
        // already Approved when its click runs inside a's hand-over.
        msgs.expect(Answer::OK, kCannotConvert, QStringLiteral("Cannot Convert Requisition"));
        bool handedOver = false;
        // std::exchange returns the old flag and sets it, so only the first LoadRequisition makes
        // b click.
        fakes.orderEntry.onLoadRequisition = [&](qint32) {
            if (!std::exchange(handedOver, true))
                b->cmbConvert->click();
        };
        a->cmbConvert->click();
        // Every scripted message was shown, including b's refusal.
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(fakes.orderEntry.calls, QStringList{QStringLiteral("LoadRequisition(%1)").arg(id)});
        QCOMPARE(statusOf(QStringLiteral("A120")), QStringLiteral("Approved"));
        // b's grid shows Approved, so b refreshed the row from the database when it refused.
        QCOMPARE(b->vsfgOrders->textMatrix(rowOf(b, QStringLiteral("A120")), 4), QStringLiteral("Approved"));
    }

    // When order entry does not take the requisition, the approval written before the hand-over
    // does not stay, and the stored status reads Requisition again.
    void convertNotTakenStaysRequisition()
    {
        fx::FakeNeighbours fakes;
        fakes.orderEntry.requisitionLoads = false;
        frmOrderReqNavigator *w = open();
        w->btnFind->click();
        w->vsfgOrders->setRow(rowOf(w, QStringLiteral("A120")));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::Yes);
        w->cmbConvert->click();
        QCOMPARE(fakes.orderEntry.calls.size(), 1);
        QCOMPARE(statusOf(QStringLiteral("A120")), QStringLiteral("Requisition"));
    }

    // Each row clicks one button and expects a single refusal with the row's text and title, with
    // nothing handed to order entry.
    void refusals_data()
    {
        QTest::addColumn<QString>("button");    // "convert" or "deny"
        QTest::addColumn<QString>("reference"); // empty: no row
        // The SQL runs after Find, so the grid still shows the old values. The button must re-read
        // the database to refuse.
        QTest::addColumn<QString>("change");    // SQL run after the search, on the requisition
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("gridStatusAfter");
        QTest::newRow("convert, no row") << "convert"
                                         << ""
                                         << "" << kNoneSelected << "No Requisition Selected"
                                         << "";
        QTest::newRow("deny, no row") << "deny"
                                      << ""
                                      << "" << kNoneSelected << "No Requisition Selected"
                                      << "";
        QTest::newRow("convert approved") << "convert"
                                          << "12B"
                                          << "" << kCannotConvert << "Cannot Convert Requisition"
                                          << "Approved";
        QTest::newRow("deny denied") << "deny"
                                     << "OB-1"
                                     << "" << kCannotDeny << "Cannot Deny Requisition"
                                     << "Denied";
        QTest::newRow("convert, denied on the web since")
            << "convert"
            << "A120"
            << "UPDATE OrderReqs SET Status = 'Denied' WHERE ID = ?" << kCannotConvert << "Cannot Convert Requisition"
            << "Denied";
        // 'requisition' in lower case is refused, so the status comparison is case-sensitive. The
        // grid then shows the stored lower-case value.
        QTest::newRow("deny, lower case on the web since")
            << "deny"
            << "A120"
            << "UPDATE OrderReqs SET Status = 'requisition' WHERE ID = ?" << kCannotDeny << "Cannot Deny Requisition"
            << "requisition";
        // Each of these rows breaks one condition for conversion: no lines, inactive customer,
        // terms missing from Term, NULL delivery date, or an empty reference. Every one of them
        // gives the same incomplete message.
        QTest::newRow("convert without lines") << "convert"
                                               << "7%"
                                               << "" << kIncomplete << "Cannot Convert Requisition"
                                               << "Requisition";
        QTest::newRow("convert, inactive customer")
            << "convert"
            << "A120"
            << "UPDATE OrderReqs SET Customer = 'Sleepy' WHERE ID = ?" << kIncomplete << "Cannot Convert Requisition"
            << "Requisition";
        QTest::newRow("convert, unknown terms")
            << "convert"
            << "A120"
            << "UPDATE OrderReqs SET Terms = 'Net 99' WHERE ID = ?" << kIncomplete << "Cannot Convert Requisition"
            << "Requisition";
        QTest::newRow("convert, no delivery date")
            << "convert"
            << "A120"
            << "UPDATE OrderReqs SET ReqDelDate = NULL WHERE ID = ?" << kIncomplete << "Cannot Convert Requisition"
            << "Requisition";
        QTest::newRow("convert, no reference")
            << "convert"
            << "A120"
            << "UPDATE OrderReqs SET OrderNumber = '' WHERE ID = ?" << kIncomplete << "Cannot Convert Requisition"
            << "Requisition";
    }
    // Besides the message, checks that the grid's status column and the stored status end up equal
    // to gridStatusAfter.
    void refusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, reference);
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, gridStatusAfter);
        fx::FakeNeighbours fakes;
        frmOrderReqNavigator *w = open();
        w->btnFind->click();
        if (!reference.isEmpty())
            w->vsfgOrders->setRow(rowOf(w, reference));
        // The SQL is bound to the chosen requisition's ID. Rows without a reference also have no
        // SQL, so no lookup by an empty key takes place.
        if (!change.isEmpty())
            db::exec(change, {m_reqs.value(reference)});
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, message, title);
        (button == QLatin1String("convert") ? w->cmbConvert : w->btnDeny)->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen().first().icon, Msg::Icon::None);
        QVERIFY(fakes.orderEntry.calls.isEmpty());
        if (!reference.isEmpty()) {
            QCOMPARE(w->vsfgOrders->textMatrix(rowOf(w, reference), 4), gridStatusAfter);
            const QString stored = statusOf(reference);
            QCOMPARE(stored, gridStatusAfter);
        }
    }

    // Uses 7%, which has no lines, so denying needs no lines. No leaves the status as it was, and
    // Yes stores Denied and shows it in the grid.
    void denyAfterQuestion()
    {
        frmOrderReqNavigator *w = open();
        w->btnFind->click();
        w->vsfgOrders->setRow(rowOf(w, QStringLiteral("7%")));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::No, QStringLiteral("Are you sure you want to deny the selected Requisition?"),
            QStringLiteral("Deny Confirmation"));
        w->btnDeny->click();
        QCOMPARE(statusOf(QStringLiteral("7%")), QStringLiteral("Requisition"));
        msgs.expect(Answer::Yes);
        w->btnDeny->click();
        QCOMPARE(statusOf(QStringLiteral("7%")), QStringLiteral("Denied"));
        QCOMPARE(w->vsfgOrders->textMatrix(rowOf(w, QStringLiteral("7%")), 4), QStringLiteral("Denied"));
    }
};

// Creates the application object and runs every private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(tst_orderreqnavigator)
#include "tst_orderreqnavigator.moc"
