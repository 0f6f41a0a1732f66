// Purchase Order Navigator: the search with its criteria, the chosen purchase order's lines,
// and the commands that open, copy and print it.
#include "Fakes.h"
#include "Fixture.h"

#include "db/Database.h"
#include "platform/Grid.h"
#include "platform/core/AppState.h"
#include "purchasing/frmPurchaseOrderEntry.h"
#include "purchasing/frmPurchaseOrderNavigator.h"
#include "shell/MDI.h"
#include "shell/Startup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using N = frmPurchaseOrderNavigator;

// Each test gets a fresh database and fresh fakes from init and drops both in cleanup, so search
// rows, the vendors and the recorded calls never carry over from one test to the next.
class tst_ponavigator : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Built after m_db in init and reset before it in cleanup. Two tests reset it early and call
    // registerNeighbours, so that the real purchase order entry is reached instead of the one
    // recorded here.
    std::unique_ptr<fx::FakeNeighbours> m_fakes;

    // Runs the menu command by its registered name, then looks the window up by object name. It
    // returns null if nothing by that name is open or the cast fails. A second call returns the
    // same window, as opensAtTopLeftWithEmptyGrids checks.
    N *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("PurhcaseOrderNavigator"));
        return qobject_cast<N *>(m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderNavigator")));
    }
    // Writes the date into both PODate and ShipDate, so date searches and the ship date column
    // agree. TrackNumber is always NULL, the location is Main, cubes are 12.5 and weight is 1300.
    // A default-constructed eta binds as NULL, which shows as an empty cell.
    static void addPurchaseOrder(qint32 po, const QString &vendor, const QString &status, const QString &date,
        const QVariant &total = 100, const QVariant &eta = {})
    {
        db::exec(QStringLiteral("INSERT INTO PurchaseOrder (PO, Vendor, Status, PODate, ShipDate, ETA, TrackNumber, Total, "
                                "ShipToLocation, TotalCubes, TotalWeight) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, 'Main', 12.5, 1300)"),
            {po, vendor, status, date, date, eta, total});
    }
    // Collects one column's cell text from data rows only. The loop starts at 1 because row 0
    // holds the headers, so a grid with 0 or 1 rows gives an empty list.
    static QStringList column(const Grid *g, int col)
    {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, col);
        return out;
    }
    // Vendor "Birch": 12, 112; "Acme": 120, 1234, 7; "O'Hara": 40000.
    static void addSearchFixture()
    {
        // The inserts are out of PO and date order, so the expected lists prove the grid sorts. A
        // search with no criteria gives Acme's 7, 120, 1234, then Birch's 12, 112, then O'Hara's
        // 40000: vendor first, then PO as a number. By date, 7 is 2026-11-30 and 120 is
        // 2026-12-13, which bounds the date cases.
        addPurchaseOrder(112, QStringLiteral("Birch"), QStringLiteral("Open"), QStringLiteral("2026-12-01"));
        addPurchaseOrder(1234, QStringLiteral("Acme"), QStringLiteral("Closed"), QStringLiteral("2026-12-05"));
        addPurchaseOrder(12, QStringLiteral("Birch"), QStringLiteral("Void"), QStringLiteral("2026-12-10"));
        addPurchaseOrder(120, QStringLiteral("Acme"), QStringLiteral("Open"), QStringLiteral("2026-12-13"));
        addPurchaseOrder(7, QStringLiteral("Acme"), QStringLiteral("Open"), QStringLiteral("2026-11-30"));
        addPurchaseOrder(40000, QStringLiteral("O'Hara"), QStringLiteral("Open"), QStringLiteral("2026-12-02"));
    }
    // Matches the exact item text. On a miss, QVERIFY2 records the failure and returns from this
    // helper only, so the calling test still runs on with the box unchanged.
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // The three vendor rows feed the vendor combo. 'O''Hara' is the SQL escape for the apostrophe
    // in O'Hara, which the search must also survive.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Birch'), ('Acme'), ('O''Hara')"));
        fx::loginAs(QStringLiteral("Admin"));
    }
    // The fakes go before the database they may point into. processEvents gives posted events a
    // chance to run before the next test builds its own database.
    void cleanup()
    {
        m_fakes.reset();
        m_db.reset();
        QApplication::processEvents();
    }

    // The geometry checks convert twips at 15 per pixel. For example, a width of 9000 twips is 600
    // pixels, and the height is 90% of the MDI area, so 800 pixels gives 720.
    void opensAtTopLeftWithEmptyGrids()
    {
        addSearchFixture();
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("PurhcaseOrderNavigator"))->isEnabled());
        N *w = open();
        QVERIFY(w);
        QVERIFY(frmPurchaseOrderNavigator::PurchaseOrderNavigatorOpen);
        QCOMPARE(w->windowTitle(), QStringLiteral("Purchase Order Navigator"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        QCOMPARE(w->subWindow()->width(), 9000 / 15);
        QCOMPARE(w->subWindow()->height(), int(m_db->mdi()->height() * 0.9));
        // Both grids have zero rows, not even a header row, until a search runs.
        QCOMPARE(w->vsfgOrders->rows(), 0);
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->cmbVendor->currentIndex(), -1);
        QCOMPARE(w->cmbStatus->currentIndex(), -1);
        QStringList statuses, vendors;
        for (int i = 0; i < w->cmbStatus->count(); ++i)
            statuses << w->cmbStatus->itemText(i);
        for (int i = 0; i < w->cmbVendor->count(); ++i)
            vendors << w->cmbVendor->itemText(i);
        // Statuses come in a fixed order rather than alphabetically. Vendors are sorted by name
        // even though init inserted Birch before Acme.
        QCOMPARE(statuses, (QStringList{QStringLiteral("Open"), QStringLiteral("Closed"), QStringLiteral("Void")}));
        QCOMPARE(vendors, (QStringList{QStringLiteral("Acme"), QStringLiteral("Birch"), QStringLiteral("O'Hara")}));
        // This is the same date btnClear restores in clearSearchesNothing.
        QCOMPARE(w->dtStartDate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->dtEndDate->date(), QDate(2026, 12, 13));
        QVERIFY(!w->chkPODate->isChecked());
        // The navigators' resize rule: the two result frames share the spare height alike.
        m_db->mdi()->show();
        // The frames get their sizes only once the MDI is shown and its layout events have run.
        QApplication::processEvents();
        // The frame must be taller than its 2535-twip minimum, which is 169 pixels after integer
        // division.
        QVERIFY(w->Frame2->height() > 2535 / 15);
        QCOMPARE(w->Frame3->height(), w->Frame2->height());
        // 100 twips is 6 pixels after integer division, so Frame3 starts 6 pixels below Frame2's
        // bottom edge.
        QCOMPARE(w->Frame3->y(), w->Frame2->y() + w->Frame2->height() + 100 / 15);
        QCOMPARE(w->Frame2->width(), w->subWindow()->width() - 300 / 15);
        // Opening it again re-uses it as it stands.
        w->txtPONumber->setText(QStringLiteral("12"));
        // Reopening neither resets the criteria nor builds a new window: the typed PO number
        // survives.
        QCOMPARE(open(), w);
        QCOMPARE(w->txtPONumber->text(), QStringLiteral("12"));
    }

    void findWithoutCriteriaListsEveryPurchaseOrder()
    {
        addSearchFixture();
        // This gives PO 1234 values in every column that is otherwise empty or constant, so the
        // formatting of each can be checked.
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET TrackNumber = 'T-9', ETA = 'Late Jan', Total = 1234.5 WHERE PO = 1234"));
        N *w = open();
        w->btnFind->click();
        QCOMPARE(column(w->vsfgOrders, N::ColPO), (QStringList{QStringLiteral("7"), QStringLiteral("120"), QStringLiteral("1234"),
                                                      QStringLiteral("12"), QStringLiteral("112"), QStringLiteral("40000")}));
        QCOMPARE(w->vsfgOrders->cols(), 11);
        QStringList headers;
        for (int c = 0; c < w->vsfgOrders->cols(); ++c)
            headers << w->vsfgOrders->textMatrix(0, c);
        QCOMPARE(headers,
            (QStringList{QStringLiteral("PO Number"), QStringLiteral("Vendor"), QStringLiteral("PO Date"),
                QStringLiteral("Ship Date"), QStringLiteral("ETA"), QStringLiteral("Track #"), QStringLiteral("Status"),
                QStringLiteral("Total"), QStringLiteral("Location"), QStringLiteral("Cubes"), QStringLiteral("Weight")}));
        // Grid row 3 is PO 1234, the third of the Acme orders in the sorted result.
        const int r = 3;
        QCOMPARE(w->vsfgOrders->textMatrix(r, N::ColVendor), QStringLiteral("Acme"));
        // Dates show as month/day/year without leading zeros, so 2026-12-05 reads 12/5/2026.
        QCOMPARE(w->vsfgOrders->textMatrix(r, N::ColPODate), QStringLiteral("12/5/2026"));
        QCOMPARE(w->vsfgOrders->textMatrix(r, N::ColShipDate), QStringLiteral("12/5/2026"));
        QCOMPARE(w->vsfgOrders->textMatrix(r, N::ColETA), QStringLiteral("Late Jan"));
        QCOMPARE(w->vsfgOrders->textMatrix(r, N::ColTrack), QStringLiteral("T-9"));
        QCOMPARE(w->vsfgOrders->textMatrix(r, N::ColStatus), QStringLiteral("Closed"));
        // textMatrix holds the raw value and displayText the formatted one. The total 1234.5
        // displays as $1,234.50, while cubes and weight display as plain numbers.
        QCOMPARE(w->vsfgOrders->displayText(r, N::ColTotal), QStringLiteral("$1,234.50"));
        QCOMPARE(w->vsfgOrders->displayText(r, N::ColCubes), QStringLiteral("12.5"));
        QCOMPARE(w->vsfgOrders->displayText(r, N::ColWeight), QStringLiteral("1300"));
        // Row 1 is PO 7, whose NULL ETA and track number read as empty strings.
        QCOMPARE(w->vsfgOrders->textMatrix(1, N::ColETA), QString());
        QCOMPARE(w->vsfgOrders->textMatrix(1, N::ColTrack), QString());
        // A search alone leaves the lines grid empty; only choosing a row fills it.
        QCOMPARE(w->vsfgItems->rows(), 0);
    }

    void criteria_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("from"); // invalid: chkPODate not ticked
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("found");
        // An invalid date means the PO date box stays unticked for that row.
        const QDate none;
        QTest::newRow("vendor") << "Birch"
                                << "" << none << none << "" << QStringList{"12", "112"};
        QTest::newRow("vendor with apostrophe") << "O'Hara"
                                                << "" << none << none << "" << QStringList{"40000"};
        QTest::newRow("status") << ""
                                << "Open" << none << none << "" << QStringList{"7", "120", "112", "40000"};
        // Dec 1 to Dec 10 inclusive takes 112 (Dec 1), 40000 (Dec 2), 1234 (Dec 5) and 12 (Dec
        // 10). It leaves out 7 (Nov 30) and 120 (Dec 13), and the result is shown in vendor order.
        QTest::newRow("dates, both ends included")
            << ""
            << "" << QDate(2026, 12, 1) << QDate(2026, 12, 10) << "" << QStringList{"1234", "12", "112", "40000"};
        QTest::newRow("one day") << ""
                                 << "" << QDate(2026, 12, 13) << QDate(2026, 12, 13) << "" << QStringList{"120"};
        QTest::newRow("start after end") << ""
                                         << "" << QDate(2026, 12, 10) << QDate(2026, 12, 1) << "" << QStringList{};
        // The number matches anywhere in the PO: "12" finds 120, 1234, 12 and 112, but not 7 or
        // 40000.
        QTest::newRow("part of the number") << ""
                                            << "" << none << none << "12" << QStringList{"120", "1234", "12", "112"};
        // Neither % nor _ acts as a wildcard here; each must appear literally in the PO, and none
        // does.
        QTest::newRow("percent is a plain character") << ""
                                                      << "" << none << none << "%" << QStringList{};
        QTest::newRow("underscore is a plain character") << ""
                                                         << "" << none << none << "1_" << QStringList{};
        QTest::newRow("apostrophe finds nothing") << ""
                                                  << "" << none << none << "1'" << QStringList{};
        // Acme's open orders are 7 and 120. The date range drops 7, and 120 contains "12".
        QTest::newRow("all combined") << "Acme"
                                      << "Open" << QDate(2026, 12, 1) << QDate(2026, 12, 31) << "12" << QStringList{"120"};
        QTest::newRow("number and vendor") << "Birch"
                                           << "" << none << none << "12" << QStringList{"12", "112"};
    }
    void criteria()
    {
        QFETCH(QString, vendor);
        QFETCH(QString, status);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, number);
        QFETCH(QStringList, found);
        addSearchFixture();
        N *w = open();
        if (!vendor.isEmpty())
            choose(w->cmbVendor, vendor);
        if (!status.isEmpty())
            choose(w->cmbStatus, status);
        // A row with a valid start date ticks the box and sets both ends; "start after end" gives
        // an empty result without any message.
        if (from.isValid()) {
            w->chkPODate->setChecked(true);
            w->dtStartDate->setDate(from);
            w->dtEndDate->setDate(to);
        } else {
            // Ignored while the box is not ticked.
            w->dtStartDate->setDate(QDate(2030, 1, 1));
        }
        w->txtPONumber->setText(number);
        // Created before the click so that any message box the search raises is captured. The
        // check below then requires none at all, even for the apostrophe and reversed-date cases.
        fx::ScriptedMessages msgs;
        w->btnFind->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(column(w->vsfgOrders, N::ColPO), found);
    }

    void choosingARowListsItsLines()
    {
        addSearchFixture();
        // PO 1234's lines are inserted with ItemNumber 2 before 1, so the lines grid must sort
        // them by line number. PO 120's single line is there to tell the two orders apart.
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, VendorPartNumber, Quantity, "
                                "Received, PriceEach, PriceExt, CubesEach, CubesExt, WeightEach, WeightExt) VALUES "
                                "(1234, 2, 77, 'Desk', 'D-1', 3, 1, 1000, 3000, 2.5, 7.5, 40, 120), "
                                "(1234, 1, 55, 'Chair', 'C-1', 10, 0, 12.5, 125, 1, 10, 2, 20), "
                                "(120, 1, 55, 'Chair', 'C-1', 4, 4, 12.5, 50, 1, 4, 2, 8)"));
        N *w = open();
        w->btnFind->click();
        // Setting the current row is what triggers loading that order's lines.
        w->vsfgOrders->setRow(3);
        QCOMPARE(w->Frame3->title(), QStringLiteral("PO 1234 Line Items"));
        // Three rows are the header plus PO 1234's two lines.
        QCOMPARE(w->vsfgItems->rows(), 3);
        QCOMPARE(w->vsfgItems->cols(), 11);
        QCOMPARE(w->vsfgItems->textMatrix(0, 2), QStringLiteral("Vendor Part No."));
        QCOMPARE(column(w->vsfgItems, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        // Column 1 holds the Item id (55 and 77). ItemName is not one of the 11 columns.
        QCOMPARE(column(w->vsfgItems, 1), (QStringList{QStringLiteral("55"), QStringLiteral("77")}));
        QStringList second;
        for (int c = 2; c < 11; ++c)
            second << w->vsfgItems->displayText(2, c);
        QCOMPARE(second, (QStringList{QStringLiteral("D-1"), QStringLiteral("3"), QStringLiteral("1"),
                             QStringLiteral("$1,000.00"), QStringLiteral("$3,000.00"), QStringLiteral("2.5"),
                             QStringLiteral("7.5"), QStringLiteral("40"), QStringLiteral("120")}));
        // Another column of the same row lists the same lines again; another row its own.
        w->vsfgOrders->setCol(4);
        QCOMPARE(w->vsfgItems->rows(), 3);
        // Row 2 is PO 120, with one line, so the grid has header plus one row.
        w->vsfgOrders->setRow(2);
        QCOMPARE(w->Frame3->title(), QStringLiteral("PO 120 Line Items"));
        QCOMPARE(w->vsfgItems->rows(), 2);
        // Find empties the lines grid; the caption stays.
        w->btnFind->click();
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->Frame3->title(), QStringLiteral("PO 120 Line Items"));
    }

    void clearSearchesNothing()
    {
        addSearchFixture();
        N *w = open();
        choose(w->cmbVendor, QStringLiteral("Acme"));
        choose(w->cmbStatus, QStringLiteral("Open"));
        // Acme, Open, containing "12" and dated from 2026-01-01 to the default end date gives PO
        // 120, so row 1 exists to choose.
        w->txtPONumber->setText(QStringLiteral("12"));
        w->chkPODate->setChecked(true);
        w->dtStartDate->setDate(QDate(2026, 1, 1));
        w->btnFind->click();
        w->vsfgOrders->setRow(1);
        // This only confirms that choosing the row took effect before Clear is tested.
        QVERIFY(w->vsfgItems->rows() > 0 || w->Frame3->title() != QStringLiteral("Line Items"));
        w->btnClear->click();
        QCOMPARE(w->cmbVendor->currentIndex(), -1);
        QCOMPARE(w->cmbStatus->currentIndex(), -1);
        QVERIFY(w->txtPONumber->text().isEmpty());
        QVERIFY(!w->chkPODate->isChecked());
        QCOMPARE(w->dtStartDate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->vsfgOrders->rows(), 0);
        QCOMPARE(w->vsfgItems->rows(), 0);
        // Unlike Find, Clear also resets the caption to its plain form.
        QCOMPARE(w->Frame3->title(), QStringLiteral("Line Items"));
    }

    void commandsTakeTheChosenRow()
    {
        addSearchFixture();
        N *w = open();
        // No row yet: nothing happens.
        w->btnCopy->click();
        w->btnPrint->click();
        w->cmdPrintRed->click();
        w->btnPrintBC->click();
        emit w->vsfgOrders->dblClick(-1, -1);
        QVERIFY(m_fakes->reports.calls.isEmpty());
        QCOMPARE(m_fakes->purchaseOrderEntryOpened, 0);
        QVERIFY(!frmPurchaseOrderEntry::CopyingPurchaseOrder);

        w->btnFind->click();
        // Row 6 is the last in sort order, O'Hara's 40000.
        w->vsfgOrders->setRow(6); // 40000: wider than 16 bits
        w->btnPrint->click();
        w->cmdPrintRed->click();
        w->btnPrintBC->click();
        // The fake records each report call as text. Print and the red print differ only in the
        // final flag, and the box-label print takes the PO alone.
        QCOMPARE(m_fakes->reports.calls,
            (QStringList{QStringLiteral("PrintPurchaseOrder(40000, 1, Preview, false)"),
                QStringLiteral("PrintPurchaseOrder(40000, 1, Preview, true)"), QStringLiteral("PrintPOBoxLabels(40000)")}));
        emit w->vsfgOrders->dblClick(6, 0);
        // A double-click opens the order for editing and does not set the copy flag.
        QVERIFY(!frmPurchaseOrderEntry::CopyingPurchaseOrder);
        QCOMPARE(m_fakes->purchaseOrderEntry.openedPurchaseOrders, (QList<qint32>{40000}));
        // Row 2 is PO 120. Copy sets the shared static flag before opening it.
        w->vsfgOrders->setRow(2);
        w->btnCopy->click();
        QVERIFY(frmPurchaseOrderEntry::CopyingPurchaseOrder);
        QCOMPARE(m_fakes->purchaseOrderEntry.openedPurchaseOrders, (QList<qint32>{40000, 120}));
        // CopyingPurchaseOrder is static, so it is cleared by hand here to keep it from leaking
        // into the New PO check or later tests.
        frmPurchaseOrderEntry::CopyingPurchaseOrder = false;
        w->btnNewPO->click();
        // New PO counts as a third opening but passes no purchase order, so the list of opened
        // orders stays at two.
        QCOMPARE(m_fakes->purchaseOrderEntryOpened, 3);
        QCOMPARE(m_fakes->purchaseOrderEntry.openedPurchaseOrders.size(), 2);
    }

    void exitClearsTheFlag()
    {
        N *w = open();
        QVERIFY(frmPurchaseOrderNavigator::PurchaseOrderNavigatorOpen);
        w->btnExit->click();
        // The window closes through the event loop, so the flag and the MDI lookup are checked
        // only after events are processed.
        QApplication::processEvents();
        QVERIFY(!frmPurchaseOrderNavigator::PurchaseOrderNavigatorOpen);
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderNavigator")));
    }

    // The real purchase order entry, closing while the navigator is open.
    void closingPurchaseOrderEntrySearchesAgain()
    {
        addSearchFixture();
        N *w = open();
        choose(w->cmbVendor, QStringLiteral("Birch"));
        // Birch gives 12 (row 1) and 112 (row 2).
        w->btnFind->click();
        // The line is added after the search. It still appears when row 1 is chosen because lines
        // are read when a row is chosen, not when the search runs.
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, Quantity) VALUES (12, 1, 5, 1)"));
        w->vsfgOrders->setRow(1);
        QCOMPARE(w->vsfgItems->rows(), 2);
        // The criteria as shown when purchase order entry closes, not as at the last Find.
        choose(w->cmbStatus, QStringLiteral("Open"));
        // Dropping the fakes first and calling registerNeighbours lets MDI open the real purchase
        // order entry, whose closing reaches this navigator.
        m_fakes.reset();
        registerNeighbours();
        auto *entry = qobject_cast<frmPurchaseOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmPurchaseOrderEntry")));
        QVERIFY(entry);
        entry->btnExit->click();
        QApplication::processEvents();
        // The search reruns with Birch and Open together: 12 is Void, so only 112 remains, and the
        // lines grid is emptied.
        QCOMPARE(column(w->vsfgOrders, N::ColPO), QStringList{QStringLiteral("112")});
        QCOMPARE(w->vsfgItems->rows(), 0);
    }

    // Back from purchase order entry (double-click on a row, then Exit) the orders grid is
    // searched again and the lines grid stays empty: the grid taking the focus back as the
    // navigator becomes active again does not count as the user choosing its first row.
    void returningFromPurchaseOrderEntryChoosesNoRow()
    {
        addSearchFixture();
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, Quantity) VALUES (12, 1, 5, 1), "
                                "(1234, 1, 6, 2)"));
        m_fakes.reset();
        registerNeighbours();
        m_db->mdi()->show();
        // Real mouse clicks and activation changes need a shown, active top-level window.
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        N *w = open();
        w->btnFind->click();
        QCOMPARE(column(w->vsfgOrders, N::ColPO).at(2), QStringLiteral("1234"));
        QCoreApplication::processEvents();
        // The model's row 2 is the third order, PO 1234, as the caption check below confirms. The
        // click aims at the centre of its first cell.
        const QPoint cell = w->vsfgOrders->visualRect(w->vsfgOrders->model()->index(2, 0)).center();
        QTest::mouseClick(w->vsfgOrders->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(w->Frame3->title(), QStringLiteral("PO 1234 Line Items"));
        QTest::mouseDClick(w->vsfgOrders->viewport(), Qt::LeftButton, {}, cell);
        auto *entry = qobject_cast<frmPurchaseOrderEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderEntry")));
        QVERIFY(entry);
        // Activation changes arrive through events, so QTRY_COMPARE polls until the entry window
        // is the active subwindow.
        QTRY_COMPARE(m_db->mdi()->area()->activeSubWindow(), entry->subWindow());
        entry->btnExit->click();
        QTRY_COMPARE(m_db->mdi()->area()->activeSubWindow(), w->subWindow());
        // The short wait lets any delayed focus handling run before the lines grid is checked.
        QTest::qWait(50);
        // Seven rows are the header plus the six orders, from a fresh search.
        QCOMPARE(w->vsfgOrders->rows(), 7);
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->Frame3->title(), QStringLiteral("PO 1234 Line Items"));
        // No current row after returning, so nothing is chosen and no lines are loaded.
        QCOMPARE(w->vsfgOrders->row(), -1);
        // The keyboard still chooses rows: Down goes to the first one.
        QTest::keyClick(w->vsfgOrders, Qt::Key_Down);
        QCOMPARE(w->Frame3->title(), QStringLiteral("PO 7 Line Items"));
    }
};

// QTEST_MAIN supplies main() and the QApplication the widget tests need.
QTEST_MAIN(tst_ponavigator)
#include "tst_ponavigator.moc"
