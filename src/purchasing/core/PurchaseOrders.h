#pragma once
// Purchase orders: reading a stored one with its lines, the lists the entry window offers, the
// scanned receipts and the landed cost figure. The save is PurchaseOrderSave.

#include "db/Address.h"
#include "db/LoadedRows.h"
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
    db::LoadedRow loaded; // its rowid and columns as read: the save deletes exactly the rows it applied
    // False when its line, item or quantity is not a whole number: it cannot be applied.
    bool readable = false;
    qint32 lineNumber = 0;
    qint32 itemId = 0;
    qint32 received = 0;
    // As stored, for saying which scans were not applied; the item's name when it exists.
    QString lineText, itemText, receivedText, itemName;
};
// In the order stored.
std::vector<Scan> scans(qint32 po);
// The columns a scan's loaded values hold, in their order.
QStringList scanColumns();

// ---- landed cost
// (freight + miscellaneous) / total cubes, 0 when the cubes are 0 or less.
double costPerCube(Money freight, Money misc, double totalCubes);
QString landedCostQuestion(double costPerCube);

// The columns of the stored ship-to block (PurchaseOrder.ShipToLocation...).
db::AddressColumns shipToColumns();

} // namespace PurchaseOrders
