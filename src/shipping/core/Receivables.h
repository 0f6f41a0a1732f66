#pragma once
// Receivables: an invoice's open balance and terms discount, recording and deleting payments,
// and the invoice search of the invoice navigator.

#include "platform/core/Money.h"

#include <QDate>
#include <QUtf8StringView>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace Receivables {

// ---- Payment receipt.

// The invoice numbers of the customer, ascending (fully paid and negative ones too).
std::vector<qint32> invoicesOf(const QString &customer);

// What payment receipt shows of a chosen invoice.
struct OpenInvoice {
    bool found = false; // no Invoice row: total 0, no terms
    Money balance;      // Total - (Amount + Adjustment of its payments), unrounded
    QDate invoiceDate;
    std::optional<int> discountDays; // TermDiscountDays
    std::optional<double> discount;  // TermDiscount, a percentage
};
OpenInvoice openInvoice(qint32 invoice);

// The terms discount proposed for a payment on that date, rounded to cents: when the days
// from the invoice date to the payment date (negative before it) are at most the discount
// days, and never more than the balance. Nothing when the invoice, its date, its discount days
// or its discount is missing, or when nothing is owed (a balance of 0 or a credit).
std::optional<Money> proposedDiscount(const OpenInvoice &invoice, const QDate &paymentDate);

// The balance left after a payment and an adjustment: both summed and rounded to cents,
// taken from the balance, the result rounded to cents.
Money newBalance(Money balance, Money payment, Money adjustment);

struct PaymentEntry {
    qint32 invoice = 0;
    QString customer; // as the window shows it: the payment is stored under its invoice's, held
    QDate entryDate;
    Money amount, adjustment;
    QString method;   // as typed
    QString checkNum; // written only when not empty
    QString enteredBy;
};
// Stores the payment and recomputes the status of the invoice's order, in one transaction.
// Throws db::Error or db::TextTooLong, or a Refusal for an amount beyond what a money box
// takes; nothing is stored then.
void receivePayment(const PaymentEntry &p);

// ---- Invoice navigator.

// Every invoice number, ascending.
std::vector<qint32> allInvoiceNumbers();

struct InvoiceCriteria {
    QString customer; // empty: any
    std::optional<qint32> invoice;
    bool dated = false; // invoice date from .. to, both days included
    QDate from, to;
};

// One invoice as the navigator lists it: texts as stored (dates ISO), as UTF-8 views into the
// statement's current row.
struct InvoiceRow {
    qint32 id = 0;
    QUtf8StringView customer;
    QUtf8StringView invoiceDate, dueDate;
    std::optional<Money> subtotal, freight, misc, total;
    std::optional<double> discount, tax; // stored percentages
    QUtf8StringView termName;
    std::optional<qint32> shipment, order;
    QUtf8StringView memo;
};
// The invoices matching the criteria, by customer, then number; handed over one by one (a row
// is only valid during the call).
void searchInvoices(const InvoiceCriteria &criteria, const std::function<void(const InvoiceRow &)> &row);

struct PaymentRow {
    qint64 id = 0;
    QDate entryDate;
    std::optional<Money> amount, adjustment;
    QString method, checkNum, enteredBy;
};
// The payments of one invoice, by payment number.
std::vector<PaymentRow> paymentsOf(qint32 invoice);

// Deletes the payment of that number, makes a down payment that was moved to it open again,
// and recomputes the status of its invoice's order, in one transaction, those orders locked
// before anything changes (the saves' lock order); false when there was none. Refuses
// (kOrderMoved, nothing deleted) a payment that a down payment became while the down payment's
// order names another customer than the one who paid it.
inline const char *kOrderMoved = "Payment %1 is a down payment that %3 paid on order %2, and the order has gone to %4 "
                                 "since. Deleted, it would wait as a down payment for an invoice of %4, so it was not "
                                 "deleted. Give the order back to %3 first.";
inline const char *kOrderMovedTitle = "Cannot Delete Payment";
bool deletePayment(qint64 payment);
// Run where the deletion has made a down payment wait again, before it commits; nothing unless
// set. A test stops a deletion there while another workstation saves the order.
void setReopenedHookForTests(std::function<void()> hook);

} // namespace Receivables
