/*
 * Records one payment and/or adjustment against one invoice of a chosen customer. loadActions
 * fills the customer and payment-type lists. Choosing a customer loads its invoice numbers into
 * cmbInvoice, with m_invoices kept in the same order. Choosing an invoice shows its open balance,
 * proposes a terms discount as the adjustment and computes the new balance. Leaving either amount
 * box settles its text and recomputes; Save repeats that settling, checks the required choices,
 * passes a PaymentEntry to Receivables::receivePayment and clears the form back to no customer.
 */
#include "shipping/frmReceivePayment.h"
#include "admin/core/ReferenceLists.h"
#include "customers/core/Customers.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/TypeAhead.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

namespace {
// The text every amount box is reset to; Save compares the boxes' raw texts with it to tell that
// nothing was entered.
const QString kZero = QStringLiteral("0");

// An amount box's value: the amount it holds, in cents (thousands separators read).
Money valueOf(const MoneyEdit *box)
{
    // An empty or unreadable box yields a default-constructed Money rather than failing.
    return box->amount().value_or(Money());
}
} // namespace

frmReceivePayment::frmReceivePayment(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmReceivePayment"));
    setWindowTitle(QStringLiteral("Receive Payment"));

    const Qt::Alignment right = Qt::AlignRight;
    Label1 = label(this, "Label1", QStringLiteral("Customer"), 90, 150, 780, right);
    cmbCustomer = placeControl<QComboBox>(this, "cmbCustomer", 960, 120, 2175, 315);
    Label2 = label(this, "Label2", QStringLiteral("Invoice"), 90, 630, 780, right);
    cmbInvoice = placeControl<QComboBox>(this, "cmbInvoice", 960, 600, 1335, 315);
    Label3 = label(this, "Label3", QStringLiteral("Date"), 90, 1140, 780, right);
    dtDate = datePicker(this, "dtDate", 960, 1080, 1335, 375);
    Label4 = label(this, "Label4", QStringLiteral("Type"), 90, 1590, 780, right);
    cmbPaymentMethod = placeControl<QComboBox>(this, "cmbPaymentMethod", 960, 1560, 1335, 315);
    // The payment type can be typed or picked, and its length is held to the Method column of
    // Payments.
    makeTypedList(cmbPaymentMethod);
    limitToColumn(cmbPaymentMethod, "Payments", "Method");
    Label5 = label(this, "Label5", QStringLiteral("Check #"), 90, 2055, 780, right);
    txtCheckNumber = placeControl<QLineEdit>(this, "txtCheckNumber", 960, 2040, 1335, 285);
    limitToColumn(txtCheckNumber, "Payments", "CheckNum");
    makeRoomForCaptions(
        {{Label1, cmbCustomer}, {Label2, cmbInvoice}, {Label3, dtDate}, {Label4, cmbPaymentMethod}, {Label5, txtCheckNumber}});

    Label6 = label(this, "Label6", QStringLiteral("Invoice Balance"), 3300, 120, 1530, right);
    txtInvoiceBalance = placeControl<MoneyEdit>(this, "txtInvoiceBalance", 4920, 120, 1335, 255);
    Label7 = label(this, "Label7", QStringLiteral("Adjustment"), 3300, 480, 1530, right);
    txtAdjustments = placeControl<MoneyEdit>(this, "txtAdjustments", 4920, 480, 1335, 255);
    Label8 = label(this, "Label8", QStringLiteral("Payment Amount"), 3300, 840, 1530, right);
    txtPaymentAmount = placeControl<MoneyEdit>(this, "txtPaymentAmount", 4920, 840, 1335, 255);
    Label9 = label(this, "Label9", QStringLiteral("New Balance"), 3300, 1200, 1530, right);
    txtNewBalance = placeControl<MoneyEdit>(this, "txtNewBalance", 4920, 1200, 1335, 255);
    makeRoomForCaptions(
        {{Label6, txtInvoiceBalance}, {Label7, txtAdjustments}, {Label8, txtPaymentAmount}, {Label9, txtNewBalance}});

    btnSave = placeControl<QPushButton>(this, "btnSave", 3720, 1920, 1215, 375);
    btnSave->setText(QStringLiteral("Save"));
    btnExit = placeControl<QPushButton>(this, "btnExit", 5040, 1920, 1215, 375);
    btnExit->setText(QStringLiteral("Exit"));

    installTypeAhead(cmbCustomer);
    installTypeAhead(cmbInvoice);
    ignoreWheel(cmbCustomer);
    ignoreWheel(cmbInvoice);
    selectAllOnFocus({txtPaymentAmount, txtAdjustments, txtCheckNumber});
    // Leaving a typed amount box settles it at once, so the new balance follows what was typed
    // without waiting for Save.
    for (MoneyEdit *box : {txtPaymentAmount, txtAdjustments})
        onFocusLeave(box, [this, box] { amountLeft(box); });

    // Tab runs down the left column, then Adjustment before Payment Amount, then Save and Exit.
    setTabOrder(cmbCustomer, cmbInvoice);
    setTabOrder(cmbInvoice, dtDate);
    setTabOrder(dtDate, cmbPaymentMethod);
    setTabOrder(cmbPaymentMethod, txtCheckNumber);
    setTabOrder(txtCheckNumber, txtAdjustments);
    setTabOrder(txtAdjustments, txtPaymentAmount);
    setTabOrder(txtPaymentAmount, btnSave);
    setTabOrder(btnSave, btnExit);

    connect(cmbCustomer, &QComboBox::activated, this, &frmReceivePayment::cmbCustomer_Click);
    connect(cmbInvoice, &QComboBox::activated, this, &frmReceivePayment::cmbInvoice_Click);
    // Both signals are connected, so a type typed in full, not only one picked from the list,
    // enables or clears the check number.
    connect(cmbPaymentMethod, &QComboBox::currentTextChanged, this, &frmReceivePayment::paymentTypeChanged);
    connect(cmbPaymentMethod, &QComboBox::editTextChanged, this, &frmReceivePayment::paymentTypeChanged);
    connect(btnSave, &QPushButton::clicked, this, &frmReceivePayment::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &ChildForm::closeForm);
}

