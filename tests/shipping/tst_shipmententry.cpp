// Shipment Entry as a user works it: choosing the order, quantities and totals, the save with
// its documents, stored shipments shown, edited and reversed, the order's round trip and
// scanned shipments.
#include "Fakes.h"
#include "Fixture.h"
#include "ShippingData.h"

#include "db/Database.h"
#include "platform/ChildForm.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"
#include "shipping/frmBCShip.h"
#include "shipping/frmShipmentEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace shipping;
using Msg::Answer;

namespace {
const QString kRequired = QStringLiteral("Customer, Order, Ship From, and Shipment Quantities are required.");
const QString kExcess = QStringLiteral("Quantity Shipped cannot be greater than Quantity Ordered.");
} // namespace

// Drives the Shipment Entry window through its widgets against a fresh database and fresh fakes
// per slot. Each slot checks what the window shows and what rows were stored.
class tst_shipmententry : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Fakes whose recorded calls (reports.calls, orderEntry.calls) are what the print and
    // hand-over checks compare. They are destroyed before the database in cleanup.
    std::unique_ptr<fx::FakeNeighbours> m_fakes;
    // ID of the two-line Acme order that init creates. Most slots ship against it.
    qint64 m_order = 0;

    // Runs the menu command, then asks for the open window. instance(false) returns null when no
    // window is open, which is also what isOpen relies on.
    frmShipmentEntry *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("ShipmentEntry"));
        return frmShipmentEntry::instance(false);
    }
    // QVERIFY in a void helper returns only from the helper, so a missing name fails the test
    // while the caller carries on. setCurrentIndex does not emit activated, so the signal is
    // emitted by hand to run the window's choose handler as a click would.
    static void chooseCustomer(frmShipmentEntry *w, const QString &name)
    {
        const int i = w->cmbCustomer->findText(name);
        QVERIFY(i >= 0);
        w->cmbCustomer->setCurrentIndex(i);
        emit w->cmbCustomer->activated(i);
    }
    // Same as chooseCustomer. An index of -1, as findData gives when nothing matches, leaves no
    // order chosen.
    static void chooseOrder(frmShipmentEntry *w, int index)
    {
        w->cmbOrder->setCurrentIndex(index);
        emit w->cmbOrder->activated(index);
    }
    frmShipmentEntry *openWithOrder()
    {
        // Picks Acme, then the init order, found by its ID held as the order combo's item data.
        frmShipmentEntry *w = open();
        chooseCustomer(w, QStringLiteral("Acme"));
        chooseOrder(w, w->cmbOrder->findData(qint32(m_order)));
        return w;
    }
    // The user's edit of a "This Shipment" cell.
    static void type(frmShipmentEntry *w, int row, const QString &text)
    {
        // Grid rows count the header as row 0, since textMatrix(0, ...) is the "This Shipment"
        // caption, while model rows start at the first item, hence row - 1. processEvents lets
        // queued reactions finish before the caller reads the grid.
        QAbstractItemModel *m = w->vsfgItems->model();
        QVERIFY(m->setData(m->index(row - 1, frmShipmentEntry::ColThisShipment), text, Qt::EditRole));
        QCoreApplication::processEvents();
    }
    // Reads the cell as the grid shows it, so a refused entry reads back as what the window put
    // there, e.g. "0" after "abc".
    static QString qty(frmShipmentEntry *w, int row) { return w->vsfgItems->textMatrix(row, frmShipmentEntry::ColThisShipment); }
    bool isOpen() const { return frmShipmentEntry::instance(false) != nullptr; }
    // A shipment saved through the window: quantities by row, from location A.
    qint32 shipThroughWindow(const QList<int> &quantities, const QString &from = QStringLiteral("A"))
    {
        frmShipmentEntry *w = openWithOrder();
        w->cmbLocation->setCurrentIndex(w->cmbLocation->findText(from));
        for (int r = 0; r < quantities.size(); ++r)
            type(w, r + 1, QString::number(quantities.at(r)));
        w->btnSave->click();
        return qint32(value(QStringLiteral("SELECT MAX(ID) FROM Shipment")).toLongLong());
    }
    frmShipmentEntry *openStored(qint32 shipment)
    {
        // OpenShipment loads a stored shipment in Viewing mode. Edit and Reverse move it to the
        // other modes.
        frmShipmentEntry *w = open();
        w->OpenShipment(shipment);
        return w;
    }

private slots:
    // Fixes today's date for the run; a new window's ship date shows it (opensFromTheMenu).
    void initTestCase() { fx::initTestCase(QDate(2026, 12, 13)); }
    void init()
    {
        // Everything is rebuilt per slot, so stored shipments, stock and recorded calls never
        // carry from one slot to the next.
        m_db = std::make_unique<fx::TestDb>();
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        addBasics();
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
        // Copy counts each save prints with: saveStoresPrintsAndCloses expects "PrintInvoice(...,
        // 2)" and "PrintPackingSlip(..., 3)".
        AppState::CompanySettings.InvoicePrintQty = 2;
        AppState::CompanySettings.PackingSlipPrintQty = 3;
        OrderRow orderDef;
        orderDef.freight = 50;
        orderDef.memo = QStringLiteral("Call first");
        m_order = addOrder(orderDef);
        addLine(m_order, 1, QStringLiteral("Chair"), 10, 10, 0);
        addLine(m_order, 2, QStringLiteral("Desk"), 5, 20, 0);
    }
    void cleanup()
    {
        // Torn down in the reverse of creation order.
        m_fakes.reset();
        m_db.reset();
    }

    void opensFromTheMenu();
    void lists();
    void orderFillsTheWindow();
    void typeAhead();
    void prevBilled_data();
    void prevBilled();
    void totals();
    void overShip_data();
    void overShip();
    void shipAllSetsWhatRemains();
    void leavingMemoAndFreight();
    void freightAsShown_data();
    void freightAsShown();
    void saveRefusals_data();
    void saveRefusals();
    void saveStoresPrintsAndCloses();
    void failedSaveKeepsTheWindow();
    void largeNumbersRoundTrip();
    void downPaymentPrintedWithIt();
    void openShipmentReadOnly();
    void openNothing();
    void editThenSave();
    void reverseThenSave();
    void newShipmentRefusesClosedOrder();
    void selectOrderPreset();
    void orderButton_data();
    void orderButton();
    void refreshAfterOrderEntry();
    void refreshClosesAndShowsAgain();
    void refreshWhileNotEditing();
    void scannedBatch();
    void scannedBatchRefused();
};

