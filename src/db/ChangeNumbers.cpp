#include "db/ChangeNumbers.h"
#include "db/Database.h"

namespace db {

qint64 nextChangeNumber()
{
    // Plain statements every engine takes: the UPDATE locks the one row until the commit.
    execCached(QStringLiteral("UPDATE ChangeCounter SET LastNumber = LastNumber + 1"));
    QSqlQuery &q = execCached(QStringLiteral("SELECT LastNumber FROM ChangeCounter"));
    if (!q.next())
        throw Error(QStringLiteral("The change counter of the database is missing."));
    const qint64 n = q.value(0).toLongLong();
    q.finish();
    return n;
}

} // namespace db