// Balance and new balance are computed values and stay disabled. The check number and invoice list
// stay disabled until a Check type or a customer is chosen. paymentTypeChanged runs after the
// lists are filled so the check-number box matches the type shown at start.
void frmReceivePayment::loadActions()
{
    fixedFrame(this, 6330, 2370, false);
    placeTwips(0, 0);
    HourglassGuard hourglass;
    txtInvoiceBalance->setEnabled(false);
    txtNewBalance->setEnabled(false);
    for (MoneyEdit *box : {txtInvoiceBalance, txtAdjustments, txtPaymentAmount, txtNewBalance})
        box->setText(kZero);
    txtCheckNumber->setEnabled(false);
    cmbInvoice->setEnabled(false);
    guarded([this] {
        fillList(cmbCustomer, Customers::names());
        fillList(cmbPaymentMethod, ReferenceLists::names(ReferenceLists::List::PaymentType));
    });
    paymentTypeChanged();
    dtDate->setDate(Clock::today());
}

void frmReceivePayment::cmbCustomer_Click()
{
    // ClearCustomer runs first, so the previous customer's invoices and amounts are gone even when
    // the new choice is empty.
    ClearCustomer();
    const QString customer = cmbCustomer->currentText();
    if (customer.isEmpty())
        return;
    cmbInvoice->setEnabled(true);
    // m_invoices is rebuilt together with the list, so an index in cmbInvoice maps to the same
    // number in chosenInvoice.
    guarded([&] {
        m_invoices = Receivables::invoicesOf(customer);
        QStringList entries;
        entries.reserve(qsizetype(m_invoices.size()));
        for (qint32 n : m_invoices)
            entries << QString::number(n);
        fillList(cmbInvoice, entries);
    });
}

std::optional<qint32> frmReceivePayment::chosenInvoice() const
{
    // Index -1, or one beyond the stored numbers, gives no invoice; Save then refuses with the
    // required-fields message.
    const int i = cmbInvoice->currentIndex();
    if (i < 0 || size_t(i) >= m_invoices.size())
        return std::nullopt;
    return m_invoices[size_t(i)];
}

void frmReceivePayment::cmbInvoice_Click()
{
    // The previous invoice's type, check number and amounts are reset first, so a failed read
    // leaves zeros rather than the old invoice's figures.
    ClearInvoice();
    const std::optional<qint32> invoice = chosenInvoice();
    if (!invoice)
        return;
    guarded([&] {
        const Receivables::OpenInvoice open = Receivables::openInvoice(*invoice);
        txtInvoiceBalance->setText(open.balance.toPlainText());
        ApplyTermDiscount(open);
        UpdateNewBalance();
    });
}

// Only when an invoice is chosen, with the date shown then: a later date change proposes nothing.
void frmReceivePayment::ApplyTermDiscount(const Receivables::OpenInvoice &invoice)
{
    // With no proposal the adjustment keeps the 0 that ClearInvoice wrote.
    if (const std::optional<Money> proposal = Receivables::proposedDiscount(invoice, dtDate->date()))
        txtAdjustments->setText(formatStandard(*proposal));
}

