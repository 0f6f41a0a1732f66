// The connection's transactions: begun (on the server writing the mark and learning the id a
// lost commit is asked after by), committed, rolled back, and the step a write on the file
// checks first.
#include "db/Database.h"
#include "db/ConnectionState.h"
#include "db/FairWait.h"
#include "db/LibPq.h"
#include "db/RoundTrips.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimer>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace db {

bool g_readOnly = false;
bool g_marks = false;

namespace {
quint64 g_transactionNumber = 0; // of the outermost transaction begun last
Transaction::Access g_access = Transaction::Access::Write; // of the outermost transaction open now
// The commits of what users made: saves, and on the server writes outside any transaction.
quint64 g_commits = 0;
// The server's id of the write transaction open now, learnt as it began (as text), and the token
// of the mark it wrote then (empty where it wrote none); both empty in any other transaction,
// and on SQLite.
QByteArray g_xact;
QByteArray g_mark;
// Where this connection's saves cannot leave their marks for want of the rights: the words; and
// whether they are still to be said by the command that found them after the start.
QString g_unmarkedNotice;
bool g_noticeToSay = false;

// The marks: a save on the server writes its own as it begins, in the same message, with its
// transaction's id; a commit whose answer was lost is done only when its mark is found. The
// prune deletes only marks of ids far behind the oldest transaction the server still runs, and
// raises SaveMarksPruned.Below past every id whose mark it deleted, in the same transaction: a
// mark not found below that may have been deleted, and is never taken for a save not stored.
// No clock, the server's or a workstation's, decides anything.
constexpr const char *kMarkBegin =
    "; INSERT INTO SaveMarks (Xact, Token) VALUES (CAST(CAST(pg_current_xact_id() AS text) AS bigint), '%1')";
constexpr const char *kLearnId = "; SELECT CAST(pg_current_xact_id() AS text)";
// How far behind the oldest running transaction a mark is kept, in transaction ids: far more than
// the server gives out between a save's begin and the question after its lost answer (within
// the connect timeout), so that the question finds the mark, or finds it never stored, itself.
qint64 g_marksKept = 1000000;
// One statement, so its deletions and the record of them are one (the index on Xact reads the
// marks it deletes and no others).
const QString kPruneMarks = QStringLiteral(
    "WITH gone AS (DELETE FROM SaveMarks WHERE Xact < (SELECT CAST(CAST(pg_snapshot_xmin(pg_current_snapshot()) AS text) "
    "AS bigint) - ?) RETURNING Xact), upto AS (SELECT MAX(Xact) + 1 AS below FROM gone) "
    "UPDATE SaveMarksPruned SET Below = upto.below FROM upto WHERE SaveMarksPruned.Below < upto.below");
// A transaction whose id is held: the server still running it (one that commits lets its id go
// only once what it stored can be seen).
const QString kIdHeld = QStringLiteral(
    "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'transactionid' AND transactionid = xid(CAST(? AS xid8))");
// The mark, by its id (the index), and how far the prune went, in one snapshot.
const QString kMarkFound = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM SaveMarks WHERE Xact = ? AND Token = ?), (SELECT MAX(Below) FROM SaveMarksPruned)");
// Whether the connection's user may write and read the marks; the user and the schema, as the
// owner's statements name them (the owner's own session may not search the schema).
const QString kMarksAllowed = QStringLiteral(
    "SELECT to_regclass('savemarks') IS NOT NULL AND to_regclass('savemarkspruned') IS NOT NULL, "
    "COALESCE(has_table_privilege(to_regclass('savemarks'), 'INSERT') AND has_table_privilege(to_regclass('savemarks'), "
    "'SELECT') AND has_table_privilege(to_regclass('savemarkspruned'), 'SELECT'), false), quote_ident(current_user), "
    "quote_ident(current_schema())");

// A token no other transaction has: 128 random bits, as hexadecimal digits (never typed text).
QByteArray newMarkToken()
{
    quint64 bits[2];
    QRandomGenerator::global()->fillRange(bits);
    return QByteArray::number(bits[0], 16).rightJustified(16, '0') + QByteArray::number(bits[1], 16).rightJustified(16, '0');
}

