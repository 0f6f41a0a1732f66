// The SQLite file: its open, its watch (db/FileWatch.h) and its reopen after a cut-off.
#include "db/Database.h"
#include "db/ConnectionState.h"
#include "db/FairWait.h"
#include "db/OpenFailures.h"
#include "db/Schema.h"
#include "platform/core/ExactSum.h"
#include "platform/core/Format.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace db {

QString g_file;
bool g_cutOff = false;

namespace {
QString g_reopenNote; // what the last reopen after a cut-off found, in words
// The open was found sound, and its close has not settled the files yet.
bool g_sound = false;

// The schema step this build knows, as the guard's triggers ask it of an SQLite connection.
void schemaStepOfBuild(sqlite3_context *context, int, sqlite3_value **)
{
    static const int latest = schema::latestVersion();
    sqlite3_result_int(context, latest);
}

// db::exactSum() on the file: each number as the decimal it stands for (ExactSum::ofDouble), text
// the column left as it was as its leading number (ExactSum::ofStoredText, as storedNumber reads
// it), added exactly; the sum as decimal text, empty where no row had a number, as SUM gives it. A
// sum that goes beyond what an ExactSum holds gives kExactSumBeyond, a number beyond it, as the
// server's SUM gives one: the statement goes on, and the reader finds that one sum beyond.
struct ExactSumSoFar {
    ExactSum sum;
    bool beyond = false;
};

void exactSumStep(sqlite3_context *context, int, sqlite3_value **values)
{
    auto **sum = static_cast<ExactSumSoFar **>(sqlite3_aggregate_context(context, sizeof(ExactSumSoFar *)));
    if (!sum)
        return sqlite3_result_error_nomem(context);
    if (sqlite3_value_numeric_type(values[0]) == SQLITE_NULL)
        return;
    if (!*sum)
        *sum = new ExactSumSoFar;
    if ((*sum)->beyond)
        return;
    try {
        ExactSum value;
        switch (sqlite3_value_numeric_type(values[0])) {
        case SQLITE_INTEGER: value = ExactSum::ofUnits(sqlite3_value_int64(values[0])); break;
        case SQLITE_FLOAT: value = ExactSum::ofDouble(sqlite3_value_double(values[0])); break;
        default:
            value = ExactSum::ofStoredText(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_value_text(values[0])), sqlite3_value_bytes(values[0])));
            break;
        }
        (*sum)->sum += value;
    } catch (const std::overflow_error &) {
        (*sum)->beyond = true;
    } catch (const std::exception &e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

void exactSumFinal(sqlite3_context *context)
{
    auto **sum = static_cast<ExactSumSoFar **>(sqlite3_aggregate_context(context, 0));
    if (!sum || !*sum)
        return sqlite3_result_null(context);
    const QByteArray text = (*sum)->beyond ? QByteArray(kExactSumBeyond) : (*sum)->sum.toText();
    delete *sum;
    *sum = nullptr;
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// db::heldFigure() on the file: the figure as it is, or the statement failed where it goes beyond
// what the server's stock columns hold.
void heldFigure(sqlite3_context *context, int, sqlite3_value **values)
{
    bool held = true;
    switch (sqlite3_value_numeric_type(values[0])) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_value_int64(values[0]);
        held = v >= kLeastStockFigure && v <= kLargestStockFigure;
        break;
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_value_double(values[0]);
        held = v >= double(kLeastStockFigure) && v <= double(kLargestStockFigure);
        break;
    }
    default: break;
    }
    if (!held)
        return sqlite3_result_error(context, kFigureBeyondText, -1);
    sqlite3_result_value(context, values[0]);
}

// db::storedNumberOf() on the file: a number as it is, text as storedNumber reads it.
void storedNumberOf(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) != SQLITE_TEXT)
        return sqlite3_result_value(context, values[0]);
    const double v = storedNumber(QVariant(QString::fromUtf8(
        reinterpret_cast<const char *>(sqlite3_value_text(values[0])), sqlite3_value_bytes(values[0]))));
    sqlite3_result_double(context, v);
}

