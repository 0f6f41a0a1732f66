// Sales Order Navigator as a user works it: the search and its grids, the commands on the
// chosen orders and the Print Selection window.
#include "Fakes.h"
#include "Fixture.h"
#include "SalesData.h"

#include "customers/core/Customers.h"
#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "orders/frmOrderEntry.h"
#include "orders/frmOrderNavigator.h"
#include "orders/frmOrderPrint.h"
#include "platform/ChildForm.h"
#include "platform/Grid.h"
#include "platform/core/AppState.h"
#include "shell/MDI.h"
#include "shell/core/DbMaintenance.h"
#include "shipping/core/Receivables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using Msg::Answer;

// The tests drive the navigator through its widgets and buttons against a fresh database built in
// init; m_db owns that database and gives the MDI shell, and resetting it in cleanup drops both.
class tst_ordernavigator : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // User numbers returned by fx::addUser in init; the search and print criteria identify reps by
    // these numbers.
    int m_rep1 = 0, m_rep2 = 0;
    // Order IDs differ from one database to the next, so tests look orders up here by the
    // reference given to addOrder; init clears it before adding the six orders.
    QHash<QString, qint32> m_orders; // by reference

    void addCustomer(const QString &name, const QString &zone, const QString &state, int inactive = 0)
    {
        // inactive is 1 only for the third customer added in init.
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Zone, ShipState, Inactive) VALUES (?, ?, ?, ?)"),
            {name, zone, state, inactive});
    }
    qint32 addOrder(const QString &reference, const QString &customer, const QString &status, const QString &date, int rep,
        const QString &location)
    {
        // A rep of 0 is bound as a typed null integer, so two orders have no rep at all; every
        // order shares the same total, ship date, ship-to columns and date added, only the
        // arguments differ.
        const qint32 id = qint32(db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO Orders (OrderNumber, Customer, Status, OrderDate, SalesRep, Location, Total, ShipDate, "
                           "RequestedDeliveryDate, ProductCategory, ShipTo, ShipToAddress1, ShipToAddress2, ShipToCity, "
                           "ShipToState, ShipToZip, ShipToPhone, ShipToFax, DateAdded) "
                           "VALUES (?, ?, ?, ?, ?, ?, 1234.5, 'soon', 'Friday', 'Chairs', 'Dock 4', '1 Main St', '', "
                           "'Springfield', 'IL', '62701', '(555) 111-2222', '(555) 111-3333', '2026-12-10')"),
            {reference, customer, status, date, rep ? QVariant(rep) : QVariant(QMetaType(QMetaType::Int)), location})));
        m_orders.insert(reference, id);
        return id;
    }

    frmOrderNavigator *open()
    {
        // open returns null when no navigator window is found, as the qobject_cast of a null
        // pointer is null too.
        m_db->mdi()->runCommand(QStringLiteral("OrderNavigator"));
        return qobject_cast<frmOrderNavigator *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderNavigator")));
    }
    static QStringList column(const Grid *g, int col)
    {
        QStringList out;
        // Row 0 is the header, so the list holds the data rows only, in the order the grid shows
        // them.
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, col);
        return out;
    }
    // When no item has the text, findText gives -1 and setCurrentIndex(-1) leaves the box with no
    // choice; the search rows use this to pass an empty criterion.
    static void choose(QComboBox *list, const QString &text) { list->setCurrentIndex(list->findText(text)); }
    static void tick(frmOrderNavigator *w, const QStringList &statuses)
    {
        // Every status is set, ticked or unticked, so the result never depends on what an earlier
        // step left ticked; an empty list unticks all.
        for (int i = 0; i < w->cmbStatus->count(); ++i)
            w->cmbStatus->item(i)->setCheckState(statuses.contains(w->cmbStatus->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    int rowOf(frmOrderNavigator *w, const QString &reference) const
    {
        // Grid rows are keyed by order ID, as storedValuesAsCells checks, so this finds an order's
        // row whatever the sort.
        return w->vsfgOrders->findRowByKey(m_orders.value(reference));
    }
    static void click(Grid *g, int row, Qt::KeyboardModifiers modifiers = {})
    {
        // The click goes through the viewport at the centre of the row's first cell so the grid's
        // own mouse handling sets the selection; an empty rect means the row is not shown, and the
        // QVERIFY then fails the test and returns from this helper only.
        const QRect rect = g->visualRect(g->modelIndexAt(row, 0));
        QVERIFY(!rect.isEmpty());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    static void doubleClick(Grid *g, int row)
    {
        const QRect rect = g->visualRect(g->modelIndexAt(row, 0));
        QVERIFY(!rect.isEmpty());
        // The single click first makes the row current, as a user's double-click does, before the
        // double-click event arrives.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Every cell, width and row key of a grid.
    static QStringList snapshot(const Grid *g)
    {
        // Column widths come first, then each row as its key followed by its cells joined with
        // '|', so two snapshots differ whenever the layout, the row order, a key or any cell
        // differs.
        QStringList out;
        for (int c = 0; c < g->cols(); ++c)
            out << QString::number(g->colWidth(c));
        for (int r = 0; r < g->rows(); ++r) {
            QStringList cells{QString::number(g->rowKey(r))};
            for (int c = 0; c < g->cols(); ++c)
                cells << g->textMatrix(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // A write as a save makes it: stamped with the next change number.
    static void saved(const QString &sql, QVariantList binds)
    {
        // The change number is prepended to the binds, so every statement given here must have
        // ChangeNumber as its first placeholder; taking the number and the write happen inside one
        // transaction.
        db::Transaction tx;
        binds.prepend(db::nextChangeNumber());
        db::exec(sql, binds);
        tx.commit();
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
        m_rep1 = fx::addUser(
            QStringLiteral("Rita Rep"), QStringLiteral("rita"), QStringLiteral("pw"), QStringLiteral("Sales Rep"));
        // The second rep is added inactive, yet the navigator's rep list still shows both.
        m_rep2 = fx::addUser(
            QStringLiteral("Sam Gone"), QStringLiteral("sam"), QStringLiteral("pw"), QStringLiteral("Sales Rep"), {}, true);
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main'), ('Back')"));
        db::exec(QStringLiteral("INSERT INTO Zone (Name) VALUES ('North'), ('South')"));
        db::exec(QStringLiteral("INSERT INTO State (State) VALUES ('CA'), ('NY')"));
        addCustomer(QStringLiteral("Acme"), QStringLiteral("North"), QStringLiteral("CA"));
        addCustomer(QStringLiteral("O'Brien"), QStringLiteral("South"), QStringLiteral("NY"));
        addCustomer(QStringLiteral("Zed Co"), QStringLiteral("North"), QStringLiteral("NY"), 1);
        // The six orders cover every status plus an empty one, a date with a time of day,
        // references holding the LIKE wildcards % and _, a customer name with an apostrophe, two
        // orders without a rep and two orders of the inactive customer.
        m_orders.clear();
        addOrder(QStringLiteral("A120"), QStringLiteral("Acme"), QStringLiteral("Open"), QStringLiteral("2026-12-01"), m_rep1,
            QStringLiteral("Main"));
        addOrder(QStringLiteral("12B"), QStringLiteral("Acme"), QStringLiteral("Partially Shipped"), QStringLiteral("2026-12-02"),
            m_rep2, QStringLiteral("Back"));
        addOrder(QStringLiteral("C-1"), QStringLiteral("O'Brien"), QStringLiteral("Closed"), QStringLiteral("2026-12-03"), m_rep1,
            QStringLiteral("Main"));
        addOrder(QStringLiteral("50%"), QStringLiteral("O'Brien"), QStringLiteral("Fully Shipped"),
            QStringLiteral("2026-12-05T10:30:00"), m_rep2, QStringLiteral("Main"));
        addOrder(
            QStringLiteral("X_1"), QStringLiteral("Zed Co"), QString(), QStringLiteral("2026-11-30"), 0, QStringLiteral("Back"));
        addOrder(QStringLiteral("ZZ"), QStringLiteral("Zed Co"), QStringLiteral("Void"), QStringLiteral("2026-12-05"), 0,
            QStringLiteral("Main"));
        // CopyingOrder is static and outlives each window; resetting it here keeps a copy begun in
        // one test from reaching the next.
        frmOrderEntry::CopyingOrder = false;
    }
    void cleanup() { m_db.reset(); }

    void openingShowsEmptyCriteriaAndGrids()
    {
        // The static OrderNavigatorOpen tracks whether a navigator window exists; it must read
        // false before the window opens and again after Exit.
        QVERIFY(!frmOrderNavigator::OrderNavigatorOpen);
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("OrderNavigator"))->isEnabled());
        frmOrderNavigator *w = open();
        QVERIFY(w);
        QVERIFY(frmOrderNavigator::OrderNavigatorOpen);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sales Order Navigator"));
        QCOMPARE(w->vsfgOrders->rows(), 0);
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->cmbCustomer->count(), 3); // inactive ones too
        QCOMPARE(w->cmbSalesRep->count(), 2); // inactive reps too
        QCOMPARE(w->cmbStatus->count(), 6);
        QCOMPARE(w->cmbStatus->item(5)->text(), QStringLiteral("Void"));
        QCOMPARE(w->dtStartDate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->Frame3->title(), QStringLiteral("Line Items"));

        // The menu command again keeps what the window shows.
        w->txtOrderNumber->setText(QStringLiteral("A1"));
        w->btnFind->click();
        // Running the command with the window open keeps the same window: the typed text stays and
        // the grid still holds the header and A120, the one reference containing "A1".
        m_db->mdi()->runCommand(QStringLiteral("OrderNavigator"));
        QCOMPARE(w->txtOrderNumber->text(), QStringLiteral("A1"));
        QCOMPARE(w->vsfgOrders->rows(), 2);

        w->btnExit->click();
        QVERIFY(!frmOrderNavigator::OrderNavigatorOpen);
    }

    // Order entry's closing searches again with the criteria as they stand, also before any Find.
    void closingOrderEntryRefreshesTheGrids()
    {
        frmOrderNavigator *w = open();
        m_db->mdi()->runCommand(QStringLiteral("OrderEntry"));
        ChildForm *entry = m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry"));
        QVERIFY(entry);
        entry->closeForm();
        // Seven rows are the header and all six orders, since the criteria are still empty.
        QCOMPARE(w->vsfgOrders->rows(), 7);

        // The text is changed without a Find; the search made on closing order entry uses it and
        // finds 12B and A120.
        w->txtOrderNumber->setText(QStringLiteral("12"));
        w->vsfgOrders->setRow(1);
        // Row 1 is 12B, which has no lines, so its line grid holds only the header.
        QCOMPARE(w->vsfgItems->rows(), 1);
        m_db->mdi()->runCommand(QStringLiteral("OrderEntry"));
        m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry"))->closeForm();
        QCOMPARE(column(w->vsfgOrders, 0), (QStringList{"12B", "A120"}));
        // That search also empties the line grid.
        QCOMPARE(w->vsfgItems->rows(), 0);

        // Once the navigator has closed, nothing opens it again.
        w->closeForm();
        m_db->mdi()->runCommand(QStringLiteral("OrderEntry"));
        m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry"))->closeForm();
        // QTRY_VERIFY polls, so the window may finish closing after the call returns.
        QTRY_VERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmOrderNavigator")));
    }

    // Cells as stored: dates as short dates when they read as dates (a time of day or the
    // M/d/yyyy form too), else as typed; amounts as numbers; free texts on one line.
    void storedValuesAsCells_data()
    {
        QTest::addColumn<QVariantList>("stored"); // OrderDate, Total, ShipToAddress2, ShipToCity, DateAdded, Customer
        QTest::addColumn<QStringList>("cells");   // Order Date, Total, Ship To, Date Added, Customer, Zone
        // A null of QString type, bound for every column except Customer in the empty row.
        const QVariant null(QMetaType(QMetaType::QString));
        QTest::newRow("as saved") << QVariantList{"2026-12-05", 1234.5, "", "Springfield", "2026-12-10", "Acme"}
                                  << QStringList{"12/5/2026", "1234.5", "Dock 4, 1 Main St, Springfield, IL 62701", "12/10/2026",
                                         "Acme", "North"};
        // The customer named in this row has no Customer record, so its zone cell is empty; the
        // zone shown comes from the customer's record.
        QTest::newRow("time of day, M/d/yyyy")
            << QVariantList{"2026-12-05T10:30:00", 0.125, "Suite 2", "Zürich", "1/4/2027", "Café Ünal"}
            << QStringList{"12/5/2026", "0.125", "Dock 4, 1 Main St, Suite 2, Zürich, IL 62701", "1/4/2027", "Café Ünal", ""};
        // Each of \r and \n becomes one space, so "Back\r\ndoor" shows two spaces between the
        // words; the impossible date is shown as typed.
        QTest::newRow("free texts") << QVariantList{"soon\tish", -3, "Back\r\ndoor", "Spring\tfield", "2026-02-30", "Acme"}
                                    << QStringList{"soon ish", "-3", "Dock 4, 1 Main St, Back  door, Spring field, IL 62701",
                                           "2026-02-30", "Acme", "North"};
        // Only ShipToAddress2 is dropped from the Ship To text when empty; an empty city keeps its
        // place and leaves ", ," behind, and the state and zip still follow.
        QTest::newRow("empty") << QVariantList{null, null, null, null, null, "Acme"}
                               << QStringList{"", "", "Dock 4, 1 Main St, , IL 62701", "", "Acme", "North"};
    }
    void storedValuesAsCells()
    {
        QFETCH(QVariantList, stored);
        QFETCH(QStringList, cells);
        // Removing the fixture's orders leaves the inserted one as the only data row.
        db::exec(QStringLiteral("DELETE FROM Orders"));
        qint32 id = 0;
        try {
            id = qint32(db::insert(QStringLiteral("Orders"),
                QStringLiteral("INSERT INTO Orders (OrderNumber, Status, OrderDate, Total, ShipTo, ShipToAddress1, "
                               "ShipToAddress2, ShipToCity, ShipToState, ShipToZip, DateAdded, Customer) "
                               "VALUES ('Q1', 'Open', ?, ?, 'Dock 4', '1 Main St', ?, ?, 'IL', '62701', ?, ?)"),
                stored));
        } catch (const db::Error &) {
            // Only the server refuses such values; on SQLite an error is a real failure and is
            // rethrown.
            if (!fx::onServer())
                throw;
            QSKIP("The server's typed columns refuse this value (SQLite keeps it as another program wrote it).");
        }
        frmOrderNavigator *w = open();
        w->btnFind->click();
        const Grid *g = w->vsfgOrders;
        QCOMPARE(g->rows(), 2);
        QStringList shown;
        for (const int col : {2, 7, 9, 12, 1, 8})
            shown << g->textMatrix(1, col);
        QCOMPARE(shown, cells);
        // Column 13 shows the ID and the row key holds the same number.
        QCOMPARE(g->textMatrix(1, 13), QString::number(id));
        QCOMPARE(g->rowKey(1), qint64(id));
    }

    // Order entry's closing may keep the rows of the orders nobody wrote since the last search;
    // the grid is then the one a Find gives, whatever was written in between.
    void searchAfterOrderEntryIsTheFullSearch_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("byStatus"); // Open, Partially Shipped and Void ticked
        QTest::addColumn<bool>("withPaid");
        QTest::addColumn<int>("read"); // orders read whole by the search after order entry; -1 all
        // With nothing written since the search, the search after order entry reads no order
        // whole.
        QTest::newRow("nothing") << "nothing" << false << false << 0;
        QTest::newRow("reference and status changed") << "changed" << false << false << 1;
        QTest::newRow("added") << "added" << false << false << 1;
        QTest::newRow("voided") << "voided" << false << false << 1;
        QTest::newRow("voided, by status") << "voided" << true << false << 1;
        // 12B, closed, no longer matches the ticked statuses and leaves the grid without being
        // read.
        QTest::newRow("no longer matching") << "closed" << true << false << 0;
        QTest::newRow("now matching") << "reopened" << true << false << 1;
        // The deletion carries no new change number, yet the row still vanishes and nothing needs
        // reading.
        QTest::newRow("deleted") << "deleted" << false << false << 0;
        // Three orders are read: A120 changed, B7 added and C-1 voided, while ZZ is deleted.
        QTest::newRow("changed, added, voided, deleted") << "all" << true << false << 3;
        QTest::newRow("voided in DB maintenance") << "maintenance void" << true << false << 1;
        QTest::newRow("payment received") << "payment received" << false << false << 1;
        // A customer renamed, a customer's zone changed, or a payment while Show Paid is ticked,
        // makes the search read every data row again.
        QTest::newRow("customer renamed") << "renamed" << false << false << -1;
        QTest::newRow("customer's zone") << "zone" << false << false << -1;
        QTest::newRow("payment, with paid") << "payment" << false << true << -1;
    }
    void searchAfterOrderEntryIsTheFullSearch()
    {
        QFETCH(QString, change);
        QFETCH(bool, byStatus);
        QFETCH(bool, withPaid);
        QFETCH(int, read);
        const qint32 a120 = m_orders.value(QStringLiteral("A120")), c1 = m_orders.value(QStringLiteral("C-1"));
        const qint32 b12 = m_orders.value(QStringLiteral("12B")), zz = m_orders.value(QStringLiteral("ZZ"));
        frmOrderNavigator *w = open();
        // With Void ticked as well, a voided order still matches.
        if (byStatus)
            tick(w, {QStringLiteral("Open"), QStringLiteral("Partially Shipped"), QStringLiteral("Void")});
        w->chkShowPaid->setChecked(withPaid);
        // This Find builds the grid that the later snapshots are compared against.
        w->btnFind->click();
        const QStringList before = snapshot(w->vsfgOrders);

        const bool all = change == QLatin1String("all");
        if (change == QLatin1String("changed") || all)
            // Moves from first to last place.
            saved(QStringLiteral("UPDATE Orders SET ChangeNumber = ?, OrderNumber = 'ZZ9', Status = 'Partially Shipped', "
                                 "Total = 99.25 WHERE ID = ?"),
                {a120});
        if (change == QLatin1String("added") || all)
            saved(QStringLiteral("INSERT INTO Orders (ChangeNumber, OrderNumber, Customer, Status, OrderDate, ShipTo) "
                                 "VALUES (?, 'B7', 'Acme', 'Open', '2026-12-12', 'Yard')"),
                {});
        if (change == QLatin1String("voided") || all)
            saved(QStringLiteral("UPDATE Orders SET ChangeNumber = ?, Status = 'Void' WHERE ID = ?"), {c1});
        if (change == QLatin1String("closed"))
            saved(QStringLiteral("UPDATE Orders SET ChangeNumber = ?, Status = 'Closed' WHERE ID = ?"), {b12});
        if (change == QLatin1String("reopened"))
            saved(QStringLiteral("UPDATE Orders SET ChangeNumber = ?, Status = 'Open' WHERE ID = ?"), {c1});
        // Unlike the other writes this is a plain exec, with no change number.
        if (change == QLatin1String("deleted") || all)
            db::exec(QStringLiteral("DELETE FROM Orders WHERE ID = ?"), {zz});
        if (change == QLatin1String("maintenance void"))
            DbMaintenance::updateOrderStatus({c1});
        if (change == QLatin1String("payment received")) {
            Receivables::PaymentEntry p;
            // The payment of 123450 cents equals the order's 1234.5 total.
            p.invoice = qint32(sales::addInvoice(a120));
            p.customer = QStringLiteral("Acme");
            p.entryDate = QDate(2026, 12, 12);
            p.amount = Money::fromCents(123450);
            p.method = QStringLiteral("Check");
            p.enteredBy = QStringLiteral("Admin");
            Receivables::receivePayment(p);
        }
        if (change == QLatin1String("renamed"))
            Customers::rename(QStringLiteral("Acme"), QStringLiteral("Acme Ltd"));
        if (change == QLatin1String("zone"))
            db::exec(QStringLiteral("UPDATE Customer SET Zone = 'South' WHERE Name = 'Acme'"));
        if (change == QLatin1String("payment"))
            sales::addPayment(sales::addInvoice(b12), 10, 0);

        // Closing order entry makes the navigator search again; its grid is snapshotted before any
        // Find.
        m_db->mdi()->runCommand(QStringLiteral("OrderEntry"));
        m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry"))->closeForm();
        const QStringList afterEntry = snapshot(w->vsfgOrders);
        // A read of -1 turns into the count of data rows, the header row left out.
        QCOMPARE(w->rowsReadAtLastSearch(), read < 0 ? w->vsfgOrders->rows() - 1 : read);
        w->btnFind->click(); // reads every order
        // A Find reads every data row whole, whatever the change.
        QCOMPARE(w->rowsReadAtLastSearch(), w->vsfgOrders->rows() - 1);
        const QStringList afterFind = snapshot(w->vsfgOrders);
        // The grid after order entry must equal the Find's cell for cell, widths and keys
        // included.
        QCOMPARE(afterEntry, afterFind);
        // Every change but "nothing" alters the grid, so the equality above is never met just by
        // keeping the old rows.
        QCOMPARE(afterEntry == before, change == QLatin1String("nothing"));
    }

    void menuNeedsPermission_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::newRow("orders") << "OrderNavigator"
                                << "frmOrderNavigator";
        QTest::newRow("requisitions") << "ReqNav"
                                      << "frmOrderReqNavigator";
    }
    void menuNeedsPermission()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        // The plain User lacks the Order Navigator permission, yet the menu command stays enabled;
        // the refusal comes when it runs.
        const int user = fx::loginAs(QStringLiteral("User"));
        QVERIFY(m_db->mdi()->commandAction(command)->isEnabled());
        {
            // The scripted answers cover only the refused run inside this block.
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::OK, QStringLiteral("You do not have permission to view this report."),
                QStringLiteral("Invalid Permission"));
            m_db->mdi()->runCommand(command);
            QVERIFY(!m_db->mdi()->findWindow(window));
        }
        // After granting "Order Navigator", the same command opens the window, for requisitions as
        // for orders.
        fx::grant(user, QStringLiteral("Order Navigator"));
        m_db->mdi()->runCommand(command);
        QVERIFY(m_db->mdi()->findWindow(window));
    }

    void search_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QDate>("from"); // invalid: "Order Date" not ticked
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rep");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("found");
        const QStringList none;
        // With no criterion all six come back sorted by customer and then by reference as text, so
        // 12B precedes A120 and 50% precedes C-1.
        QTest::newRow("no criterion: by customer, then reference") << "" << none << QDate() << QDate() << ""
                                                                   << ""
                                                                   << ""
                                                                   << ""
                                                                   << "" << QStringList{"12B", "A120", "50%", "C-1", "X_1", "ZZ"};
        QTest::newRow("two statuses") << "" << QStringList{"Open", "Partially Shipped"} << QDate() << QDate() << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "" << QStringList{"12B", "A120"};
        // The 50% order was stored with a time of day yet falls within the one day.
        QTest::newRow("one day, a time of day included") << "" << none << QDate(2026, 12, 5) << QDate(2026, 12, 5) << ""
                                                         << ""
                                                         << ""
                                                         << ""
                                                         << "" << QStringList{"50%", "ZZ"};
        // A start date after the end date finds nothing.
        QTest::newRow("start after end") << "" << none << QDate(2026, 12, 5) << QDate(2026, 12, 1) << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "" << QStringList{};
        // The text matches anywhere in the reference: both A120 and 12B contain 12.
        QTest::newRow("reference contains 12") << "" << none << QDate() << QDate() << "12"
                                               << ""
                                               << ""
                                               << ""
                                               << "" << QStringList{"12B", "A120"};
        // % and _ are matched as themselves rather than as LIKE wildcards, so each finds only the
        // reference holding it.
        QTest::newRow("percent only itself") << "" << none << QDate() << QDate() << "%"
                                             << ""
                                             << ""
                                             << ""
                                             << "" << QStringList{"50%"};
        QTest::newRow("underscore only itself") << "" << none << QDate() << QDate() << "_"
                                                << ""
                                                << ""
                                                << ""
                                                << "" << QStringList{"X_1"};
        // The rep is chosen by name and matched against the user number stored in SalesRep.
        QTest::newRow("rep by user number") << "" << none << QDate() << QDate() << ""
                                            << "Rita Rep"
                                            << ""
                                            << ""
                                            << "" << QStringList{"A120", "C-1"};
        // Every order ships to IL, so the NY matches come from the customers' own state.
        QTest::newRow("customer's state") << "" << none << QDate() << QDate() << ""
                                          << ""
                                          << "NY"
                                          << ""
                                          << "" << QStringList{"50%", "C-1", "X_1", "ZZ"};
        QTest::newRow("customer's zone") << "" << none << QDate() << QDate() << ""
                                         << ""
                                         << ""
                                         << "North"
                                         << "" << QStringList{"12B", "A120", "X_1", "ZZ"};
        QTest::newRow("location") << "" << none << QDate() << QDate() << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "Back" << QStringList{"12B", "X_1"};
        QTest::newRow("apostrophe") << "O'Brien" << none << QDate() << QDate() << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "" << QStringList{"50%", "C-1"};
        // All criteria must hold at once; only A120 meets them.
        QTest::newRow("criteria together") << "Acme" << QStringList{"Open"} << QDate(2026, 12, 1) << QDate(2026, 12, 31) << "A"
                                           << "Rita Rep"
                                           << "CA"
                                           << "North"
                                           << "Main" << QStringList{"A120"};
    }
    void search()
    {
        QFETCH(QString, customer);
        QFETCH(QStringList, statuses);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, text);
        QFETCH(QString, rep);
        QFETCH(QString, state);
        QFETCH(QString, zone);
        QFETCH(QString, location);
        QFETCH(QStringList, found);
        frmOrderNavigator *w = open();
        choose(w->cmbCustomer, customer);
        tick(w, statuses);
        // An invalid from date means the Order Date box is left unticked.
        w->chkOrderDate->setChecked(from.isValid());
        if (from.isValid()) {
            w->dtStartDate->setDate(from);
            w->dtEndDate->setDate(to);
        } else {
            w->dtStartDate->setDate(QDate(2030, 1, 1)); // ignored while not ticked
        }
        w->txtOrderNumber->setText(text);
        choose(w->cmbSalesRep, rep);
        choose(w->cmbState, state);
        choose(w->cmbZone, zone);
        choose(w->cmbLocation, location);
        w->btnFind->click();
        // One more than found, for the header row.
        QCOMPARE(w->vsfgOrders->rows(), found.size() + 1);
        QCOMPARE(column(w->vsfgOrders, 0), found);
    }

    void gridsShowTheOrderAndItsPayments()
    {
        const qint32 a120 = m_orders.value(QStringLiteral("A120"));
        // Two invoices for A120 with payments and adjustments of 100 + 5, 50.25 + 0 and 0.1 + 0.2
        // sum to 155.55, the Amount Paid checked below, so adjustments count with the payments.
        const qint64 inv1 = sales::addInvoice(a120);
        const qint64 inv2 = sales::addInvoice(a120);
        sales::addPayment(inv1, 100, 5);
        sales::addPayment(inv1, 50.25, QVariant()); // an empty adjustment counts 0
        sales::addPayment(inv2, 0.1, 0.2);
        // An empty ShipToAddress1 keeps its place in Ship To, leaving ", ," in C-1's text.
        db::exec(QStringLiteral("UPDATE Orders SET ShipToAddress1 = '' WHERE ID = ?"), {m_orders.value(QStringLiteral("C-1"))});
        db::exec(
            QStringLiteral("UPDATE Orders SET ShipToAddress2 = 'Suite 2' WHERE ID = ?"), {m_orders.value(QStringLiteral("12B"))});

        frmOrderNavigator *w = open();
        w->btnFind->click();
        Grid *g = w->vsfgOrders;
        // Without Show Paid there are 14 columns, the last the OrderID, centred.
        QCOMPARE(g->cols(), 14);
        QCOMPARE(g->textMatrix(0, 4), QStringLiteral("Req. Del. Date"));
        QCOMPARE(g->textMatrix(0, 13), QStringLiteral("OrderID"));
        const int row = rowOf(w, QStringLiteral("A120"));
        QCOMPARE(g->textMatrix(row, 2), QStringLiteral("12/1/2026"));
        QCOMPARE(g->textMatrix(row, 3), QStringLiteral("soon"));
        QCOMPARE(g->textMatrix(row, 6), QStringLiteral("Open"));
        // textMatrix gives the stored text and displayText the formatted money.
        QCOMPARE(g->displayText(row, 7), QStringLiteral("$1,234.50"));
        QCOMPARE(g->textMatrix(row, 8), QStringLiteral("North"));
        QCOMPARE(g->textMatrix(row, 9), QStringLiteral("Dock 4, 1 Main St, Springfield, IL 62701"));
        QCOMPARE(g->textMatrix(rowOf(w, QStringLiteral("C-1")), 9), QStringLiteral("Dock 4, , Springfield, IL 62701"));
        QCOMPARE(g->textMatrix(rowOf(w, QStringLiteral("12B")), 9),
            QStringLiteral("Dock 4, 1 Main St, Suite 2, Springfield, IL 62701"));
        QCOMPARE(g->textMatrix(row, 12), QStringLiteral("12/10/2026"));
        QCOMPARE(g->textMatrix(row, 13), QString::number(a120));
        QCOMPARE(g->colAlignment(13), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(g->rowKey(row), qint64(a120));

        // Show Paid adds Amount Paid at column 8 on the new search, moving every later column up
        // one, so the ID then sits in column 14 and is no longer centred.
        w->chkShowPaid->setChecked(true);
        w->btnFind->click();
        QCOMPARE(g->cols(), 15);
        QCOMPARE(g->textMatrix(0, 8), QStringLiteral("Amount Paid"));
        const int paidRow = rowOf(w, QStringLiteral("A120"));
        QCOMPARE(g->displayText(paidRow, 8), QStringLiteral("$155.55"));
        // 12B has no payments; its cell is empty rather than $0.00.
        QCOMPARE(g->textMatrix(rowOf(w, QStringLiteral("12B")), 8), QString());
        QCOMPARE(g->textMatrix(paidRow, 14), QString::number(a120));
        QVERIFY(g->colAlignment(14) != Qt::Alignment(Qt::AlignCenter));
    }

    void linesFollowTheChosenRowAndClearEmptiesBoth()
    {
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        db::exec(QStringLiteral("UPDATE Item SET VendorPartNumber = 'VP-9' WHERE ID = ?"), {chair});
        const qint32 a120 = m_orders.value(QStringLiteral("A120"));
        db::exec(
            QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemDescription, Quantity, Shipped, PriceEach, "
                           "PriceExt, CubesEach, CubesExt, WeightEach, WeightExt, Category) "
                           "VALUES (?, 2, ?, 'Oak chair', 4, 1, 1250.5, 5002, 1.5, 6, 2, 8, 'Seating'), "
                           "(?, 1, 999, 'Gone item', 1, 0, 10, 10, 0, 0, 0, 0, '')"),
            {a120, chair, a120});
        frmOrderNavigator *w = open();
        w->btnFind->click();
        w->vsfgOrders->setRow(rowOf(w, QStringLiteral("A120")));
        Grid *items = w->vsfgItems;
        // Choosing a row fills the line grid and names the order in the frame caption.
        QCOMPARE(w->Frame3->title(), QStringLiteral("Order A120 Line Items"));
        QCOMPARE(items->cols(), 13);
        QCOMPARE(column(items, 0), (QStringList{"1", "2"}));
        QCOMPARE(column(items, 1), (QStringList{"", "Chair"}));
        QCOMPARE(items->textMatrix(2, 2), QStringLiteral("VP-9"));
        QCOMPARE(items->textMatrix(2, 3), QStringLiteral("Oak chair"));
        QCOMPARE(items->displayText(2, 7), QStringLiteral("$1,250.50"));
        QCOMPARE(items->displayText(2, 8), QStringLiteral("$5,002.00"));
        QCOMPARE(items->textMatrix(2, 12), QStringLiteral("6"));
        // Columns 2, 4, 9 and 10 are hidden yet keep their text, as column 2 still holds the
        // vendor part number.
        for (int c : {2, 4, 9, 10})
            QVERIFY(items->isColHidden(c));
        QVERIFY(!items->isColHidden(11));

        // An order without lines: the header row alone.
        w->vsfgOrders->setRow(rowOf(w, QStringLiteral("12B")));
        // 12B has no lines, so its grid holds only the header row.
        QCOMPARE(items->rows(), 1);
        QCOMPARE(w->Frame3->title(), QStringLiteral("Order 12B Line Items"));

        // A new search empties the lines but keeps the caption; Clear puts it back and keeps the dates.
        w->dtStartDate->setDate(QDate(2026, 1, 2));
        w->chkOrderDate->setChecked(true);
        w->chkShowPaid->setChecked(true);
        tick(w, {QStringLiteral("Open")});
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        w->btnFind->click();
        // The Find empties the lines but the caption still names 12B.
        QCOMPARE(items->rows(), 0);
        QCOMPARE(w->Frame3->title(), QStringLiteral("Order 12B Line Items"));
        // Clear empties both grids, resets the caption, unticks the boxes and statuses and clears
        // the customer, but leaves the start date.
        w->btnClear->click();
        QCOMPARE(w->vsfgOrders->rows(), 0);
        QCOMPARE(items->rows(), 0);
        QCOMPARE(w->Frame3->title(), QStringLiteral("Line Items"));
        QCOMPARE(w->dtStartDate->date(), QDate(2026, 1, 2));
        QVERIFY(!w->chkOrderDate->isChecked() && !w->chkShowPaid->isChecked());
        QCOMPARE(w->cmbCustomer->currentIndex(), -1);
        QCOMPARE(w->cmbStatus->item(0)->checkState(), Qt::Unchecked);
    }

    void commandsActOnTheChosenOrderAfterSortDragAndToggle()
    {
        // FakeNeighbours records, as text, each call the navigator makes on the order entry,
        // purchase order, shipment and report windows.
        fx::FakeNeighbours fakes;
        frmOrderNavigator *w = open();
        w->btnFind->click();
        Grid *g = w->vsfgOrders;
        // Sorting by customer descending, moving the OrderID column to the front and ticking Show
        // Paid without a new search change what is shown where; the commands must still act on
        // 12B.
        g->sortByCol(1, Qt::DescendingOrder);
        g->horizontalHeader()->moveSection(13, 0);
        w->chkShowPaid->setChecked(true); // no new search: the 14 columns stay
        const int row = rowOf(w, QStringLiteral("12B"));
        QCOMPARE(g->textMatrix(row, 0), QStringLiteral("12B"));
        // The double-click opens 12B in order entry, Create PO copies it into a purchase order and
        // Ship Order starts a shipment, allowed because 12B is Partially Shipped.
        doubleClick(g, row);
        QCOMPARE(w->Frame3->title(), QStringLiteral("Order 12B Line Items"));
        const qint32 order = m_orders.value(QStringLiteral("12B"));
        w->btnCreatePO->click();
        w->btnNewShipment->click();
        QCOMPARE(fakes.orderEntry.calls, QStringList{QStringLiteral("OpenOrder(%1)").arg(order)});
        QCOMPARE(fakes.purchaseOrderEntry.calls, QStringList{QStringLiteral("CopySalesOrder(%1)").arg(order)});
        QCOMPARE(fakes.shipmentEntry.calls, QStringList{QStringLiteral("NewShipment(%1)").arg(order)});
        // Opening by double-click is not a copy, so the flag stays false.
        QVERIFY(!frmOrderEntry::CopyingOrder);
    }

    // With a range selected, Copy Order and the double-click take its moving end, Create PO
    // and Ship Order the row it started from.
    void rangeSelection()
    {
        fx::FakeNeighbours fakes;
        frmOrderNavigator *w = open();
        w->btnFind->click();
        Grid *g = w->vsfgOrders;
        // In the default order row 1 is 12B and row 2 A120; the caption stays on 12B, the row the
        // range started from.
        click(g, 1);
        click(g, 2, Qt::ShiftModifier);
        QCOMPARE(g->selectedRows(), (QList<int>{1, 2}));
        QCOMPARE(w->Frame3->title(), QStringLiteral("Order 12B Line Items"));
        w->btnCopy->click();
        w->btnCreatePO->click();
        w->btnNewShipment->click();
        const QString first = QString::number(g->rowKey(1)), last = QString::number(g->rowKey(2));
        QCOMPARE(fakes.orderEntry.calls, QStringList{QStringLiteral("OpenOrder(%1)").arg(last)});
        QCOMPARE(fakes.purchaseOrderEntry.calls, QStringList{QStringLiteral("CopySalesOrder(%1)").arg(first)});
        QCOMPARE(fakes.shipmentEntry.calls, QStringList{QStringLiteral("NewShipment(%1)").arg(first)});
    }

    void copyOrderSetsTheFlagFirst()
    {
        fx::FakeNeighbours fakes;
        QList<bool> flagAtOpen;
        // The hook records the flag at the moment OpenOrder runs, so the check below shows it is
        // set before the order opens.
        fakes.orderEntry.onOpenOrder = [&](qint32) { flagAtOpen << frmOrderEntry::CopyingOrder; };
        frmOrderNavigator *w = open();
        w->btnFind->click();
        // With no current row, Copy Order does nothing.
        w->btnCopy->click(); // no current row yet
        QVERIFY(fakes.orderEntry.calls.isEmpty());
        w->vsfgOrders->setRow(rowOf(w, QStringLiteral("C-1")));
        w->btnCopy->click();
        QCOMPARE(fakes.orderEntry.calls, QStringList{QStringLiteral("OpenOrder(%1)").arg(m_orders.value(QStringLiteral("C-1")))});
        QCOMPARE(flagAtOpen, QList<bool>{true});

        // Resetting the flag lets the checks below see whether Copy sets it again.
        frmOrderEntry::CopyingOrder = false;
        // Clear empties the grid, so Copy and Create PO find no row and do nothing.
        w->btnClear->click();
        w->btnCopy->click();
        w->btnCreatePO->click();
        QCOMPARE(fakes.orderEntry.calls.size(), 1);
        QVERIFY(fakes.purchaseOrderEntry.calls.isEmpty());
        QVERIFY(!frmOrderEntry::CopyingOrder);

        // New Order opens order entry without naming an order: the openings rise to 2 while the
        // OpenOrder calls stay at one.
        w->btnNewOrder->click();
        QCOMPARE(fakes.orderEntryOpened, 2);
        QCOMPARE(fakes.orderEntry.calls.size(), 1);
    }

    void shipOrderTestsTheStoredStatus_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("storedNow"); // empty: as at the search
        QTest::addColumn<bool>("ships");
        // Only Open and Partially Shipped allow a shipment; an empty status is refused like
        // Closed, Void and Fully Shipped.
        QTest::newRow("fully shipped") << "50%"
                                       << "" << false;
        QTest::newRow("void") << "ZZ"
                              << "" << false;
        QTest::newRow("closed") << "C-1"
                                << "" << false;
        QTest::newRow("empty status") << "X_1"
                                      << "" << false;
        QTest::newRow("partially shipped") << "12B"
                                           << "" << true;
        QTest::newRow("open") << "A120"
                              << "" << true;
        // The status is read from the database at the click, not from the grid, so a change since
        // the search decides.
        QTest::newRow("open, shipped in full since") << "A120"
                                                     << "Fully Shipped" << false;
        QTest::newRow("void, reopened since") << "ZZ"
                                              << "Open" << true;
        // The status test is case-sensitive: "open" does not allow a shipment.
        QTest::newRow("open, lower case since") << "A120"
                                                << "open" << false;
    }
    void shipOrderTestsTheStoredStatus()
    {
        QFETCH(QString, reference);
        QFETCH(QString, storedNow);
        QFETCH(bool, ships);
        fx::FakeNeighbours fakes;
        frmOrderNavigator *w = open();
        w->btnFind->click();
        const qint32 order = m_orders.value(reference);
        // Written straight to the database after the search, so the grid still shows the old
        // status.
        if (!storedNow.isEmpty())
            db::exec(QStringLiteral("UPDATE Orders SET Status = ? WHERE ID = ?"), {storedNow, order});
        w->vsfgOrders->setRow(rowOf(w, reference));
        fx::ScriptedMessages msgs;
        if (!ships)
            msgs.expect(Answer::OK,
                QStringLiteral("No shipments can be made for this order.  This order has either been closed or voided."),
                QStringLiteral("Order Closed"));
        w->btnNewShipment->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(fakes.shipmentEntry.calls, ships ? QStringList{QStringLiteral("NewShipment(%1)").arg(order)} : QStringList{});
        // The refusal message carries no icon.
        if (!ships)
            QCOMPARE(msgs.seen().first().icon, Msg::Icon::None);
    }

    void shipOrderWithoutRowOpensAnEmptyShipmentEntry()
    {
        fx::FakeNeighbours fakes;
        frmOrderNavigator *w = open();
        // With no row chosen, Ship Order still opens shipment entry, but makes no NewShipment
        // call.
        w->btnNewShipment->click();
        QCOMPARE(fakes.shipmentEntryOpened, 1);
        QVERIFY(fakes.shipmentEntry.calls.isEmpty());
    }

    void printResultsPassesTheCriteriaAtTheClick()
    {
        fx::FakeNeighbours fakes;
        frmOrderNavigator *w = open();
        {
            fx::ScriptedMessages msgs;
            // One answer is for the click before any search, the other for the click after a
            // search that finds only the header row.
            msgs.expect(Answer::OK, QStringLiteral("There are no search results to print."), QStringLiteral("No Results"));
            msgs.expect(Answer::OK, QStringLiteral("There are no search results to print."), QStringLiteral("No Results"));
            w->btnPrintSearch->click();
            w->txtOrderNumber->setText(QStringLiteral("nothing like it"));
            w->btnFind->click();
            QCOMPARE(w->vsfgOrders->rows(), 1);
            w->btnPrintSearchShort->click();
            QVERIFY(!msgs.pendingExpectations());
        }
        QVERIFY(fakes.reports.calls.isEmpty());

        w->txtOrderNumber->clear();
        w->btnFind->click();
        choose(w->cmbCustomer, QStringLiteral("O'Brien"));
        choose(w->cmbSalesRep, QStringLiteral("Rita Rep"));
        choose(w->cmbState, QStringLiteral("NY"));
        // Location is set but left out of the criteria the reports receive.
        choose(w->cmbLocation, QStringLiteral("Back")); // not a criterion of the printouts
        // Ticked as Void then Open, the statuses are passed in list order.
        tick(w, {QStringLiteral("Void"), QStringLiteral("Open")});
        w->chkOrderDate->setChecked(true);
        w->dtStartDate->setDate(QDate(2026, 12, 1));
        w->txtOrderNumber->setText(QStringLiteral("C"));
        w->btnPrintSearch->click();
        w->btnPrintSearchShort->click();
        // The criteria are read at the click, after the Find, so the choices made since that
        // search are what the reports receive; the end date is the one the control already shows,
        // and the rep goes by user number.
        const QString criteria = QStringLiteral("O'Brien, C, [Open,Void], NY, , 1, 2026-12-01, 2026-12-13, %1").arg(m_rep1);
        QCOMPARE(fakes.reports.calls, (QStringList{QStringLiteral("PrintOrderSearchLong(%1)").arg(criteria),
                                          QStringLiteral("PrintOrderSearchShort(%1)").arg(criteria)}));
    }

    void inactiveCustomerWarnsOnEveryLeaving()
    {
        frmOrderNavigator *w = open();
        m_db->mdi()->show();
        // The MDI must be shown and active so setFocus really moves focus and the customer box is
        // left.
        QApplication::setActiveWindow(m_db->mdi());
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        // Focuses the customer box, chooses, then moves to the reference box; that leaving is what
        // triggers the check.
        auto leaveWith = [w](const QString &customer) {
            w->cmbCustomer->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(w->cmbCustomer->hasFocus());
            choose(w->cmbCustomer, customer);
            w->txtOrderNumber->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(w->txtOrderNumber->hasFocus());
        };
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QStringLiteral("This customer is set to InActive Status."), QStringLiteral("Inactive Customer"));
        msgs.expect(Answer::OK, QStringLiteral("This customer is set to InActive Status."), QStringLiteral("Inactive Customer"));
        leaveWith(QStringLiteral("Zed Co"));
        // The inactive customer warns both times its box is left, the active one in between does
        // not, and the choice stays on the inactive customer.
        leaveWith(QStringLiteral("Acme")); // active: no warning
        leaveWith(QStringLiteral("Zed Co"));
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), 2);
        QCOMPARE(msgs.seen().first().icon, Msg::Icon::None);
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Zed Co"));
    }

    // ---- Print Selection

    void printSelectionPrintsEachKindOverTheSelectedRows()
    {
        fx::FakeNeighbours fakes;
        frmOrderNavigator *w = open();
        w->btnFind->click();
        Grid *g = w->vsfgOrders;
        click(g, rowOf(w, QStringLiteral("C-1")));
        click(g, rowOf(w, QStringLiteral("12B")), Qt::ControlModifier);
        click(g, rowOf(w, QStringLiteral("ZZ")), Qt::ControlModifier);
        // Ctrl-clicks add rows to the first, giving three selected.
        QCOMPARE(g->selectedRows().size(), 3);
        w->btnPrint->click();
        auto *print = qobject_cast<frmOrderPrint *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderPrint")));
        QVERIFY(print);
        QCOMPARE(print->windowTitle(), QStringLiteral("Print Selection"));
        // The Sales Order count starts at 1.
        QCOMPARE(print->txtSalesOrderQty->text(), QStringLiteral("1"));
        print->chkSalesOrder->setChecked(true);
        print->txtSalesOrderQty->setText(QStringLiteral("2"));
        print->chkPickTicket->setChecked(true);
        print->btnPrint->click();
        const QString b = QString::number(m_orders.value(QStringLiteral("12B")));
        const QString c = QString::number(m_orders.value(QStringLiteral("C-1")));
        const QString z = QString::number(m_orders.value(QStringLiteral("ZZ")));
        // Each kind prints over all selected rows before the next kind begins, rows in the grid's
        // order, which in the default sort is 12B, C-1, ZZ; Pick Ticket keeps its count of 1.
        QCOMPARE(fakes.reports.calls, (QStringList{
                                          QStringLiteral("PrintSalesOrder(%1, 2, PrintNow, )").arg(b),
                                          QStringLiteral("PrintSalesOrder(%1, 2, PrintNow, )").arg(c),
                                          QStringLiteral("PrintSalesOrder(%1, 2, PrintNow, )").arg(z),
                                          QStringLiteral("PrintPickTicket(%1, PrintNow, 1)").arg(b),
                                          QStringLiteral("PrintPickTicket(%1, PrintNow, 1)").arg(c),
                                          QStringLiteral("PrintPickTicket(%1, PrintNow, 1)").arg(z),
                                      }));
        // The window closes after printing.
        QTRY_VERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmOrderPrint")));

        // Sorted the other way, the rows print top to bottom as shown; emptied boxes take the
        // counts in force; the labels and acknowledgements go by the same rows.
        fakes.reports.calls.clear();
        g->sortByCol(0, Qt::DescendingOrder);
        // Set before the window opens, 3 becomes the count in force, which the cleared
        // Acknowledgement box takes.
        AppState::CompanySettings.SalesOrderPrintQty = 3;
        w->btnPrint->click();
        print = qobject_cast<frmOrderPrint *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderPrint")));
        // Acknowledgements print through PrintSalesOrder with the ACKNOWLEDGEMENT form, here in
        // descending reference order ZZ, C-1, 12B.
        print->chkAcknowledgement->setChecked(true);
        print->txtAcknowledgementQty->clear();
        print->chkBCLabels->setChecked(true);
        print->btnPrint->click();
        QCOMPARE(fakes.reports.calls, (QStringList{
                                          QStringLiteral("PrintSalesOrder(%1, 3, PrintNow, ACKNOWLEDGEMENT)").arg(z),
                                          QStringLiteral("PrintSalesOrder(%1, 3, PrintNow, ACKNOWLEDGEMENT)").arg(c),
                                          QStringLiteral("PrintSalesOrder(%1, 3, PrintNow, ACKNOWLEDGEMENT)").arg(b),
                                          QStringLiteral("PrintOrderBoxLabels(%1)").arg(z),
                                          QStringLiteral("PrintOrderBoxLabels(%1)").arg(c),
                                          QStringLiteral("PrintOrderBoxLabels(%1)").arg(b),
                                      }));
    }

    void printSelectionRefusesABadCount_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("message");
        // Text that is no number and zero give the "greater than 0" message; a fraction and 40000,
        // above the 32767 ceiling, give the whole-number message.
        QTest::newRow("letters") << "abc"
                                 << "Print quantity must be greater than 0.";
        QTest::newRow("zero") << "0"
                              << "Print quantity must be greater than 0.";
        QTest::newRow("fraction") << "2.5"
                                  << "Print quantity must be a whole number from 1 to 32767.";
        QTest::newRow("too many") << "40000"
                                  << "Print quantity must be a whole number from 1 to 32767.";
    }
    void printSelectionRefusesABadCount()
    {
        QFETCH(QString, qty);
        QFETCH(QString, message);
        fx::FakeNeighbours fakes;
        frmOrderNavigator *w = open();
        w->btnFind->click();
        w->vsfgOrders->setRow(1);
        w->btnPrint->click();
        auto *print = qobject_cast<frmOrderPrint *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderPrint")));
        print->chkSalesOrder->setChecked(true);
        print->chkPickTicket->setChecked(true);
        // Only the Pick Ticket count is bad, yet the valid Sales Order box prints nothing either:
        // all counts are checked before any printing, and the window stays open.
        print->txtPickTicketQty->setText(qty);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, message, QStringLiteral("Invalid Entry"));
        print->btnPrint->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(fakes.reports.calls.isEmpty());
        QVERIFY(m_db->mdi()->findWindow(QStringLiteral("frmOrderPrint")));
    }

    void printSelectionPrintsNothingWithoutNavigatorOrRow()
    {
        fx::FakeNeighbours fakes;
        frmOrderNavigator *w = open();
        w->btnFind->click();
        // With no current row the Print Selection window still opens, but printing sends nothing
        // and closes it.
        w->btnPrint->click(); // no current row
        auto *print = qobject_cast<frmOrderPrint *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderPrint")));
        print->chkSalesOrder->setChecked(true);
        print->btnPrint->click();
        QVERIFY(fakes.reports.calls.isEmpty());
        QTRY_VERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmOrderPrint")));

        w->vsfgOrders->setRow(1);
        w->btnPrint->click();
        print = qobject_cast<frmOrderPrint *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderPrint")));
        print->chkSalesOrder->setChecked(true);
        // The navigator closes first, so printing from the window left open sends nothing and
        // closes it.
        w->btnExit->click();
        print->btnPrint->click();
        QVERIFY(fakes.reports.calls.isEmpty());
        QTRY_VERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmOrderPrint")));
    }
};

QTEST_MAIN(tst_ordernavigator)
#include "tst_ordernavigator.moc"
