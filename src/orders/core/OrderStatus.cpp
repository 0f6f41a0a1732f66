#include "orders/core/OrderStatus.h"
#include "db/ChangeNumbers.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/RowReader.h"
#include "db/RowsWriter.h"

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

} // namespace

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
