#include "db/LockHolders.h"
#include "db/Schema.h"
#include "db/tables/Tables.h"

#include <QRegularExpression>

namespace db {

namespace {
// The relations a wait needed: those the server's words name ("... in relation \"vendor\""),
// else (a table's lock waited for, which the server does not name) the saves' tables; with
// `alsoSavesTables` both. Lower case, as the server stores unquoted names.
QStringList relationsWaitedFor(const Error &e, bool alsoSavesTables)
{
    QStringList out;
    static const QRegularExpression named(QStringLiteral("relation \"([^\"]+)\""));
    for (auto m = named.globalMatch(e.engineText()); m.hasNext();) {
        const QString r = m.next().captured(1).toLower();
        if (!out.contains(r))
            out << r;
    }
    if (out.isEmpty() || alsoSavesTables)
        for (const TableDef &t : tableDefs())
            if (!tables::writtenOutsideTheSaves(t) && !out.contains(t.name.toLower()))
                out << t.name.toLower();
    return out;
}
} // namespace

LockHolders lockHolders(const Error &e, bool alsoSavesTables)
{
    LockHolders h;
    if (engine() != Engine::PostgreSQL || inTransaction() || !e.lockWaitTimedOut())
        return h;
    try {
        const QStringList relations = relationsWaitedFor(e, alsoSavesTables);
        QVariantList values{schema::kUpdateLock};
        for (const QString &r : relations)
            values << r;
        QStringList marks(relations.size(), QStringLiteral("?"));
        // Each other client connection to this database holding the update's lock, or a lock beyond
        // a read's (a write, a row locked, a table held) on one of those relations of this schema.
        const auto found = rows(
            QStringLiteral(
                "SELECT COALESCE(a.application_name, ''), MAX(CASE WHEN l.locktype = 'advisory' THEN 1 ELSE 0 END) "
                "FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                "WHERE l.granted AND l.pid <> pg_backend_pid() AND a.backend_type = 'client backend' "
                "AND l.database = (SELECT oid FROM pg_database "
                "WHERE datname = current_database()) AND ((l.locktype = 'advisory' AND l.classid = 0 AND l.objid = ? "
                "AND l.objsubid = 1) OR (l.locktype = 'relation' AND l.mode <> 'AccessShareLock' AND l.relation IN "
                "(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                "AND c.relname IN (%1)))) "
                "GROUP BY a.pid, a.application_name ORDER BY a.pid")
                .arg(marks.join(QStringLiteral(", "))),
            values);
        for (const QSqlRecord &r : found) {
            const QString program = r.value(0).toString();
            if (r.value(1).toInt() == 1)
                h.update = true;
            else if (program == QLatin1String(kApplicationName) || program.isEmpty())
                h.saves = true; // workstations of the builds before connect without a name
            else if (!h.programs.contains(program))
                h.programs << program;
        }
    } catch (const Error &) {
        // Nothing known: the words as for a save.
        return {};
    }
    return h;
}

QString heldBy(const LockHolders &h, const QString &needed)
{
    QStringList who;
    if (h.update)
        who << QStringLiteral("another workstation's start, which is bringing the database up to date");
    for (const QString &p : h.programs)
        who << QStringLiteral("another program with a write of its own open (connected as \"%1\")").arg(p);
    if (who.isEmpty())
        return QStringLiteral("Another workstation holds %1 (it is in the middle of a save, or was stopped in one)").arg(needed);
    if (h.saves)
        who << QStringLiteral("another workstation in the middle of a save, or stopped in one");
    QString text = QStringLiteral("%1 is held by ").arg(needed) + who.join(QStringLiteral(", and by "));
    text[0] = text[0].toUpper();
    return text;
}

QString whatToDo(const LockHolders &h)
{
    QStringList todo;
    if (h.update)
        todo << QStringLiteral("let that start end");
    if (!h.programs.isEmpty())
        todo << QStringLiteral("have that program finish or close what it has open");
    if (todo.isEmpty() || h.saves)
        todo << QStringLiteral("finish or close the save that is open at the other workstations");
    return todo.join(QStringLiteral(", and "));
}

Error lockWaitNamed(const Error &e)
{
    if (!e.lockWaitTimedOut())
        return e;
    const LockHolders h = lockHolders(e);
    if (!h.update && h.programs.isEmpty())
        return e;
    return Error::lockWaitTimedOut(e.engineText(), e.code(), heldBy(h, QStringLiteral("what this needs")), whatToDo(h));
}

} // namespace db
