#pragma once
// Vendors: the names the item and purchasing windows offer.

#include <QStringList>

namespace Vendors {

// Every vendor's name, in name order.
QStringList names();

} // namespace Vendors