// db::storedUnitsOf() on the file: a whole number as it is, anything else as storedUnits reads it.
void storedUnitsOf(sqlite3_context *context, int, sqlite3_value **values)
{
    switch (sqlite3_value_type(values[0])) {
    case SQLITE_NULL:
    case SQLITE_INTEGER: return sqlite3_result_value(context, values[0]);
    case SQLITE_FLOAT: return sqlite3_result_int64(context, storedUnits(QVariant(sqlite3_value_double(values[0]))));
    default:
        return sqlite3_result_int64(context, storedUnits(QVariant(QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_value_text(values[0])), sqlite3_value_bytes(values[0])))));
    }
}

// The functions the program's statements name on the file, besides the schema step's.
void addFunctions(sqlite3 *h)
{
    sqlite3_create_function_v2(h, kExactSumFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        nullptr, exactSumStep, exactSumFinal, nullptr);
    sqlite3_create_function_v2(h, kStoredNumberFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        storedNumberOf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, kStoredUnitsFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        storedUnitsOf, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, kHeldFigureFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        heldFigure, nullptr, nullptr, nullptr);
}

} // namespace

void schema::tellStep(sqlite3 *h)
{
    sqlite3_create_function_v2(
        h, kSchemaFunction, 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, schemaStepOfBuild, nullptr, nullptr, nullptr);
    // The file's triggers refuse what older builds write; each costs about as much as the row
    // it guards, and one save writes thousands. This build checks the step itself, once a save.
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
}

namespace {
// The index under the name is in use while nobody holds the database file: another file's (of
// one replaced, which workstations still have open), or this file's while a workstation that
// lost its locks has not yet looked (within a second). Either way the workstations that use it
// put it right at their next look, so the open waits for them before it refuses.
struct IndexOfAnotherFile {
    QString words;
};

// One open of the file: the connection made, the file checked and read, WAL mode set, and what
// SQLite holds compared with what was marked before it. SQLite's own close is told never to
// checkpoint (which deletes the WAL and the index by their names after it), whatever follows:
// until the open is found sound, nothing of a file it could not read, or of a WAL or index that
// may not be the database's, reaches any file, and after it the program's close settles the
// files itself (settleFilesBeforeClose).
filewatch::Attached openOnce(const QString &file, QString *why)
{
    const QString refusal = filewatch::prepare(file);
    if (!refusal.isEmpty())
        throw IndexOfAnotherFile{refusal};
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
    d.setDatabaseName(file);
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!d.open()) {
        const QString text = d.lastError().text();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName());
        filewatch::detach();
        if (openfailure::folderNotWritable(file))
            throw openfailure::folderFailure(file, text);
        throw Error(QStringLiteral("The database \"%1\" cannot be opened: %2").arg(file, text));
    }
    g_engine = Engine::SQLite;
    g_transactionDepth = 0;
    g_rollbackOnly = false;
    ++g_generation;
    const QVariant handle = d.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        g_handle = *static_cast<sqlite3 *const *>(handle.data());
    if (g_handle) {
        sqlite3_db_config(g_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        schema::tellStep(g_handle);
        addFunctions(g_handle);
    }
    g_file = QFileInfo(file).absoluteFilePath();
    g_cutOff = false;
    try {
        // A file this user may not write is refused before anything is read: a read makes
        // SQLite's -wal and -shm beside it.
        if (g_handle && sqlite3_db_readonly(g_handle, "main") == 1)
            throw openfailure::readOnlyFile(file);
        // Read before the journal mode is set, which writes: a file that is not a database
        // fails here, and one a newer build made is left as it was.
        schema::refuseNewer(schema::currentVersion(), QDir::toNativeSeparators(file));
        schema::refuseForeign(QDir::toNativeSeparators(file));
    } catch (const Error &e) {
        const Error said = openfailure::fileFailure(file, e, g_handle);
        d = QSqlDatabase(); // the connection is removed, not left in use
        close();
        throw said;
    }
    // Only beside a file kept as a database. By its canonical name: every workstation then
    // finds the same side file.
    fairwait::attach(g_handle, filewatch::canonicalName(file), kBusyTimeoutMs);
    try {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Read once more in WAL mode: SQLite holds the WAL and its index from here on.
        schema::currentVersion();
    } catch (const Error &e) {
        const Error said = openfailure::fileFailure(file, e, g_handle);
        d = QSqlDatabase();
        close();
        throw said;
    }
    return filewatch::attach(g_handle, why);
}
} // namespace

