/*
 * Builds the item report statements, nearly all of which share one column layout. That layout is
 * kItemColumns, then a quantity or placeholder column and Item.Inactive, then kItemTail, then
 * report-specific columns. Keeping this order lets layouts reuse the same field positions across
 * these reports. The file also provides placeholders(), the helper other report code uses to build
 * IN lists of bind marks.
 */
#include "reports/core/ItemReports.h"
#include "db/Database.h"
#include "inventory/core/ItemSearch.h"

namespace ItemReports {

namespace {
// The leading columns of each shared item layout, in the order the layouts read them.
const char *const
    kItemColumns = "Item.ID, Item.Name, Item.Category, Item.Description, Item.Image, Item.Vendor, Item.VendorPartNumber, "
                   "Item.FactoryCost, Item.LandedCost, Item.LandedCostPrev, Item.FOBPrice, Item.WarehousePrice, Item.Weight, "
                   "Item.Cubes, Item.ReorderPoint";
// The columns that follow SpokenFor and Inactive in each shared layout.
const char *const kItemTail = "Item.DateEntered, Item.Height, Item.Width, Item.Depth, Item.EnteredBy";
} // namespace

// For n = 3 this returns "?,?,?". For n = 0 it returns an empty string.
QString placeholders(qsizetype n)
{
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

QSqlQuery itemHistory(qint32 item, const QString &location)
{
    // The item number is bound as text, and entries dated alike come back in ID order.
    return db::exec(QStringLiteral("SELECT ID, EntryDate, Item, Location, AdjQty, AdjAcFor, AdjOrder, Notes, AdjBy "
                                   "FROM Adjustments WHERE Item = ? AND Location = ? ORDER BY EntryDate, ID"),
        {QString::number(item), location});
}

QSqlQuery reorder(const QString &location)
{
    // The location test sits in the ON clause, not in WHERE. That way an item with no row at that
    // location still appears, with null SpokenFor, Quantity and OnOrder, instead of dropping out.
    const QString sql = QStringLiteral(
        "SELECT %1, ItemLocation.SpokenFor AS SpokenFor, Item.Inactive, %2, ItemLocation.Quantity AS Quantity, "
        "ItemLocation.OnOrder AS OnOrder FROM Item LEFT JOIN ItemLocation "
        "ON ItemLocation.Item = Item.ID AND ItemLocation.Location = ? ORDER BY Item.Name, Item.ID")
                            .arg(QLatin1String(kItemColumns), QLatin1String(kItemTail));
    return db::exec(sql, {location});
}

QSqlQuery availableInventory(const QStringList &locations, bool orderByName)
{
    const QString in = placeholders(locations.size());
    // Stock is summed per item over the chosen locations before the join, so each item appears
    // once. Items absent from all chosen locations get nulls. Rows sort by Inactive descending
    // first, then by name, or by category and name.
    const QString sql = QStringLiteral(
        "SELECT %1, s.SpokenFor AS SpokenFor, Item.Inactive, %2, s.Quantity AS Quantity, s.OnOrder AS OnOrder "
        "FROM Item LEFT JOIN (SELECT Item, SUM(SpokenFor) AS SpokenFor, SUM(Quantity) AS Quantity, "
        "SUM(OnOrder) AS OnOrder FROM ItemLocation WHERE Location IN (%3) GROUP BY Item) s ON s.Item = Item.ID %4")
                            .arg(QLatin1String(kItemColumns), QLatin1String(kItemTail), in,
                                orderByName ? QStringLiteral("ORDER BY Item.Inactive DESC, Item.Name")
                                            : QStringLiteral("ORDER BY Item.Inactive DESC, Item.Category, Item.Name"));
    QVariantList binds;
    for (const QString &l : locations)
        binds << l;
    return db::exec(sql, binds);
}

QString quotedList(const QStringList &names)
{
    // Each name is wrapped in single quotes and the results are comma-joined. For example, A and B
    // give 'A','B', and an empty list gives an empty string.
    QStringList quoted;
    for (const QString &n : names)
        quoted << QLatin1Char('\'') + n + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

QSqlQuery itemPriceList(const QList<qint32> &items)
{
    // A constant 0 stands in the SpokenFor position so the shared column order holds. The image
    // blob is appended last.
    const QString sql = QStringLiteral("SELECT %1, 0 AS SpokenFor, Item.Inactive, %2, Item.ImageBlob FROM Item "
                                       "WHERE Item.ID IN (%3) ORDER BY Item.Name, Item.ID")
                            .arg(QLatin1String(kItemColumns), QLatin1String(kItemTail), placeholders(items.size()));
    QVariantList binds;
    for (qint32 i : items)
        binds << i;
    return db::exec(sql, binds);
}

QSqlQuery itemDetail()
{
    // Only items with Inactive = 0 are listed. This layout has no SpokenFor column, so Inactive
    // directly follows the leading columns.
    return db::exec(QStringLiteral("SELECT %1, Item.Inactive, %2, Item.ImageBlob FROM Item WHERE Item.Inactive = 0 "
                                   "ORDER BY Item.Name, Item.ID")
                        .arg(QLatin1String(kItemColumns), QLatin1String(kItemTail)));
}

QSqlQuery itemSalesOrders(qint32 item)
{
    return ItemSearch::openSalesOrderLinesQuery(item);
}

// The statement is returned as text and is also run by inventoryTags(), so both always use the
// same SQL.
QString inventoryTagsStatement()
{
    return QStringLiteral("SELECT %1, 0 AS SpokenFor, Item.Inactive, %2, Item.ImageBlob FROM Item "
                          "WHERE Item.Inactive = 0 ORDER BY Item.Name, Item.ID")
        .arg(QLatin1String(kItemColumns), QLatin1String(kItemTail));
}

QSqlQuery inventoryTags()
{
    return db::exec(inventoryTagsStatement());
}

QList<ItemChoice> itemChoices()
{
    QList<ItemChoice> out;
    // Items come sorted by name, and each becomes an id with its name.
    QSqlQuery q = db::exec(QStringLiteral("SELECT ID, Name FROM Item ORDER BY Name"));
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

} // namespace ItemReports
