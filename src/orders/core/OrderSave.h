#pragma once
// The order save: header, lines, stock commitment, the direct sale or the down payment, the
// status rule and a loaded scanned batch, in one transaction. The window collects a Draft,
// asks its questions, calls save() and prints what the outcome names after the commit.

#include "db/Address.h"
#include "db/LoadedRows.h"
#include "orders/core/OrderLines.h"
#include "orders/core/ScannedOrders.h"
#include "platform/core/ExactSum.h"
#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace OrderSave {

inline const char *kNoPermission = "You do not have permission to save this record.";
inline const char *kNoPermissionTitle = "Invalid Permission";
inline const char *kRequired = "Customer, Ship From, Line Items, and Freight are required";
inline const char *kDirectSaleRequired = "Payment amount, payment type, and location are required for Direct Sales.";
inline const char *kRequiredTitle = "Required Fields";
inline const char *kAddNewCustomer = "(Add New Customer)";
inline const char *kOrderChangedTitle = "Order Changed";
inline const char *kDirectSaleShipped = "You cannot select Direct Sale if this Order already has a shipment.";
inline const char *kDirectSaleShippedTitle = "Invalid Selection";
inline const char *kScanGone = "This scanned order was saved at another workstation after you loaded it; nothing was saved.";
// A line a shipment names (a reversal's too) keeps its number and item: the shipment's lines
// are bound to it.
inline const char *kLineInShipments = "One or more Shipments exists for this Order. The line item cannot be deleted.";
inline const char *kLineInShipmentsTitle = "Cannot Delete Line Item";
inline const char *kShippedItemChanged = "One or more Shipments exists for line %1. Its item cannot be changed.";
inline const char *kScanGoneTitle = "Scanned Order Saved";
// A down payment is billed only to the customer who paid it: an order whose down payment no
// invoice has taken yet stays with its customer.
inline const char *kDownPaymentWaits = "This order holds a down payment of %1 that no invoice of %2 has taken yet, so the order "
                                       "cannot go to another customer: refund it (set the payment to 0 and save the order for "
                                       "%2) or ship the order to %2 first.";
inline const char *kDownPaymentWaitsTitle = "Down Payment Waiting";

// The key of a scanned batch, as the batch dialog read it (a window loads each batch once).
struct ScanBatch {
    QString orderNumber, orderDate, saleType;

    bool operator==(const ScanBatch &) const = default;
};

// What the window holds when the save begins.
struct Draft {
    std::optional<qint32> id; // lblID; none for a new order (a copy included)
    // Orders.EditNumber when the window opened the stored order: the save is refused when
    // another save changed what the window shows and writes since (0: never stamped).
    qint64 openedEditNumber = 0;
    QString statusShown;      // lblStatus
    QString customer;
    QString location;       // cmbLocationOE
    QString storedLocation; // txtLocationOE: the location of the order as opened
    QString orderNumber, terms, salesType, fob, shipMethod, productCategory;
    std::optional<qint32> salesRep; // the rep's user number
    QDate orderDate;
    QString shipDate, requestedShipDate, requestedDeliveryDate, eta; // as typed
    db::Address shipTo, billTo;
    QString shipToContact, billToContact;
    std::optional<Money> freight, misc; // none: the box is empty
    std::optional<double> discountPercent, taxPercent;
    Money subTotal, total, totalCost; // as computed (subtotal and total in cents, as billed)
    double cubes = 0, weight = 0;
    QString memo;
    bool directSale = false; // chkDirectSale ticked
    // The Payment frame.
    std::optional<qint32> downPaymentId; // txtDownPaymentID
    QString payment, paymentType, checkNumber; // the payment as typed: read by NumberText::readAmount
    // The title of the first number box whose text is not a number ("Invalid Freight"); the
    // save refuses it with "You must enter a numeric value.".
    QString unreadableBox;
    // Lines now, as opened (snapshot) and the stored lines removed since.
    std::vector<OrderLine> lines, snapshot, removed;
    // The scanned order rows (OrderItemBC) loaded into the lines since the order was opened,
    // each with the key of its line: the save deletes exactly those whose line it saves.
    std::vector<ScannedOrders::AppliedRow> scannedRows;

    bool isNew() const { return !id.has_value(); }
    bool voiding() const { return statusShown == QLatin1String("Void"); }
    // A direct sale runs only for a save that is not a void.
    bool runsDirectSale() const { return directSale && !voiding(); }
};

