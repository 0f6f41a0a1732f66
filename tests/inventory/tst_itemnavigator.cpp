// Item Navigator as a user works it: search, totals per item, the open orders of the
// current item and the windows its double-clicks open.
#include "Fakes.h"
#include "Fixture.h"

#include "db/Database.h"
#include "inventory/frmItemEntry.h"
#include "inventory/frmItemNavigator.h"
#include "platform/Grid.h"
#include "platform/Ui.h"
#include "shell/MDI.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

// Qt Test case that drives frmItemNavigator through the MDI shell; each test function gets a fresh
// database from init, so rows added in one test never reach another.
class tst_itemnavigator : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Item ids that init fills in, used by the tests to build expected keys, order lines and call
    // records.
    int m_chair = 0, m_desk = 0, m_lamp = 0, m_shelf = 0, m_cotton = 0, m_cotton2 = 0;

    // Inserts an Item with fixed prices and measures and returns the new row id; FactoryCost
    // 1234.5 is the figure the tests later expect as "$1,234.50".
    int addItem(const QString &name, const QString &description = {})
    {
        return int(
            db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Item (Name, Description, FactoryCost, LandedCost, FOBPrice, "
                                                     "WarehousePrice, Cubes, Weight) VALUES (?, ?, 1234.5, 20, 30, 40, 2.5, 11)"),
                {name, description})));
    }
    // One ItemLocation row; the navigator's available figure is quantity minus spokenFor, and
    // onOrder does not enter it (Chair at Main: 10 - 4 = 6; Shelf at Back with 5 on order stays
    // 0).
    void stock(int item, const QString &location, int qty, int spokenFor, int onOrder)
    {
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (?, ?, ?, ?, ?)"),
            {item, location, qty, spokenFor, onOrder});
    }
    // Inserts an order for customer Acme with an ISO order date, a free-text ship date and a
    // SubTotal of 1234.5, and returns its row id, which differs from the reference text the user
    // sees.
    int addOrder(const QString &reference, const QString &status)
    {
        return int(db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Orders (OrderNumber, Customer, Status, OrderDate, ShipDate, "
                                    "SubTotal, Freight, Miscellaneous, Total, SalesType) "
                                    "VALUES (?, 'Acme', ?, '2026-11-02', 'next week', 1234.5, 10, 0, 1244.5, 'Regular')"),
                {reference, status})));
    }
    // Quantity and shipped are QVariant so a test can store a NULL quantity, which the navigator
    // leaves out of the sales order list.
    void addOrderLine(int order, int line, int item, const QVariant &qty, const QVariant &shipped)
    {
        db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, Quantity, Shipped) VALUES (?, ?, ?, ?, ?)"),
            {order, line, item, qty, shipped});
    }
    // Inserts a purchase order with fixed money, cube and weight figures and returns its id; the
    // status decides whether its lines are listed.
    int addPurchaseOrder(const QString &status)
    {
        return int(db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO PurchaseOrder (Vendor, Status, PODate, ShipToLocation, SubTotal, "
                                    "Freight, Misc, Total, TotalCubes, TotalWeight) "
                                    "VALUES ('Maker', ?, '2026-10-05', 'Main', 2000, 100, 5, 2105, 1234.5, 300)"),
                {status})));
    }
    // One purchase order line; the received figure does not hide a line whose order is still Open.
    void addPurchaseLine(int po, int line, int item, int qty, int received)
    {
        db::exec(
            QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, Quantity, Received) VALUES (?, ?, ?, ?, ?)"),
            {po, line, item, qty, received});
    }

    // Inventory > Item Navigator.
    frmItemNavigator *open()
    {
        // Opens the form by its command name, the same path the Inventory menu takes.
        m_db->mdi()->runCommand(QStringLiteral("ItemNavigator"));
        // qobject_cast gives null if the found window is not a frmItemNavigator, so a wrong lookup
        // fails the test at its first use.
        return qobject_cast<frmItemNavigator *>(m_db->mdi()->findWindow(QStringLiteral("frmItemNavigator")));
    }
    static QStringList totalRows(const Grid *g)
    {
        QStringList out;
        // Row 0 is the header, so scanning starts at 1; subtotal rows come back in grid order,
        // which the tests compare as name order.
        for (int r = 1; r < g->rows(); ++r)
            if (g->isSubtotal(r))
                out << g->textMatrix(r, frmItemNavigator::ColItem);
        return out;
    }
    // Returns -1 when no total row carries that item name; tests that need a row check this before
    // using it.
    static int totalRowOf(const Grid *g, const QString &item)
    {
        for (int r = 1; r < g->rows(); ++r)
            if (g->isSubtotal(r) && g->textMatrix(r, frmItemNavigator::ColItem) == item)
                return r;
        return -1;
    }
    static QStringList column(const Grid *g, int col)
    {
        QStringList out;
        // Reads data rows only, skipping the header, so an order grid with rows() 3 yields two
        // entries.
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, col);
        return out;
    }
    // A double-click on a cell as the user makes it.
    static QStringList rowCells(const Grid *g, int row)
    {
        // Covers every column, hidden ones too, so the item number in column 14 is part of the
        // comparison.
        QStringList out;
        for (int c = 0; c < g->cols(); ++c)
            out << g->textMatrix(row, c);
        return out;
    }
    // Clicks once, then double-clicks at the same point 10 pixels right of the cell centre, so the
    // cell is current before the double-click arrives.
    static void doubleClick(Grid *g, int row, int col)
    {
        const QModelIndex idx = g->modelIndexAt(row, col);
        // A failed check here records the failure and leaves only this helper; the calling test
        // then goes on with its own checks.
        QVERIFY(idx.isValid());
        const QRect rect = g->visualRect(idx);
        // A cell in a hidden row, a hidden column or an unshown grid has an empty rectangle, and
        // clicking there would miss the cell.
        QVERIFY(!rect.isEmpty());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(10, 0));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(10, 0));
    }

