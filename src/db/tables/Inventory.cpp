// Items, kits, stock per location, the movement log and scanned counts.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

void inventory(std::vector<TableDef> &t)
{
    // One row per item and location; a figure nobody has posted counts as 0,
    // so relative changes stay exact.
    t.push_back(table(2, QStringLiteral("ItemLocation"),
        {whole(QStringLiteral("Item")).required(), text(QStringLiteral("Location")).required(),
            whole(QStringLiteral("Quantity")).required().byDefault(QStringLiteral("0")), whole(QStringLiteral("SpokenFor")).required().byDefault(QStringLiteral("0")),
            whole(QStringLiteral("OnOrder")).required().byDefault(QStringLiteral("0"))},
        {QStringLiteral("UNIQUE (Item, Location)")}, {index({QStringLiteral("Location")})},
        QStringLiteral("order save, direct sale, shipment save, purchase order save, inventory adjustment, "
                       "spoken-for rebuild of database maintenance")));

    // The movement log; Item holds the item number as text.
    t.push_back(table(2, QStringLiteral("Adjustments"),
        {autoKey(QStringLiteral("ID")), date(QStringLiteral("EntryDate")), text(QStringLiteral("Item")),
            text(QStringLiteral("Location")), whole(QStringLiteral("AdjQty")), whole(QStringLiteral("AdjAcFor")),
            whole(QStringLiteral("AdjOrder")), text(QStringLiteral("Notes")), text(QStringLiteral("AdjBy"))},
        {},
        {index({QStringLiteral("Item"), QStringLiteral("Location"), QStringLiteral("EntryDate")})},
        QStringLiteral("every stock-changing save (one row per changed figure); rows are only added")));

    // Order and purchase order entry read costs, prices, weight, cubes and the
    // vendor part number without a null test, hence the defaults.
    t.push_back(table(2, QStringLiteral("Item"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Category")),
            text(QStringLiteral("Description")), text(QStringLiteral("Image")), text(QStringLiteral("Vendor")),
            text(QStringLiteral("VendorPartNumber")).byDefault(QStringLiteral("''")), amount(QStringLiteral("FactoryCost")).byDefault(QStringLiteral("0")),
            amount(QStringLiteral("LandedCost")).byDefault(QStringLiteral("0")), amount(QStringLiteral("LandedCostPrev")),
            amount(QStringLiteral("FOBPrice")).byDefault(QStringLiteral("0")), amount(QStringLiteral("WarehousePrice")).byDefault(QStringLiteral("0")),
            measure(QStringLiteral("Weight")).byDefault(QStringLiteral("0")), measure(QStringLiteral("Cubes")).byDefault(QStringLiteral("0")),
            whole(QStringLiteral("ReorderPoint")), flag(QStringLiteral("Inactive")), date(QStringLiteral("DateEntered")),
            text(QStringLiteral("Height")), text(QStringLiteral("Width")), text(QStringLiteral("Depth")),
            text(QStringLiteral("EnteredBy")), blob(QStringLiteral("ImageBlob")), text(QStringLiteral("BinLocation"))},
        {},
        {uniqueIndex({QStringLiteral("Name")}), index({QStringLiteral("Vendor")}),
            index({QStringLiteral("Category")})},
        QStringLiteral("Item Entry window; landed-cost update of purchase order entry; vendor rename")));

    t.push_back(table(2, QStringLiteral("InventoryCountBC"),
        {plainText(QStringLiteral("CountDate")), whole(QStringLiteral("ItemID")), text(QStringLiteral("ItemName")),
            whole(QStringLiteral("Qty"))},
        {}, {index({QStringLiteral("CountDate")})},
        QStringLiteral("scanner stations; the inventory adjustment save deletes the rows of a loaded count it applied")));

    t.push_back(table(2, QStringLiteral("Kit"),
        {text(QStringLiteral("KitName")).required(), date(QStringLiteral("DateAdded")),
            text(QStringLiteral("Status"))},
        {QStringLiteral("UNIQUE (KitName)")}, {}, QStringLiteral("Kit Entry window")));

    // No line number and no quantity: an item may stand in a kit twice.
    t.push_back(table(2, QStringLiteral("KitItems"), {text(QStringLiteral("KitName")), whole(QStringLiteral("ItemID"))}, {},
        {index({QStringLiteral("KitName")})}, QStringLiteral("Kit Entry window (writes the members added or removed)")));
}

} // namespace db::tables