void tst_shipmententry::opensFromTheMenu()
{
    // The command is enabled for the Admin login from init.
    QVERIFY(m_db->mdi()->commandAction(QStringLiteral("ShipmentEntry"))->isEnabled());
    frmShipmentEntry *w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Shipment Entry"));
    QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
    // Order and previous amounts, cubes, weight and the computed totals are display-only. Only
    // This Bill's freight and misc. take input.
    for (QWidget *box : {static_cast<QWidget *>(w->txtOrderFreight), static_cast<QWidget *>(w->txtPrevFreight),
             static_cast<QWidget *>(w->txtOrderMisc), static_cast<QWidget *>(w->txtPrevMisc), static_cast<QWidget *>(w->txtCubes),
             static_cast<QWidget *>(w->txtWeight), static_cast<QWidget *>(w->txtDiscount), static_cast<QWidget *>(w->txtTax),
             static_cast<QWidget *>(w->txtSubtotal), static_cast<QWidget *>(w->txtTotal)})
        QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
    QVERIFY(w->txtFreight->isEnabled());
    QVERIFY(w->txtMisc->isEnabled());
    // Order, Edit and Reverse need a stored shipment, so a new window has them disabled.
    QVERIFY(!w->btnOrder->isEnabled());
    QVERIFY(!w->btnEdit->isEnabled());
    QVERIFY(!w->btnReverse->isEnabled());
    QCOMPARE(w->dtDate->date(), QDate(2026, 12, 13));
    // Exit closes without a question.
    fx::ScriptedMessages msgs;
    w->btnExit->click();
    QVERIFY(!isOpen());
    QVERIFY(msgs.seen().isEmpty());
}

void tst_shipmententry::lists()
{
    // An order with an empty reference is listed with nothing before the dash, " - 12/2/2026". The
    // "Fully Shipped" order does not appear at all.
    OrderRow blank;
    blank.reference.clear();
    blank.orderDate = QDate(2026, 12, 2);
    addOrder(blank);
    OrderRow closed;
    closed.reference = QStringLiteral("PO-9");
    closed.status = QStringLiteral("Fully Shipped");
    addOrder(closed);
    frmShipmentEntry *w = open();
    QStringList customers;
    for (int i = 0; i < w->cmbCustomer->count(); ++i)
        customers << w->cmbCustomer->itemText(i);
    // Gone is not listed; scannedBatchRefused treats it as a customer Shipment Entry leaves out.
    QCOMPARE(customers, QStringList({QStringLiteral("Acme"), QStringLiteral("Zed's")}));
    chooseCustomer(w, QStringLiteral("Acme"));
    QStringList orders;
    for (int i = 0; i < w->cmbOrder->count(); ++i)
        orders << w->cmbOrder->itemText(i);
    QCOMPARE(orders, QStringList({QStringLiteral(" - 12/2/2026"), QStringLiteral("PO-7 - 12/1/2026")}));
    // Choosing a customer fills the order list but chooses no order.
    QCOMPARE(w->cmbOrder->currentIndex(), -1);
    // A customer with an apostrophe lists its orders too.
    OrderRow zed;
    zed.customer = QStringLiteral("Zed's");
    zed.reference = QStringLiteral("Z-1");
    addOrder(zed);
    chooseCustomer(w, QStringLiteral("Zed's"));
    // Z-1 is Zed's only order, so exactly one entry comes back.
    QCOMPARE(w->cmbOrder->count(), 1);
}

void tst_shipmententry::orderFillsTheWindow()
{
    frmShipmentEntry *w = openWithOrder();
    // Ship-from, terms, method, address, FOB and memo all come from the stored order once it is
    // chosen.
    QCOMPARE(w->cmbLocation->currentText(), QStringLiteral("A"));
    QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("Net 30"));
    QCOMPARE(w->cmbShipMethod->currentText(), QStringLiteral("Truck"));
    QCOMPARE(w->txtShipCity->text(), QStringLiteral("Fresno"));
    QCOMPARE(w->cmbShipState->currentText(), QStringLiteral("CA"));
    QCOMPARE(w->txtBillTo->text(), QStringLiteral("Acme HQ"));
    QCOMPARE(w->txtFOB->text(), QStringLiteral("Origin"));
    QCOMPARE(w->txtMemo->text(), QStringLiteral("Call first"));
    // Header row plus the two order lines.
    QCOMPARE(w->vsfgItems->rows(), 3);
    QCOMPARE(w->vsfgItems->textMatrix(0, frmShipmentEntry::ColThisShipment), QStringLiteral("This Shipment"));
    QCOMPARE(w->vsfgItems->textMatrix(2, frmShipmentEntry::ColItem), QStringLiteral("Desk"));
    QCOMPARE(qty(w, 1), QStringLiteral("0"));
    QVERIFY(w->vsfgItems->isColHidden(frmShipmentEntry::ColID));
    QVERIFY(w->vsfgItems->isColEditable(frmShipmentEntry::ColThisShipment));
    // editCell refuses Ordered, so only This Shipment takes input.
    QVERIFY(!w->vsfgItems->editCell(1, frmShipmentEntry::ColOrdered));
    QCOMPARE(w->vsfgItems->displayText(1, frmShipmentEntry::ColPriceEach), QStringLiteral("$10.00"));
    // rowKey gives the item number of the line in that grid row.
    QCOMPARE(w->vsfgItems->rowKey(2), 2);
}

void tst_shipmententry::typeAhead()
{
    OrderRow zed;
    zed.customer = QStringLiteral("Zed's");
    zed.reference = QStringLiteral("Z-1");
    addOrder(zed);
    frmShipmentEntry *w = open();
    // A typed key chooses as a click does: the customer's orders are listed, and an order fills.
    QTest::keyClick(w->cmbCustomer, 'z');
    QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Zed's"));
    QCOMPARE(w->cmbOrder->count(), 1);
    QTest::keyClick(w->cmbOrder, 'z');
    QCOMPARE(w->vsfgItems->rows(), 1); // the order has no lines: the header only
    // The typed key chose an order even though the order has no lines.
    QCOMPARE(w->orderId().has_value(), true);
    // A typed key selects a location the same way.
    QTest::keyClick(w->cmbLocation, 'b');
    QCOMPARE(w->cmbLocation->currentText(), QStringLiteral("B"));
}

void tst_shipmententry::prevBilled_data()
{
    // Freight already stored on the order's shipments. thisBill is the order's $50 less their sum,
    // as the box shows it.
    QTest::addColumn<QList<double>>("billed");
    QTest::addColumn<QString>("thisBill");
    // 30 - 30 = 0 leaves all $50. A prior 60 leaves 50 - 60 = -10, shown in parentheses as
    // "($10.00)".
    QTest::newRow("shipped and reversed") << QList<double>{30, -30} << "$50.00";
    QTest::newRow("billed beyond") << QList<double>{60} << "($10.00)";
}

void tst_shipmententry::prevBilled()
{
    QFETCH(QList<double>, billed);
    // Shipment rows inserted straight into the table, with no items, still count as billed.
    for (double f : billed)
        db::exec(QStringLiteral("INSERT INTO Shipment (OrderID, Freight, Miscellaneous) VALUES (?, ?, 0)"), {m_order, f});
    frmShipmentEntry *w = openWithOrder();
    QTEST(w->txtFreight->text(), "thisBill");
    QCOMPARE(w->txtOrderFreight->text(), QStringLiteral("$50.00"));
}

