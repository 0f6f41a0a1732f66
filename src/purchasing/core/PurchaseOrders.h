#pragma once
// Purchase orders: reading a stored one with its lines, the lists the entry window offers, the
// scanned receipts, and the save (header, lines, receipt, close rule, landed cost, stock and
// on-order posting, scan deletion) in one transaction.

#include "db/Address.h"
#include "purchasing/core/PurchaseOrderLines.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace PurchaseOrders {

inline const char *kOpen = "Open";
inline const char *kClosed = "Closed";
inline const char *kVoid = "Void";
inline const char *kChangedTitle = "Purchase Order Changed";
inline const char *kScanGone = "These scanned receipts were saved at another workstation after you loaded them; nothing was "
                               "saved.";
inline const char *kScanGoneTitle = "Scanned Receipts Saved";

struct Header {
    qint32 po = 0; // 0: never stored
    QString vendor;
    QString status; // as shown: "", "Open", "Closed", "Void"
    QDate poDate, shipDate;
    QString eta, trackNumber;
    QString location;   // ShipToLocation
    db::Address shipTo; // address lines, city, state, zip (its name is not used)
    Money freight, misc;
    QString memo;
};

struct Stored {
    Header header;                        // a missing status reads "Open", missing amounts 0
    std::vector<PurchaseOrderLine> lines; // by line number
    qint64 changeNumber = 0;              // PurchaseOrder.ChangeNumber (db/ChangeNumbers.h)
};
std::optional<Stored> load(qint32 po);

// ---- lists and look-ups of the entry window
QStringList vendorNames();
QStringList locationNames();
QStringList stateNames();
QStringList activeKitNames();
// A vendor's items that are not inactive, by name.
QStringList vendorItemNames(const QString &vendor);
std::optional<PurchaseOrderItemValues> lookupItem(const QString &name);
// The kit's members that are active items of the vendor, by item name (a member listed twice
// comes twice).
std::vector<PurchaseOrderItemValues> kitMembers(const QString &kit, const QString &vendor);
// The lines of a sales order as purchase order lines, by its line number: each item's current
// name, part number, factory cost as price, cubes and weight, and the whole ordered quantity
// (rounded to whole units), whatever the order's status or what was shipped. A line whose item
// is gone gives none.
std::vector<PurchaseOrderLine> salesOrderLines(qint32 order);
// The location's address (empty values stay empty), or nothing when there is no such location.
std::optional<db::Address> locationAddress(const QString &location);

// ---- scanned receipts (PurchaseOrderItemsBC, written by the scanner stations)
struct Scan {
    qint32 lineNumber = 0;
    qint32 itemId = 0;
    qint32 received = 0;
};
// In the order stored; rows whose line, item or quantity is not a whole number are left out.
std::vector<Scan> scans(qint32 po);

// ---- landed cost
// (freight + miscellaneous) / total cubes, 0 when the cubes are 0 or less.
double costPerCube(Money freight, Money misc, double totalCubes);
QString landedCostQuestion(double costPerCube);

// ---- the save
struct SaveRequest {
    Header header;
    const PurchaseOrderLines *lines = nullptr;
    QString originalLocation;                // the location as loaded (stored purchase orders)
    std::optional<double> landedCostPerCube; // set when the landed cost is to be updated
    bool deleteScans = false;                // scans were loaded into the lines
    // ChangeNumber of the stored purchase order as the window opened it: the save is refused
    // when another save changed it since.
    qint64 openedChangeNumber = 0;
};
struct SaveResult {
    qint32 po = 0;
    QString status; // as stored, the close rule applied
    bool receipt = false;
    QDate receiptDate;
    qint32 receiptNumber = 0;
};
// Throws db::Error (nothing kept); a Refusal when a stored purchase order's row is gone, another
// save changed it since the window opened it ("Purchase Order Changed"), loaded scans are gone
// or a text is longer than its column takes (nothing written). What the purchase order posted
// before is reversed from its lines and location as stored inside the transaction.
SaveResult save(const SaveRequest &request);

} // namespace PurchaseOrders
