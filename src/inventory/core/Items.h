#pragma once
// The item master: reading, saving and deleting items, the item list and the stock rows
// the Item Entry window shows.

#include "platform/core/Money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <functional>
#include <optional>
#include <vector>

namespace Items {

// What a save writes. Name, category, vendor, the inactive flag, the bin location and
// EnteredBy are always written; an empty optional leaves the stored value (or, for a new
// item, the column's default).
struct ItemFields {
    qint32 id = 0; // 0: a new item
    QString name;  // saved without the blanks around it (db::uniquenames::asSaved)
    QString category;
    QString vendor;
    bool inactive = false;
    QString binLocation;
    QString enteredBy;
    std::optional<QString> vendorPartNumber, image, description, height, width, depth;
    std::optional<Money> factoryCost, landedCost, landedCostPrev, fobPrice, warehousePrice;
    std::optional<double> weight, cubes;
    std::optional<qint32> reorderPoint;
    std::optional<QByteArray> imageBlob; // the thumbnail, when a picture was chosen
};

// One stored item as the window shows it. Texts are as stored (empty when empty); an empty
// optional is a value that is not stored.
struct Item {
    qint32 id = 0;
    QString name, category, vendor, vendorPartNumber, description;
    QString image;             // the picture's file name
    bool hasThumbnail = false; // ImageBlob is stored
    std::optional<Money> factoryCost, landedCost, landedCostPrev, fobPrice, warehousePrice;
    std::optional<double> weight, cubes;
    std::optional<qint64> reorderPoint;
    QString width, height, depth, binLocation;
    bool inactive = false;

    bool operator==(const Item &) const = default;
};
// The item of that number, or nothing.
std::optional<Item> find(qint32 id);

inline const char *kChangedTitle = "Item Changed";
inline const char *kNameExists = "An item with this name already exists";
inline const char *kNameExistsTitle = "Item Exists";
// What a save stored: the item's number and its name as stored (an older name keeps its blanks).
struct Saved {
    qint32 id = 0;
    QString name;
};
// Inserts or updates the item in one transaction. A new item gets DateEntered = today. A stored
// item shown as `loaded` (find() when the window filled its boxes) is refused with
// changedElsewhere ("Item Changed"), nothing stored, when it is no longer stored so: another
// workstation changed it (renamed its vendor, updated its landed cost) or deleted it since.
// Refused too, nothing stored: a name another item has ("Item Exists", one stored at another
// workstation meanwhile included), and a vendor nobody has (HeldNames::renamedElsewhere) unless
// the stored item names it already, and a stored item's number given with no item or another
// item loaded ("Item Changed").
Saved save(const ItemFields &fields, const std::optional<Item> &loaded);
// True when the name is another item's, in any letter case, the blanks around it aside: rows
// hold it and `exceptId`'s is not among them (an older row beside it that differs only by
// blanks leaves it the item's own).
bool nameExists(const QString &name, qint32 exceptId = 0);
// True when an order line or a stock row refers to the item.
bool isUsed(qint32 id);
void remove(qint32 id);

// The item list: active items by name, every item in stored order, or one vendor's active
// items by name.
enum class ListMode { Active, All, Vendor };
// Its texts are UTF-8 views into the statement's current row.
struct ListItem {
    qint32 id = 0;
    QUtf8StringView name, description;
    bool inactive = false;
    QUtf8StringView category, vendor, vendorPartNumber;
    std::optional<Money> factoryCost, landedCost, landedCostPrev, fobPrice, warehousePrice;
    std::optional<double> weight, cubes;
    std::optional<qint64> reorderPoint;
};
// Hands the items one by one to `each` (the item is only valid during the call).
void list(ListMode mode, const QString &vendor, const std::function<void(const ListItem &)> &each);

// The stock rows of an item (an empty optional: no figure stored).
struct StockRow {
    QString location;
    std::optional<qint64> quantity, spokenFor, onOrder;
};
std::vector<StockRow> stockRows(qint32 id);

// The names of the active items, in name order (the item lists of other windows).
QStringList activeNames();

} // namespace Items
