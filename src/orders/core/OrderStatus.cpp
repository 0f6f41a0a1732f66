#include "orders/core/OrderStatus.h"
#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RowReader.h"
#include "db/RowsWriter.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <vector>

namespace {
bool isWholeNumberText(const QString &text, qint64 *value)
{
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

namespace OrderStatus {

namespace {

// The orders updateAll() takes in one transaction.
constexpr size_t kBatch = 100;

// Compared exactly, as the order window compares it.
bool isVoid(const QVariant &status)
{
    return !status.isNull() && status.toString() == QLatin1String("Void");
}

struct OrderRow {
    qint64 id = 0;
    QVariant stored; // the status as stored
    Inputs in;
};

// Reads what the rule needs for the orders numbered from `first` to `last`: each of them
// (`all`), or those whose stored status is neither "Void" nor empty. The same statements serve
// the single call and the maintenance run, so the two cannot drift apart.
std::vector<OrderRow> readInputs(qint64 first, qint64 last, bool all)
{
    // One order compares with "=": each save prepares these statements anew, and SQLite parses
    // and plans a range at some cost.
    const bool one = first == last;
    const QVariantList binds = one ? QVariantList{first} : QVariantList{first, last};
    const auto orderIs = [one](const QString &column) {
        return one ? column + QStringLiteral(" = ?") : column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" <= ?");
    };

    // Straight from the engine, without a value object per cell: a shipment save reads the
    // status of a 1,000-line order.
    std::vector<OrderRow> orders;
    QHash<qint64, int> index;
    {
        db::RowReader r(QStringLiteral("SELECT ID, Total, Status FROM Orders WHERE ") + orderIs(QStringLiteral("ID"))
                            + QStringLiteral(" ORDER BY ID"),
            binds);
        while (r.next()) {
            OrderRow o;
            o.stored = r.isNull(2) ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r.text(2));
            if (!all && (o.stored.isNull() || isVoid(o.stored)))
                continue;
            o.id = r.integer(0);
            o.in.total = Money::fromVariant(r.value(1));
            index.insert(o.id, int(orders.size()));
            orders.push_back(o);
        }
    }
    if (orders.empty())
        return orders;

    {
        // Shipped per line counts what the shipments recorded, reversals included.
        db::RowReader r(QStringLiteral("SELECT oi.OrderID, oi.Quantity, "
                                       "(SELECT SUM(si.Qty) FROM ShipmentItems si WHERE si.OrderID = oi.OrderID "
                                       "AND si.OrderLineItem = oi.ItemNumber) FROM OrderItems oi WHERE ")
                            + orderIs(QStringLiteral("oi.OrderID")) + QStringLiteral(" ORDER BY oi.OrderID, oi.ItemNumber"),
            binds);
        // One order's lines come together: the order is looked up once per run of them.
        qint64 current = 0;
        Inputs *in = nullptr;
        while (r.next()) {
            const qint64 id = r.integer(0);
            if (id != current || !in) {
                current = id;
                const auto it = index.constFind(id);
                in = it == index.constEnd() ? nullptr : &orders[size_t(*it)].in;
                if (!in)
                    continue;
            }
            const double quantity = r.isNull(1) ? 0.0 : r.real(1);
            const double shipped = r.isNull(2) ? 0.0 : r.real(2);
            if (quantity != shipped)
                in->allShipped = false;
            if (shipped != 0.0)
                in->someShipped = true;
        }
    }

    {
        // An empty Amount or Adjustment counts as 0; the other still counts.
        db::RowReader r(QStringLiteral("SELECT i.OrderID, p.Amount, p.Adjustment FROM Payments p "
                                       "INNER JOIN Invoice i ON p.Invoice = i.ID WHERE ")
                            + orderIs(QStringLiteral("i.OrderID")) + QStringLiteral(" ORDER BY p.ID"),
            binds);
        while (r.next()) {
            const auto it = index.constFind(r.integer(0));
            if (it == index.constEnd())
                continue;
            orders[size_t(*it)].in.paid += Money::fromVariant(r.value(1)) + Money::fromVariant(r.value(2));
        }
    }
    return orders;
}

} // namespace

QString decide(const Inputs &in)
{
    if (!in.allShipped)
        return in.someShipped ? QStringLiteral("Partially Shipped") : QStringLiteral("Open");
    if (in.paid.cents() == 0)
        return QStringLiteral("Fully Shipped");
    if (in.paid.sameCents(in.total))
        return QStringLiteral("Paid");
    return QStringLiteral("Partially Paid");
}

QString update(qint64 orderId)
{
    if (orderId <= 0)
        return {};
    // On a server the order is locked first, so the status is decided from what is stored
    // once the other saves of it are done.
    db::lockDocument(QStringLiteral("Orders"), QStringLiteral("ID"), orderId);
    const std::vector<OrderRow> rows = readInputs(orderId, orderId, true);
    if (rows.empty())
        return {};
    const OrderRow &r = rows.front();
    // A void order stays void: only Void Order and maintenance's void list set it, and only
    // Open Order in the order window takes it back.
    if (isVoid(r.stored))
        return r.stored.toString();
    const QString status = decide(r.in);
    // Only a new status is a change: it takes a change number (the order's EditNumber stays,
    // so an order window open on it can still save).
    if (r.stored.isNull() || r.stored.toString() != status)
        db::execCached(QStringLiteral("UPDATE Orders SET Status = ?, ChangeNumber = ? WHERE ID = ?"),
            {status, db::nextChangeNumber(), orderId});
    return status;
}

qint64 orderOfInvoice(qint64 invoiceId)
{
    const QVariant v = db::scalar(QStringLiteral("SELECT OrderID FROM Invoice WHERE ID = ?"), {invoiceId});
    return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
}

int updateAll()
{
    // A batch of orders a transaction, each order locked as a save locks it before its status is
    // read: a save of it waits, or is read once committed, and no other workstation waits for
    // more than one batch. Stopped half way, it leaves every order as one transaction left it.
    std::vector<qint64> ids;
    {
        db::RowReader r(QStringLiteral("SELECT ID FROM Orders ORDER BY ID"));
        while (r.next())
            ids.push_back(r.integer(0));
    }
    int written = 0;
    for (size_t start = 0; start < ids.size(); start += kBatch) {
        const QList<qint64> batch(ids.begin() + qsizetype(start), ids.begin() + qsizetype(std::min(ids.size(), start + kBatch)));
        written += db::retryOnce([&batch] {
            db::Transaction tx;
            db::lockDocuments(QStringLiteral("Orders"), QStringLiteral("ID"), batch);
            // Most orders keep their status: only the changed ones are written, under one number,
            // as few statements as there are statuses.
            std::map<QString, QList<qint64>> byStatus;
            int changed = 0;
            for (const OrderRow &r : readInputs(batch.front(), batch.back(), false)) {
                const QString status = decide(r.in);
                if (r.stored.toString() == status || !std::binary_search(batch.begin(), batch.end(), r.id))
                    continue;
                byStatus[status].append(r.id);
                ++changed;
            }
            if (changed > 0) {
                const qint64 change = db::nextChangeNumber();
                for (const auto &[status, orders] : byStatus) {
                    db::RowsWriter w = db::RowsWriter::update(
                        QStringLiteral("Orders"), QStringLiteral("Status = ?, ChangeNumber = ?"), {status, change}, {QStringLiteral("ID")});
                    for (const qint64 id : orders)
                        w.add({id});
                    w.flush();
                }
            }
            tx.commit();
            return changed;
        });
    }
    return written;
}

} // namespace OrderStatus

void OrderStatus::UpdateOrderStatus(QString &orderId, const QString &invoiceId)
{
    qint64 id = 0;
    if (orderId.trimmed().isEmpty()) {
        qint64 invoice = 0;
        if (!isWholeNumberText(invoiceId, &invoice))
            return;
        id = OrderStatus::orderOfInvoice(invoice);
        if (id <= 0)
            return;
        orderId = QString::number(id);
    } else if (!isWholeNumberText(orderId, &id)) {
        return;
    }
    OrderStatus::update(id);
}
