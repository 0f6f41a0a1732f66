// An order's life cycle through the real windows, where a payment, a scanned batch or a
// requisition could be counted twice or not at all: the direct sale of an order with a down
// payment, Copy Order, scanned batches loaded into an order, requisitions converted, and the
// payment box and the save meeting amounts and quantities they cannot hold.
#include "Fakes.h"
#include "Fixture.h"
#include "ShipmentWindows.h"

#include "db/Database.h"
#include "orders/core/OrderSave.h"
#include "orders/frmBCOrd.h"
#include "orders/frmOrderEntry.h"
#include "orders/frmOrderReqNavigator.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "platform/Neighbours.h"
#include "platform/core/AppState.h"
#include "platform/core/Refusal.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "shipping/frmInvoiceNavigator.h"
#include "shipping/frmShipmentEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <cmath>
#include <limits>

using Msg::Answer;

// Each test starts on a new database with real neighbours and fake reports. It holds a Main
// location stocked with every item, Cash and Check payment types, customers Acme and Bolt, and the
// items Chair, Lamp and the inactive Old.
class tst_countedonce : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    fx::FakeReports m_reports;
    // Keeps the reports provider that was set before init, so cleanup can put it back.
    Neighbours::ReportsProvider m_previousReports;

    // Returns the frmOrderEntry the MDI opens, or nullptr if the window is of another type.
    frmOrderEntry *entry() { return qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry"))); }
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    static void leave(QWidget *box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }
    static void enterLine(frmOrderEntry *w, const QString &item, const QString &qty)
    {
        w->setItemText(item);
        w->txtQty->setText(qty);
        w->btnInsert->click();
    }
    // A new order for the customer at Main, Regular, with the lines given as "item:qty".
    frmOrderEntry *newOrder(const QStringList &lines, const QString &customer = QStringLiteral("Acme"))
    {
        frmOrderEntry *w = entry();
        w->setCustomerText(customer);
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        for (const QString &l : lines)
            enterLine(w, l.section(QLatin1Char(':'), 0, 0), l.section(QLatin1Char(':'), 1));
        return w;
    }
    static qint64 number(const QString &sql, const QVariantList &binds = {}) { return db::scalar(sql, binds).toLongLong(); }
    static QString text(const QString &sql, const QVariantList &binds = {}) { return db::scalar(sql, binds).toString(); }
    static qint32 lastOrder() { return qint32(number(QStringLiteral("SELECT MAX(ID) FROM Orders"))); }
    static QStringList column(frmOrderEntry *w, int col)
    {
        QStringList out;
        for (int r = 1; r < w->vsfgItems->rows(); ++r)
            out << w->vsfgItems->textMatrix(r, col);
        return out;
    }
    // A stored order of 2 chairs at 40 (80) with a down payment of 30 by check 101.
    qint32 orderWithDownPayment()
    {
        frmOrderEntry *w = newOrder({"Chair:2"});
        w->txtPayment->setText(QStringLiteral("30"));
        choose(w->cmbPaymentType, QStringLiteral("Check"));
        w->txtCheckNumber->setText(QStringLiteral("101"));
        w->btnSave->click();
        const qint32 id = lastOrder();
        // QCOMPARE returns from the function it sits in. Wrapping it in a lambda lets this helper
        // still return the id.
        [&] {
            QCOMPARE(number(QStringLiteral("SELECT Amount FROM SODownPayment WHERE OrderID = ?"), {id}), 30);
        }();
        return id;
    }
    frmBCOrd *openBatchPicker(frmOrderEntry *w)
    {
        w->btnLoadBCOrder->click();
        return qobject_cast<frmBCOrd *>(m_db->mdi()->findWindow(QStringLiteral("frmBCOrd")));
    }
    static void addScan(const QVariant &number, const QVariant &saleType, const QString &item, int qty)
    {
        // Every scan has the date '12/1/2026'. An empty or null saleType is bound as given.
        db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) VALUES (?, "
                                "'12/1/2026', ?, ?, ?)"),
            {number, saleType, item, qty});
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_db->mdi()->show();
        // The real neighbour windows are registered so they can open one another; only reports are
        // replaced.
        registerNeighbours();
        m_previousReports = Neighbours::reportsProvider();
        Neighbours::setReports([this]() -> IReports * { return &m_reports; });
        fx::resetState();
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
        db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 0, 0)"));
        for (const char *t : {"Cash", "Check"})
            db::exec(QStringLiteral("INSERT INTO PaymentType (PaymentType) VALUES (?)"), {QString::fromLatin1(t)});
        for (const char *c : {"Acme", "Bolt"})
            db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice, Terms) VALUES (?, 0, 0, 'Net 30')"),
                {QString::fromLatin1(c)});
        // Chair sells at 40 and Lamp at 8. Old is inactive.
        db::exec(QStringLiteral("INSERT INTO Item (Name, FOBPrice, WarehousePrice, FactoryCost, LandedCost, Inactive) VALUES "
                                "('Chair', 40, 40, 1, 2, 0), ('Lamp', 8, 8, 1, 2, 0), ('Old', 5, 5, 1, 2, 1)"));
        // Every item gets 100 at Main with nothing spoken for; saveRefusesQuantityItCannotStore
        // checks that SpokenFor stays at 0.
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) "
                                "SELECT ID, 'Main', 100, 0, 0 FROM Item"));
    }
    void cleanup()
    {
        // The windows close first, then the previous reports provider is restored, and the
        // database goes last.
        m_db->closeWindows();
        Neighbours::setReports(m_previousReports);
        m_db.reset();
    }

    // The stored order's down payment and the direct sale's payment are one amount: the down
    // payment is moved to that payment, and a later shipment of the order (its reversal) moves
    // nothing again.
    void directSaleTakesTheDownPayment()
    {
        const qint32 id = orderWithDownPayment();
        frmOrderEntry *w = entry();
        w->OpenOrder(id);
        // Opening the stored order shows its down payment of 30 in the payment box.
        QCOMPARE(w->txtPayment->valueText(), QStringLiteral("30"));
        // click() rather than setChecked, so the window's handlers run as for a user.
        w->chkDirectSale->click();
        QVERIFY(w->chkDirectSale->isChecked());
        w->btnSave->click();
        QCOMPARE(number(QStringLiteral("SELECT DirectSale FROM Orders WHERE ID = ?"), {id}), 1);
        const qint64 payment = number(QStringLiteral("SELECT MAX(ID) FROM Payments"));
        // Exactly one payment of 30: the down payment became it, and nothing was added on top.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Payments")), 1);
        QCOMPARE(number(QStringLiteral("SELECT Amount FROM Payments")), 30);
        QCOMPARE(number(QStringLiteral("SELECT MovedToPayment FROM SODownPayment WHERE OrderID = ?"), {id}), 1);
        QCOMPARE(number(QStringLiteral("SELECT PaymentID FROM SODownPayment WHERE OrderID = ?"), {id}), payment);

        // The direct sale's shipment reversed in Shipment Entry: no second payment of 30.
        auto *ship = new frmShipmentEntry;
        m_db->mdi()->addChild(ship);
        // The direct sale's shipment is the only one so far, so MAX(ID) picks it.
        ship->OpenShipment(qint32(number(QStringLiteral("SELECT MAX(ID) FROM Shipment"))));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Reverse this shipment?"));
        ship->btnReverse->click();
        ship->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // The reversal adds a second shipment row, yet the payments stay one of 30.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Shipment")), 2);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Payments")), 1);
        QCOMPARE(number(QStringLiteral("SELECT SUM(Amount) FROM Payments")), 30);
    }

    // A shipment moved the down payment to a payment; Delete Payment in the Invoice Navigator
    // makes it a down payment again: Sales Order Entry shows it open (editable), and the next
    // shipment moves it.
    void deletedPaymentReopensTheDownPayment()
    {
        const qint32 id = orderWithDownPayment();
        // Ships 1 of the 2 chairs each time, so the order still has a chair left for the second
        // shipment. QVERIFY here returns only from the lambda.
        const auto shipOne = [&] {
            frmShipmentEntry *ship = fx::openShipmentOnOrder(*m_db, QStringLiteral("Acme"), id);
            QVERIFY(fx::typeThisShipment(ship, 1, QStringLiteral("1")));
            ship->btnSave->click();
        };
        shipOne();
        const qint64 invoice = number(QStringLiteral("SELECT MAX(ID) FROM Invoice"));
        // The payment booked on the first invoice must be the one the down payment points at.
        const qint64 payment = number(QStringLiteral("SELECT ID FROM Payments WHERE Invoice = ?"), {invoice});
        QCOMPARE(number(QStringLiteral("SELECT PaymentID FROM SODownPayment WHERE OrderID = ?"), {id}), payment);

        m_db->mdi()->runCommand(QStringLiteral("InvoiceNavigator"));
        auto *nav = qobject_cast<frmInvoiceNavigator *>(m_db->mdi()->findWindow(QStringLiteral("frmInvoiceNavigator")));
        QVERIFY(nav);
        nav->btnFind->click();
        nav->vsfgInvoices->setRow(nav->vsfgInvoices->findRow(QString::number(invoice), 0, false));
        // Two rows means the first row and one payment row, so row 1 is that payment.
        QCOMPARE(nav->vsfgPayments->rows(), 2);
        nav->vsfgPayments->setRow(1);
        {
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete payment ID %1?").arg(payment));
            nav->btnDeletePayment->click();
            QVERIFY(!msgs.pendingExpectations());
        }
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Payments")), 0);
        // Deleting the payment clears both MovedToPayment and PaymentID, so the down payment is
        // open again.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SODownPayment WHERE OrderID = ? AND MovedToPayment = 0 AND "
                                       "PaymentID IS NULL"),
                     {id}),
            1);
        nav->closeForm();

        frmOrderEntry *w = entry();
        w->OpenOrder(id);
        QCOMPARE(w->txtPayment->valueText(), QStringLiteral("30"));
        // An enabled box means the reopened down payment can be edited.
        QVERIFY(w->txtPayment->isEnabled());
        w->closeForm();

        shipOne();
        const qint64 second = number(QStringLiteral("SELECT MAX(ID) FROM Invoice"));
        QVERIFY(second != invoice);
        // Still one payment: the first was deleted, and the new one of 30 sits on the second
        // invoice.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Payments")), 1);
        QCOMPARE(number(QStringLiteral("SELECT Amount FROM Payments WHERE Invoice = ?"), {second}), 30);
        QCOMPARE(number(QStringLiteral("SELECT PaymentID FROM SODownPayment WHERE OrderID = ?"), {id}),
            number(QStringLiteral("SELECT ID FROM Payments")));
    }

    // Copy Order: the copy starts with an empty payment frame and stores no down payment.
    void copyStartsUnpaid()
    {
        const qint32 source = orderWithDownPayment();
        // A static flag that OpenOrder reads; it must be set before the source order is opened.
        frmOrderEntry::CopyingOrder = true;
        frmOrderEntry *w = entry();
        w->OpenOrder(source);
        // An empty ID label marks the copy as a new, unsaved order.
        QVERIFY(w->lblID->text().isEmpty());
        QCOMPARE(w->txtPayment->valueText(), QString());
        QCOMPARE(w->cmbPaymentType->currentText(), QString());
        QCOMPARE(w->txtCheckNumber->text(), QString());
        QVERIFY(w->txtPayment->isEnabled());
        w->btnSave->click();
        const qint32 copy = lastOrder();
        QVERIFY(copy != source);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SODownPayment WHERE OrderID = ?"), {copy}), 0);
        // The only down payment row is still the source's.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SODownPayment")), 1);
    }

    // Two scanned batches loaded into one order through the picker: the save deletes both, and
    // the picker offers neither again. The same batch twice is refused.
    void everyLoadedBatchGoesWithTheSave()
    {
        addScan(QStringLiteral("BC-1"), QStringLiteral("Regular"), QStringLiteral("Chair"), 2);
        addScan(QStringLiteral("BC-2"), QStringLiteral("Regular"), QStringLiteral("Lamp"), 3);
        addScan(QStringLiteral("BC-3"), QStringLiteral("Regular"), QStringLiteral("Lamp"), 1);
        frmOrderEntry *w = newOrder({});
        fx::ScriptedMessages msgs;
        // Picks index 0 (BC-1, Chair), then index 1 (BC-2, Lamp), then index 0 again. BC-1 stays
        // listed because its rows remain until the save, so the third pick is the duplicate.
        for (int pick : {0, 1, 0}) {
            frmBCOrd *picker = openBatchPicker(w);
            QVERIFY(picker);
            picker->cmbOrder->setCurrentIndex(pick);
            // The refusal is expected only on the third pass, when the grid already holds two
            // lines.
            if (pick == 0 && column(w, 1).size() == 2)
                msgs.expect(Answer::OK,
                    QStringLiteral("The scanned order BC-1 is already loaded into this order; nothing was loaded."),
                    QStringLiteral("Scanned Order Not Loaded"));
            picker->btnOK->click();
            QCoreApplication::processEvents();
        }
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(column(w, 1), (QStringList{"Chair", "Lamp"}));
        w->btnSave->click();
        QVERIFY(msgs.seen().size() == 1);
        // BC-3 was never loaded, so its row is the only one left.
        QCOMPARE(db::column(QStringLiteral("SELECT OrderNumber FROM OrderItemBC")), QStringList{"BC-3"});
        frmOrderEntry *next = newOrder({});
        frmBCOrd *picker = openBatchPicker(next);
        // Only BC-3 is offered to the next order.
        QCOMPARE(picker->cmbOrder->count(), 1);
    }

    // A scanned batch without a sale type is offered, and its load says why nothing came.
    void batchWithoutSaleType_data()
    {
        QTest::addColumn<QVariant>("saleType");
        QTest::newRow("empty") << QVariant(QStringLiteral(""));
        // A null string, as against the empty string of the row above.
        QTest::newRow("missing") << QVariant(QMetaType(QMetaType::QString));
    }
    void batchWithoutSaleType()
    {
        QFETCH(QVariant, saleType);
        addScan(QStringLiteral("BC-9"), saleType, QStringLiteral("Chair"), 2);
        frmOrderEntry *w = newOrder({"Lamp:1"});
        frmBCOrd *picker = openBatchPicker(w);
        QCOMPARE(picker->cmbOrder->count(), 1);
        picker->cmbOrder->setCurrentIndex(0);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK,
            QStringLiteral("The scanned order BC-9 has no sale type, so its lines cannot be priced. Nothing was loaded."),
            QStringLiteral("Scanned Order Not Loaded"));
        picker->btnOK->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(column(w, 1), QStringList{"Lamp"});
        // The failed load leaves the order's sale type at Regular.
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Regular"));
        QVERIFY(!w->BCOrderLoaded);
        w->btnSave->click();
        // Nothing was loaded, so the BC-9 row stays after the save.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM OrderItemBC")), 1);
    }

    // Convert to SO answered Yes: refused while order entry holds unsaved lines, and not
    // approved when none of the requisition's lines could be loaded.
    void convertOnlyWhatOrderEntryTakes_data()
    {
        QTest::addColumn<bool>("unsavedLines");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("order entry holds another order")
            << true << QStringList{"Chair"}
            << QStringList{"Sales Order Entry holds an unsaved order. Save or clear it before converting a requisition."};
        QTest::newRow("no line can be loaded")
            << false << QStringList{"Old", "Gone"}
            << QStringList{"Item: Old not found in list.", "Item: Gone not found in list.",
                   "No line of the requisition could be loaded into Sales Order Entry, so it stays a requisition."};
    }
    void convertOnlyWhatOrderEntryTakes()
    {
        QFETCH(bool, unsavedLines);
        QFETCH(QStringList, items);
        QFETCH(QStringList, messages);
        db::exec(QStringLiteral("INSERT INTO OrderReqs (ID, OrderNumber, Customer, ReqDate, ReqDelDate, Status, SalesType, "
                                "Terms) VALUES (4, 'WEB-4', 'Acme', '2026-12-01', '1/9/2027', 'Requisition', 'Regular', "
                                "'Net 30')"));
        int n = 0;
        // Lines are numbered 1, 2 and so on in the order given, each 1 at 10.
        for (const QString &item : items)
            db::exec(QStringLiteral("INSERT INTO OrderReqItems (ReqID, ItemNumber, ItemName, PriceEach, Quantity) VALUES "
                                    "(4, ?, ?, 10, 1)"),
                {++n, item});
        // With unsaved lines, an order from Bolt for 3 lamps sits in order entry before the
        // convert.
        frmOrderEntry *w = unsavedLines ? newOrder({"Lamp:3"}, QStringLiteral("Bolt")) : nullptr;

        auto *nav = qobject_cast<frmOrderReqNavigator *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderReqNavigator")));
        nav->btnFind->click();
        nav->vsfgOrders->setRow(1);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to convert the selected Requisition?"));
        // Every message after the confirmation is answered OK, so each one the convert raises is
        // taken.
        msgs.answerAll(Answer::OK);
        nav->cmbConvert->click();
        // mid(1) drops the confirmation, leaving the convert's own messages in the order shown.
        QCOMPARE(msgs.texts().mid(1), messages);
        QCOMPARE(text(QStringLiteral("SELECT Status FROM OrderReqs WHERE ID = 4")), QStringLiteral("Requisition"));
        // The navigator's grid still shows the row as a requisition.
        QCOMPARE(nav->vsfgOrders->textMatrix(1, 4), QStringLiteral("Requisition"));
        if (w) {
            QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Bolt"));
            // The unsaved order is left as it was.
            QCOMPARE(column(w, 1), QStringList{"Lamp"});
        }
    }

    // The payment box and the save read amounts by one strict rule: a text the money type
    // cannot hold, or that is not a number, is refused with the box's message (a number too
    // large said to be one), nothing stored.
    void paymentBoxRefusesWhatItCannotHold_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("directSale");
        QTest::addColumn<QString>("message");
        const QString tooLarge = QStringLiteral("Payment Amount must be an amount from -999,999,999.99 to 999,999,999.99.");
        const QString notNumeric = QStringLiteral("Payment amount must be numeric.");
        // Fifteen nines, 1e308 and a grouped 1,000,000,000.00 all read as numbers out of range, so
        // they get the range message. NaN is not a number, so it gets the numeric one.
        QTest::newRow("fifteen nines") << "999999999999999" << false << tooLarge;
        QTest::newRow("exponent") << "1e308" << false << tooLarge;
        QTest::newRow("NaN") << "NaN" << false << notNumeric;
        QTest::newRow("NaN, direct sale") << "NaN" << true << notNumeric;
        QTest::newRow("beyond 999,999,999.99") << "1,000,000,000.00" << false << tooLarge;
        QTest::newRow("negative beyond") << "-1000000000" << true << tooLarge;
    }
    void paymentBoxRefusesWhatItCannotHold()
    {
        QFETCH(QString, typed);
        QFETCH(bool, directSale);
        QFETCH(QString, message);
        frmOrderEntry *w = newOrder({"Chair:2"});
        choose(w->cmbPaymentType, QStringLiteral("Cash"));
        if (directSale)
            w->chkDirectSale->click();
        w->txtPayment->setText(typed);
        fx::ScriptedMessages msgs;
        // The same message comes twice: once on leaving the box, and again when Save reads the
        // amount.
        msgs.expect(Answer::OK, message, QStringLiteral("Invalid Entry"));
        leave(w->txtPayment);
        msgs.expect(Answer::OK, message, QStringLiteral("Invalid Entry"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // Nothing was written to any of these tables.
        for (const char *table : {"Orders", "SODownPayment", "Payments", "Shipment"})
            QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
        // The box keeps the text as typed, so "1e308" stays "1e308".
        QCOMPARE(w->txtPayment->valueText(), typed);
    }

    // The largest amount a box takes is stored as typed.
    void largestPaymentStored()
    {
        // 30,000,000 chairs at 40 make a line of 1,200,000,000, more than the payment of
        // 999,999,999.99.
        frmOrderEntry *w = newOrder({"Chair:30000000"});
        choose(w->cmbPaymentType, QStringLiteral("Cash"));
        w->txtPayment->setText(QStringLiteral("999,999,999.99"));
        fx::ScriptedMessages msgs;
        leave(w->txtPayment);
        w->btnSave->click();
        // No message at all, either on leaving the box or on saving; on failure the texts are
        // joined with '|'.
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        // Stored without separators: "999,999,999.99" becomes "999999999.99".
        QCOMPARE(text(QStringLiteral("SELECT Amount FROM SODownPayment")), QStringLiteral("999999999.99"));
    }

    // The core save refuses a quantity it cannot store, whoever calls it.
    void saveRefusesQuantityItCannotStore_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::newRow("1e19") << 1e19;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    void saveRefusesQuantityItCannotStore()
    {
        QFETCH(double, quantity);
        frmOrderEntry *w = newOrder({"Chair:2"});
        OrderSave::Draft d;
        d.customer = QStringLiteral("Acme");
        d.location = QStringLiteral("Main");
        d.salesType = QStringLiteral("Regular");
        d.orderDate = QDate(2026, 12, 13);
        // Freight is an empty Money.
        d.freight = Money();
        d.lines = w->lineModel().lines();
        // Only the first line's quantity is replaced, so the rest of the draft is what the window
        // built.
        d.lines.front().quantity = quantity;
        // The refusal is thrown before any row is written or any SpokenFor moves, as the counts
        // below check.
        QVERIFY_THROWS_EXCEPTION(Refusal, OrderSave::save(d));
        for (const char *table : {"Orders", "OrderItems", "Adjustments"})
            QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
        QCOMPARE(number(QStringLiteral("SELECT SUM(SpokenFor) FROM ItemLocation")), 0);
    }
};

QTEST_MAIN(tst_countedonce)
#include "tst_countedonce.moc"