// In a write transaction on a file, under its write lock: a later build brought the database
// past this build's step. Its connection fires no triggers (DatabaseFile.cpp), so the guard's
// refusal is said here, once a save.
void refuseLaterStep()
{
    const QString sql = QStringLiteral("PRAGMA user_version");
    sqlite3_stmt *stmt = preparedOnce(sql);
    const int rc = sqlite3_step(stmt);
    const int stored = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    const QString message = rc == SQLITE_ROW ? QString() : QString::fromUtf8(sqlite3_errmsg(g_handle));
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW)
        throw detail::statementFailure(message, sql);
    if (stored > schema::latestVersion())
        throw Error(schema::olderBuildWords()
                    + QStringLiteral(" (This workstation: schema %1; the database: schema %2.)").arg(schema::latestVersion()).arg(stored));
}

// True when the engine holds a transaction open, whether or not one of our guards began it.
bool engineInTransaction()
{
    if (g_handle)
        return !sqlite3_get_autocommit(g_handle);
    if (PGconn *conn = currentServerHandle()) {
        const PGTransactionStatusType status = pq().PQtransactionStatus(conn);
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
    }
    return false;
}

// A write transaction on the server begins and learns its id in one round trip (one message,
// the id the answer's last result): when the connection breaks during its commit, the server
// can be asked what became of it. Gives the id as text; nothing, and the failure as the driver
// would give it, when it cannot.
std::optional<QByteArray> beginWithId(const char *begin, QSqlError &refused)
{
    PGconn *conn = currentServerHandle();
    if (!conn) {
        refused = QSqlError(QString(), QLatin1String(kLost), QSqlError::ConnectionError);
        return std::nullopt;
    }
    PGresult *r = pq().PQexec(conn, begin);
    if (r && pq().PQresultStatus(r) == PGRES_TUPLES_OK && pq().PQntuples(r) == 1) {
        const QByteArray id(pq().PQgetvalue(r, 0, 0));
        pq().PQclear(r);
        return id;
    }
    const QString text = QString::fromUtf8(r ? pq().PQresultErrorMessage(r) : pq().PQerrorMessage(conn)).trimmed();
    const char *state = r ? pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    refused = QSqlError(QString(), text, QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
    pq().PQclear(r);
    // Begun, and the id not given: nothing of it stays open.
    if (pq().PQtransactionStatus(conn) != PQTRANS_IDLE && pq().PQstatus(conn) == CONNECTION_OK)
        pq().PQclear(pq().PQexec(conn, "ROLLBACK"));
    return std::nullopt;
}

// What became of a transaction whose commit lost its answer with the connection.
struct LostCommit {
    enum { Committed, NotCommitted, Unknown } outcome = Unknown;
    QString why;      // Unknown: why it cannot be told, in words
    QString detail;   // the last failure met, as the engine gave it
    bool connected = false;
};

// Connects again, within the wait a connection is given, and looks for the transaction's mark.
// Found: it committed. Not found: it did not, but only where the server, asked first, ran no
// transaction of its id (the session that lost its client may still be committing it), as a
// later statement sees whatever committed before that answer; and only where no prune may have
// deleted it (its id not below the prune's record). An id alone is never taken for the save: one
// that never reached the server's disk is given again after a restart, to the reconnect's own
// work tables as to any other workstation's save. Nothing is said before the server answers or
// the wait is up.
LostCommit askAfterLostCommit(const QByteArray &xact, const QByteArray &mark)
{
    LostCommit found;
    if (!g_server) {
        found.why = QStringLiteral("Varnock was still opening the database");
        return found;
    }
    if (mark.isEmpty()) {
        found.why = QStringLiteral("the save left no mark on the server to look for");
        return found;
    }
    const QDeadlineTimer deadline(std::chrono::seconds{g_connectTimeout});
    for (;;) {
        try {
            // The reconnect's own work has ended before the server is asked.
            if (!found.connected) {
                connectAgain();
                found.connected = true;
            }
            if (scalar(kIdHeld, {QString::fromLatin1(xact)}).toLongLong() == 0) {
                const QSqlRecord marks = firstRow(kMarkFound, {xact.toLongLong(), QString::fromLatin1(mark)});
                const QVariant below = marks.value(1);
                if (marks.value(0).toLongLong() > 0)
                    found.outcome = LostCommit::Committed;
                else if (!below.isNull() && xact.toLongLong() >= below.toLongLong())
                    found.outcome = LostCommit::NotCommitted;
                else
                    found.why = QStringLiteral("the marks of saves before it were cleared away meanwhile, and its own may "
                                               "have been among them");
                return found;
            }
            found.why = QStringLiteral("the server was still committing it when Varnock asked");
        } catch (const Error &e) {
            found.detail = e.message();
            // The server answered, and refused the question: asked again, it says the same.
            if (found.connected && !lostConnection() && !e.lockWaitTimedOut()) {
                found.why = e.code() == QLatin1String("42501")
                                ? QStringLiteral("the server refused Varnock's question about it, as this database user may "
                                                 "no longer read the marks Varnock's saves leave")
                                : QStringLiteral("the server refused Varnock's question about it");
                return found;
            }
            found.why = found.connected ? QStringLiteral("the server did not answer Varnock's question")
                                        : QStringLiteral("Varnock cannot connect to the server again (it tried for %1 seconds)")
                                              .arg(g_connectTimeout);
            if (found.connected && lostConnection())
                found.connected = false;
        }
        if (deadline.hasExpired())
            return found;
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
            std::chrono::milliseconds(200), std::chrono::milliseconds(deadline.remainingTime())));
    }
}
} // namespace

