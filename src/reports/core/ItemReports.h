#pragma once
// The statements of the stock reports, the item listings and the showroom tags. Each
// returns the layout's fields in order, under the fields' names.

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace ItemReports {

// The stock movements of one item at one location, oldest first.
QSqlQuery itemHistory(qint32 item, const QString &location);
// Every item by name with that location's figures (null without a stock row).
QSqlQuery reorder(const QString &location);
// Every item with its figures summed over the locations (null without any stock row there),
// inactive items first, then by name or by category and name.
QSqlQuery availableInventory(const QStringList &locations, bool orderByName);
// The names each between single quotes, joined by commas: 'A','C'.
QString quotedList(const QStringList &names);
// The chosen items by name, 0 as SpokenFor, with their pictures.
QSqlQuery itemPriceList(const QList<qint32> &items);
// The active items by name with their pictures.
QSqlQuery itemDetail();
// The item's open order lines: the item navigator's own statement.
QSqlQuery itemSalesOrders(qint32 item);
// Items whose Inactive is exactly 0, by name, 0 as SpokenFor.
QSqlQuery inventoryTags();
// Its statement (it binds nothing), for reading row by row.
QString inventoryTagsStatement();

struct ItemChoice {
    qint32 id = 0;
    QString name;
};
// Every item, inactive ones too, by name.
QList<ItemChoice> itemChoices();

// "?,?,?" for n values.
QString placeholders(qsizetype n);

} // namespace ItemReports