void tst_shipmententry::totals()
{
    // Worked total: 2 chairs at $10 plus 3 desks at $20 is $80. Less 10% discount is $72. Adding
    // $10 freight and $5 misc. gives $87, and 8% tax on that is $6.96, for $93.96. Tax therefore
    // falls on freight and misc. too.
    db::exec(QStringLiteral("UPDATE Orders SET Freight = 10, Miscellaneous = 5, DiscountPercent = 10, TaxPercent = 8"));
    frmShipmentEntry *w = openWithOrder();
    type(w, 1, QStringLiteral("2"));
    type(w, 2, QStringLiteral("3"));
    // The desk already costs 20, so this stored change leaves the shown figures as they were.
    db::exec(QStringLiteral("UPDATE OrderItems SET PriceEach = 20 WHERE ItemNumber = 2"));
    QCOMPARE(w->txtSubtotal->text(), QStringLiteral("$80.00"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$93.96"));
    QCOMPARE(w->txtCubes->text(), QStringLiteral("10"));
    QCOMPARE(w->vsfgItems->displayText(2, frmShipmentEntry::ColPriceExt), QStringLiteral("$60.00"));
    // A non-numeric entry becomes 0, dropping the chairs' $20 and leaving a $60 subtotal.
    type(w, 1, QStringLiteral("abc"));
    QCOMPARE(qty(w, 1), QStringLiteral("0"));
    QCOMPARE(w->txtSubtotal->text(), QStringLiteral("$60.00"));
    // A typed freight with a thousands separator counts whole.
    w->txtFreight->setText(QStringLiteral("1,000"));
    // setText does not pass through the leave handler, so totals are recomputed directly. "1,000"
    // is read as 1000: 60 less 6 discount is 54, plus 1000 and 5 is 1059, and 8% tax of 84.72
    // gives $1,143.72.
    w->UpdateTotals();
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$1,143.72"));
}

void tst_shipmententry::overShip_data()
{
    QTest::addColumn<int>("savedBefore"); // shipped by this shipment before editing (-1: new)
    QTest::addColumn<int>("shippedElsewhere");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("message");
    // For a new shipment at most 10 - 4 = 6 may ship, so 7 is cut to 6 with the message and 6
    // passes. A negative amount passes unchecked, and a fraction silently becomes 0.
    QTest::newRow("new, too many") << -1 << 4 << "7"
                                   << "6" << true;
    QTest::newRow("new, exactly") << -1 << 4 << "6"
                                  << "6" << false;
    QTest::newRow("new, negative") << -1 << 4 << "-2"
                                   << "-2" << false;
    QTest::newRow("new, fraction") << -1 << 4 << "2.5"
                                   << "0" << false;
    // Editing a shipment that itself shipped all 10, its own units count back, so the cap is 10 -
    // 10 + 10 = 10. 8 passes and 12 is cut to 10.
    QTest::newRow("edit, within") << 10 << 0 << "8"
                                  << "8" << false;
    QTest::newRow("edit, too many") << 10 << 0 << "12"
                                    << "10" << true;
}

void tst_shipmententry::overShip()
{
    QFETCH(int, savedBefore);
    QFETCH(int, shippedElsewhere);
    QFETCH(QString, typed);
    db::exec(QStringLiteral("UPDATE OrderItems SET Shipped = ? WHERE ItemNumber = 1"), {shippedElsewhere});
    frmShipmentEntry *w = nullptr;
    fx::ScriptedMessages msgs;
    if (savedBefore < 0) {
        w = openWithOrder();
    } else {
        // Edit rows save a shipment through the window first, then reopen it and confirm Edit.
        const qint32 id = shipThroughWindow({savedBefore});
        m_fakes->reports.calls.clear();
        w = openStored(id);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"),
            QStringLiteral("Edit Shipment Confirmation"));
        w->btnEdit->click();
    }
    QFETCH(bool, message);
    if (message)
        msgs.expect(Answer::OK, kExcess, QStringLiteral("Excess Quantity Shipped"));
    type(w, 1, typed);
    QTEST(qty(w, 1), "result");
    // Every expected message box must have been shown.
    QVERIFY(!msgs.pendingExpectations());
}

void tst_shipmententry::shipAllSetsWhatRemains()
{
    // 4 of the 10 chairs are already shipped.
    db::exec(QStringLiteral("UPDATE OrderItems SET Shipped = 4 WHERE ItemNumber = 1"));
    frmShipmentEntry *w = openWithOrder();
    type(w, 1, QStringLiteral("3"));
    // Ship All replaces the typed 3 with what remains, 10 - 4 = 6 rather than 3 + 6, and gives the
    // desk its full 5.
    w->btnShipAll->click();
    QCOMPARE(qty(w, 1), QStringLiteral("6"));
    QCOMPARE(qty(w, 2), QStringLiteral("5"));
}

void tst_shipmententry::leavingMemoAndFreight()
{
    // The main window is shown so the form is really on screen. The focus-out events are sent
    // directly, so no real focus change is needed.
    m_db->mdi()->show();
    frmShipmentEntry *w = openWithOrder();
    auto leave = [](QWidget *box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    };
    fx::ScriptedMessages msgs;
    // 250 characters pass silently. 251 raises the message, yet the text is kept at full length.
    w->txtMemo->setText(QString(250, QLatin1Char('m')));
    leave(w->txtMemo);
    QVERIFY(msgs.seen().isEmpty());
    w->txtMemo->setText(QString(251, QLatin1Char('m')));
    msgs.expect(Answer::OK, QStringLiteral("This field can only be up to 250 characters."), QStringLiteral("Too Much Data"));
    leave(w->txtMemo);
    QVERIFY(!msgs.pendingExpectations());
    QCOMPARE(w->txtMemo->text().size(), 251);
    // setText of 300 characters keeps only 254.
    w->txtMemo->setText(QString(300, QLatin1Char('m')));
    QCOMPARE(w->txtMemo->text().size(), 254);

    // Leaving "This Bill" recomputes the total.
    type(w, 1, QStringLiteral("1"));
    // 1 chair at $10 plus $20 freight, with no discount or tax on this order, gives $30.
    w->txtFreight->setText(QStringLiteral("20"));
    leave(w->txtFreight);
    QCOMPARE(w->txtTotal->text(), QStringLiteral("$30.00"));
}

// "This Bill" left with a text: an amount is billed in the cents the box shows; a text the box
// cannot hold is answered as the box is left, the focus goes back, no total is shown from it and
// the save stores nothing.
void tst_shipmententry::freightAsShown_data()
{
    QTest::addColumn<bool>("misc"); // else the freight
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("total"); // as shown; empty: refused
    // 12.345 is held as 12.35, so $10 of chairs plus 12.35 shows $22.35.
    QTest::newRow("freight of fractions of a cent") << false << "12.345"
                                                    << "$22.35";
    // -0.125 is held as -0.13, so 10 - 0.13 shows $9.87.
    QTest::newRow("misc. of fractions of a cent") << true << "-0.125"
                                                  << "$9.87";
    // Amounts past the ±999,999,999.99 range and non-numbers are refused when the box is left.
    QTest::newRow("freight 1e308") << false << "1e308"
                                   << "";
    QTest::newRow("freight of 14 digits") << false << "99999999999999"
                                          << "";
    QTest::newRow("misc. of 14 digits") << true << "99999999999999"
                                        << "";
    QTest::newRow("freight of letters") << false << "abc"
                                        << "";
}

void tst_shipmententry::freightAsShown()
{
    QFETCH(bool, misc);
    QFETCH(QString, typed);
    QFETCH(QString, total);
    // The main window must be active for setFocus to move real focus and fire the leave handler.
    m_db->mdi()->show();
    QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
    frmShipmentEntry *w = openWithOrder();
    type(w, 1, QStringLiteral("1"));
    MoneyEdit *box = misc ? w->txtMisc : w->txtFreight;
    MoneyEdit *other = misc ? w->txtFreight : w->txtMisc;
    // Zeroing the other box makes the total depend only on the typed one.
    other->setText(QStringLiteral("0"));
    fx::ScriptedMessages msgs;
    msgs.answerAll(Answer::OK);
    box->setFocus();
    box->setText(typed);
    // Moving focus to the memo is the "leave" step.
    w->txtMemo->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(w->txtTotal->text(), total);
    if (total.isEmpty()) {
        const QString caption = misc ? QStringLiteral("Misc.") : QStringLiteral("Freight");
        QCOMPARE(
            msgs.texts(), QStringList{caption + QStringLiteral(" must be an amount from -999,999,999.99 to 999,999,999.99.")});
        QCOMPARE(msgs.seen().front().title, QStringLiteral("Invalid ") + caption);
        // The focus returns only after the message, so QTRY polls for it.
        QTRY_VERIFY(box->hasFocus());
        // A save after the refusal stores nothing and leaves the window open.
        w->btnSave->click();
        QCOMPARE(count(QStringLiteral("Shipment")), 0);
        QVERIFY(isOpen());
        return;
    }
    QVERIFY(msgs.seen().isEmpty());
    // valueText is the amount the box holds. It must equal the typed value rounded to cents, and
    // that same amount is what lands in Shipment and Invoice.
    const Money held = Money::fromText(box->valueText());
    QCOMPARE(held, Money::fromText(typed).roundedToCents());
    w->btnSave->click();
    QVERIFY(msgs.seen().isEmpty());
    const char *column = misc ? "Miscellaneous" : "Freight";
    QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT %1 FROM Shipment").arg(QLatin1String(column)))), held);
    QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT %1 FROM Invoice").arg(QLatin1String(column)))), held);
    // mid(1) drops the leading "$" from the shown total.
    QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT Total FROM Invoice"))), Money::fromText(total.mid(1)));
}

void tst_shipmententry::saveRefusals_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<bool>("withLocation");
    QTest::addColumn<QString>("freight");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    // Each row fails exactly one check: no right, no ship-from, or freight that is not an amount.
    QTest::newRow("no permission") << false << true << "0"
                                   << "You do not have permission to save this record."
                                   << "Invalid Permission";
    QTest::newRow("no ship-from") << true << false << "0" << kRequired << "Unable to Save";
    QTest::newRow("freight not an amount") << true << true << "12x"
                                           << "Freight and Misc. must be amounts."
                                           << "Invalid Entry";
}

