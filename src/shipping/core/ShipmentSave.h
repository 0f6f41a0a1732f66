#pragma once
// The shipment save: the shipment and its lines, the order lines' shipped quantities, stock
// relief, the order's ship date, the one invoice of the shipment, an open down payment of the
// customer it bills moved to a payment (never by a reversal), the order status and a loaded
// scanned batch, in one transaction. The row writers are shared with order entry's direct sale.

#include "db/Address.h"
#include "db/LoadedRows.h"
#include "db/RowLocks.h"
#include "platform/core/Money.h"
#include "shipping/core/Shipments.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace ShipmentSave {

inline const char *kExcess = "Quantity Shipped cannot be greater than Quantity Ordered.";
inline const char *kExcessTitle = "Excess Quantity Shipped";
// A line whose shipments would add up to less than nothing: a shipment reversed twice, say.
inline const char *kBelowZero = "Quantity Shipped cannot be less than 0.";
inline const char *kBelowZeroTitle = "Quantity Shipped Below 0";
inline const char *kAlreadyReversed = "This shipment has already been reversed.";
inline const char *kAlreadyReversedTitle = "Shipment Reversed";
inline const char *kOrderVoid = "This order has been voided and cannot be shipped.";
inline const char *kOrderVoidTitle = "Order Void";
inline const char *kShipmentChangedTitle = "Shipment Changed";
inline const char *kOrderChangedTitle = "Order Changed";
inline const char *kScanGone = "This scanned shipment was saved at another workstation after you loaded it; nothing was "
                               "saved.";
inline const char *kScanGoneTitle = "Scanned Shipment Saved";
// A reversal takes back part or all of its shipment, line by line, and nothing else.
inline const char *kReversalBeyond = "A reversing shipment can only take back what the shipment it reverses shipped.";
inline const char *kReversalEmpty = "A reversing shipment must take back at least part of the shipment it reverses.";
// Nor credits more money than its shipment billed, line by line and in all.
inline const char *kReversalOverCredit = "A reversing shipment cannot credit more than the shipment it reverses billed.";
inline const char *kReversalTitle = "Invalid Reversal";
// A shipment line of an item its order line no longer holds (a line removed before such
// removals were refused): kept as stored, never changed.
inline const char *kLineKept = "This shipment's line %1 is for %2, which the order's line %1 no longer holds: it is kept as "
                               "it was stored and cannot be changed.";
inline const char *kLineKeptTitle = "Line Cannot Change";

// ---- Row writers (each joins the caller's transaction).

struct ShipmentRecord {
    std::optional<qint32> id; // update this row; none adds one
    qint32 orderId = 0;       // written when the row is added only
    QString customer;
    QDate shipDate;
    QString location;                           // ship-from
    QString fob, shipMethod, trackNumber, memo; // written only when not empty
    db::Address shipTo, billTo;                 // each part only when not empty, unless:
    db::AddressWrite addressWrite = db::AddressWrite::NonEmpty;
    Money freight, misc;
    double taxPercent = 0, discountPercent = 0;
    Money subtotal; // stored rounded to cents
    Money total;    // stored as given (4 decimals)
    double cubes = 0, weight = 0;
    Money totalCost;
    std::optional<int> revision; // none leaves the column as it is (a direct sale's is empty)
    std::optional<qint32> reverses; // the shipment a new reversing one reverses
    QString enteredBy;
    bool invoiced = false; // with invoiceDate: written together
    QDate invoiceDate;
    qint64 changeNumber = 0; // the save's (db/ChangeNumbers.h)
};
// Adds or updates the row; returns its number.
qint32 writeShipment(const ShipmentRecord &s);

struct ShipmentLineRecord {
    int orderLine = 0; // OrderItems.ItemNumber
    qint32 item = 0;
    QString itemName;
    qint64 qty = 0;
    Money costExt;
    Money priceEach, priceExt; // what the line bills, the extensions in cents
    Money costEach;
    ShipmentBilling::Layers layers; // what its units bill at; none: the line is one layer
};
// Deletes the shipment's lines and their layers, and writes those whose quantity is not 0: each
// line, and its layers where they are more than the line as one layer (Shipments::layersOf).
void writeShipmentLines(qint32 shipment, qint32 order, const std::vector<ShipmentLineRecord> &lines);

struct InvoiceRecord {
    qint32 shipment = 0;
    qint32 orderId = 0;
    QString customer;
    QDate invoiceDate, dueDate;
    Money subtotal, freight, misc, total, totalCost; // subtotal and total stored rounded to cents
    double discountPercent = 0, taxPercent = 0;
    QString termName;
    int termDueDays = 0, termDiscountDays = 0;
    double termDiscount = 0;
    QString memo; // always written, also empty
    std::optional<int> revision;
};
// The invoice of the shipment (found by Invoice.Shipment) overwritten, or added; its number.
qint32 writeInvoice(const InvoiceRecord &i);

struct PaymentRecord {
    qint32 invoice = 0;
    QString customer;
    QDate entryDate;
    Money amount, adjustment;
    QString method, checkNum, enteredBy;
};
// Adds the payment; its number.
qint32 addPayment(const PaymentRecord &p);
// Marks the order's open down payments moved to that payment.
void markDownPaymentsMoved(const QVariantList &downPayments, qint32 payment);

