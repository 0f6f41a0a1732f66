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
//
// On SQLite the counter is the one row of ChangeCounter, written in the save's transaction
// (the file has one writer at a time anyway). On a server the numbers come from a sequence, so
// that saves of different documents do not wait on each other; ChangeCounter is a view of the
// last number given. A sequence gives a number to a save that may commit after one holding a
// higher number, so "the highest number seen" alone would not say that every save at or below
// it is visible: a save takes a shared gate with its first number and holds it to its end, and
// a MarkedRead takes the gate alone for the moment its snapshot is taken, when no save holds a
// number it has not committed. The saves holding one then are waited for; saves that draw one
// meanwhile wait for that moment only.

#include "db/Database.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace db {

// The next number of the counter. Call it inside the save's write transaction: on SQLite the
// counter row is then held until the commit and a rolled-back save gives its number back; on a
// server a number drawn is never given again, used or not.
qint64 nextChangeNumber();

// A read-only transaction with its mark: every save stamped with a number at or below mark()
// is committed and seen by the transaction (or rolled back), and every save that commits later
// stamps numbers above it. What "changed since" a mark is then exactly what is above it.
class MarkedRead {
public:
    MarkedRead();
    ~MarkedRead();
    MarkedRead(const MarkedRead &) = delete;
    MarkedRead &operator=(const MarkedRead &) = delete;
    qint64 mark() const { return m_mark; }
    void commit();

private:
    std::optional<Transaction> m_tx;
    qint64 m_mark = -1;
};

} // namespace db