void tst_shipmententry::saveRefusals()
{
    QFETCH(bool, permitted);
    QFETCH(bool, withLocation);
    QFETCH(QString, freight);
    // A User login with or without the "Shipment Entry" right.
    fx::loginAs(QStringLiteral("User"), permitted ? QStringList{QStringLiteral("Shipment Entry")} : QStringList{});
    frmShipmentEntry *w = openWithOrder();
    if (!withLocation)
        w->cmbLocation->setCurrentIndex(-1);
    w->txtFreight->setText(freight);
    type(w, 1, QStringLiteral("2"));
    fx::ScriptedMessages msgs;
    msgs.answerAll(Answer::OK);
    w->btnSave->click();
    // A single message shows, so the save stops at the first failing check.
    QCOMPARE(msgs.seen().size(), 1);
    QTEST(msgs.seen().at(0).text, "text");
    QTEST(msgs.seen().at(0).title, "title");
    QCOMPARE(count(QStringLiteral("Shipment")), 0);
    QCOMPARE(shipped(m_order, 1), 0);
    QVERIFY(isOpen());
    // The typed quantity survives the refusal.
    QCOMPARE(qty(w, 1), QStringLiteral("2"));

    // A fresh window with nothing chosen gives the required-entries message only.
    fx::ScriptedMessages again;
    again.answerAll(Answer::OK);
    // processEvents lets the close finish before open() asks for a new window.
    w->closeForm();
    QCoreApplication::processEvents();
    frmShipmentEntry *fresh = open();
    fresh->btnSave->click();
    // With nothing chosen the permission check still comes first; otherwise only the
    // required-entries message shows.
    QCOMPARE(
        again.texts(), QStringList{permitted ? kRequired : QStringLiteral("You do not have permission to save this record.")});
}

void tst_shipmententry::saveStoresPrintsAndCloses()
{
    fx::ScriptedMessages msgs;
    frmShipmentEntry *w = openWithOrder();
    // Ships from B, dated 10 Mar 2026.
    w->cmbLocation->setCurrentIndex(w->cmbLocation->findText(QStringLiteral("B")));
    w->dtDate->setDate(QDate(2026, 3, 10));
    type(w, 1, QStringLiteral("2"));
    w->btnSave->click();
    const qint64 shipment = value(QStringLiteral("SELECT ID FROM Shipment")).toLongLong();
    const qint64 invoice = value(QStringLiteral("SELECT ID FROM Invoice")).toLongLong();
    // Chair stock at B drops from 100 to 98, while the spoken-for figure read for A is 98.
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("B")), 98);
    QCOMPARE(spokenFor(QStringLiteral("Chair"), QStringLiteral("A")), 98);
    QCOMPARE(shipped(m_order, 1), 2);
    // Net 30 puts the due date 30 days after the ship date: 10 Mar + 30 = 9 Apr.
    QCOMPARE(value(QStringLiteral("SELECT DueDate FROM Invoice")).toString(), QStringLiteral("2026-04-09"));
    // 2 of 10 chairs shipped leaves the order Partially Shipped.
    QCOMPARE(value(QStringLiteral("SELECT Status FROM Orders")).toString(), QStringLiteral("Partially Shipped"));
    QCOMPARE(value(QStringLiteral("SELECT Memo FROM Shipment")).toString(), QStringLiteral("Call first"));
    // The invoice prints first, then the packing slip, each printed now with the configured copy
    // count.
    QCOMPARE(m_fakes->reports.calls, QStringList({QStringLiteral("PrintInvoice(%1, PrintNow, 2)").arg(invoice),
                                         QStringLiteral("PrintPackingSlip(%1, PrintNow, 3)").arg(shipment)}));
    QVERIFY(!isOpen());
    QVERIFY(msgs.seen().isEmpty());
}