inline const char *kNotNumeric = "You must enter a numeric value.";
inline const char *kPaymentNotNumeric = "Payment amount must be numeric.";
inline const char *kInvalidEntryTitle = "Invalid Entry";

enum class Problem { None, Permission, Required, DirectSaleRequired, NotNumeric, PaymentNotNumeric };
// The checks of the save, in their order: the first problem the window must show before saving.
Problem check(const Draft &d, bool hasPermission);

// The direct sale's changes to the draft: the three dates take the order date, every line
// ships its quantity.
void prepareDirectSale(Draft &d);

struct Outcome {
    qint32 orderId = 0;
    bool newOrder = false;
    std::optional<qint32> invoiceId; // the direct sale's invoice
    QString status;                  // as stored after the save
};
// One transaction; throws db::Error with nothing stored. The draft is taken as the window
// holds it: the direct-sale preparation is applied to a copy here. Decides from the order as
// stored inside the transaction: the lines keep their stored Shipped, the commitment ends where
// the stored lines and the new ones say. Refuses (a Refusal, nothing stored) when another save
// changed the order since the window opened it ("Order Changed"), when a loaded scanned batch
// is gone, when a direct sale meets a line that has shipped, when a line a shipment names would
// go or take another item ("Cannot Delete Line Item"), when a quantity or amount is
// one it cannot store (not a number, beyond the whole numbers the stock keeps, a payment that
// is not an amount), and when no customer has the draft's customer name, unless the stored
// order names it already (renamed or removed at another workstation:
// HeldNames::renamedElsewhere). The customer is held from the start: a rename waits for the save.
Outcome save(const Draft &d);

// ---- A down payment waiting.

// The down payments of a stored order that no invoice has taken yet (what they add up to, where
// that is not 0.00), and the customer the order is stored under, who paid them: the order stays
// with that customer. The save decides by it under the order's lock; Sales Order Entry asks it as
// another customer is chosen, before it clears the payment boxes.
struct DownPaymentWaiting {
    Money amount;
    QString customer;
};
std::optional<DownPaymentWaiting> downPaymentWaiting(qint32 orderId);
// What the user is told: refund it or ship the order to that customer first (kDownPaymentWaits).
QString downPaymentWaitingText(const DownPaymentWaiting &w);

// ---- Stock commitment.
struct Posting {
    qint32 item = 0;
    QString location;
    qint64 change = 0;

    bool operator==(const Posting &) const = default;
};
// The changes of SpokenFor that bring the stock in step with the lines, in the order they
// are written: new orders commit every line; stored orders at the same location post the
// differences against the snapshot; a stored order moved to another location moves its
// unshipped part.
std::vector<Posting> commitment(const std::vector<OrderLine> &lines, const std::vector<OrderLine> &snapshot,
    const std::vector<OrderLine> &removed, const QString &storedLocation, const QString &location, bool newOrder);
// The postings that bring the stock from what the stored lines commit (their unshipped part at
// the stored location) to what the new lines commit (at `location`, each keeping the shipped
// quantity of the stored line of its number), less what `posted` already moves. Nothing when
// the window's snapshot was the stored order, as the change-number check makes sure.
std::vector<Posting> correction(const std::vector<Posting> &posted, const std::vector<OrderLine> &stored,
    const QString &storedLocation, const std::vector<OrderLine> &lines, const QString &location);
// What the lines leave unshipped at a stock row changed by (SpokenForLines), exactly.
struct LinesChange {
    qint32 item = 0;
    QString location;
    ExactSum change;
};
// Writes the postings through the stock ledger with "Order N Entry" or "Order N Edit", and adds
// each change of what the lines leave to its stock row (StockLedger::Postings::linesChanged).
void postCommitment(const std::vector<Posting> &postings, qint32 orderId, bool newOrder,
    const std::vector<LinesChange> &linesChanged = {});

// ---- Small rules of the stored order in the window.
// The shipped units of all lines (the header lock locks when it is above 0).
qint64 shippedSum(const std::vector<OrderLine> &lines);
// True when any line has shipped something other than 0 (negative included): no void.
bool anyShipped(const std::vector<OrderLine> &lines);
// Close Order: each quantity takes its shipped quantity, extensions recomputed.
void closeToShipped(std::vector<OrderLine> &lines);

} // namespace OrderSave
