#pragma once
// The database-wide change number: one counter that every save of a document takes a number
// from and stamps on what it writes (Orders, Shipment, PurchaseOrder). A window remembers the
// number of the document it opened; its save compares inside the write transaction and is
// refused when another save came in between. The same numbers answer "what changed since".
//
// Orders.ChangeNumber takes every write; Orders.EditNumber only the writes to what Sales Order
// Entry shows and writes back (order saves, shipments' Shipped and ship date, customer renames,
// maintenance's line names, costs and voids), not a new status from the status rule, so a
// payment or a recomputed status never refuses an order window. Shipment.ChangeNumber (edits and
// reversals check it) and PurchaseOrder.ChangeNumber take every write.

#include <QString>
#include <QtGlobal>

namespace db {

// The next number of the counter. Call it inside the save's write transaction: the counter row
// is then held until the commit, so no two saves get the same number, and a rolled-back save
// gives its number back.
qint64 nextChangeNumber();

} // namespace db