void tst_shipmententry::failedSaveKeepsTheWindow()
{
    // Makes Invoice INSERTs fail with "forced"; the returned handle is what stopFailing takes.
    const QString fault = fx::failStatements(QStringLiteral("Invoice"), QStringLiteral("INSERT"), QStringLiteral("forced"));
    frmShipmentEntry *w = openWithOrder();
    type(w, 1, QStringLiteral("2"));
    fx::ScriptedMessages msgs;
    msgs.answerAll(Answer::OK);
    w->btnSave->click();
    QCOMPARE(msgs.seen().size(), 1);
    QCOMPARE(msgs.seen().at(0).title, QStringLiteral("Database Error"));
    QVERIFY(msgs.seen().at(0).text.contains(QStringLiteral("forced")));
    // No row survives in any table the save writes, and line shipped and stock are unchanged, so
    // the save is all or nothing.
    for (const char *table : {"Shipment", "ShipmentItems", "Adjustments", "Invoice"})
        QCOMPARE(count(QString::fromLatin1(table)), 0);
    QCOMPARE(shipped(m_order, 1), 0);
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), 100);
    QVERIFY(m_fakes->reports.calls.isEmpty());
    QVERIFY(isOpen());
    QCOMPARE(qty(w, 1), QStringLiteral("2"));
    // No shipment ID is kept, so the retry below saves a new shipment.
    QCOMPARE(w->shipmentId(), std::nullopt);
    // Once the fault is gone the same window saves.
    fx::stopFailing(QStringLiteral("Invoice"), fault);
    w->btnSave->click();
    QCOMPARE(shipped(m_order, 1), 2);
    QVERIFY(!isOpen());
}

void tst_shipmententry::largeNumbersRoundTrip()
{
    OrderRow orderDef;
    // Order 40000 and shipment IDs after 70000 lie past 32767 and 65535. The IDs must survive the
    // save, the reopen and the hand-over intact.
    orderDef.id = 40000;
    orderDef.reference = QStringLiteral("BIG");
    addOrder(orderDef);
    addLine(40000, 1, QStringLiteral("Desk"), 2, 10);
    fx::setLastAutonumber(QStringLiteral("Shipment"), 70000);
    frmShipmentEntry *w = open();
    // NewShipment starts a shipment for an order by ID, without going through the combos.
    w->NewShipment(40000);
    w->btnShipAll->click();
    w->btnSave->click();
    const qint64 shipment = value(QStringLiteral("SELECT ID FROM Shipment WHERE OrderID = 40000")).toLongLong();
    QVERIFY(shipment > 70000);
    QCOMPARE(shipped(40000, 1), 2);
    frmShipmentEntry *stored = openStored(qint32(shipment));
    QCOMPARE(stored->cmbOrder->currentText(), QStringLiteral("BIG - 12/1/2026"));
    fx::ScriptedMessages msgs;
    msgs.expect(Answer::Yes);
    stored->btnEdit->click();
    stored->btnOrder->click();
    // The Order button hands over the order ID, then the shipment ID.
    QCOMPARE(m_fakes->orderEntry.calls,
        QStringList({QStringLiteral("OpenOrder(40000)"), QStringLiteral("setShipNum(%1)").arg(shipment)}));
}

void tst_shipmententry::downPaymentPrintedWithIt()
{
    // Two down payments on the order, 25 and 35.
    addDownPayment(m_order, 25);
    addDownPayment(m_order, 35);
    QList<qint64> paymentsWhenPrinted;
    // Counts Payments rows at the moment each document prints.
    m_fakes->reports.onCall = [&](const QString &) { paymentsWhenPrinted << count(QStringLiteral("Payments")); };
    // Another invoice of the customer paid beyond its total: the notice after the save.
    const qint64 other = db::lastInsertId(
        db::exec(QStringLiteral("INSERT INTO Invoice (Shipment, Customer, Total) VALUES (0, 'Acme', 99.99)")));
    // $100 paid on a $99.99 invoice leaves Acme an open credit of 0.01.
    db::exec(QStringLiteral("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES (?, 'Acme', 100, 0)"), {other});
    fx::ScriptedMessages msgs;
    msgs.expect(Answer::OK, QStringLiteral("This customer has one or more open credits."), QStringLiteral("Open Credits"));
    shipThroughWindow({1});
    // Payments holds 2 rows at both prints: the one above plus one moved from the down payments,
    // so the move happens before printing.
    QCOMPARE(paymentsWhenPrinted, QList<qint64>({2, 2}));
    QCOMPARE(msgs.seen().at(0).icon, Msg::Icon::Information);
    // The 35 down payment stays unmoved.
    QCOMPARE(count(QStringLiteral("SODownPayment"), QStringLiteral("MovedToPayment = 0 AND Amount = 35")), 1);
}

void tst_shipmententry::openShipmentReadOnly()
{
    db::exec(QStringLiteral("UPDATE Orders SET Freight = 50"));
    // The first shipment is 2 chairs and the second 1 chair. Their freight is then set to 10 and
    // 20 directly.
    const qint32 first = shipThroughWindow({2});
    db::exec(QStringLiteral("UPDATE Shipment SET Freight = 10, TrackNumber = NULL WHERE ID = ?"), {first});
    const qint32 second = shipThroughWindow({1});
    db::exec(QStringLiteral("UPDATE Shipment SET Freight = 20 WHERE ID = ?"), {second});
    // Acme becomes inactive, so the customer list no longer holds it.
    db::exec(QStringLiteral("UPDATE Customer SET Inactive = 1 WHERE Name = 'Acme'"));

    frmShipmentEntry *w = openStored(first);
    QCOMPARE(w->mode(), frmShipmentEntry::Mode::Viewing);
    // Prev Freight is the freight of the order's other shipments, here the later second's $20.
    // This Bill shows the opened shipment's own $10.
    QCOMPARE(w->txtPrevFreight->text(), QStringLiteral("$20.00"));
    QCOMPARE(w->txtFreight->text(), QStringLiteral("$10.00"));
    QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Acme"));
    QCOMPARE(w->cmbOrder->currentText(), QStringLiteral("PO-7 - 12/1/2026"));
    // A NULL tracking number shows as empty.
    QCOMPARE(w->txtTrackNumber->text(), QString());
    QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("Net 30"));
    QCOMPARE(qty(w, 1), QStringLiteral("2"));
    QCOMPARE(qty(w, 2), QStringLiteral("0"));
    QCOMPARE(w->vsfgItems->textMatrix(1, frmShipmentEntry::ColTotalShipped), QStringLiteral("3"));
    QVERIFY(!w->vsfgItems->editCell(1, frmShipmentEntry::ColThisShipment));
    QVERIFY(w->btnEdit->isEnabled() && w->btnReverse->isEnabled() && w->btnExit->isEnabled());
    QVERIFY(!w->btnSave->isEnabled() && !w->btnShipAll->isEnabled() && !w->btnLoadBCShip->isEnabled());
    QVERIFY(!w->txtFreight->isEnabled());
    // Opening again (the navigator re-uses the window) adds the inactive name once.
    w->OpenShipment(second);
    w->OpenShipment(first);
    // Acme is appended after the listed customers exactly once; with Zed's the count is 2.
    QCOMPARE(w->cmbCustomer->findText(QStringLiteral("Acme")), w->cmbCustomer->count() - 1);
    QCOMPARE(w->cmbCustomer->count(), 2);
}

