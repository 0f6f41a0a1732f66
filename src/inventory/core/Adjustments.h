#pragma once
// Manual inventory adjustments: the items of one location with their on-hand figure, the
// scanned inventory counts waiting to be loaded, and the save that posts the adjustments.

#include "db/LoadedRows.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Adjustments {

// One active item with its on-hand quantity at the chosen location (0 without a stock row).
struct GridItem {
    qint32 id = 0;
    QString name;
    qint64 quantity = 0;
    QString description;
    QString category;
    QString vendor;
};
// Every active item, by name.
std::vector<GridItem> activeItemsAt(const QString &location);

// A typed adjustment: a whole number (blanks around it and a sign allowed) that fits a stock
// figure; anything else is not a number.
std::optional<qint32> parseAdjustment(const QString &text);

// ---- scanned counts (InventoryCountBC, written by the scanner stations)

// The distinct count dates, as text, in order.
QStringList countDates();

struct CountRow {
    db::LoadedRow loaded; // its rowid and columns as read, so that exactly the loaded rows are deleted
    // ItemID by the leading-number rule; nothing when that is no whole item number.
    std::optional<qint32> itemId;
    QString itemName;
    qint64 qty = 0; // Qty by the leading-number rule, whole
};
// The rows of one count, by item name.
std::vector<CountRow> countRows(const QString &countDate);
// What a loaded count does to the items the window lists (the location's active items).
struct CountApplied {
    QHash<qint32, qint64> counted; // per listed item: several rows of one item count together
    std::vector<db::LoadedRow> applied; // the rows applied: the save deletes exactly these
    // Rows of an item not listed (inactive, unknown): not applied, so kept for a later load.
    std::vector<CountRow> notApplied;
};
CountApplied applyCount(const std::vector<CountRow> &rows, const QSet<qint32> &listed);

// ---- the save

struct Line {
    qint32 itemId = 0;
    qint64 adjustment = 0;
};
inline const char *kCountGone = "This scanned count was saved at another workstation after you loaded it; nothing was saved.";
inline const char *kCountGoneTitle = "Scanned Count Saved";
inline const char *kCountedItemMoved =
    "The quantity on hand of %1 changed at another workstation after the count was worked out against it, so the count "
    "would not bring it to the quantity counted; nothing was saved. Choose the location again to see the quantities as "
    "they are now, and load the count again.";
inline const char *kCountedItemMovedTitle = "Counted Item Changed";

// A loaded count as the save takes it: the rows the load applied, each as it was loaded, and the
// on-hand quantity the window worked out each counted item's adjustment against.
struct LoadedCount {
    std::vector<db::LoadedRow> rows;
    QHash<qint32, qint64> onHand;
};
// In one transaction: adds each adjustment to the item's on-hand at the location, logs one
// movement row per line (the date and the description as notes), and deletes the given
// count rows. Throws db::Error; a Refusal when one of those rows is gone or changed, saved at
// another workstation (kCountGone), or when a counted item's on-hand is no longer what its
// adjustment was worked out against (kCountedItemMoved). Nothing is kept then.
void save(const QDate &date, const QString &location, const QString &description, const QList<Line> &lines,
    const LoadedCount &count = {});

} // namespace Adjustments
