#pragma once
// What the print selection window reads of the sales order navigator when Print is pressed.

#include <QList>

class IOrderSelection {
public:
    virtual ~IOrderSelection() = default;
    // The order numbers of the selected rows, top to bottom; none when no row is current.
    virtual QList<qint32> selectedOrders() const = 0;
};