QString cutOffCause(filewatch::Status found)
{
    if (found == filewatch::Status::LocksLost || filewatch::lostLocksOnTheFile())
        return QStringLiteral("Varnock lost its locks on the database file \"%1\" (the file was closed elsewhere in "
                              "the program)")
            .arg(QDir::toNativeSeparators(g_file));
    return QStringLiteral("The database file \"%1\" was removed, replaced or moved while Varnock had it open")
        .arg(QDir::toNativeSeparators(g_file));
}

Error cutOffError(filewatch::Status found)
{
    g_cutOff = true;
    return Error(cutOffCause(found) + QStringLiteral("; the last change was not saved."));
}

void reopenIfCutOff()
{
    if (g_cutOff && g_transactionDepth == 0 && !reopenAfterCutOff())
        throw Error(QStringLiteral("The database file \"%1\" cannot be opened again.%2")
                        .arg(QDir::toNativeSeparators(g_file),
                            g_reopenNote.isEmpty() ? QString() : QStringLiteral("\n\n") + g_reopenNote));
}

void checkBeforeWrite()
{
    const filewatch::Status found = filewatch::status();
    if (found == filewatch::Status::InPlace)
        return;
    if (found == filewatch::Status::LocksLost) {
        g_cutOff = true;
        reopenIfCutOff();
        const filewatch::Status again = filewatch::status();
        if (again == filewatch::Status::InPlace)
            return;
        throw cutOffError(again);
    }
    throw cutOffError(found);
}

void open(const QString &file)
{
    close();
    // One workstation at a time looks at the files under the names and opens them (another
    // may be setting its stale ones aside). While it waits for the workstations that use the
    // index under the name, it lets the turn go: they take it to put their files right.
    std::optional<fairwait::FilesTurn> turn;
    const QDeadlineTimer besideOthers(kBusyTimeoutMs);
    for (int attempt = 1;; ++attempt) {
        if (!turn)
            turn.emplace(filewatch::canonicalName(file), kBusyTimeoutMs / 2);
        QString why;
        filewatch::Attached found;
        try {
            found = openOnce(file, &why);
        } catch (const IndexOfAnotherFile &refused) {
            if (besideOthers.hasExpired()) {
                filewatch::detach();
                throw Error(refused.words);
            }
            turn.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            --attempt;
            continue;
        }
        if (found == filewatch::Attached::Sound)
            break;
        // Closed without a checkpoint, and opened again with every mark before SQLite's locks.
        close();
        if (attempt == 4)
            throw Error(QStringLiteral("Varnock cannot open the database file \"%1\" safely: %2. Nothing was written to "
                                       "it. Start Varnock again; if this message comes again, check what else uses the "
                                       "file.")
                            .arg(QDir::toNativeSeparators(file), why));
    }
    turn.reset();
    try {
        schema::upgrade();
    } catch (const Error &e) {
        const Error said = openfailure::fileFailure(file, e, g_handle);
        close();
        throw said;
    }
    // A sound open: its close checkpoints, while its files stay in place.
    g_sound = g_handle != nullptr;
}