private slots:
    // Shared one-time setup from the fixture, run once before all test functions.
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // A fresh test database for each test function; cleanup drops it again.
        m_db = std::make_unique<fx::TestDb>();
        // Two locations, so the location box holds exactly two entries.
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main'), ('Back')"));
        m_chair = addItem(QStringLiteral("Chair"), QStringLiteral("Oak chair"));
        m_desk = addItem(QStringLiteral("Desk"));
        m_lamp = addItem(QStringLiteral("Lamp"));
        m_shelf = addItem(QStringLiteral("Shelf"));
        // Two names that tell literal matching from wildcard matching: "0%" and "0_" would each
        // match both names if % and _ acted as wildcards.
        m_cotton = addItem(QStringLiteral("100% Cotton"));
        m_cotton2 = addItem(QStringLiteral("1000 Cotton"));
        stock(m_chair, QStringLiteral("Main"), 10, 4, 0);
        stock(m_chair, QStringLiteral("Back"), 2, 5, 0);
        stock(m_lamp, QStringLiteral("Main"), 0, 0, 0); // all figures 0: not listed
        stock(m_shelf, QStringLiteral("Back"), 0, 0, 5);
        stock(m_cotton, QStringLiteral("Main"), 1, 0, 0);
        stock(m_cotton2, QStringLiteral("Main"), 1, 0, 0);
    }
    // Destroys the database before the next test's init builds a new one.
    void cleanup() { m_db.reset(); }

    void findWithoutCriteriaShowsOneTotalPerItem()
    {
        frmItemNavigator *w = open();
        // Before the first search the item grid has no rows at all, not even a header.
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->cmbLocation->count(), 2);
        // The item box lists all six items, Lamp included, even though Lamp has no stock figures
        // and never gets a total row.
        QCOMPARE(w->cmbPartNumber->count(), 6);
        QCOMPARE(w->cmbPartNumber->currentIndex(), -1);
        // The tab caption keeps its trailing space.
        QCOMPARE(w->SSTab1->tabText(1), QStringLiteral("Purchase Orders "));

        w->btnFind->click();
        Grid *g = w->vsfgItems;
        // Lamp is left out because all its figures are 0; names sort with digits before letters.
        QCOMPARE(totalRows(g), (QStringList{"100% Cotton", "1000 Cotton", "Chair", "Shelf"}));
        // One header, four total rows and five stock rows (Chair 2, Shelf 1, each Cotton 1).
        QCOMPARE(g->rows(), 1 + 4 + 5);
        QCOMPARE(g->textMatrix(0, 7), QStringLiteral("Qty On Hand"));

        // The total row stands above the item's stock rows, which are collapsed under it.
        const int total = totalRowOf(g, QStringLiteral("Chair"));
        QVERIFY(!g->isRowHiddenAt(total));
        // Chair's sums: on hand 10 + 2 = 12, spoken for 4 + 5 = 9, on order 0, available 12 - 9 =
        // 3.
        QCOMPARE(g->textMatrix(total, 7), QStringLiteral("12"));
        QCOMPARE(g->textMatrix(total, 8), QStringLiteral("9"));
        QCOMPARE(g->textMatrix(total, 9), QStringLiteral("0"));
        QCOMPARE(g->textMatrix(total, 10), QStringLiteral("3"));
        // Hidden column 14 holds the item number, which later lets the total row open its item.
        QCOMPARE(g->textMatrix(total, 14), QString::number(m_chair));
        QVERIFY(g->isRowBold(total));
        QCOMPARE(g->cellBackColor(total, 3), QColor(238, 238, 238));
        // Stock rows sit under their total in location name order, Back before Main; Back shows 2
        // - 5 = -3 available.
        QCOMPARE(g->textMatrix(total + 1, 6), QStringLiteral("Back"));
        QCOMPARE(g->textMatrix(total + 1, 10), QStringLiteral("-3"));
        QCOMPARE(g->textMatrix(total + 2, 6), QStringLiteral("Main"));
        QCOMPARE(g->textMatrix(total + 2, 10), QStringLiteral("6"));
        QVERIFY(g->isRowHiddenAt(total + 1));
        // rows() counts all ten grid rows while the model reports only the four visible totals.
        QCOMPARE(g->model()->rowCount(), 4); // the view is told of the totals only
        // textMatrix keeps 1234.5 while the displayed text is formatted as currency.
        QCOMPARE(g->displayText(total + 2, 2), QStringLiteral("$1,234.50"));
        // Stock rows carry the item's description; the total row leaves it blank.
        QCOMPARE(g->textMatrix(total + 2, 1), QStringLiteral("Oak chair"));
        QVERIFY(g->isColHidden(13) && g->isColHidden(14));

        const int shelf = totalRowOf(g, QStringLiteral("Shelf"));
        // Shelf's only stock row: 5 on order, yet 0 available, since on-order stock is not
        // subtracted or added.
        QCOMPARE(g->textMatrix(shelf + 1, 9), QStringLiteral("5"));
        QCOMPARE(g->textMatrix(shelf + 1, 10), QStringLiteral("0"));

        // Nothing is shown for an item until a row is chosen.
        QCOMPARE(w->vsfgSalesOrders->rows(), 0);
        QCOMPARE(w->vsfgPurchaseOrders->rows(), 0);
    }

    // Every cell of an item's rows: the total row holds the item, its sums and its number, each
    // stock row the item's texts and figures as stored (free texts on one line, empty figures
    // empty) with its own; the rows are keyed by the item.
    void rowsHoldEveryCell()
    {
        // Raw insert to store a tab, a CRLF, NULL landed cost and weight, a negative FOB price and
        // a zero price.
        const int sofa = int(db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO Item (Name, Description, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Cubes, "
                           "Weight) VALUES ('Sofa\tbed', 'Grey,\r\nthree seats', 99.125, NULL, -5, 0, 0.3, NULL)"))));
        stock(sofa, QStringLiteral("Main"), 3, 1, 2);
        stock(sofa, QStringLiteral("Back"), -1, 0, 0);
        frmItemNavigator *w = open();
        w->btnFind->click();
        const Grid *g = w->vsfgItems;
        // The tab in the name shows as one space, so the item is found as "Sofa bed".
        const int total = totalRowOf(g, QStringLiteral("Sofa bed"));
        QVERIFY(total > 0);
        const QString id = QString::number(sofa);
        // Total row: texts blank, on hand 3 + (-1) = 2, spoken for 1, on order 2, available 2 - 1
        // = 1, with hidden column 13 empty.
        QCOMPARE(rowCells(g, total), (QStringList{"Sofa bed", "", "", "", "", "", "", "2", "1", "2", "1", "", "", "", id}));
        // CRLF becomes two spaces, NULL figures show empty while 0 shows "0", and the negative
        // quantity gives -1 - 0 = -1 available.
        QCOMPARE(rowCells(g, total + 1), (QStringList{"Sofa bed", "Grey,  three seats", "99.125", "", "-5", "0", "Back", "-1",
                                             "0", "0", "-1", "0.3", "", "0", id}));
        QCOMPARE(rowCells(g, total + 2), (QStringList{"Sofa bed", "Grey,  three seats", "99.125", "", "-5", "0", "Main", "3", "1",
                                             "2", "2", "0.3", "", "1", id}));
        // Every row of an item, the total included, is keyed by the item id.
        for (const int r : {total, total + 1, total + 2})
            QCOMPARE(g->rowKey(r), qint64(sofa));
        QVERIFY(!g->isRowBold(total + 1));
        QVERIFY(g->cellBackColor(total + 1, 3) != QColor(238, 238, 238));
    }

    void criteria_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("onHand"); // of the first total row
        // Back alone lists Chair and Shelf (Shelf for its on-order stock); Chair's total is 2, its
        // Back quantity only, not 12.
        QTest::newRow("location") << "Back"
                                  << ""
                                  << "" << QStringList{"Chair", "Shelf"} << "2";
        QTest::newRow("chosen item") << ""
                                     << "Chair"
                                     << "" << QStringList{"Chair"} << "12";
        // Choosing Lamp lists nothing, because it has only zero figures.
        QTest::newRow("item without figures") << ""
                                              << "Lamp"
                                              << "" << QStringList{} << "";
        // The text matches inside names regardless of case: "HAI" finds Chair.
        QTest::newRow("text in any case") << ""
                                          << ""
                                          << "HAI" << QStringList{"Chair"} << "12";
        // Item and text must both match; Chair's name does not contain "desk", so nothing is
        // listed.
        QTest::newRow("item and text apply together") << ""
                                                      << "Chair"
                                                      << "desk" << QStringList{} << "";
        QTest::newRow("percent is plain") << ""
                                          << ""
                                          << "0%" << QStringList{"100% Cotton"} << "1";
        // A lone % matches only the name that holds a percent sign.
        QTest::newRow("percent alone") << ""
                                       << ""
                                       << "%" << QStringList{"100% Cotton"} << "1";
        // No name holds "0_" literally, so nothing is listed.
        QTest::newRow("underscore is plain") << ""
                                             << ""
                                             << "0_" << QStringList{} << "";
        // The apostrophe is matched as text and also matches regardless of case.
        QTest::newRow("apostrophe") << ""
                                    << ""
                                    << "o'b" << QStringList{"O'Brien Stool"} << "3";
    }
    void criteria()
    {
        QFETCH(QString, location);
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QFETCH(QString, onHand);
        // Added for every data row so the apostrophe case has a name to find.
        stock(addItem(QStringLiteral("O'Brien Stool")), QStringLiteral("Main"), 3, 0, 0);
        frmItemNavigator *w = open();
        // findText on an empty string gives -1, which leaves the box with no choice.
        w->cmbLocation->setCurrentIndex(w->cmbLocation->findText(location));
        w->cmbPartNumber->setCurrentIndex(w->cmbPartNumber->findText(item));
        w->txtPartNumber->setText(text);
        w->btnFind->click();
        QCOMPARE(totalRows(w->vsfgItems), items);
        // After any search the grid keeps at least its header row, even with no matches.
        QCOMPARE(w->vsfgItems->rows() >= 1, true);
        if (!items.isEmpty())
            QCOMPARE(w->vsfgItems->textMatrix(totalRowOf(w->vsfgItems, items.first()), 7), onHand);
    }

    void chosenRowListsOpenOrders()
    {
        // A Void order is still listed while a line has an unshipped balance: 5 - 2 = 3.
        const int voided = addOrder(QStringLiteral("REF-1"), QStringLiteral("Void"));
        addOrderLine(voided, 1, m_chair, 5, 2);
        const int closed = addOrder(QStringLiteral("REF-1"), QStringLiteral("Closed"));
        const qint32 rep = fx::addUser(QStringLiteral("Rita"), QString(), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        db::exec(QStringLiteral("UPDATE Orders SET SalesRep = ? WHERE ID = ?"), {rep, closed});
        // Balance 4 - 4 = 0, so this line is not listed.
        addOrderLine(closed, 1, m_chair, 4, 4);          // fully shipped
        // Balance 2 - 3 = -1, which is nonzero and is listed.
        addOrderLine(closed, 2, m_chair, 2, 3);          // shipped beyond its quantity
        addOrderLine(closed, 3, m_chair, QVariant(), 0); // no quantity
        addOrderLine(closed, 4, m_desk, 9, 0);
        // Listed because the order is Open, though its line is fully received.
        const int open1 = addPurchaseOrder(QStringLiteral("Open"));
        addPurchaseLine(open1, 1, m_chair, 10, 10); // received in full, still listed
        // Left out because its status is Closed, though nothing is received.
        const int closedPo = addPurchaseOrder(QStringLiteral("Closed"));
        addPurchaseLine(closedPo, 1, m_chair, 10, 0);
        // Two lines of the same item on one purchase order give two rows.
        const int twice = addPurchaseOrder(QStringLiteral("Open"));
        addPurchaseLine(twice, 1, m_chair, 1, 0);
        addPurchaseLine(twice, 2, m_chair, 2, 0);

        frmItemNavigator *w = open();
        w->btnFind->click();
        const int total = totalRowOf(w->vsfgItems, QStringLiteral("Chair"));
        w->vsfgItems->setRow(total);
        Grid *so = w->vsfgSalesOrders;
        // Header plus the two lines with a nonzero balance; the desk line and the NULL-quantity
        // line are left out.
        QCOMPARE(so->rows(), 3);
        QCOMPARE(column(so, 0), (QStringList{"REF-1", "REF-1"}));
        QCOMPARE(column(so, 6), (QStringList{"3", "-1"}));
        QCOMPARE(column(so, 7), (QStringList{"Void", "Closed"}));
        // The rep's user number; an order without a rep shows nothing, on either engine.
        QCOMPARE(column(so, 9), (QStringList{QString(), QString::number(rep)}));
        // Hidden column 16 holds the order id, distinct from the shared reference REF-1.
        QCOMPARE(column(so, 16), (QStringList{QString::number(voided), QString::number(closed)}));
        // The stored ISO date shows as month/day/year without padding; the free-text ship date
        // passes through unchanged.
        QCOMPARE(so->textMatrix(1, 3), QStringLiteral("11/2/2026"));
        QCOMPARE(so->textMatrix(1, 4), QStringLiteral("next week"));
        QCOMPARE(so->displayText(1, 11), QStringLiteral("$1,234.50"));
        QVERIFY(so->isColHidden(15) && so->isColHidden(16));

        Grid *po = w->vsfgPurchaseOrders;
        QCOMPARE(column(po, 0), (QStringList{QString::number(open1), QString::number(twice), QString::number(twice)}));
        QCOMPARE(po->textMatrix(0, 9), QStringLiteral("Miscellaneous"));
        QCOMPARE(po->textMatrix(1, 2), QStringLiteral("10/5/2026"));
        QCOMPARE(po->displayText(1, 7), QStringLiteral("$2,000.00"));
        // Total cubes show as a plain number while the subtotal in column 7 is shown as currency.
        QCOMPARE(po->displayText(1, 11), QStringLiteral("1234.5"));

        // A stock row of the same item gives the same lines; another item its own.
        w->vsfgItems->setRow(total + 2);
        QCOMPARE(so->rows(), 3);
        // Header plus the three open purchase order lines.
        QCOMPARE(po->rows(), 4);
        w->vsfgItems->setRow(totalRowOf(w->vsfgItems, QStringLiteral("Shelf")));
        // Shelf has no orders, so each grid keeps only its header.
        QCOMPARE(so->rows(), 1);
        QCOMPARE(po->rows(), 1);

        // A new search empties both order grids.
        w->btnFind->click();
        // Cleared to no rows at all, header included, until a row is chosen again.
        QCOMPARE(so->rows(), 0);
        QCOMPARE(po->rows(), 0);
    }

    void doubleClicksOpenTheRecords()
    {
        const int order = addOrder(QStringLiteral("REF-9"), QStringLiteral("Open"));
        addOrderLine(order, 1, m_chair, 5, 0);
        const int purchase = addPurchaseOrder(QStringLiteral("Open"));
        addPurchaseLine(purchase, 1, m_chair, 5, 0);
        // Fakes stand in for the neighbouring order, purchase order and report windows and record
        // each call.
        fx::FakeNeighbours fakes;
        // The MDI window must be shown so cells get real rectangles for the mouse helpers.
        m_db->mdi()->show();
        frmItemNavigator *w = open();
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
        w->btnFind->click();

        // No row chosen: the item double-click and Print SO's do nothing, the order grids
        // still open their windows, which load nothing for 0.
        emit w->vsfgItems->dblClick(-1, -1);
        w->btnPrintSO->click();
        emit w->vsfgSalesOrders->dblClick(-1, -1);
        emit w->vsfgPurchaseOrders->dblClick(-1, -1);
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmItemEntry")));
        QCOMPARE(fakes.reports.calls, QStringList());
        // With no row chosen the sales grid still opens Order Entry, asking it for order 0.
        QCOMPARE(fakes.orderEntry.calls, QStringList{QStringLiteral("OpenOrder(0)")});
        QCOMPARE(fakes.purchaseOrderEntry.calls, QStringList{QStringLiteral("OpenPurchaseOrder(0)")});

        // The item window shows the double-clicked item (a total row knows its item).
        const int total = totalRowOf(w->vsfgItems, QStringLiteral("Chair"));
        // Column 0 of the total row; the item number comes from hidden column 14.
        doubleClick(w->vsfgItems, total, 0);
        auto *item = qobject_cast<frmItemEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmItemEntry")));
        QVERIFY(item);
        QCOMPARE(item->txtItemID->text(), QString::number(m_chair));
        QCOMPARE(item->txtItem->text(), QStringLiteral("Chair"));

        w->btnPrintSO->click();
        // The report gets the item id and name of the row opened last.
        QCOMPARE(fakes.reports.calls, QStringList{QStringLiteral("PrintItemSalesOrders(%1, Chair)").arg(m_chair)});

        // Orders open by their own numbers, not by the customer's reference.
        w->SSTab1->setCurrentIndex(0);
        doubleClick(w->vsfgSalesOrders, 1, 0);
        // The 0 from the earlier empty double-click comes first, then the order id rather than
        // REF-9.
        QCOMPARE(fakes.orderEntry.openedOrders, (QList<qint32>{0, order}));
        w->SSTab1->setCurrentIndex(1);
        // Column 1 is clicked, yet the purchase order still opens by the id held in column 0.
        doubleClick(w->vsfgPurchaseOrders, 1, 1);
        QCOMPARE(fakes.purchaseOrderEntry.openedPurchaseOrders, (QList<qint32>{0, purchase}));
    }

    void clearEmptiesGridsAndCriteria()
    {
        frmItemNavigator *w = open();
        w->cmbLocation->setCurrentIndex(0);
        // "c" matches Chair and both Cotton names in any case.
        w->txtPartNumber->setText(QStringLiteral("c"));
        w->btnFind->click();
        w->vsfgItems->setRow(1);
        // No orders exist in this test, so this is only the header the grid gets once a row is
        // chosen.
        QVERIFY(w->vsfgSalesOrders->rows() > 0);
        w->btnClear->click();
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->vsfgSalesOrders->rows(), 0);
        QCOMPARE(w->vsfgPurchaseOrders->rows(), 0);
        // Clear also drops the location choice back to no selection.
        QCOMPARE(w->cmbLocation->currentIndex(), -1);
        QCOMPARE(w->txtPartNumber->text(), QString());
    }

    void layoutSplitsTheSpareHeight()
    {
        m_db->mdi()->show();
        frmItemNavigator *w = open();
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
        QMdiSubWindow *sub = w->subWindow();
        // twips converts twips to pixels; 600 x 700 pixels is 9000 x 10500 twips, so 15 twips per
        // pixel.
        QCOMPARE(sub->width(), twips(9000));
        sub->resize(600, 700); // 9000 x 10500 twips: half of the spare height is 4362
        QCOMPARE(w->Frame2->width(), twips(9000 - 325));
        QCOMPARE(w->Frame2->height(), twips(4362 - 400));
        // The grid's height in twips is the frame's pixel height times 15, less 375.
        QCOMPARE(w->vsfgItems->height(), twips(w->Frame2->height() * 15 - 375));
        // The tab control sits 100 twips below the item frame.
        QCOMPARE(w->SSTab1->y(), w->Frame2->y() + w->Frame2->height() + twips(100));
        QCOMPARE(w->SSTab1->height(), twips(4362 - 250));
        QCOMPARE(w->SSTab1->width(), w->Frame2->width());
        QCOMPARE(w->vsfgPurchaseOrders->height(), w->vsfgSalesOrders->height());
        // The criteria frame keeps a fixed width of 8655 twips whatever the window size.
        QCOMPARE(w->Frame1->width(), twips(8655));

        // Captions show their whole text before the boxes, which keep one left edge.
        const QList<QPair<QLabel *, QWidget *>> captions{
            {w->Label1, w->cmbLocation}, {w->Label2, w->cmbPartNumber}, {w->Label3, w->txtPartNumber}};
        for (const auto &[caption, box] : captions) {
            QVERIFY(caption->width() >= caption->sizeHint().width());
            QVERIFY(caption->geometry().right() < box->x());
            QCOMPARE(box->x(), w->cmbLocation->x());
        }

        // Too small for the item frame: it keeps its height.
        const int before = w->Frame2->height();
        // 120 pixels is 1800 twips, too little room, so the item frame keeps its previous height.
        sub->resize(600, 120);
        QCOMPARE(w->Frame2->height(), before);
    }
};

// Creates the application object and runs each private slot in turn; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_itemnavigator)
#include "tst_itemnavigator.moc"
