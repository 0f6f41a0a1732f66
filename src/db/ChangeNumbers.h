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
// (the file has one writer at a time anyway): a read's mark is the counter as it reads it, and
// what changed since is what is stamped above it.
//
// On a server the numbers come from a sequence, so that saves of different documents do not
// wait on each other; ChangeCounter is a view of the last number given. A save may then commit
// after one holding a higher number, so no number can say what a read has seen. There an
// order's row also keeps the server's id of the transaction that stamped its ChangeNumber
// (Orders.ChangeTransaction, set by a trigger), and a read's mark is its snapshot: the first
// transaction id not yet finished for it and the ones below still running. What changed since
// a mark is what a transaction the mark's read could not see stamped. Nobody waits: a read
// takes no lock, and a save only its rows' own.

#include "db/Database.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <optional>

namespace db {

// The next number of the counter. Call it inside the save's write transaction: on SQLite the
// counter row is then held until the commit and a rolled-back save gives its number back; on a
// server a number drawn is never given again, used or not.
qint64 nextChangeNumber();

// Where a MarkedRead stood. Two marks of one database are equal when no save was stamped
// (on a server: no transaction ended) between them.
class ChangeMark {
public:
    bool isSet() const { return m_number >= 0; }
    bool operator==(const ChangeMark &) const = default;

private:
    friend class MarkedRead;
    // SQLite: the counter's last number. Server: the first transaction id that had not
    // finished for the read (its snapshot's xmax), and those below it still running.
    qint64 m_number = -1;
    QList<qint64> m_running;
};

// A read-only transaction with its mark: every order the transaction sees as stamped is
// stamped at or before mark(), and every save it cannot see is stamped after it. What
// "changed since" a mark is then exactly what ordersChangedSince() finds.
class MarkedRead {
public:
    MarkedRead();
    ~MarkedRead();
    MarkedRead(const MarkedRead &) = delete;
    MarkedRead &operator=(const MarkedRead &) = delete;
    const ChangeMark &mark() const { return m_mark; }
    // A condition on Orders rows for a WHERE clause (its values appended to `binds`): the
    // orders stamped after `since` (a mark of an earlier read), as this read sees them.
    QString ordersChangedSince(const ChangeMark &since, QVariantList &binds) const;
    void commit();

private:
    std::optional<Transaction> m_tx;
    ChangeMark m_mark;
};

} // namespace db