void settleFilesBeforeClose()
{
    if (!std::exchange(g_sound, false) || !g_handle)
        return;
    // SQLite's close, as the last user, would checkpoint and then delete the WAL and the index by
    // their names, which by then may reach another file's (a copy renamed in, whose workstations
    // set these aside and made their own). Here nothing is deleted: under the files' turn, the
    // names are looked at, and only while they reach the files SQLite has open is the WAL
    // checkpointed, through SQLite's descriptors, and emptied, so that what stays beside the
    // database after the end holds nothing another file could take for its own. It waits for
    // nobody: where another workstation is at work in the WAL it stays theirs, as it is. The
    // pages are written back first without the write lock (as SQLite's own checkpoint after a
    // commit does), so that the emptying holds other workstations' saves for a moment only.
    const fairwait::FilesTurn turn(filewatch::watchedFile(), kBusyTimeoutMs / 2, fairwait::FilesTurn::MakeFile::Yes);
    const filewatch::Status found = filewatch::status();
    filewatch::closeLooked();
    switch (found) {
    case filewatch::Status::InPlace:
        if (g_cutOff)
            break;
        sqlite3_busy_handler(g_handle, nullptr, nullptr);
        sqlite3_wal_checkpoint_v2(g_handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_wal_checkpoint_v2(g_handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        break;
    case filewatch::Status::Moved:
        // Another file under the name: a WAL and index of this one left under the names would be
        // read as that file's by the next start, so they are set aside as a reopen does.
        filewatch::setAsideStaleFiles();
        break;
    case filewatch::Status::LocksLost:
        // In place without the locks: another program may take itself for the last user and be
        // at work on them; nothing is touched.
        break;
    }
}

bool cutOff()
{
    return g_cutOff;
}

bool filesInPlace()
{
    if (!g_handle || g_cutOff)
        return !g_cutOff;
    switch (filewatch::status()) {
    case filewatch::Status::InPlace: return true;
    case filewatch::Status::LocksLost:
        // Nothing was written without them: outside a transaction the file is opened again
        // at once, which takes them again.
        g_cutOff = true;
        return g_transactionDepth == 0 && reopenAfterCutOff();
    case filewatch::Status::Moved: break;
    }
    g_cutOff = true;
    return false;
}

QString cutOffCause()
{
    return cutOffCause(g_handle ? filewatch::status() : filewatch::Status::Moved);
}

bool reopenAfterCutOff()
{
    if (!g_cutOff)
        return true;
    if (g_transactionDepth > 0)
        return false;
    // Closed already because it could not be opened again: the program ends.
    if (!g_handle)
        return false;
    const QString file = g_file;
    // One workstation at a time: none sets aside a file another has just made under a name, and
    // one that finds the files set aside already opens the file as it is. The turn file was made
    // beside this database: where it has gone since, it is made again for the turn.
    std::optional<fairwait::FilesTurn> turn(
        std::in_place, filewatch::watchedFile(), kBusyTimeoutMs / 2, fairwait::FilesTurn::MakeFile::Yes);
    // Decided while SQLite still holds its files, so that none of them is taken for another's.
    const filewatch::SetAside found = filewatch::setAsideStaleFiles();
    const QString asideList = found.movedTo.isEmpty()
                                  ? QString()
                                  : QStringLiteral("\"%1\"").arg(found.movedTo.join(QStringLiteral("\", \"")));
    g_reopenNote.clear();
    switch (found.database) {
    case filewatch::SetAside::Own: break;
    case filewatch::SetAside::Replaced:
        g_reopenNote = QStringLiteral("The file under that name is another one now; Varnock opens it as it is.");
        if (!asideList.isEmpty())
            g_reopenNote += QStringLiteral(" The changes it held for the file that was there are set aside as %1.").arg(asideList);
        break;
    case filewatch::SetAside::Gone:
        g_reopenNote = QStringLiteral("There is no file under its name now.");
        if (!asideList.isEmpty())
            g_reopenNote += QStringLiteral(" The changes Varnock held for it that were not yet in the file are set aside as %1.")
                                .arg(asideList);
        break;
    case filewatch::SetAside::Unsure:
        g_reopenNote = QStringLiteral("Varnock cannot tell whether the files under its name are the ones it had open (%1), "
                                      "so it stores nothing more.")
                           .arg(found.unsure);
        break;
    }
    // Closed without a checkpoint: its files are set aside already, or cannot be told apart.
    g_sound = false;
    close();
    // Its own files are out of the way: the open takes the turn again, and lets it go while it
    // waits for other workstations.
    turn.reset();
    g_file = file;
    g_cutOff = true;
    // A file gone is not made again empty.
    if (found.database == filewatch::SetAside::Gone || found.database == filewatch::SetAside::Unsure || !QFileInfo::exists(file))
        return false;
    try {
        open(file);
    } catch (const Error &e) {
        close();
        g_file = file;
        g_cutOff = true;
        g_reopenNote = e.message();
        return false;
    }
    return true;
}

QString reopenNote()
{
    return g_reopenNote;
}

bool isDatabaseFile(const QString &path)
{
    return filewatch::isDatabaseFile(path);
}

QString fileName()
{
    return g_file;
}

} // namespace db