// ---- Terms of an invoice.
struct InvoiceTerms {
    QString name;
    int dueDays = 0, discountDays = 0;
    double discount = 0;
};
// The named term, or the order's when the name is empty. A missing term, or one without
// figures, gives the name looked up with 0, 0 and 0 (due on the invoice date).
InvoiceTerms lookUpTerms(const QString &termName, qint32 order);

// ---- Stock relief. Quantity moves at the ship-from location, SpokenFor at the order's.
struct ReliefLine {
    qint32 item = 0;
    qint64 qty = 0;      // now
    qint64 savedQty = 0; // when editing began (edits only)
};
struct Relief {
    qint32 shipment = 0;
    QString shipFrom;
    QString orderLocation;
    std::optional<QString> storedShipFrom; // set for an edit: the ship-from stored before the save
    std::vector<ReliefLine> lines;
    bool directSale = false; // the movement rows say "(Direct Sale)"
};
void relieveStock(const Relief &r);
// The stock rows relieveStock() posts to, for the save to lock first (db::lockStock).
QList<db::StockRow> reliefRows(const Relief &r);

// ---- The whole save.
struct DraftLine {
    int lineNumber = 0;
    qint32 item = 0;
    QString itemName;
    qint64 qty = 0;
    qint64 savedQty = 0; // the stored quantity when editing began
    Money costEach;
    // The order line as the window read it (item and cost above, these when given): a line this
    // shipment ships more of must still be so when it is saved.
    std::optional<qint64> ordered;
    std::optional<Money> priceEach;
    double cubesEach = 0, weightEach = 0;
};
struct Draft {
    std::optional<qint32> shipmentId; // the stored shipment being edited; none: a new one
    bool editing = false;             // post the differences against savedQty
    qint32 orderId = 0;
    QString customer; // as the window shows it: the save stores the order's, held (HeldNames)
    QDate shipDate;
    QString location;
    QString fob, shipMethod, trackNumber, memo;
    db::Address shipTo, billTo;
    Money freight, misc;
    double discountPercent = 0, taxPercent = 0; // a new shipment's; a stored one keeps its own
    // "Terms" as chosen. Empty, or the terms the invoice was billed with (a reversal's: its
    // shipment's), keeps them as billed; others are looked up as they are now.
    QString terms;
    std::optional<int> openedRevision;
    // The stored shipment the window shows (being edited or reversed) and its ChangeNumber
    // when the window read it: the save is refused when another save changed it since.
    std::optional<qint32> openedShipment;
    qint64 openedChangeNumber = 0;
    std::optional<qint32> reverses; // a reversing shipment: the stored one it reverses
    std::vector<DraftLine> lines;
    // The scanned rows (ShipmentItemsBC) loaded into the lines: the save deletes them.
    std::vector<db::LoadedRow> scanRows;
    bool saveBeforeOrder = false;
};
// What a draft bills, decided from what it is given as stored: the edited shipment's own lines
// and their layers (`own`), the shipment a reversal takes back (`reversed`) and the order's
// lines (`order`), by ShipmentBilling's rule.
struct Plan {
    std::vector<ShipmentBilling::LineBill> bills; // one per draft line (nothing for a line left out)
    std::vector<size_t> posted;                   // the draft lines that post to the order and stock
    std::vector<ShipmentLineRecord> records;      // the lines the shipment stores, kept ones included
    ShipmentBilling::Billing billing;
};
// Throws a Refusal for a change to a line the shipment keeps as stored (kLineKept), and
// std::overflow_error for amounts too large to hold.
Plan plan(const Draft &d, const Shipments::StoredBilling *own, const Shipments::StoredBilling *reversed,
    const QHash<int, Shipments::StoredLine> &order);

struct Outcome {
    qint32 shipmentId = 0;
    qint32 invoiceId = 0;
    bool downPaymentMoved = false;
    bool printDocuments = false; // the invoice, then the packing slip
    bool openCredits = false;
    qint64 changeNumber = 0; // the shipment's, as this save stamped it
};
// One transaction; throws db::Error (nothing stored) on failure. Decides from what is stored
// inside the transaction: the order lines' Shipped now and, for an edit, the shipment's stored
// lines now, which keep what they billed (plan()). Refuses (a Refusal, nothing stored) a
// shipment of a void order ("Order Void"), a line that would ship more than its order has
// left ("Excess Quantity Shipped", naming the item) or whose shipments would add up to less
// than 0, a reversal or an edit of a shipment already reversed ("Shipment Reversed"), a
// reversal that would take back more than its shipment shipped, or nothing, or credit more
// money than it billed, line by line or in all ("Invalid Reversal"), a shipment or an order
// line it ships more of that another save changed since the window read it, a scanned
// batch already gone, and an order that moved to another customer under two runs of it
// ("Order Changed"; moved under one, the save runs again and bills the customer it names now).
Outcome save(const Draft &d);

// Another invoice of the customer (not the shipment's own) paid beyond its total, in cents.
bool hasOpenCredits(const QString &customer, qint32 shipment);

} // namespace ShipmentSave
