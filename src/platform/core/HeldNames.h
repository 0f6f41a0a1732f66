#pragma once
// The customer or vendor a save stores rows under by name (an order's customer, an item's
// vendor, a price list's customer): held inside the save's transaction, so that a rename waits
// for the save or the save for the rename, and a name renamed or removed meanwhile refuses the
// save in words instead of storing rows under a name nobody has.

#include "platform/core/Refusal.h"

#include <QString>

namespace HeldNames {

enum class Party { Customer, Vendor };

// Holds the customer (vendor) of that name, any letter case, until the transaction ends
// (db::holdNamed: the first of the saves' locks). True when one is stored under it.
bool hold(Party party, const QString &name);
// Holds it, or refuses the save (renamedElsewhere) when none is stored under it.
void holdOrRefuse(Party party, const QString &name);

// "The customer "Acme" was renamed or removed at another workstation ...; nothing was saved."
// under "Customer Not Found" ("Vendor Not Found").
Refusal renamedElsewhere(Party party, const QString &name);

} // namespace HeldNames
