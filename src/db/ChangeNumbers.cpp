#include "db/ChangeNumbers.h"

#include <QStringList>

namespace db {

qint64 nextChangeNumber()
{
    QString sql = QStringLiteral("SELECT nextval('changenumbers')");
    if (engine() != Engine::PostgreSQL) {
        // Plain statements: the UPDATE holds the file's write lock, as the whole save does.
        execCached(QStringLiteral("UPDATE ChangeCounter SET LastNumber = LastNumber + 1"));
        sql = QStringLiteral("SELECT LastNumber FROM ChangeCounter");
    }
    QSqlQuery &q = execCached(sql);
    if (!q.next())
        throw Error(QStringLiteral("The change numbers of the database are missing."));
    const qint64 n = q.value(0).toLongLong();
    q.finish();
    return n;
}

MarkedRead::MarkedRead()
{
    m_tx.emplace(Transaction::Access::ReadOnly);
    if (engine() != Engine::PostgreSQL) {
        m_mark.m_number = scalar(QStringLiteral("SELECT LastNumber FROM ChangeCounter")).toLongLong();
        return;
    }
    // The read's first statement, so its snapshot is the one the whole read sees. (Inside a
    // save already begun each statement has its own: a later one may see more, which a search
    // again then reports once more, and nothing less.) As text: "xmin:xmax:running,...".
    const QString snapshot = scalar(QStringLiteral("SELECT CAST(pg_current_snapshot() AS text)")).toString();
    const QStringList parts = snapshot.split(QLatin1Char(':'));
    bool ok = parts.size() == 3;
    if (ok)
        m_mark.m_number = parts.at(1).toLongLong(&ok);
    if (ok && !parts.at(2).isEmpty()) {
        for (const QString &id : parts.at(2).split(QLatin1Char(','))) {
            m_mark.m_running.append(id.toLongLong(&ok));
            if (!ok)
                break;
        }
    }
    if (!ok)
        throw Error(QStringLiteral("The database server gave a snapshot that cannot be read: \"%1\".").arg(snapshot));
}

MarkedRead::~MarkedRead() = default;

QString MarkedRead::ordersChangedSince(const ChangeMark &since, QVariantList &binds) const
{
    if (engine() != Engine::PostgreSQL) {
        binds << since.m_number;
        return QStringLiteral("Orders.ChangeNumber > ?");
    }
    // Stamped by a transaction the earlier read could not see: one that had not finished for
    // it. Below this read's own bound, as every transaction it sees is: a row that came from
    // another server (a restored copy) says nothing of this one's transactions.
    binds << m_mark.m_number << since.m_number;
    QString sql = QStringLiteral("Orders.ChangeTransaction < ? AND (Orders.ChangeTransaction >= ?");
    if (!since.m_running.isEmpty()) {
        QStringList marks;
        for (const qint64 id : since.m_running) {
            marks << QStringLiteral("?");
            binds << id;
        }
        sql += QStringLiteral(" OR Orders.ChangeTransaction IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    return sql + QLatin1Char(')');
}

void MarkedRead::commit()
{
    if (m_tx)
        m_tx->commit();
}

} // namespace db
