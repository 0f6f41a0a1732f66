#pragma once
// The repair operations of the database maintenance window, run beside workstations that save.
// Those that rewrite many documents go a short transaction per batch of documents, each batch
// locking its documents first as their saves lock them and deciding what it writes from what it
// reads under those locks; a batch the server ends to break a deadlock runs again. A statement
// that fails throws db::Error: the batches before it are kept, each document whole.

#include <QDate>
#include <QList>
#include <QString>
#include <vector>

namespace DbMaintenance {

// Order lines of orders dated from..to (both included) get the item's current cost:
// FactoryCost on "Container" orders, LandedCost on "Regular" ones; CostExt = cost x Quantity.
void updateOrderItemCosts(const QDate &from, const QDate &to);

// Adds a blank invoice (packing slip) row and deletes exactly that row, so the next number
// is one higher. Returns the number skipped.
qint64 addOneToInvoice();
qint64 addOneToPackingSlip();

// The orders "Update Order Status" voids: the setting "Maintenance/VoidOrders", a
// comma-separated list of order numbers, empty unless an administrator lists them.
QList<qint64> voidOrderList();
// Recomputes the status of every order that is neither "Void" nor empty, then voids the
// listed orders.
void updateOrderStatus(const QList<qint64> &voidOrders);

// A spoken-for figure Rebuild Spoken For left as stored: what its lines leave is beyond what a
// figure holds (SpokenForLines::figure), from a quantity an older build stored. The orders are
// those whose line of the item there holds a quantity beyond what a line holds
// (`linesBeyond`), else the few with its largest lines.
struct FigureNotHeld {
    qint32 item = 0;
    QString itemName;
    QString location;
    QList<qint64> orders;
    bool linesBeyond = true;
};

// Sets every SpokenFor to what the order lines leave unshipped at that location
// (0 where nothing is outstanding); adds a stock row where one is missing. Writes no
// movement rows. A batch of items a transaction, which keeps saves from posting to those
// items' stock while it decides their figures; running it twice gives the same figures. On
// the server every figure is read once beforehand, outside any lock, and a batch adds to it what
// the saves since added to each stock row's LineTicks; it reads the lines only of an item with a
// stock row added or gone since, or a figure beyond what it holds. A figure whose lines cannot be
// summed is left as stored, and returned.
std::vector<FigureNotHeld> rebuildSpokenFor();
// What the command says of the figures it left, naming each one's orders.
QString notHeldText(const std::vector<FigureNotHeld> &figures);

// Copies the items' current names onto order and shipment lines (an order's lines and its
// shipments' in one batch).
void fixItemNames();

} // namespace DbMaintenance
