// Receive Payment as a user works it: the open balance, the terms discount it proposes, the
// amount boxes, the save with the order's status, and its refusals.
#include "Fixture.h"
#include "SalesData.h"
#include "ShippingData.h"

#include "db/Database.h"
#include "db/RoundTrips.h"
#include "platform/MoneyEdit.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "shell/MDI.h"
#include "shipping/core/Receivables.h"
#include "shipping/frmReceivePayment.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

namespace {
const QDate kToday(2026, 12, 13);

// Inserts one invoice row and returns its new ID. The discount days and discount are QVariants so
// a row can pass none() for an empty column; an order of 0 means the invoice has no order.
qint64 addInvoice(const QString &customer, double total, const QDate &date, const QVariant &discountDays,
    const QVariant &discount, qint64 order = 0)
{
    return db::lastInsertId(
        db::exec(QStringLiteral("INSERT INTO Invoice (Customer, Total, InvoiceDate, TermDiscountDays, TermDiscount, "
                                "OrderID) VALUES (?, ?, ?, ?, ?, ?)"),
            {customer, total, isoDate(date), discountDays, discount, order}));
}

// A null QVariant that still carries the double type, so the bound parameter is stored as NULL.
// The "empty discount" rows use it to tell "no terms" apart from terms of 0.
QVariant none()
{
    return QVariant(QMetaType(QMetaType::Double));
}
} // namespace

