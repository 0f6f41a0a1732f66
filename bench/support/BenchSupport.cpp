/*
 * Supplies the shared benchmark harness: engine choice from the environment, a database per
 * benchmark (a SQLite file in a temporary folder, or a fresh schema on the server), many-row
 * inserts for building data, a baseline query run straight through the engine's C interface,
 * memory and clock readings, and the shared main. BenchDatabase opens the process's connection
 * when built and closes it, dropping the server schema, when destroyed; reopen restores it after
 * another was opened. main runs the registered benchmarks through a reporter that counts real
 * errors, and returns 1 when one erred or when a new entry appeared in the working folder.
 */
#include "BenchSupport.h"

#include "db/Database.h"
#include "db/RoundTrips.h"
#include "shell/Startup.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include <stdexcept>

bool benchOnServer()
{
    // Compared without case, so "PostgreSQL" or "POSTGRESQL" also select the server; any other
    // value, or none, runs on SQLite.
    return qEnvironmentVariable("VARNOCK_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

const char *benchEngineName()
{
    return benchOnServer() ? "PostgreSQL" : "SQLite";
}

namespace {
QByteArray conninfoValue(const QString &value)
{
    QByteArray v = value.toUtf8();
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just added. E.g. O'Neil becomes 'O\'Neil', one value even with spaces or quotes
    // inside.
    v.replace("\\", "\\\\").replace("'", "\\'");
    return "'" + v + "'";
}

db::Server benchServer()
{
    db::Server s;
    s.host = qEnvironmentVariable("VARNOCK_TEST_PG_HOST");
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, which
    // serverConnection takes as no port given.
    s.port = qEnvironmentVariableIntValue("VARNOCK_TEST_PG_PORT");
    s.database = qEnvironmentVariable("VARNOCK_TEST_PG_DATABASE", QStringLiteral("varnock_test"));
    s.user = qEnvironmentVariable("VARNOCK_TEST_PG_USER");
    return s;
}

void serverExec(PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // The message is copied before PQclear, which frees the text it points into.
    const QByteArray message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error((sql + QStringLiteral(": ") + QString::fromUtf8(message)).toStdString());
}
} // namespace

PGconn *serverConnection(const QString &schema)
{
    // Only the host is required; every other part has a default or is left out of the connection
    // string.
    if (!qEnvironmentVariableIsSet("VARNOCK_TEST_PG_HOST"))
        throw std::runtime_error("VARNOCK_TEST_ENGINE=postgresql needs VARNOCK_TEST_PG_HOST (scripts/pg-test-server.sh start)");
    const db::Server s = benchServer();
    QByteArray info = "host=" + conninfoValue(s.host) + " dbname=" + conninfoValue(s.database);
    if (s.port > 0)
        info += " port=" + QByteArray::number(s.port);
    if (!s.user.isEmpty())
        info += " user=" + conninfoValue(s.user);
    // The search path puts the schema first and falls back to public for unqualified names.
    if (!schema.isEmpty())
        info += " options=" + conninfoValue(QStringLiteral("-c search_path=%1,public").arg(schema));
    PGconn *c = PQconnectdb(info.constData());
    // PQconnectdb returns a connection object even when it fails; it is finished here after its
    // message is copied.
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("the server cannot be reached: " + message);
    }
    // As the program's connection: the database's guard refuses writes of one that says nothing.
    serverExec(c, db::dialect::serverSessionSettings());
    return c;
}

void openBenchDatabase(const QString &filePath)
{
    if (benchOnServer())
        db::open(benchServer());
    else
        db::open(filePath);
}

BenchDatabase::BenchDatabase()
{
    if (!benchOnServer()) {
        db::open(m_dir.filePath(QStringLiteral("bench.db")));
        return;
    }
    // The counter is static, so several BenchDatabase objects in one process get distinct schemas,
    // e.g. the second in process 4242 is bench_4242_2; the schema is dropped first in case one of
    // that name is left over.
    static int counter = 0;
    m_schema = QStringLiteral("bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    PGconn *admin = serverConnection({});
    serverExec(admin, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
    serverExec(admin, QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
    PQfinish(admin);
    // The program's connection reaches the schema through libpq's PGOPTIONS.
    qputenv("PGOPTIONS", QStringLiteral("-c search_path=%1,public").arg(m_schema).toUtf8());
    db::open(benchServer(), true);
}

BenchDatabase::~BenchDatabase()
{
    // The process's connection is closed before the schema it searches is dropped.
    db::close();
    if (m_schema.isEmpty())
        return;
    // Unset before the admin connection opens, so that it and later connections of this process no
    // longer get this schema's search path.
    qunsetenv("PGOPTIONS");
    // A throw from a destructor could end the program, so a failed drop becomes a warning.
    try {
        PGconn *admin = serverConnection({});
        serverExec(admin, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        PQfinish(admin);
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    }
}

QString BenchDatabase::filePath() const
{
    // On the server the schema name is returned; RawQuery passes it to serverConnection as the
    // schema to search.
    return m_schema.isEmpty() ? m_dir.filePath(QStringLiteral("bench.db")) : m_schema;
}

void BenchDatabase::reopen()
{
    db::close();
    if (m_schema.isEmpty()) {
        db::open(filePath());
        return;
    }
    // Set again because another BenchDatabase may have replaced or unset PGOPTIONS since this one
    // was built.
    qputenv("PGOPTIONS", QStringLiteral("-c search_path=%1,public").arg(m_schema).toUtf8());
    db::open(benchServer());
}

void BenchDatabase::loaded()
{
    // Only on the server; SQLite databases are measured as loaded.
    if (!m_schema.isEmpty())
        db::updateStatistics(db::Statistics::Full);
}

BulkInsert::BulkInsert(const char *insertInto, const char *rowValues, int rowsPerStatement)
    : m_into(QString::fromLatin1(insertInto)), m_row(QString::fromLatin1(rowValues)), m_perStatement(rowsPerStatement)
{
}

BulkInsert::~BulkInsert()
{
    flush();
}

QString BulkInsert::statement(int rows) const
{
    // E.g. statement(3) with "INSERT INTO T (a) VALUES" and "(?)" gives "INSERT INTO T (a) VALUES
    // (?), (?), (?)".
    QString sql = m_into;
    for (int r = 0; r < rows; ++r)
        sql += (r ? QStringLiteral(", ") : QStringLiteral(" ")) + m_row;
    return sql;
}

void BulkInsert::add(const QVariantList &values)
{
    // Values pile up flat, one row's worth per call, so each call must pass exactly as many values
    // as the row's placeholders.
    m_values += values;
    if (++m_pending == m_perStatement) {
        // A full batch always has the same text, so it is built once and run through the cached
        // path.
        if (m_full.isEmpty())
            m_full = statement(m_perStatement);
        db::execCached(m_full, m_values);
        m_values.clear();
        m_pending = 0;
    }
}

void BulkInsert::flush()
{
    if (m_pending == 0)
        return;
    // The remainder has a varying row count, so its statement is built for that count and run
    // uncached.
    db::exec(statement(m_pending), m_values);
    m_values.clear();
    m_pending = 0;
}

RawQuery::RawQuery(const QString &databaseFile, const char *sql)
{
    if (benchOnServer()) {
        m_pg = serverConnection(databaseFile);
        // The statement is turned into the server's form with numbered placeholders, and prepared
        // once under the name "floor" with parameter types left to the server.
        const QByteArray text = db::dialect::numberedPlaceholders(db::dialect::serverStatement(QString::fromUtf8(sql))).toUtf8();
        PGresult *r = PQprepare(m_pg, "floor", text.constData(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(m_pg));
        return;
    }
    // Opened read-only; if opening or preparing fails, the message comes from m_db.
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
}

RawQuery::~RawQuery()
{
    if (m_pg)
        PQfinish(m_pg);
    // sqlite3_finalize and sqlite3_close accept null, so a server-side RawQuery passes through
    // them without effect.
    sqlite3_finalize(m_stmt);
    sqlite3_close(m_db);
}

long long RawQuery::run(const char *bindText)
{
    if (m_pg) {
        // As the program reads on the server: one snapshot, the whole result at once.
        PQclear(PQexec(m_pg, "BEGIN ISOLATION LEVEL REPEATABLE READ"));
        // One parameter when bindText is given, its address serving as a one-element array;
        // results come back as text.
        PGresult *r = PQexecPrepared(m_pg, "floor", bindText ? 1 : 0, &bindText, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            // The transaction is rolled back before throwing, so the connection can run again.
            PQclear(PQexec(m_pg, "ROLLBACK"));
            throw std::runtime_error(message);
        }
        const int rows = PQntuples(r), columns = PQnfields(r);
        long long sink = 0;
        // Each non-null value's length plus its first byte is added to sink so the reads cannot be
        // optimised away; the row count, not sink, is returned.
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < columns; ++c)
                if (!PQgetisnull(r, row, c))
                    sink += PQgetlength(r, row, c) + *PQgetvalue(r, row, c);
        PQclear(r);
        PQclear(PQexec(m_pg, "COMMIT"));
        benchmark::DoNotOptimize(sink);
        return rows;
    }
    // BEGIN and COMMIT keep the reads in one transaction, as on the server.
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    // Reset keeps earlier bindings, so a run without bindText reuses the last text bound;
    // SQLITE_TRANSIENT makes SQLite copy the text.
    sqlite3_reset(m_stmt);
    if (bindText)
        sqlite3_bind_text(m_stmt, 1, bindText, -1, SQLITE_TRANSIENT);
    long long rows = 0;
    long long sink = 0;
    const int columns = sqlite3_column_count(m_stmt);
    // The loop ends on SQLITE_DONE or any other result code.
    while (sqlite3_step(m_stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(m_stmt, c)) {
            case SQLITE_INTEGER: sink += sqlite3_column_int64(m_stmt, c); break;
            case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(m_stmt, c); break;
            // Text adds its byte count plus one; NULL and blob columns fall to the default and add
            // nothing.
            case SQLITE_TEXT: sink += sqlite3_column_bytes(m_stmt, c) + (sqlite3_column_text(m_stmt, c) ? 1 : 0); break;
            default: break;
            }
        }
    }
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sink);
    return rows;
}

namespace {
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    // Lines read like "VmRSS:   123456 kB"; the first token after the key is kB, so 123456 becomes
    // about 120.6 MB. A missing file or field gives 0.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
} // namespace

double residentMb()
{
    return statusMb("VmRSS");
}

double peakResidentMb()
{
    return statusMb("VmHWM");
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets the kernel's peak resident mark (VmHWM) to the current size;
    // if the file cannot be opened the older peak stays.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double wallSeconds()
{
    timespec t{};
    // CLOCK_MONOTONIC does not jump when the system clock is set.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double threadCpuSeconds()
{
    timespec t{};
    // Only the calling thread's CPU time: work on other threads, or in the server process, is not
    // counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

namespace {
constexpr const char kSkippedHere[] = "skipped here: ";

std::vector<benchmark::internal::Benchmark *> &registered()
{
    // A function-local static exists before the first BENCHMARK registration runs during static
    // initialisation, whichever file it is in.
    static std::vector<benchmark::internal::Benchmark *> all;
    return all;
}

// The display the flags ask for, counting the errors the benchmarks report on the way.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context &context) override { return m_display->ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.error_occurred && r.error_message.rfind(kSkippedHere, 0) != 0)
                ++errors;
        m_display->ReportRuns(runs);
    }
    void Finalize() override { m_display->Finalize(); }
    int errors = 0;

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_display{benchmark::CreateDefaultDisplayReporter()};
};
} // namespace

bool benchSmoke()
{
    // Read once; later changes to the variable are not seen.
    static const bool smoke = qEnvironmentVariableIntValue("VARNOCK_BENCH_SMOKE") != 0;
    return smoke;
}

int benchCount(int full, int least)
{
    // Integer division: benchCount(50000) is 500 in the smoke run, benchCount(50) is max(0, 1) =
    // 1.
    return benchSmoke() ? std::max(full / 100, least) : full;
}

void skipHere(benchmark::State &state, const char *why)
{
    state.SkipWithError((kSkippedHere + std::string(why)).c_str());
}

bool sizeAsBuilt(benchmark::State &state, const char *what, double measured, double built)
{
    // The counter is set before the comparison, so a mismatch still shows the measured figure. The
    // comparison is exact.
    state.counters[what] = measured;
    if (measured == built)
        return true;
    state.SkipWithError(QStringLiteral("%1: measured %2, built for %3").arg(QLatin1String(what)).arg(measured).arg(built).toStdString().c_str());
    return false;
}

benchmark::internal::Benchmark *benchRegistered(benchmark::internal::Benchmark *b)
{
    registered().push_back(b);
    return b;
}

int main(int argc, char **argv)
{
    // Windows are measured without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Run after QApplication has taken its own arguments; Initialize takes the benchmark flags.
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("engine", benchEngineName());
    if (benchSmoke()) {
        benchmark::AddCustomContext("smoke run", "one iteration each on a hundredth of the data; measures nothing");
        // Applied after every registration, so these settings override each benchmark's own.
        for (benchmark::internal::Benchmark *b : registered())
            b->Iterations(1)->Repetitions(1);
    }
    // As the program starts: the main window's host and its windows known (a report's Viewer
    // opens inside the main window once one is up).
    registerAllWindows();
    // A benchmark keeps its files in folders of its own, which go with it: nothing it (or a
    // process it started) made may be left in the working folder.
    const auto entries = [] {
        // Hidden and system entries are listed too; entries that disappear are not checked.
        return QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    const QStringList before = entries();
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int status = 0;
    if (reporter.errors > 0) {
        fprintf(stderr, "%d benchmark(s) reported an error\n", reporter.errors);
        status = 1;
    }
    for (const QString &left : entries())
        if (!before.contains(left)) {
            fprintf(stderr, "left in the working folder: %s\n", qPrintable(left));
            status = 1;
        }
    return status;
}

void FirstPageOutput::preview(std::unique_ptr<report::ReportDocument> doc)
{
    const report::PageModel &model = doc->pages();
    pages = model.pageCount();
    rows = doc->data().rowCount();
    if (pages == 0)
        return;
    // Points to pixels at 96 dpi: an A4 page of 595 x 842 points becomes a 793 x 1123 image after
    // toSize rounds.
    const double scale = 96.0 / 72.0;
    QImage image((model.pageSize * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    report::paintPage(model, model.pages.front(), painter, scale);
}

void FirstPageOutput::printNow(std::unique_ptr<report::ReportDocument> doc, int, const QString &)
{
    // Only the counts are kept; copies and printer are unused.
    pages = doc->pages().pageCount();
    rows = doc->data().rowCount();
}

QList<int> benchSizes(const char *environmentVariable, const QList<int> &defaults)
{
    const QByteArray value = qgetenv(environmentVariable);
    // Unset or empty: the defaults, each passed through benchCount.
    if (value.isEmpty()) {
        QList<int> sizes;
        for (const int n : defaults)
            sizes << benchCount(n);
        return sizes;
    }
    QList<int> sizes;
    // Parts that are not positive numbers are dropped: "100000, x,-5,400000" gives 100000 and
    // 400000.
    for (const QByteArray &part : value.split(','))
        if (const int n = part.trimmed().toInt(); n > 0)
            sizes << n;
    // If no part survives, the defaults are returned unscaled, in the smoke run too.
    return sizes.isEmpty() ? defaults : sizes;
}
