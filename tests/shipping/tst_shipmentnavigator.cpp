// Shipment Navigator as a user works it: the search and its criteria, the lines of a shipment,
// opening a shipment, the three previews and Clear.
#include "Fakes.h"
#include "Fixture.h"
#include "ShippingData.h"

#include "db/Database.h"
#include "platform/Grid.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "platform/core/Format.h"
#include "shell/MDI.h"
#include "shipping/frmShipmentNavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace shipping;
using Msg::Answer;
using Nav = frmShipmentNavigator;

// Each private slot below is one test; init builds a fresh database, fakes and four shipments
// before every test, and cleanup discards them after it, so no test sees another's data.
class tst_shipmentnavigator : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Fakes that stand in for the windows and reports the navigator calls; the tests read their
    // recorded calls, such as shipmentEntry.calls and reports.calls, in the order the calls were
    // made.
    std::unique_ptr<fx::FakeNeighbours> m_fakes;
    // Shipments by their order's reference.
    QHash<QString, qint64> m_shipment, m_invoice;

    // Creates an order with one Chair line, then a shipment of that order with a fixed ship-to
    // address and one shipped line, and records the shipment's ID under the reference. Only when
    // invoiced is an invoice row added and recorded, so m_invoice has no key for an uninvoiced
    // reference. A second call with the same reference overwrites the earlier IDs.
    qint64 addShipment(
        const QString &customer, const QString &reference, const QDate &shipDate, const QString &track, bool invoiced)
    {
        OrderRow o;
        o.customer = customer;
        o.reference = reference;
        const qint64 order = addOrder(o);
        addLine(order, 1, QStringLiteral("Chair"), 10, 4);
        // No second address line is inserted, which is why findWithoutCriteria expects an empty
        // part in "1 Main St, , Fresno". Invoiced is stored as 1 or 0.
        const qint64 s = db::lastInsertId(db::exec(
            QStringLiteral(
                "INSERT INTO Shipment (OrderID, Customer, ShipDate, TrackNumber, ShipTo, ShipToAddress1, ShipToCity, "
                "ShipToState, ShipToZip, Invoiced) VALUES (?, ?, ?, ?, 'Dock 4', '1 Main St', 'Fresno', 'CA', '93650', ?)"),
            {order, customer, isoDate(shipDate), track, invoiced ? 1 : 0}));
        // The shipped line bills 3 at 4 each, so PriceExt is 12 (3 × 4).
        db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, PriceEach, "
                                "PriceExt) VALUES (?, ?, 1, ?, 'Chair', 3, 4, 12)"),
            {s, order, itemId(QStringLiteral("Chair"))});
        m_shipment[reference] = s;
        // The invoice's ID is read right after its own insert, so it is the invoice's ID and not
        // the shipment's.
        if (invoiced)
            m_invoice[reference] = db::lastInsertId(db::exec(
                QStringLiteral("INSERT INTO Invoice (Shipment, OrderID, Customer) VALUES (?, ?, ?)"), {s, order, customer}));
        return s;
    }
    // Opens the window through the same command as the menu and finds it by object name; the
    // result is null if no such window is found or the window is of another type.
    Nav *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("ShipmentNavigator"));
        return qobject_cast<Nav *>(m_db->mdi()->findWindow(QStringLiteral("frmShipmentNavigator")));
    }
    // Skips row 0, the header, so an empty grid or a header-only grid both give an empty list.
    static QStringList column(const Grid *g, int col)
    {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->textMatrix(r, col);
        return out;
    }
    static void chooseCustomer(Nav *w, const QString &name) { w->cmbCustomer->setCurrentIndex(w->cmbCustomer->findText(name)); }
    // Rows are looked up by the order reference, which is unique in init's data;
    // linesOfTheCurrentShipment searches by shipment ID instead because its reversal shares a
    // reference.
    static int rowOf(const Grid *g, const QString &reference) { return g->findRow(reference, Nav::ColOrderNumber, false); }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        addBasics();
        fx::loginAs(QStringLiteral("Admin"));
        // Each shipment serves a criteria case: "12" is also contained in "A123", "X%Y" holds a
        // percent sign, "Zed's" an apostrophe, "Gone" is the customer of the "inactive customer"
        // case, and the ship dates run from December 1 to December 4. Shipment "12" has no
        // tracking number and no invoice.
        addShipment(QStringLiteral("Zed's"), QStringLiteral("B1"), QDate(2026, 12, 1), QStringLiteral("1Z999"), true);
        addShipment(QStringLiteral("Acme"), QStringLiteral("A123"), QDate(2026, 12, 2), QStringLiteral("TRK-1"), true);
        addShipment(QStringLiteral("Acme"), QStringLiteral("12"), QDate(2026, 12, 3), QString(), false);
        addShipment(QStringLiteral("Gone"), QStringLiteral("X%Y"), QDate(2026, 12, 4), QStringLiteral("TRK-2"), true);
    }
    void cleanup()
    {
        m_fakes.reset();
        m_db.reset();
    }

    // Before any Find both grids have no rows at all, not even a header, and no customer is chosen
    // in the combo.
    void opensFromTheMenu()
    {
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("ShipmentNavigator"))->isEnabled());
        Nav *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Shipment Navigator"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        QCOMPARE(w->subWindow()->width(), twips(9500));
        QCOMPARE(w->vsfgShipments->rows(), 0);
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->cmbCustomer->count(), 3);
        QCOMPARE(w->cmbCustomer->currentIndex(), -1);
    }

    // Find with no criteria returns all four shipments, ordered by customer; within Acme, "12"
    // comes before "A123". Dates show as month/day/year without leading zeros, and no row is
    // selected, so the lines grid stays empty.
    void findWithoutCriteria()
    {
        Nav *w = open();
        w->btnFind->click();
        const Grid *g = w->vsfgShipments;
        QCOMPARE(g->textMatrix(0, Nav::ColShipTo), QStringLiteral("Ship To"));
        QCOMPARE(column(g, Nav::ColCustomer), (QStringList{"Acme", "Acme", "Gone", "Zed's"}));
        QCOMPARE(column(g, Nav::ColOrderNumber), (QStringList{"12", "A123", "X%Y", "B1"}));
        const int r = rowOf(g, QStringLiteral("A123"));
        QCOMPARE(g->textMatrix(r, Nav::ColShipmentID), QString::number(m_shipment[QStringLiteral("A123")]));
        QCOMPARE(g->textMatrix(r, Nav::ColShipDate), QStringLiteral("12/2/2026"));
        QCOMPARE(g->textMatrix(r, Nav::ColShipTo), QStringLiteral("Dock 4, 1 Main St, , Fresno, CA  93650"));
        QCOMPARE(g->textMatrix(r, Nav::ColTracking), QStringLiteral("TRK-1"));
        QCOMPARE(g->textMatrix(r, Nav::ColInvoice), QString::number(m_invoice[QStringLiteral("A123")]));
        QCOMPARE(g->textMatrix(r, Nav::ColInvoiced), QStringLiteral("True"));
        const int none = rowOf(g, QStringLiteral("12"));
        QCOMPARE(g->textMatrix(none, Nav::ColInvoice), QString());
        QCOMPARE(g->textMatrix(none, Nav::ColInvoiced), QStringLiteral("False"));
        QCOMPARE(w->vsfgItems->rows(), 0);
    }

    // Each row gives the criteria to enter and the references expected in grid order. The text
    // criteria match anywhere in the value and in any letter case: "12" finds "12" and "A123",
    // "trk" finds TRK-1 and TRK-2 but not 1Z999. The percent and underscore cases show that these
    // characters, wildcards in SQL LIKE, are matched as plain characters. Both date bounds are
    // inclusive, and a start after the end finds nothing rather than being swapped.
    void criteria_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("orderNumber");
        QTest::addColumn<QString>("tracking");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("references");
        // A null date; it is only used in rows where dated is false, and criteria sets no date in
        // those rows.
        const QDate d;
        QTest::newRow("reference contains 12") << ""
                                               << "12"
                                               << "" << false << d << d << QStringList{"12", "A123"};
        QTest::newRow("percent is plain") << ""
                                          << "%"
                                          << "" << false << d << d << QStringList{"X%Y"};
        QTest::newRow("underscore is plain") << ""
                                             << "_"
                                             << "" << false << d << d << QStringList{};
        QTest::newRow("any letter case") << ""
                                         << "a1"
                                         << "" << false << d << d << QStringList{"A123"};
        QTest::newRow("tracking contains") << ""
                                           << ""
                                           << "trk" << false << d << d << QStringList{"A123", "X%Y"};
        QTest::newRow("inactive customer") << "Gone"
                                           << ""
                                           << "" << false << d << d << QStringList{"X%Y"};
        QTest::newRow("apostrophe") << "Zed's"
                                    << ""
                                    << "" << false << d << d << QStringList{"B1"};
        QTest::newRow("both days included") << ""
                                            << ""
                                            << "" << true << QDate(2026, 12, 2) << QDate(2026, 12, 3)
                                            << QStringList{"12", "A123"};
        QTest::newRow("start after end") << ""
                                         << ""
                                         << "" << true << QDate(2026, 12, 3) << QDate(2026, 12, 2) << QStringList{};
        // Acme with "1" matches both "12" and "A123", but the range starting December 3 excludes
        // A123, shipped December 2.
        QTest::newRow("together") << "Acme"
                                  << "1"
                                  << "" << true << QDate(2026, 12, 3) << QDate(2026, 12, 31) << QStringList{"12"};
    }
    void criteria()
    {
        QFETCH(QString, customer);
        QFETCH(QString, orderNumber);
        QFETCH(QString, tracking);
        QFETCH(bool, dated);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, references);
        Nav *w = open();
        // An earlier search with its lines shown.
        w->btnFind->click();
        w->vsfgShipments->setRow(1);
        QVERIFY(w->vsfgItems->rows() > 1);

        // An empty name is not found by findText, so the index becomes -1 and no customer is
        // chosen.
        chooseCustomer(w, customer);
        w->txtOrderNumber->setText(orderNumber);
        w->txtTrackingNo->setText(tracking);
        w->chkShipDate->setChecked(dated);
        if (dated) {
            w->dtStartDate->setDate(from);
            w->dtEndDate->setDate(to);
        }
        w->btnFind->click();
        QCOMPARE(column(w->vsfgShipments, Nav::ColOrderNumber), references);
        // Nothing found: both grids show their header alone, nothing of the earlier search.
        QCOMPARE(w->vsfgShipments->rows(), references.size() + 1);
        // Worked: "underscore is plain" finds nothing, so the lines grid keeps only its header (1
        // row); when shipments are found, no row is selected yet and the lines grid has 0 rows.
        QCOMPARE(w->vsfgItems->rows(), references.isEmpty() ? 1 : 0);
    }

    void linesOfTheCurrentShipment()
    {
        // Shipped 3 at 2.5 cubes, 10 weight and billed 4.25 each; and a reversal of it. The order's
        // price since is not what the shipment billed.
        db::exec(QStringLiteral("UPDATE OrderItems SET CubesEach = 2.5, WeightEach = 10, PriceEach = 9, ItemDescription = 'Oak'"));
        db::exec(QStringLiteral("UPDATE ShipmentItems SET PriceEach = 4.25, PriceExt = 12.75"));
        const qint64 original = m_shipment[QStringLiteral("A123")];
        // The reversal is made against the same order, so it shares the reference A123 with the
        // original.
        const qint64 order = value(QStringLiteral("SELECT OrderID FROM Shipment WHERE ID = ?"), {original}).toLongLong();
        const qint64 reversal = db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO Shipment (OrderID, Customer, ShipDate) VALUES (?, 'Acme', '2026-12-05')"), {order}));
        db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Qty, PriceEach, PriceExt) "
                                "VALUES (?, ?, 1, -3, 4.25, -12.75)"),
            {reversal, order});

        Nav *w = open();
        w->btnFind->click();
        Grid *g = w->vsfgShipments;
        // Found by shipment ID because the original and the reversal have the same reference.
        const int r = g->findRow(QString::number(original), Nav::ColShipmentID, false);
        g->setRow(r);
        const Grid *items = w->vsfgItems;
        // One header row plus the one shipped line. Worked: cubes are 3 × 2.5 = 7.5 and weight is
        // 3 × 10 = 30; the price and extension, 4.25 and 12.75, come from the shipment line and
        // not the order's price of 9.
        QCOMPARE(items->rows(), 2);
        QCOMPARE(items->textMatrix(0, 10), QStringLiteral("Weight Ext."));
        QCOMPARE(items->textMatrix(1, 0), QStringLiteral("1"));
        QCOMPARE(items->textMatrix(1, 1), QStringLiteral("10"));
        QCOMPARE(items->textMatrix(1, 2), QStringLiteral("3"));
        QCOMPARE(items->textMatrix(1, 3), QStringLiteral("Chair"));
        QCOMPARE(items->textMatrix(1, 4), QStringLiteral("Oak"));
        // displayText gives the currency-formatted cell, while textMatrix gives the raw value, as
        // column 6 of the reversal shows.
        QCOMPARE(items->displayText(1, 5), QStringLiteral("$4.25"));
        QCOMPARE(items->displayText(1, 6), QStringLiteral("$12.75"));
        QCOMPARE(items->textMatrix(1, 8), QStringLiteral("7.5"));
        QCOMPARE(items->textMatrix(1, 10), QStringLiteral("30"));

        // Another cell of the same row shows the same lines.
        g->setCol(3);
        QCOMPARE(items->rows(), 2);
        QCOMPARE(items->textMatrix(1, 8), QStringLiteral("7.5"));

        g->setRow(g->findRow(QString::number(reversal), Nav::ColShipmentID, false));
        // The reversal's quantity of -3 makes every derived value negative: -3 × 2.5 = -7.5 cubes
        // and -3 × 10 = -30 weight.
        QCOMPARE(items->textMatrix(1, 2), QStringLiteral("-3"));
        QCOMPARE(items->textMatrix(1, 6), QStringLiteral("-12.75"));
        QCOMPARE(items->textMatrix(1, 8), QStringLiteral("-7.5"));
        QCOMPARE(items->textMatrix(1, 10), QStringLiteral("-30"));
    }

    // A double-click on an empty grid or on the header row still opens Shipment Entry, but with no
    // shipment; only a data row passes its shipment ID, so three calls are recorded, in that
    // order.
    void doubleClickOpensTheShipment()
    {
        Nav *w = open();
        emit w->vsfgShipments->dblClick(-1, -1); // an empty grid
        w->btnFind->click();
        Grid *g = w->vsfgShipments;
        const int r = rowOf(g, QStringLiteral("B1"));
        g->setRow(r);
        emit g->dblClick(r, 0);
        emit g->dblClick(0, 0); // the header row
        QCOMPARE(m_fakes->shipmentEntry.calls,
            (QStringList{
                "OpenShipment()", QStringLiteral("OpenShipment(%1)").arg(m_shipment[QStringLiteral("B1")]), "OpenShipment()"}));
    }

    // After sorting by tracking descending and moving columns in the header, the current row and
    // its IDs are still read by logical column: the moves change only where the columns are shown,
    // and both previews and the double-click use the IDs of X%Y.
    void sortedAndDraggedRowsKeepTheirShipment()
    {
        Nav *w = open();
        w->btnFind->click();
        Grid *g = w->vsfgShipments;
        g->sortByCol(Nav::ColTracking, Qt::DescendingOrder); // "TRK-2" (X%Y) first
        g->horizontalHeader()->moveSection(Nav::ColInvoice, 0);
        g->horizontalHeader()->moveSection(Nav::ColShipmentID, 1);
        g->setRow(1);
        QCOMPARE(g->textMatrix(1, Nav::ColOrderNumber), QStringLiteral("X%Y"));
        w->btnPrintInvoice->click();
        w->btnPrintPackSlip->click();
        emit g->dblClick(1, 0);
        QCOMPARE(m_fakes->reports.calls,
            (QStringList{QStringLiteral("PrintInvoice(%1, Preview, 1)").arg(m_invoice[QStringLiteral("X%Y")]),
                QStringLiteral("PrintPackingSlip(%1, Preview, 1)").arg(m_shipment[QStringLiteral("X%Y")])}));
        QCOMPARE(
            m_fakes->shipmentEntry.calls, QStringList{QStringLiteral("OpenShipment(%1)").arg(m_shipment[QStringLiteral("X%Y")])});
    }

    // Each row names the button, the permission it needs, whether the clerk has it, the row to
    // select, the message expected and the report call expected.
    void printDocuments_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("reference"); // the chosen row; empty: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("call");
        const QString refuse = QString::fromLatin1(AppState::kRefuseRunReport);
        const QString select = QStringLiteral("You must select a Shipment.");
        // The permission is checked before the selection, so a clerk without it sees the refusal
        // even with no row chosen.
        QTest::newRow("invoice: permission first") << "btnPrintInvoice"
                                                   << "Invoice Report" << false << "" << refuse << "";
        QTest::newRow("invoice: no row") << "btnPrintInvoice"
                                         << "Invoice Report" << true << "" << select << "";
        QTest::newRow("invoice") << "btnPrintInvoice"
                                 << "Invoice Report" << true << "A123"
                                 << ""
                                 << "PrintInvoice({invoice}, Preview, 1)";
        // Shipment "12" has no invoice, so the invoice button shows no message and makes no call.
        QTest::newRow("invoice: none") << "btnPrintInvoice"
                                       << "Invoice Report" << true << "12"
                                       << ""
                                       << "";
        QTest::newRow("slip: permission first") << "btnPrintPackSlip"
                                                << "Packing Slip Report" << false << "" << refuse << "";
        QTest::newRow("slip: no row") << "btnPrintPackSlip"
                                      << "Packing Slip Report" << true << "" << select << "";
        // The packing slip needs no invoice, so shipment "12" still gets its preview.
        QTest::newRow("slip without invoice") << "btnPrintPackSlip"
                                              << "Packing Slip Report" << true << "12"
                                              << ""
                                              << "PrintPackingSlip({shipment}, Preview, 1)";
    }
    // The expected message's title follows from the row: "Invalid Permission" when the permission
    // is missing, otherwise "Invalid Selection".
    void printDocuments()
    {
        QFETCH(QString, button);
        QFETCH(QString, permission);
        QFETCH(bool, permitted);
        QFETCH(QString, reference);
        QFETCH(QString, message);
        QFETCH(QString, call);
        // The clerk is given only the permission named in the row, or none.
        fx::loginAs(QStringLiteral("Clerk"), permitted ? QStringList{permission} : QStringList{}, QStringLiteral("clerk"));
        Nav *w = open();
        if (!reference.isEmpty()) {
            w->btnFind->click();
            w->vsfgShipments->setRow(rowOf(w->vsfgShipments, reference));
        }
        fx::ScriptedMessages msgs;
        if (!message.isEmpty())
            msgs.expect(
                Answer::OK, message, permitted ? QStringLiteral("Invalid Selection") : QStringLiteral("Invalid Permission"));
        fx::find<QPushButton>(w, button)->click();
        // Both checks are needed: the first shows the expected message came, the second that no
        // other message came with it.
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), message.isEmpty() ? 0 : 1);
        // The placeholders are filled from the IDs recorded by addShipment; a reference with no
        // invoice would give 0, but no row asks for an invoice of such a reference.
        const QStringList expected = call.isEmpty() ? QStringList{}
                                                    : QStringList{QString(call)
                                                                      .replace(QStringLiteral("{invoice}"),
                                                                          QString::number(m_invoice.value(reference)))
                                                                      .replace(QStringLiteral("{shipment}"),
                                                                          QString::number(m_shipment.value(reference)))};
        QCOMPARE(m_fakes->reports.calls, expected);
    }

    // Printing the search results asks for no permission, but needs a search that found something;
    // before any Find and after an empty Find it only shows "No Results".
    void printResults()
    {
        fx::loginAs(QStringLiteral("Clerk"), {}, QStringLiteral("clerk")); // no permission is asked
        Nav *w = open();
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QStringLiteral("There are no results to print."), QStringLiteral("No Results"));
        w->btnPrintSearch->click();
        // A search that found nothing has no results either.
        w->txtOrderNumber->setText(QStringLiteral("nothing"));
        w->btnFind->click();
        msgs.expect(Answer::OK, QStringLiteral("There are no results to print."), QStringLiteral("No Results"));
        w->btnPrintSearch->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(m_fakes->reports.calls.isEmpty());

        w->txtOrderNumber->setText(QStringLiteral("1"));
        w->btnFind->click();
        // The criteria shown at the click; the tracking number is not one of them.
        chooseCustomer(w, QStringLiteral("Acme"));
        w->txtOrderNumber->setText(QStringLiteral("12"));
        w->txtTrackingNo->setText(QStringLiteral("TRK"));
        w->chkShipDate->setChecked(true);
        w->dtStartDate->setDate(QDate(2026, 12, 1));
        w->btnPrintSearch->click();
        QCOMPARE(m_fakes->reports.calls, QStringList{"PrintShipmentSearch(Acme, 12, 1, 2026-12-01, 2026-12-13)"});
    }

    // Clear empties the customer, the order number, the date box and both grids, but leaves the
    // tracking number and the dates as they were.
    void clearKeepsTrackingAndDates()
    {
        Nav *w = open();
        chooseCustomer(w, QStringLiteral("Acme"));
        w->txtOrderNumber->setText(QStringLiteral("A"));
        w->txtTrackingNo->setText(QStringLiteral("TRK"));
        w->chkShipDate->setChecked(true);
        w->dtStartDate->setDate(QDate(2026, 11, 1));
        w->btnFind->click();
        w->btnClear->click();
        QCOMPARE(w->cmbCustomer->currentIndex(), -1);
        QCOMPARE(w->txtOrderNumber->text(), QString());
        QVERIFY(!w->chkShipDate->isChecked());
        QCOMPARE(w->vsfgShipments->rows(), 0);
        QCOMPARE(w->vsfgItems->rows(), 0);
        QCOMPARE(w->txtTrackingNo->text(), QStringLiteral("TRK"));
        QCOMPARE(w->dtStartDate->date(), QDate(2026, 11, 1));
        // The next Find still filters by the tracking number.
        w->btnFind->click();
        // With the date box cleared only "TRK" filters, giving A123 and X%Y as in the "tracking
        // contains" case.
        QCOMPARE(column(w->vsfgShipments, Nav::ColOrderNumber), (QStringList{"A123", "X%Y"}));
    }

    // The fake is closed first so isOpen proves the button opened Shipment Entry; no OpenShipment
    // call is made, so no shipment is loaded into it.
    void newShipmentOpensShipmentEntry()
    {
        Nav *w = open();
        m_fakes->shipmentEntry.close();
        w->btnNewShipment->click();
        QVERIFY(m_fakes->shipmentEntry.isOpen());
        QVERIFY(m_fakes->shipmentEntry.calls.isEmpty());
    }

    // Frame1 keeps a fixed height while Frame2 and Frame3 share what is left, with Frame3 below
    // Frame2. Multiplying a pixel width by 15 turns it back into twips, so Frame2 is 300 twips
    // narrower than the subwindow and the lines grid 200 twips narrower than Frame2.
    void resizeSharesTheHeight()
    {
        Nav *w = open();
        m_db->mdi()->resize(1200, 900);
        m_db->mdi()->show();
        QMdiSubWindow *sub = w->subWindow();
        sub->resize(twips(9500), twips(9000));
        QCoreApplication::processEvents();
        QCOMPARE(w->Frame1->height(), twips(1815));
        QCOMPARE(w->Frame2->width(), twips(sub->width() * 15 - 300));
        QCOMPARE(w->vsfgItems->width(), twips(w->Frame2->width() * 15 - 200));
        QVERIFY(w->Frame2->height() > twips(2295));
        QCOMPARE(w->Frame3->height(), w->Frame2->height());
        QVERIFY(w->Frame3->y() > w->Frame2->y() + w->Frame2->height());
    }
};

// Creates the application and runs each private slot as a test; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_shipmentnavigator)
#include "tst_shipmentnavigator.moc"
