#pragma once
// The box labels and the showroom tags: each label run fills its work table in one
// transaction, then previews one label a page.

#include <QList>
#include <QString>

namespace BCMod {

// One label per unit of the order still to ship.
void PrintOrderBoxLabels(qint32 order);
// One label per unit of the purchase order still to receive.
void PrintPOBoxLabels(qint32 po);
// Labels for chosen items (numbers in the window's order), the quantity as typed.
void PrintItemBoxLabelsShip(const QList<qint32> &items, const QString &quantity);
void PrintItemBoxLabelsPO(const QList<qint32> &items, const QString &quantity);
// A tag for every active item.
void PrintInventoryTags();

} // namespace BCMod
