#pragma once
// The one-field reference lists (ship methods, categories, zones, territories, payment
// methods, container product categories, states): reading, adding and deleting names.

#include <QString>
#include <QStringList>

namespace ReferenceLists {

enum class List { ShipMethod, Category, Zone, Territory, PaymentType, ProductCategoryForContainer, State };

struct ListTable {
    QString table;
    QString column;
};
ListTable tableOf(List list);

// Every stored name, in ascending order.
QStringList names(List list);
// True when a stored name equals the text in any letter case.
bool contains(List list, const QString &name);
// Stores the name without its leading and trailing blanks unless it is already stored
// (in any letter case). True when a row was added. Throws db::Error or db::TextTooLong.
bool add(List list, const QString &name);
// Deletes every row whose name equals the text (blanks around it ignored) in any letter
// case; returns how many. Throws db::Error.
int remove(List list, const QString &name);

} // namespace ReferenceLists