void tst_shipmententry::openNothing()
{
    frmShipmentEntry *w = open();
    // No shipment: an empty Viewing window with no rows and no customer, though Edit stays
    // enabled.
    w->OpenShipment(std::nullopt);
    QCOMPARE(w->mode(), frmShipmentEntry::Mode::Viewing);
    QCOMPARE(w->vsfgItems->rows(), 0);
    QVERIFY(w->btnEdit->isEnabled());
    QCOMPARE(w->cmbCustomer->currentIndex(), -1);
}

void tst_shipmententry::editThenSave()
{
    const qint32 id = shipThroughWindow({5});
    // Sets terms on the invoice that are not in the window's list.
    db::exec(QStringLiteral("UPDATE Invoice SET TermName = 'Direct Sale', TermDueDays = 0"));
    m_fakes->reports.calls.clear();
    frmShipmentEntry *w = openStored(id);
    fx::ScriptedMessages msgs;
    // Answering No leaves the window Viewing; only Yes enters Editing.
    msgs.expect(Answer::No, QStringLiteral("Are you sure you want to Edit this shipment?"));
    w->btnEdit->click();
    QCOMPARE(w->mode(), frmShipmentEntry::Mode::Viewing);
    msgs.expect(Answer::Yes);
    w->btnEdit->click();
    QCOMPARE(w->mode(), frmShipmentEntry::Mode::Editing);
    // While editing, customer and Edit are locked and Order becomes available.
    QVERIFY(w->btnOrder->isEnabled() && !w->cmbCustomer->isEnabled() && !w->btnEdit->isEnabled());
    QCOMPARE(w->cmbTerms->currentIndex(), -1); // "Direct Sale" is not a listed term
    type(w, 1, QStringLiteral("3"));
    w->btnSave->click();
    QCOMPARE(shipped(m_order, 1), 3);
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), 97);
    // Revision goes from the opened value to one more, and the same invoice is updated, keeping
    // its unlisted terms.
    QCOMPARE(value(QStringLiteral("SELECT Revision FROM Shipment")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT TermName FROM Invoice")).toString(), QStringLiteral("Direct Sale"));
    QCOMPARE(count(QStringLiteral("Invoice")), 1);
    QVERIFY(!isOpen());
}

void tst_shipmententry::reverseThenSave()
{
    // 5 chairs at $10, 3 desks at $20 and $12.50 freight make $122.50.
    db::exec(QStringLiteral("UPDATE Orders SET Freight = 12.5"));
    const qint32 id = shipThroughWindow({5, 3});
    const QString before = value(QStringLiteral("SELECT Total FROM Shipment WHERE ID = ?"), {id}).toString();
    frmShipmentEntry *w = openStored(id);
    fx::ScriptedMessages msgs;
    msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Reverse this shipment?"),
        QStringLiteral("Reverse Shipment Confirmation"));
    w->btnReverse->click();
    QCOMPARE(w->mode(), frmShipmentEntry::Mode::Reversing);
    // Reversing negates every quantity and the freight, and locks the grid.
    QCOMPARE(qty(w, 1), QStringLiteral("-5"));
    QCOMPARE(w->txtFreight->text(), QStringLiteral("($12.50)"));
    QVERIFY(w->btnSave->isEnabled());
    QVERIFY(!w->btnEdit->isEnabled() && !w->btnReverse->isEnabled());
    QVERIFY(!w->vsfgItems->editCell(1, frmShipmentEntry::ColThisShipment));
    w->btnSave->click();
    // The reversal is stored as a new shipment. Its invoice totals -122.5, shipped and desk stock
    // return, and the original shipment's total is untouched.
    const qint64 reversal = value(QStringLiteral("SELECT MAX(ID) FROM Shipment")).toLongLong();
    QVERIFY(reversal != id);
    QCOMPARE(shipped(m_order, 1), 0);
    QCOMPARE(quantity(QStringLiteral("Desk"), QStringLiteral("A")), 100);
    QCOMPARE(value(QStringLiteral("SELECT Revision FROM Shipment WHERE ID = ?"), {reversal}).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT Total FROM Invoice WHERE Shipment = ?"), {reversal}).toDouble(), -122.5);
    QCOMPARE(value(QStringLiteral("SELECT Total FROM Shipment WHERE ID = ?"), {id}).toString(), before);
}

void tst_shipmententry::newShipmentRefusesClosedOrder()
{
    frmShipmentEntry *w = open();
    // The status changes after the window opened, so NewShipment sees the order as stored at the
    // call.
    db::exec(QStringLiteral("UPDATE Orders SET Status = 'Closed'"));
    fx::ScriptedMessages msgs;
    msgs.expect(Answer::OK,
        QStringLiteral("No shipments can be made for this order.  This order has either been closed or voided."),
        QStringLiteral("Order Closed"));
    // A closed order gets the message and an empty grid.
    w->NewShipment(qint32(m_order));
    QCOMPARE(w->vsfgItems->rows(), 0);

    // An open order whose customer is not in the list still loads; its name is shown and both
    // combos are locked.
    db::exec(QStringLiteral("UPDATE Orders SET Status = 'Open', Customer = 'Gone'"));
    w->NewShipment(qint32(m_order));
    QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Gone"));
    QVERIFY(!w->cmbCustomer->isEnabled() && !w->cmbOrder->isEnabled());
    QCOMPARE(w->vsfgItems->rows(), 3);
    w->btnShipAll->click();
    w->btnSave->click();
    QCOMPARE(shipped(m_order, 2), 5);
    // The shipment stores the order's customer, Gone.
    QCOMPARE(value(QStringLiteral("SELECT Customer FROM Shipment")).toString(), QStringLiteral("Gone"));
}

void tst_shipmententry::selectOrderPreset()
{
    frmShipmentEntry *w = open();
    // Succeeds for a listed customer's order and fills the grid.
    QVERIFY(w->SelectOrder(QStringLiteral("Acme"), qint32(m_order)));
    QCOMPARE(w->vsfgItems->rows(), 3);
    QCOMPARE(w->orderId(), std::optional<qint32>(qint32(m_order)));
    // An unknown order is refused.
    QVERIFY(!w->SelectOrder(QStringLiteral("Acme"), 99999));
    const qint32 id = shipThroughWindow({1});
    frmShipmentEntry *stored = openStored(id);
    // A window showing a stored shipment refuses, keeping its shipment.
    QVERIFY(!stored->SelectOrder(QStringLiteral("Acme"), qint32(m_order)));
    QCOMPARE(stored->shipmentId(), std::optional<qint32>(id));
}

void tst_shipmententry::orderButton_data()
{
    QTest::addColumn<bool>("orderEntryOpen");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer"); // to the save question; -1 none asked
    QTest::addColumn<int>("shipped");
    QTest::addColumn<bool>("handedOver");
    // An open order entry refuses the hand-over. With nothing typed, no question is asked. Yes
    // saves 4 first, No keeps the stored 5. handedOver means OpenOrder then setShipNum were called
    // and OrderEntryFromShipment is set.
    QTest::newRow("order entry open") << true << true << -1 << 5 << false;
    QTest::newRow("unchanged") << false << false << -1 << 5 << true;
    QTest::newRow("changed, saved first") << false << true << int(Answer::Yes) << 4 << true;
    QTest::newRow("changed, not saved") << false << true << int(Answer::No) << 5 << true;
}

void tst_shipmententry::orderButton()
{
    QFETCH(bool, orderEntryOpen);
    QFETCH(bool, changed);
    QFETCH(int, answer);
    const qint32 id = shipThroughWindow({5});
    m_fakes->reports.calls.clear();
    frmShipmentEntry *w = openStored(id);
    fx::ScriptedMessages msgs;
    msgs.expect(Answer::Yes);
    w->btnEdit->click();
    if (changed)
        type(w, 1, QStringLiteral("4"));
    if (orderEntryOpen) {
        // Order entry's window, as the main window finds it by its registered name.
        auto *orderEntry = new ChildForm;
        orderEntry->setObjectName(QStringLiteral("frmOrderEntry"));
        m_db->mdi()->addChild(orderEntry);
    }
    // The refusal shows before any save question, so no save question is expected in that row.
    if (orderEntryOpen)
        msgs.expect(Answer::OK, QStringLiteral("Close Sales Order Entry before opening this shipment's order."),
            QStringLiteral("Sales Order Entry Open"));
    if (answer >= 0)
        msgs.expect(Answer(answer),
            QStringLiteral("Opening this shipment's order will refresh this shipment. Would you like to save "
                           "changes before opening this order?"),
            QStringLiteral("Save Changes Confirmation"));
    w->btnOrder->click();
    QVERIFY(!msgs.pendingExpectations());
    // shipped shows whether the change of 4 was saved before the hand-over.
    QTEST(int(shipped(m_order, 1)), "shipped");
    QFETCH(bool, handedOver);
    if (handedOver) {
        QCOMPARE(m_fakes->orderEntry.calls,
            QStringList({QStringLiteral("OpenOrder(%1)").arg(m_order), QStringLiteral("setShipNum(%1)").arg(id)}));
        QVERIFY(Neighbours::OrderEntryFromShipment);
    } else {
        QVERIFY(m_fakes->orderEntry.calls.isEmpty());
        QVERIFY(!Neighbours::OrderEntryFromShipment);
    }
    // Saved first: nothing printed, the window stays open and editing.
    QVERIFY(m_fakes->reports.calls.isEmpty());
    QVERIFY(isOpen());
    QCOMPARE(w->mode(), frmShipmentEntry::Mode::Editing);
}

void tst_shipmententry::refreshAfterOrderEntry()
{
    const qint32 id = shipThroughWindow({5});
    // Relabels the stored shipment as shipped from B, with B's stock at 100 - 5 = 95 and A's
    // restored to 100.
    db::exec(QStringLiteral("UPDATE Shipment SET Location = 'B' WHERE ID = ?"), {id}); // shipped from B
    db::exec(QStringLiteral("UPDATE ItemLocation SET Quantity = 95 WHERE Location = 'B'"));
    db::exec(QStringLiteral("UPDATE ItemLocation SET Quantity = 100 WHERE Location = 'A'"));
    m_fakes->reports.calls.clear();
    frmShipmentEntry *w = openStored(id);
    fx::ScriptedMessages msgs;
    msgs.expect(Answer::Yes);
    w->btnEdit->click();
    // Moved to A with the question answered Yes: stock moves once, however often it saves.
    w->cmbLocation->setCurrentIndex(w->cmbLocation->findText(QStringLiteral("A")));
    type(w, 1, QStringLiteral("4"));
    msgs.expect(Answer::Yes);
    w->btnOrder->click();
    // The save moved stock once: B gets its 5 back (100) and A gives 4 (96).
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), 96);
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("B")), 100);
    // Order entry raised the price and closes: the units billed keep their price.
    db::exec(QStringLiteral("UPDATE OrderItems SET PriceEach = 15 WHERE ItemNumber = 1"));
    const qint64 invoice = value(QStringLiteral("SELECT ID FROM Invoice WHERE Shipment = ?"), {id}).toLongLong();
    // The refresh leaves stock alone, keeps shipped at 4 and reuses the same invoice. The total
    // stays at 4 × $10 + $50 freight = $90 despite the new price.
    w->RefreshAfterOrderEntry(id);
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), 96);
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("B")), 100);
    QCOMPARE(shipped(m_order, 1), 4);
    QCOMPARE(
        value(QStringLiteral("SELECT Total FROM Invoice WHERE Shipment = ?"), {id}).toDouble(), 90.0); // 4 x 10 and the freight
    QCOMPARE(value(QStringLiteral("SELECT ID FROM Invoice WHERE Shipment = ?"), {id}).toLongLong(), invoice);
    // Every save from the window writes the opened revision plus one.
    QCOMPARE(value(QStringLiteral("SELECT Revision FROM Shipment WHERE ID = ?"), {id}).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT Revision FROM Invoice WHERE ID = ?"), {invoice}).toInt(), 1);
    QVERIFY(m_fakes->reports.calls.isEmpty()); // saved first: no documents
    frmShipmentEntry *shown = frmShipmentEntry::instance(false);
    QVERIFY(shown);
    QCOMPARE(shown->mode(), frmShipmentEntry::Mode::Viewing);
    // The refreshed window views the shipment, and the extension reads the stored "40".
    QCOMPARE(shown->vsfgItems->textMatrix(1, frmShipmentEntry::ColPriceExt), QStringLiteral("40"));
}

