#pragma once
// One line of a container sales order made from a purchase order line, as purchase order
// entry hands it to sales order entry (IOrderEntry::MakeContainerOrder). Nothing is shipped.

#include "platform/core/Money.h"

#include <QString>

struct ContainerLine {
    qint32 number = 0;        // the purchase order line's number
    qint32 itemId = 0;        // Item.ID
    QString itemName;         // Item.Name
    QString vendorPartNumber; // Item.VendorPartNumber
    QString description;      // Item.Description
    qint32 quantity = 0;      // ordered from the vendor, not received
    Money priceEach;          // Item.FOBPrice: the sale's price
    Money costEach;           // the purchase order's price each: the sale's cost
    double cubesEach = 0;     // as on the purchase order line
    double weightEach = 0;
    QString category; // Item.Category

    Money priceExt() const { return priceEach * quantity; }
    Money costExt() const { return costEach * quantity; }
    double cubesExt() const { return cubesEach * quantity; }
    double weightExt() const { return weightEach * quantity; }
    bool operator==(const ContainerLine &) const = default;
};
