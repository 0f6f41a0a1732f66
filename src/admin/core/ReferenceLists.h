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
// True when the name finds a stored entry (db::uniquenames::find: letter case and the blanks around
// it aside).
bool contains(List list, const QString &name);
// Stores the name without its leading and trailing blanks unless it is already stored (in any
// letter case, with or without blanks around it). True when a row was added. Throws db::Error or
// db::TextTooLong.
bool add(List list, const QString &name);
// Deletes the entry the name finds (db::uniquenames::find: the one chosen from the list, or the
// one a typed name finds, letter case and the blanks around it aside); returns how many rows went
// (0 or 1). Throws db::Error.
int remove(List list, const QString &name);

} // namespace ReferenceLists
