#pragma once
// The purchase order save: header, lines, receipt, close rule, landed cost, stock and on-order
// posting and the scan deletion, in one transaction. The window collects a Draft, asks its
// question, calls check() and save(), and prints what the outcome names after the commit.

#include "purchasing/core/PurchaseOrders.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace PurchaseOrderSave {

inline const char *kRequired = "Vendor Name, Location, and Line Items are required.";
inline const char *kRequiredTitle = "Required Fields";
inline const char *kFreightNotNumber = "Freight must be a number.";
inline const char *kMiscNotNumber = "Miscellaneous must be a number.";
inline const char *kInvalidInputTitle = "Invalid Input";
inline const char *kChangedTitle = "Purchase Order Changed";
inline const char *kScanGone = "These scanned receipts were saved at another workstation after you loaded them; nothing was "
                               "saved.";
inline const char *kScanGoneTitle = "Scanned Receipts Saved";
inline const char *kBelowReceived = "Quantity ordered can't be less than quantity received.";
inline const char *kBelowReceivedTitle = "Cannot Change Item";
inline const char *kTakeBackUnvalued = "Units taken back here go beyond what this line's own receipts recorded, and a "
                                       "receipt of this item in older data is tied to none of the purchase order's lines, "
                                       "so what they came in at is not known.";
inline const char *kTakeBackUnvaluedTitle = "Cannot Take Back Units";

// A scan row Load BC applied, and the key of the line that took it: the save receives it only
// with that line.
struct AppliedScan {
    db::LoadedRow row;
    qint32 lineKey = 0;
};

// What the window holds when the save begins.
struct Draft {
    PurchaseOrders::Header header;
    // The freight or miscellaneous box holds a text that is not an amount (its header amount
    // is then 0).
    bool freightUnreadable = false, miscUnreadable = false;
    const PurchaseOrderLines *lines = nullptr;
    QString originalLocation;                // the location as loaded (stored purchase orders)
    std::optional<double> landedCostPerCube; // set when the landed cost is to be updated
    std::vector<AppliedScan> appliedScans;   // the scan rows loaded into the lines
    // ChangeNumber of the stored purchase order as the window opened it: the save is refused
    // when another save changed it since.
    qint64 openedChangeNumber = 0;
};

enum class Problem { None, Required, FreightNotNumber, MiscNotNumber };
// The checks of the save, in their order: the first problem the window must show before saving.
Problem check(const Draft &d);

struct Outcome {
    qint32 po = 0;
    QString status; // as stored, the close rule applied
    bool receipt = false;
    QDate receiptDate;
    qint32 receiptNumber = 0;
};
// The vendor is held from the start (a rename waits for the save), and a vendor name nobody
// has refuses the save (HeldNames::renamedElsewhere) unless the stored purchase order names it
// already.
// One transaction; throws db::Error (nothing kept); a Refusal when a stored purchase order's row
// is gone, another save changed it since the window opened it ("Purchase Order Changed"), a
// loaded scan is gone, a line new or changed would order less than it received (a line stored so
// by older data and left as it is passes) or a text is longer than its column takes (nothing
// written). What the purchase order posted before is reversed from its lines and location as
// stored inside the transaction. A scan is received, and its row deleted, only with the line
// that took it; one whose line was removed stays stored. A receipt values units received at the
// line's price; units taken back (received lowered) at the prices they came in at: that line's
// latest receipts first, each at its own price (its receipts' units less what was taken back
// since), and units beyond the line's recorded receipts at the line's price. Its Price Each is
// then that value per unit, rounded to four decimals.
Outcome save(const Draft &d);

} // namespace PurchaseOrderSave