class tst_receivepayment : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Runs the menu command the way the shell does, then finds the window by its object name. A
    // null result means the command opened nothing.
    frmReceivePayment *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("ReceivePayment"));
        return qobject_cast<frmReceivePayment *>(m_db->mdi()->findWindow(QStringLiteral("frmReceivePayment")));
    }
    // setCurrentIndex alone does not emit activated(), which Qt emits only for a user's choice.
    // Emitting it runs the form's handler as a click would. A missing text fails the test with
    // that text as the message and returns before touching the box.
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // The customer comes first because choosing it fills the invoice list that the second choose
    // searches.
    frmReceivePayment *openOn(qint64 invoice, const QString &customer = QStringLiteral("Acme"))
    {
        frmReceivePayment *w = open();
        choose(w->cmbCustomer, customer);
        choose(w->cmbInvoice, QString::number(invoice));
        return w;
    }
    // Typing into a box and leaving it.
    static void type(MoneyEdit *box, const QString &text)
    {
        // The FocusOut event makes the box run its leave handling (formatting, refusing,
        // recounting the new balance). Setting the text alone would skip it.
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    // Sets only the editable combo's text, with no activated(), as typing would. The check number
    // box follows this text.
    static void typeMethod(frmReceivePayment *w, const QString &text) { w->cmbPaymentMethod->setEditText(text); }
    static qint64 payments() { return shipping::count(QStringLiteral("Payments")); }

private slots:
    // Sets the clock to kToday, so the payment date box opens on it.
    void initTestCase() { fx::initTestCase(kToday); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        shipping::addBasics();
        // Exactly two payment types, which opensEmpty counts and typeMethod chooses from.
        db::exec(QStringLiteral("INSERT INTO PaymentType (PaymentType) VALUES ('Check'), ('Cash')"));
        // The clerk holds the "Receive Payment" permission that Save checks. The refusals test
        // logs in again without it.
        fx::loginAs(QStringLiteral("Clerk"), {QStringLiteral("Receive Payment")}, QStringLiteral("clerk"));
    }
    void cleanup() { m_db.reset(); }

    void opensEmpty()
    {
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("ReceivePayment"))->isEnabled());
        frmReceivePayment *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Receive Payment"));
        // The window opens at the top left of the MDI area.
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        // rawText is the box's unformatted text. Here it is "0", not a formatted "0.00", before
        // any invoice is chosen.
        for (MoneyEdit *box : {w->txtInvoiceBalance, w->txtAdjustments, w->txtPaymentAmount, w->txtNewBalance})
            QCOMPARE(box->rawText(), QStringLiteral("0"));
        QVERIFY(!w->cmbInvoice->isEnabled());
        QVERIFY(!w->txtCheckNumber->isEnabled());
        QVERIFY(!w->txtInvoiceBalance->isEnabled() && !w->txtNewBalance->isEnabled());
        // Every customer, the inactive one too; the payment types.
        QCOMPARE(w->cmbCustomer->count(), 3);
        QVERIFY(w->cmbCustomer->findText(QStringLiteral("Gone")) >= 0);
        QCOMPARE(w->cmbCustomer->currentIndex(), -1);
        QCOMPARE(w->cmbPaymentMethod->count(), 2);
        QCOMPARE(w->dtDate->date(), kToday);
    }

    void invoicesOfTheCustomer()
    {
        // In number order, whatever order they were stored in; a reversal's negative one too.
        db::exec(QStringLiteral("INSERT INTO Invoice (ID, Customer, Total) VALUES (9, 'Zed''s', 10), (4, 'Zed''s', -5), "
                                "(5, 'Acme', 10)"));
        frmReceivePayment *w = open();
        choose(w->cmbCustomer, QStringLiteral("Zed's"));
        QVERIFY(w->cmbInvoice->isEnabled());
        QCOMPARE(w->cmbInvoice->count(), 2);
        QCOMPARE(w->cmbInvoice->itemText(0), QStringLiteral("4"));
        QCOMPARE(w->cmbInvoice->itemText(1), QStringLiteral("9"));
        QCOMPARE(w->cmbInvoice->currentIndex(), -1);
        choose(w->cmbInvoice, QStringLiteral("4"));
        // The balance of a negative invoice is shown as stored, "-5", with nothing left at 0.
        QCOMPARE(w->txtInvoiceBalance->rawText(), QStringLiteral("-5"));

        // A customer without invoices: an empty list, and Save asks for the invoice.
        fx::ScriptedMessages msgs;
        // Choosing another customer replaces the invoice list, so the invoice chosen before is
        // gone.
        choose(w->cmbCustomer, QStringLiteral("Gone"));
        QVERIFY(w->cmbInvoice->isEnabled());
        QCOMPARE(w->cmbInvoice->count(), 0);
        choose(w->cmbPaymentMethod, QStringLiteral("Cash"));
        type(w->txtPaymentAmount, QStringLiteral("5"));
        msgs.expect(Answer::OK, QStringLiteral("You must select a Customer, Invoice, and Payment Type"),
            QStringLiteral("Required Fields"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(payments(), 0);
    }

    void listsSearchAsKeysAreTyped()
    {
        db::exec(QStringLiteral("INSERT INTO Invoice (ID, Customer, Total) VALUES (12, 'Zed''s', 10), (31, 'Zed''s', 20)"));
        frmReceivePayment *w = open();
        // Choosing by keys runs the choice as a click does.
        QTest::keyClicks(w->cmbCustomer, QStringLiteral("z"));
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Zed's"));
        QCOMPARE(w->cmbInvoice->count(), 2);
        // "3" matches 31 and not 12, and choosing it also loads the balance 20.
        QTest::keyClicks(w->cmbInvoice, QStringLiteral("3"));
        QCOMPARE(w->cmbInvoice->currentText(), QStringLiteral("31"));
        QCOMPARE(w->txtInvoiceBalance->rawText(), QStringLiteral("20"));
    }

    // Worked numbers: at 2% a balance of 1000 proposes 20.00 and a new balance of 980.00. Day 10
    // is still inside the 10 discount days, but day 11 is not and proposes "0". A payment dated
    // before the invoice still gets the discount. An empty discount or empty days proposes nothing
    // ("0"), while terms of 0 and 0 propose a counted "0.00". 61728 × 2% gives 1,234.56, with the
    // thousands separator only in the new balance.
    void proposal_data()
    {
        QTest::addColumn<int>("daysAgo"); // the invoice date before the payment date
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QVariant>("discountDays");
        QTest::addColumn<QVariant>("discount");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("adjustment");
        QTest::addColumn<QString>("newBalance");
        QTest::newRow("paid on the invoice day") << 0 << 1000.0 << 0.0 << QVariant(10) << QVariant(2) << "1000"
                                                 << "20.00"
                                                 << "980.00";
        QTest::newRow("last discount day") << 10 << 1000.0 << 0.0 << QVariant(10) << QVariant(2) << "1000"
                                           << "20.00"
                                           << "980.00";
        QTest::newRow("day after") << 11 << 1000.0 << 0.0 << QVariant(10) << QVariant(2) << "1000"
                                   << "0"
                                   << "1,000.00";
        QTest::newRow("before the invoice date") << -3 << 1000.0 << 0.0 << QVariant(10) << QVariant(2) << "1000"
                                                 << "20.00"
                                                 << "980.00";
        QTest::newRow("second payment, remaining balance") << 2 << 1000.0 << 500.0 << QVariant(10) << QVariant(2) << "500"
                                                           << "10.00"
                                                           << "490.00";
        QTest::newRow("empty discount") << 0 << 1000.0 << 0.0 << QVariant(10) << none() << "1000"
                                        << "0"
                                        << "1,000.00";
        QTest::newRow("empty discount days") << 0 << 1000.0 << 0.0 << none() << QVariant(2) << "1000"
                                             << "0"
                                             << "1,000.00";
        QTest::newRow("terms without discount") << 0 << 1000.0 << 0.0 << QVariant(0) << QVariant(0) << "1000"
                                                << "0.00"
                                                << "1,000.00";
        QTest::newRow("thousands counted in full") << 0 << 61728.0 << 0.0 << QVariant(10) << QVariant(2) << "61728"
                                                   << "1,234.56"
                                                   << "60,493.44";
        // A 0.005 payment leaves the unrounded balance 99.995. The 2.5% proposal and the new
        // balance are still shown in whole cents: 2.50 and 97.50.
        QTest::newRow("unrounded balance, rounded proposal") << 0 << 100.0 << 0.005 << QVariant(10) << QVariant(2.5) << "99.995"
                                                             << "2.50"
                                                             << "97.50";
        // With nothing left to pay, no adjustment is proposed even though the terms exist.
        QTest::newRow("paid in full") << 30 << 1000.0 << 1000.0 << QVariant(10) << QVariant(2) << "0"
                                      << "0"
                                      << "0.00";
    }
    void proposal()
    {
        QFETCH(int, daysAgo);
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(QVariant, discountDays);
        QFETCH(QVariant, discount);
        QFETCH(QString, balance);
        QFETCH(QString, adjustment);
        QFETCH(QString, newBalance);
        // A negative daysAgo dates the invoice after the payment date. For example, -3 gives three
        // days after kToday.
        const qint64 invoice = addInvoice(QStringLiteral("Acme"), total, kToday.addDays(-daysAgo), discountDays, discount);
        // Only rows with an earlier payment get one, so the shown balance is the total less what
        // was paid.
        if (paid != 0)
            sales::addPayment(invoice, paid, 0);
        frmReceivePayment *w = openOn(invoice);
        QCOMPARE(w->txtInvoiceBalance->rawText(), balance);
        QCOMPARE(w->txtAdjustments->rawText(), adjustment);
        QCOMPARE(w->txtNewBalance->rawText(), newBalance);
        // The form proposes an adjustment but never a payment amount.
        QCOMPARE(w->txtPaymentAmount->rawText(), QStringLiteral("0"));
    }

    void laterDateProposesNothing()
    {
        // The invoice is 20 days old against 10 discount days, so nothing is proposed on opening.
        const qint64 invoice = addInvoice(QStringLiteral("Acme"), 1000, kToday.addDays(-20), 10, 2);
        frmReceivePayment *w = openOn(invoice);
        QCOMPARE(w->txtAdjustments->rawText(), QStringLiteral("0"));
        // Moving the payment date back to the invoice day does not recount the proposal by itself.
        w->dtDate->setDate(kToday.addDays(-20));
        QCOMPARE(w->txtAdjustments->rawText(), QStringLiteral("0"));
        // Only choosing the invoice again, with that date, proposes.
        choose(w->cmbInvoice, QString::number(invoice));
        // With the date inside the terms, 1000 × 2% = 20.00.
        QCOMPARE(w->txtAdjustments->rawText(), QStringLiteral("20.00"));
    }

    void amountBoxes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("payment");    // the box's text after leaving it
        QTest::addColumn<QString>("newBalance"); // as the box shows it
        // The invoice is 1000 with the proposed 20.00 adjustment, so the starting new balance is
        // 980. Paying 980 leaves $0.00. Paying 1,500.50 leaves -520.50, shown in parentheses. An
        // emptied box reads as 0 and leaves $980.00. Paying -20 raises it to $1,000.00.
        QTest::newRow("pays the rest") << "980"
                                       << "980"
                                       << "$0.00";
        QTest::newRow("overpaid") << "1,500.50"
                                  << "1,500.50"
                                  << "($520.50)";
        QTest::newRow("emptied") << ""
                                 << "0"
                                 << "$980.00";
        QTest::newRow("negative") << "-20"
                                  << "-20"
                                  << "$1,000.00";
    }
    void amountBoxes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, payment);
        QFETCH(QString, newBalance);
        m_db->mdi()->show();
        const qint64 invoice = addInvoice(QStringLiteral("Acme"), 1000, kToday, 10, 2);
        frmReceivePayment *w = openOn(invoice);
        type(w->txtPaymentAmount, typed);
        QCOMPARE(w->txtPaymentAmount->rawText(), payment);
        QCOMPARE(w->txtNewBalance->text(), newBalance);
    }

    // A text an amount box cannot take is never read as 0: leaving the box and Save both refuse
    // it with the box's message, the box keeps it and gets the focus back, nothing is stored.
    void unreadableAmountRefused_data()
    {
        // True tests the payment box; false tests the adjustment box.
        QTest::addColumn<bool>("payment"); // else the adjustment
        QTest::addColumn<QString>("typed");
        QTest::newRow("payment beyond 999,999,999.99") << true << "1,000,000,000.00";
        QTest::newRow("payment NaN") << true << "NaN";
        QTest::newRow("payment letters") << true << "abc";
        // Fourteen digits without separators are still past the 999,999,999.99 limit.
        QTest::newRow("payment of fourteen nines") << true << "99999999999999";
        QTest::newRow("adjustment 1e308") << false << "1e308";
        QTest::newRow("adjustment beyond, negative") << false << "-1000000000";
    }
    void unreadableAmountRefused()
    {
        QFETCH(bool, payment);
        QFETCH(QString, typed);
        m_db->mdi()->show();
        // setFocus only moves real focus and sends focus events in the active window. The checks
        // below rely on focus leaving the box rather than on a sent event.
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        // Past the discount days: nothing proposed.
        const qint64 invoice = addInvoice(QStringLiteral("Acme"), 1000, kToday.addDays(-30), 10, 2);
        frmReceivePayment *w = openOn(invoice);
        typeMethod(w, QStringLiteral("Cash"));
        MoneyEdit *box = payment ? w->txtPaymentAmount : w->txtAdjustments;
        MoneyEdit *other = payment ? w->txtAdjustments : w->txtPaymentAmount;
        // The other box gets a readable 5 first, so any refusal comes from the tested box alone,
        // and the end checks that the 5 survives.
        other->setFocus();
        type(other, QStringLiteral("5"));
        const QString text = QStringLiteral("%1 must be an amount from -999,999,999.99 to 999,999,999.99.")
                                 .arg(payment ? QStringLiteral("Payment Amount") : QStringLiteral("Adjustment"));
        const QString title = payment ? QStringLiteral("Invalid Payment Amount") : QStringLiteral("Invalid Adjustment");

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        box->setFocus();
        box->setText(typed);
        // Moving focus away makes the box leave, which raises the expected message.
        w->cmbPaymentMethod->setFocus();
        QVERIFY(!msgs.pendingExpectations());
        // The box takes the focus back after the message, which may happen after this call
        // returns, so the check waits.
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(box->rawText(), typed);

        // Save checks the same box again and refuses with the same message rather than storing 0.
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(payments(), 0);
        QCOMPARE(box->rawText(), typed);
        QCOMPARE(other->rawText(), QStringLiteral("5"));
    }

    // An amount typed with fractions of a cent is kept as the box shows it: the new balance,
    // the stored payment and the balance shown afterwards all use the same cents.
    void amountsStoredAsShown()
    {
        m_db->mdi()->show();
        // The invoice is past its discount days, so the adjustment starts at 0 and only the typed
        // values count.
        const qint64 invoice = addInvoice(QStringLiteral("Acme"), 37.10, kToday.addDays(-30), 10, 2);
        frmReceivePayment *w = openOn(invoice);
        typeMethod(w, QStringLiteral("Cash"));
        fx::ScriptedMessages msgs;
        type(w->txtAdjustments, QStringLiteral("12.345"));
        type(w->txtPaymentAmount, QStringLiteral("12.345"));
        for (MoneyEdit *box : {w->txtAdjustments, w->txtPaymentAmount})
            QCOMPARE(box->text(), QStringLiteral("$12.35"));
        QCOMPARE(w->txtNewBalance->text(), QStringLiteral("$12.40"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        const QSqlRecord r = db::firstRow(QStringLiteral("SELECT Amount, Adjustment FROM Payments"));
        // 1235 cents, the shown value, is stored rather than 12.345.
        QCOMPARE(Money::fromVariant(r.value(0)), Money::fromCents(1235));
        QCOMPARE(Money::fromVariant(r.value(1)), Money::fromCents(1235));
        // A successful save clears the form, so the invoice is chosen again to read its balance.
        // The balance is 12.40, with the adjustment subtracted as well as the payment.
        choose(w->cmbCustomer, QStringLiteral("Acme"));
        choose(w->cmbInvoice, QString::number(invoice));
        QCOMPARE(w->txtInvoiceBalance->text(), QStringLiteral("$12.40"));
    }

    void checkNumberFollowsTheType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Check") << "Check" << true;
        // The type must match "Check" exactly; lower case disables the check number box.
        QTest::newRow("lower case") << "check" << false;
        QTest::newRow("Cash") << "Cash" << false;
        QTest::newRow("empty") << "" << false;
    }
    void checkNumberFollowsTheType()
    {
        QFETCH(QString, type);
        QFETCH(bool, enabled);
        frmReceivePayment *w = open();
        // Starts from "Check" with a number typed in, so each row shows whether leaving Check
        // clears that number.
        typeMethod(w, QStringLiteral("Check"));
        QVERIFY(w->txtCheckNumber->isEnabled());
        w->txtCheckNumber->setText(QStringLiteral("1001"));
        typeMethod(w, type);
        QCOMPARE(w->txtCheckNumber->isEnabled(), enabled);
        QCOMPARE(w->txtCheckNumber->text(), enabled ? QStringLiteral("1001") : QString());
    }

    void saveStoresThePaymentAndTheStatus_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("checkNo");
        QTest::addColumn<QVariant>("storedCheckNo");
        QTest::newRow("check") << "Check"
                               << "1001" << QVariant(QStringLiteral("1001"));
        // A type not in the list can still be typed and saved. An empty check number is stored as
        // NULL, not as an empty string.
        QTest::newRow("typed type, no check number") << "Wire Transfer"
                                                     << "" << QVariant();
    }
    void saveStoresThePaymentAndTheStatus()
    {
        QFETCH(QString, method);
        QFETCH(QString, checkNo);
        QFETCH(QVariant, storedCheckNo);
        // A fully shipped order of 0.30 with 0.10 paid.
        const qint64 order = sales::addOrder(0.30, QStringLiteral("Partially Paid"));
        sales::addLine(order, 1, 2);
        sales::addShipmentLine(sales::addShipment(order), order, 1, 2);
        // The invoice is 30 days old, so no discount is proposed and the stored adjustment is
        // zero.
        const qint64 invoice = addInvoice(QStringLiteral("Acme"), 0.30, kToday.addDays(-30), 10, 2, order);
        sales::addPayment(invoice, 0.10, 0);

        frmReceivePayment *w = openOn(invoice);
        // 0.30 − 0.10 shown unformatted as "0.2".
        QCOMPARE(w->txtInvoiceBalance->rawText(), QStringLiteral("0.2"));
        // The date differs from kToday, to show that the stored EntryDate comes from the date box
        // and that the date survives the clearing after the save.
        const QDate paidOn(2026, 12, 20);
        w->dtDate->setDate(paidOn);
        typeMethod(w, method);
        w->txtCheckNumber->setText(checkNo);
        type(w->txtPaymentAmount, QStringLiteral("0.20"));
        fx::ScriptedMessages msgs; // nothing is said on success
        w->btnSave->click();

        // Two payments: the 0.10 paid before and this one.
        QCOMPARE(payments(), 2);
        const QSqlRecord r = db::firstRow(
            QStringLiteral("SELECT Invoice, EntryDate, Amount, Adjustment, Method, CheckNum, Customer, "
                           "EnteredBy FROM Payments ORDER BY ID DESC"));
        QCOMPARE(r.value(0).toLongLong(), invoice);
        QCOMPARE(r.value(1).toString(), QStringLiteral("2026-12-20"));
        QCOMPARE(Money::fromVariant(r.value(2)), Money::fromCents(20));
        QCOMPARE(Money::fromVariant(r.value(3)), Money());
        QCOMPARE(r.value(4).toString(), method);
        QCOMPARE(r.value(5).isNull(), !storedCheckNo.isValid());
        if (storedCheckNo.isValid())
            QCOMPARE(r.value(5).toString(), storedCheckNo.toString());
        QCOMPARE(r.value(6).toString(), QStringLiteral("Acme"));
        // EnteredBy is the user name from loginAs in init.
        QCOMPARE(r.value(7).toString(), QStringLiteral("clerk"));
        // 0.10 + 0.20 covers the 0.30 order, so its status moves from Partially Paid to Paid.
        QCOMPARE(sales::statusOf(order), QStringLiteral("Paid"));

        // Cleared for the next payment; the date stays.
        QCOMPARE(w->cmbCustomer->currentIndex(), -1);
        QVERIFY(w->cmbInvoice->isEnabled());
        QCOMPARE(w->cmbInvoice->count(), 0);
        QCOMPARE(w->cmbPaymentMethod->currentText(), QString());
        QVERIFY(!w->txtCheckNumber->isEnabled());
        for (MoneyEdit *box : {w->txtInvoiceBalance, w->txtAdjustments, w->txtPaymentAmount, w->txtNewBalance})
            QCOMPARE(box->rawText(), QStringLiteral("0"));
        QCOMPARE(w->dtDate->date(), paidOn);
        QVERIFY(msgs.seen().isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // The "permission" row logs in again with no permissions. The "both amounts 0" row keeps
        // the adjustment at "0" because nothing is proposed.
        QTest::newRow("permission") << false << "Cash"
                                    << "5" << QString::fromLatin1(AppState::kRefuseSave) << "Invalid Permission";
        QTest::newRow("payment type") << true << ""
                                      << "5"
                                      << "You must select a Customer, Invoice, and Payment Type"
                                      << "Required Fields";
        QTest::newRow("both amounts 0") << true << "Cash"
                                        << "0"
                                        << "You must enter a payment or adjustment amount."
                                        << "Invalid Payment/Adjustment Amount";
    }
    void refusals()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, method);
        QFETCH(QString, payment);
        QFETCH(QString, text);
        QFETCH(QString, title);
        if (!permitted)
            fx::loginAs(QStringLiteral("Clerk"), {}, QStringLiteral("other"));
        // Past the discount days: the adjustment stays "0".
        const qint64 invoice = addInvoice(QStringLiteral("Acme"), 100, kToday.addDays(-30), 10, 2);
        frmReceivePayment *w = openOn(invoice);
        typeMethod(w, method);
        // setText without a focus-out, so the Save path reads the text itself.
        w->txtPaymentAmount->setText(payment);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(payments(), 0);
        // A refused save keeps the chosen invoice and payment type, so the user can correct the
        // form and save again.
        QCOMPARE(w->cmbInvoice->currentText(), QString::number(invoice));
        QCOMPARE(w->cmbPaymentMethod->currentText(), method);
    }

    // On a server a payment makes few round trips, its order's status moved included: its invoice
    // is read once, on a statement the connection keeps (SQLite, in the process, makes none).
    void fewRoundTripsOnAServer()
    {
        const qint64 order = sales::addOrder(0.30, QStringLiteral("Fully Shipped"));
        sales::addLine(order, 1, 2);
        sales::addShipmentLine(sales::addShipment(order), order, 1, 2);
        const qint64 invoice = addInvoice(QStringLiteral("Acme"), 0.30, kToday, 0, 0, order);
        // Calls the receivables code directly, without the form. The adjustment is zero, the check
        // number is empty, and the invoice ID is narrowed to qint32.
        auto pay = [&](qint64 cents) {
            Receivables::receivePayment({qint32(invoice), QStringLiteral("Acme"), kToday, Money::fromCents(cents), Money(),
                QStringLiteral("Check"), {}, QStringLiteral("clerk")});
        };
        pay(10); // the save's statements prepared on the connection
        // 10 of 30 cents paid leaves the order Partially Paid.
        QCOMPARE(sales::statusOf(order), QStringLiteral("Partially Paid"));
        // Only the second payment is counted, after the first has prepared the statements.
        const quint64 before = db::serverRoundTrips();
        pay(20);
        const quint64 trips = db::serverRoundTrips() - before;
        // 10 + 20 cents covers the 0.30 total, so the status moves to Paid within the counted
        // trips.
        QCOMPARE(sales::statusOf(order), QStringLiteral("Paid"));
        QCOMPARE(payments(), 2);
        QVERIFY2(trips <= 14, qPrintable(QString::number(trips)));
    }

    void zeroProposalCountsAsAnAmount()
    {
        // Terms without a discount, paid on the invoice day: the proposal "0.00" passes.
        const qint64 invoice = addInvoice(QStringLiteral("Acme"), 100, kToday, 0, 0);
        frmReceivePayment *w = openOn(invoice);
        QCOMPARE(w->txtAdjustments->rawText(), QStringLiteral("0.00"));
        typeMethod(w, QStringLiteral("Cash"));
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        // No message, not even the "payment or adjustment" refusal, because the proposal counts.
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(payments(), 1);
        const QSqlRecord r = db::firstRow(QStringLiteral("SELECT Amount, Adjustment FROM Payments"));
        // The payment and the adjustment are both stored as zero.
        QCOMPARE(r.value(0).toDouble(), 0.0);
        QCOMPARE(r.value(1).toDouble(), 0.0);
    }
};

QTEST_MAIN(tst_receivepayment)
#include "tst_receivepayment.moc"