void tst_shipmententry::refreshClosesAndShowsAgain()
{
    const qint32 id = shipThroughWindow({5});
    m_fakes->reports.calls.clear();
    frmShipmentEntry *w = openStored(id);
    fx::ScriptedMessages msgs;
    msgs.expect(Answer::Yes);
    w->btnEdit->click();
    // Only the tracking number changes; the grid is left as stored.
    w->txtTrackNumber->setText(QStringLiteral("TRK-9"));
    w->btnOrder->click(); // nothing typed in the grid: no question
    QVERIFY(!msgs.pendingExpectations());
    db::exec(QStringLiteral("UPDATE OrderItems SET PriceEach = 12 WHERE ItemNumber = 1"));
    // The refresh saves the pending edit: TRK-9 is stored, revision goes to 1, and subtotal stays
    // 5 × 10 = 50. Unlike a save before the hand-over, both documents print.
    w->RefreshAfterOrderEntry(id);
    QCOMPARE(shipped(m_order, 1), 5);
    QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), 95);
    QCOMPARE(value(QStringLiteral("SELECT Revision FROM Shipment")).toInt(), 1);
    QCOMPARE(value(QStringLiteral("SELECT Subtotal FROM Invoice")).toDouble(), 50.0); // as billed, not at 12
    QCOMPARE(value(QStringLiteral("SELECT TrackNumber FROM Shipment")).toString(), QStringLiteral("TRK-9"));
    QCOMPARE(m_fakes->reports.calls.size(), 2);
    frmShipmentEntry *shown = frmShipmentEntry::instance(false);
    // A new window instance shows the shipment in Viewing mode, no longer set to save before
    // opening the order.
    QVERIFY(shown && shown != w);
    QCOMPARE(shown->mode(), frmShipmentEntry::Mode::Viewing);
    QCOMPARE(shown->shipmentId(), std::optional<qint32>(id));
    QVERIFY(!shown->savesBeforeOrder());
}