bool inTransaction()
{
    return g_transactionDepth > 0 || engineInTransaction();
}

quint64 transactionNumber()
{
    return g_transactionDepth > 0 ? g_transactionNumber : 0;
}

quint64 commitsMade()
{
    return g_commits;
}

void countCommit()
{
    ++g_commits;
}

void abandonTransaction()
{
    if (engineInTransaction()) {
        if (g_handle)
            sqlite3_exec(g_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        else if (PGconn *conn = currentServerHandle()) {
            detail::countRoundTrips(1);
            pq().PQclear(pq().PQexec(conn, "ROLLBACK"));
        }
    }
    g_transactionDepth = 0;
    g_rollbackOnly = false;
    g_readOnly = false;
    ++g_generation;
}

Transaction::Transaction(Access access)
{
    if (g_transactionDepth == 0) {
        // A save writes what a user made. Other work saves nothing: it only reads, or writes only
        // the work tables (which on a file need the file's write lock all the same).
        const bool saves = access == Access::Write;
        const bool writes = access != Access::ReadOnly;
        // A cut-off found before (and said then) is mended first.
        reopenIfCutOff();
        if (writes && g_handle)
            checkBeforeWrite();
        const QString begin = dialect::beginStatement(saves                          ? dialect::Begin::Write
                                                      : access == Access::WorkTables ? dialect::Begin::WorkTables
                                                                                     : dialect::Begin::Read);
        const bool learnId = saves && g_engine == Engine::PostgreSQL;
        g_xact.clear();
        g_mark.clear();
        for (int attempt = 0;; ++attempt) {
            const QSqlDatabase d = openConnection(begin);
            detail::countRoundTrips(1);
            std::optional<fairwait::WriteBegin> turn;
            if (writes && g_handle)
                turn.emplace();
            QSqlError refused;
            if (learnId) {
                // Its mark, its id and its begin in one message: no round trip more.
                const QByteArray mark = g_marks ? newMarkToken() : QByteArray();
                QByteArray text = begin.toLatin1();
                if (!mark.isEmpty())
                    text += QByteArray(kMarkBegin).replace("%1", mark);
                text += kLearnId;
                if (std::optional<QByteArray> id = beginWithId(text.constData(), refused)) {
                    g_xact = *id;
                    g_mark = mark;
                    break;
                }
                // The marks' table missing (a database set back before its step, by hand or by a
                // test) or refused (the right taken away since the connection was made): this
                // connection saves unmarked, a lost answer is then said as one that cannot be
                // told, and a refusal is said once (checkCommitMarks).
                if (!mark.isEmpty()
                    && (refused.nativeErrorCode() == QLatin1String("42P01")
                        || refused.nativeErrorCode() == QLatin1String("42501"))) {
                    try {
                        checkCommitMarks(MarksCheck::MarkRefused);
                    } catch (const Error &) {
                        // The connection lost meanwhile: the begin meets it, and its reconnect asks again.
                    }
                    g_marks = false;
                    --attempt;
                    continue;
                }
            } else {
                QSqlQuery q(d);
                if (q.exec(begin))
                    break;
                refused = q.lastError();
            }
            const Error e = failure(refused, begin, !saves);
            // A server connection lost since the last command is made again, once.
            if (attempt == 0 && detail::mayRetry(begin))
                continue;
            // The program's words come first.
            if (e.lockWaitTimedOut())
                throw e;
            const QString text = QStringLiteral("A transaction cannot be started: %1").arg(e.message());
            throw e.readFailed() ? Error::readFailed(text, e.code()) : Error(text, e.code());
        }
        if (writes && g_handle)
            try {
                refuseLaterStep();
            } catch (const Error &) {
                connection().rollback();
                throw;
            }
        m_outer = true;
        ++g_transactionNumber;
        g_rollbackOnly = false;
        g_access = access;
        g_readOnly = !saves;
    } else if ((g_access == Access::ReadOnly && access != Access::ReadOnly)
               || (g_access == Access::WorkTables && access == Access::Write)) {
        throw Error(QStringLiteral("A save cannot start inside read-only work."));
    }
    ++g_transactionDepth;
    m_reads = g_readOnly;
    // Of the connection it runs on: opening the file again above started a new one.
    m_generation = g_generation;
}

Transaction::~Transaction()
{
    if (m_done || m_generation != g_generation)
        return;
    --g_transactionDepth;
    if (m_outer) {
        if (isOpen()) {
            detail::countRoundTrips(1);
            connection().rollback();
        }
        g_rollbackOnly = false;
    } else {
        g_rollbackOnly = true;
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    // Work that only reads says so in its own words: it saved nothing, and commits nothing.
    const auto failed = [this](const QString &save, const QString &read) {
        return m_reads ? Error::readFailed(read) : Error(save);
    };
    if (m_generation != g_generation)
        throw failed(QStringLiteral("The save was rolled back: its transaction was left open when a command ended."),
            QStringLiteral("It was stopped: its transaction was left open when a command ended."));
    --g_transactionDepth;
    if (!m_outer)
        return;
    const QByteArray xact = std::exchange(g_xact, QByteArray());
    const QByteArray mark = std::exchange(g_mark, QByteArray());
    std::optional<Error> lost;
    {
        QSqlDatabase d = connection();
        detail::countRoundTrips(1);
        if (g_rollbackOnly) {
            d.rollback();
            g_rollbackOnly = false;
            throw failed(
                QStringLiteral("The save was rolled back because part of it failed."), QStringLiteral("Part of it failed."));
        }
        // A server connection found broken before the commit is sent stored nothing of it.
        if (!xact.isEmpty() && lostConnection())
            throw Error(QStringLiteral("The save could not be committed: %1").arg(QLatin1String(kLost)));
        if (!d.commit()) {
            // Read from the connection the commit ran on: one that broke in it is no longer open.
            const Error e = failure(d.lastError(), m_reads ? QString() : QStringLiteral("COMMIT"), m_reads);
            if (!g_lost)
                d.rollback();
            if (g_cutOff || m_reads)
                throw e;
            if (!g_lost || xact.isEmpty())
                throw Error(QStringLiteral("The save could not be committed: %1").arg(e.message()));
            lost = e;
        }
    }
    // Its answer lost with the connection, the server may have stored it: nothing is said
    // before the server is asked (on a new connection, once the old one is let go).
    if (lost) {
        const LostCommit found = askAfterLostCommit(xact, mark);
        if (found.outcome == LostCommit::NotCommitted)
            throw Error(QStringLiteral("The save could not be committed: %1\n\nThe server says it stored nothing of it; Varnock "
                                       "has connected again.")
                            .arg(lost->message()));
        if (found.outcome == LostCommit::Unknown) {
            // Its reconnect found this user's saves no longer marked: said in the same box.
            const QString unmarked = unmarkedSavesNoticeToSay();
            throw Error::afterCommitted(
                QStringLiteral("The connection to the database server was lost as the change was being saved, and Varnock "
                               "cannot tell whether the server stored it: %1. Look at it before making it again.%2\n\n%3")
                    .arg(found.why, found.connected ? QString() : QStringLiteral(" ") + QLatin1String(kTriedAgain),
                        found.detail.isEmpty() ? lost->message() : found.detail)
                + (unmarked.isEmpty() ? QString() : QStringLiteral("\n\n") + unmarked));
        }
    }
    if (!m_reads)
        ++g_commits;
    // The locks held from before the commit's check to its end (the marks are taken only at
    // an open, so one held now was held throughout): only then is the save reported done.
    // The commit has completed: what is found now never says the change was not saved.
    if (g_handle)
        if (const filewatch::Status after = filewatch::status(); after != filewatch::Status::InPlace) {
            g_cutOff = true;
            const bool locks = after == filewatch::Status::LocksLost || filewatch::lostLocksOnTheFile();
            // Work that saved nothing has nothing to look at.
            if (m_reads)
                throw Error::readFailed(cutOffCause(after) + QLatin1Char('.'));
            throw Error::afterCommitted(
                cutOffCause(after)
                + (locks ? QStringLiteral("; it cannot tell whether the last change was saved: look at it before making it again.")
                         : QStringLiteral("; the last change went into the files Varnock had open, which may no longer be "
                                          "the ones under that name: look at it before making it again.")));
        }
}

void checkCommitMarks(MarksCheck when)
{
    g_marks = false;
    if (when == MarksCheck::AtOpen) {
        g_unmarkedNotice.clear();
        g_noticeToSay = false;
    }
    if (g_engine != Engine::PostgreSQL)
        return;
    const QSqlRecord r = firstRow(kMarksAllowed);
    QString notice;
    // Tables missing (a database set back by hand): its saves go unmarked, as a begin that
    // meets none does. A mark the server refused is taken for a right it does not have,
    // whatever the right's look-up says.
    if (r.value(0).toBool() && (!r.value(1).toBool() || when == MarksCheck::MarkRefused))
        notice = QStringLiteral(
            "The database user %1 may not write the marks Varnock's saves leave on the server and read them back (the "
            "tables SaveMarks and SaveMarksPruned). Its saves are stored as ever; but where the connection breaks while "
            "one is being saved, Varnock cannot tell whether the server stored it, and says so.\n\nThe owner of those "
            "tables gives the right with:\nGRANT SELECT, INSERT, DELETE ON %2.SaveMarks TO %1;\n"
            "GRANT SELECT, UPDATE ON %2.SaveMarksPruned TO %1;")
                     .arg(r.value(2).toString(), r.value(3).toString());
    else
        g_marks = r.value(0).toBool();
    // Found after the start (whose own words every start says): said once, by the command that
    // met it; not again while the same holds.
    if (when != MarksCheck::AtOpen && !notice.isEmpty() && notice != g_unmarkedNotice)
        g_noticeToSay = true;
    if (notice.isEmpty())
        g_noticeToSay = false;
    g_unmarkedNotice = notice;
}

QString unmarkedSavesNotice()
{
    return g_server ? g_unmarkedNotice : QString();
}

QString unmarkedSavesNoticeToSay()
{
    if (!g_server || !std::exchange(g_noticeToSay, false))
        return QString();
    return g_unmarkedNotice;
}

void setMarksKeptForTests(qint64 transactionIds)
{
    g_marksKept = transactionIds;
}

void pruneCommitMarks()
{
    if (!g_marks || g_engine != Engine::PostgreSQL || inTransaction() || lostConnection())
        return;
    // None of the work of a command it may run within: counted as no commit of it.
    const quint64 commits = g_commits;
    try {
        exec(kPruneMarks, {g_marksKept});
    } catch (const Error &) {
        // Done at the next turn (a user without the right: never, and another's prune does it);
        // a connection it found lost is made again by the next command.
    }
    g_commits = commits;
    // Every hour too, for a workstation that runs for days.
    static QTimer *timer = nullptr;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, timer, pruneCommitMarks);
        timer->start(std::chrono::hours(1));
    }
}

} // namespace db
