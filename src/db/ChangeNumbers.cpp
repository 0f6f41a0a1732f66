#include "db/ChangeNumbers.h"

namespace db {

namespace {
// The gate's advisory lock: a key of our own and the sequence's object number, so that
// schemas of one server database each have their own.
const char *kGateKey = "7307, to_regclass('changenumbers')::oid::integer";
} // namespace

qint64 nextChangeNumber()
{
    if (engine() == Engine::PostgreSQL) {
        // The gate first, then the number (the subquery's row is made before the number is
        // drawn): from its first number to its end the save holds the gate.
        QSqlQuery &q = execCached(QStringLiteral("SELECT nextval('changenumbers') FROM (SELECT pg_advisory_xact_lock_shared(%1) "
                                                 "OFFSET 0) AS gate")
                                      .arg(QLatin1String(kGateKey)));
        if (!q.next())
            throw Error(QStringLiteral("The change numbers of the database are missing."));
        const qint64 n = q.value(0).toLongLong();
        q.finish();
        return n;
    }
    // Plain statements: the UPDATE holds the file's write lock, as the whole save does.
    execCached(QStringLiteral("UPDATE ChangeCounter SET LastNumber = LastNumber + 1"));
    QSqlQuery &q = execCached(QStringLiteral("SELECT LastNumber FROM ChangeCounter"));
    if (!q.next())
        throw Error(QStringLiteral("The change counter of the database is missing."));
    const qint64 n = q.value(0).toLongLong();
    q.finish();
    return n;
}

MarkedRead::MarkedRead()
{
    // Inside work already begun there is nothing to wait for: its snapshot is taken.
    const bool gate = engine() == Engine::PostgreSQL && !inTransaction();
    if (!gate) {
        m_tx.emplace(Transaction::Access::ReadOnly);
        m_mark = scalar(QStringLiteral("SELECT LastNumber FROM ChangeCounter")).toLongLong();
        return;
    }
    // Held for the session, not the transaction: the snapshot is taken by the first statement
    // of the read, and must be taken with the gate held. That statement lets it go.
    exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(QLatin1String(kGateKey)));
    bool held = true;
    try {
        m_tx.emplace(Transaction::Access::ReadOnly);
        const QSqlRecord r = firstRow(
            QStringLiteral("SELECT LastNumber, pg_advisory_unlock(%1) FROM ChangeCounter").arg(QLatin1String(kGateKey)));
        held = false;
        m_mark = r.value(0).toLongLong();
    } catch (...) {
        m_tx.reset();
        if (held) {
            try {
                exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(QLatin1String(kGateKey)));
            } catch (const Error &) {
                // A connection lost took the lock with it.
            }
        }
        throw;
    }
}

MarkedRead::~MarkedRead() = default;

void MarkedRead::commit()
{
    if (m_tx)
        m_tx->commit();
}

} // namespace db