void tst_shipmententry::refreshWhileNotEditing()
{
    const qint32 first = shipThroughWindow({2});
    const qint32 second = shipThroughWindow({1});
    db::exec(QStringLiteral("UPDATE OrderItems SET PriceEach = 99"));
    // Baseline revision sum; COALESCE counts unset revisions as 0.
    const qint64 revisionsBefore = value(QStringLiteral("SELECT SUM(COALESCE(Revision, 0)) FROM Shipment")).toLongLong();

    // Closed: the window opens and only shows the shipment.
    QVERIFY(!isOpen());
    // instance(true) creates the window when none is open.
    frmShipmentEntry *w = frmShipmentEntry::instance(true);
    w->RefreshAfterOrderEntry(first);
    QCOMPARE(w->shipmentId(), std::optional<qint32>(first));
    QCOMPARE(w->mode(), frmShipmentEntry::Mode::Viewing);

    // Editing another shipment: that one is left alone.
    w->OpenShipment(second);
    fx::ScriptedMessages msgs;
    msgs.expect(Answer::Yes);
    w->btnEdit->click();
    // Refreshing the first while editing the second switches the window to the first without
    // saving the second, so the revision sum is unchanged.
    w->RefreshAfterOrderEntry(first);
    QCOMPARE(w->shipmentId(), std::optional<qint32>(first));
    QCOMPARE(value(QStringLiteral("SELECT SUM(COALESCE(Revision, 0)) FROM Shipment")).toLongLong(), revisionsBefore);
    // 4 calls = 2 documents × the 2 saves above.
    QVERIFY(m_fakes->reports.calls.size() == 4); // the two first saves only
}

void tst_shipmententry::scannedBatch()
{
    addLine(m_order, 3, QStringLiteral("Chair"), 4, 1);
    addLine(m_order, 4, QStringLiteral("Desk"), 4, 1);
    addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/1/2026"), 2, 2);
    addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/1/2026"), 2, 3);
    addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/1/2026"), 4, 1);
    addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/1/2026"), 9, 1);
    addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/2/2026"), 1, 7);

    frmShipmentEntry *w = open();
    // The scan dialog disables Shipment Entry until it is done.
    w->btnLoadBCShip->click();
    auto *d = qobject_cast<frmBCShip *>(m_db->mdi()->findWindow(QStringLiteral("frmBCShip")));
    QVERIFY(d);
    QVERIFY(!w->isEnabled());
    // One entry per batch, so the two ship dates give two.
    QCOMPARE(d->cmbOrder->count(), 2);
    QCOMPARE(d->cmbOrder->itemText(0), QStringLiteral("Acme  -  %1  -  12/1/2026").arg(m_order));
    fx::ScriptedMessages msgs;
    msgs.expect(Answer::OK, QStringLiteral("You must select an Order."), QStringLiteral("Invalid Selection"));
    d->btnOK->click();
    QVERIFY(!w->isEnabled());
    d->cmbOrder->setCurrentIndex(0);
    msgs.expect(Answer::OK,
        QStringLiteral("These scanned lines are not lines of the order and were not loaded: 9. They are kept for a later load."),
        QStringLiteral("Lines Not Loaded"));
    d->btnOK->click();
    QCoreApplication::processEvents();
    QVERIFY(w->isEnabled());
    QCOMPARE(QStringList({qty(w, 1), qty(w, 2), qty(w, 3), qty(w, 4)}),
        QStringList({QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("1")}));
    QVERIFY(w->isBCShipLoaded());
    // 5 desks at $20 plus 1 line-4 unit at $1 gives $101.
    QCOMPARE(w->txtSubtotal->text(), QStringLiteral("$101.00"));
    w->btnSave->click();
    // The rows loaded into the lines are gone; the line no order line took, and the other
    // batch, stay.
    QCOMPARE(count(QStringLiteral("ShipmentItemsBC")), 2);
    QCOMPARE(count(QStringLiteral("ShipmentItemsBC"), QStringLiteral("OrderItemNumber = 9 AND ShipDate = '12/1/2026'")), 1);
    QCOMPARE(count(QStringLiteral("ShipmentItemsBC"), QStringLiteral("ShipDate = '12/2/2026'")), 1);
    // The 5 desks loaded from the scan are recorded as shipped.
    QCOMPARE(shipped(m_order, 2), 5);
}

void tst_shipmententry::scannedBatchRefused()
{
    // A batch of an order of an inactive customer, whom Shipment Entry does not list.
    const qint64 order = addOrder({.customer = QStringLiteral("Gone"), .reference = QStringLiteral("G-1")});
    addLine(order, 1, QStringLiteral("Chair"), 2, 10);
    addScanRow(order, QStringLiteral("Gone"), QStringLiteral("12/1/2026"), 1, 2);
    frmShipmentEntry *w = open();
    w->btnLoadBCShip->click();
    auto *d = qobject_cast<frmBCShip *>(m_db->mdi()->findWindow(QStringLiteral("frmBCShip")));
    QVERIFY(d);
    d->cmbOrder->setCurrentIndex(0);
    fx::ScriptedMessages msgs;
    msgs.expect(
        Answer::OK, QStringLiteral("The scanned shipment's order cannot be loaded here."), QStringLiteral("Invalid Selection"));
    // The load is refused and the window stays disabled until the dialog is cancelled.
    d->btnOK->click();
    QVERIFY(!w->isBCShipLoaded());
    QVERIFY(!w->isEnabled());
    d->btnCancel->click();
    QCoreApplication::processEvents();
    QVERIFY(w->isEnabled());
    // Closing without a save keeps the batch.
    w->btnExit->click();
    // The batch's single row is still stored.
    QCOMPARE(count(QStringLiteral("ShipmentItemsBC")), 1);
}

// QTEST_MAIN builds the QApplication and runs each slot between init and cleanup.
QTEST_MAIN(tst_shipmententry)
#include "tst_shipmententry.moc"