void frmReceivePayment::UpdateNewBalance()
{
    // All three amounts are read through valueOf, so a box whose text is not an amount counts as a
    // default Money here.
    const Money balance = Receivables::newBalance(valueOf(txtInvoiceBalance), valueOf(txtPaymentAmount), valueOf(txtAdjustments));
    txtNewBalance->setText(formatStandard(balance));
}

void frmReceivePayment::ClearCustomer()
{
    {
        // The blocker stops cmbInvoice's signals from reaching connected slots during the clear;
        // m_invoices is emptied right after so index and list stay in step.
        const QSignalBlocker block(cmbInvoice);
        cmbInvoice->clear();
    }
    m_invoices.clear();
    ClearInvoice();
}

void frmReceivePayment::ClearInvoice()
{
    // The list is editable, so resetting the index alone would leave typed text. Clearing the edit
    // text as well makes currentText empty, and paymentTypeChanged then clears and disables the
    // check number.
    cmbPaymentMethod->setCurrentIndex(-1);
    cmbPaymentMethod->setEditText(QString());
    txtCheckNumber->clear();
    for (MoneyEdit *box : {txtInvoiceBalance, txtAdjustments, txtPaymentAmount, txtNewBalance})
        box->setText(kZero);
}

// The check number goes with the type "Check" only, in that exact spelling.
void frmReceivePayment::paymentTypeChanged()
{
    // For example "check" or "Check " leaves the check number disabled.
    const bool check = cmbPaymentMethod->currentText() == QLatin1String("Check");
    if (!check)
        txtCheckNumber->clear();
    txtCheckNumber->setEnabled(check);
}

void frmReceivePayment::amountLeft(MoneyEdit *box)
{
    // The amount stored is the one the box shows: in cents.
    if (refuseUnreadable(box))
        return;
    // An empty box is written as "0", so the zero-amount test in Save sees it as no amount.
    if (box->rawText().trimmed().isEmpty())
        box->setText(kZero);
    UpdateNewBalance();
}

bool frmReceivePayment::refuseUnreadable(MoneyEdit *box)
{
    // Typed text is never taken as 0: the box says so and keeps it for correcting.
    const QString name = box == txtPaymentAmount ? QStringLiteral("Payment Amount") : QStringLiteral("Adjustment");
    return !box->settleOrAnswer(name, QStringLiteral("Invalid %1").arg(name));
}

void frmReceivePayment::btnSave_Click()
{
    guarded([this] {
        // Permission comes first. Both boxes are then checked before either is settled, so one
        // unreadable text stops the save before anything is written back.
        if (!permitted(QStringLiteral("Receive Payment")))
            return;
        // What leaving the boxes does, for a click that did not take the focus from them.
        for (MoneyEdit *box : {txtAdjustments, txtPaymentAmount})
            if (refuseUnreadable(box))
                return;
        // Settling writes "0" into empty boxes and recomputes the new balance, as leaving them
        // would.
        for (MoneyEdit *box : {txtAdjustments, txtPaymentAmount})
            amountLeft(box);
        const QString customer = cmbCustomer->currentText();
        const QString method = cmbPaymentMethod->currentText();
        const std::optional<qint32> invoice = chosenInvoice();
        // A payment type of only spaces counts as none.
        if (customer.isEmpty() || method.trimmed().isEmpty() || !invoice) {
            Msg::info(QStringLiteral("You must select a Customer, Invoice, and Payment Type"), QStringLiteral("Required Fields"));
            return;
        }
        // On the texts: a proposal of "0.00" counts as an entered amount.
        if (txtPaymentAmount->rawText() == kZero && txtAdjustments->rawText() == kZero) {
            Msg::info(QStringLiteral("You must enter a payment or adjustment amount."),
                QStringLiteral("Invalid Payment/Adjustment Amount"));
            return;
        }
        {
            HourglassGuard hourglass;
            // The entry carries the values as shown and the user currently signed in. The check
            // number goes in whatever the type, and paymentTypeChanged has left it empty unless
            // the type is Check.
            Receivables::PaymentEntry p;
            p.invoice = *invoice;
            p.customer = customer;
            p.entryDate = dtDate->date();
            p.amount = valueOf(txtPaymentAmount);
            p.adjustment = valueOf(txtAdjustments);
            p.method = method;
            p.checkNum = txtCheckNumber->text();
            p.enteredBy = AppState::CurrentUser.Username;
            Receivables::receivePayment(p);
        }
        // The form goes back to no customer: the invoice part is cleared, the customer index set
        // to -1, and cmbCustomer_Click runs on that empty choice.
        ClearCustomer();
        cmbCustomer->setCurrentIndex(-1);
        cmbCustomer_Click();
    });
}
