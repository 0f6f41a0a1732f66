#pragma once
// Shared pieces of the benchmarks: a database in a temporary folder, open as the process's
// connection for the lifetime of the guard. Every benchmark links the shared main.
//
// The engine is chosen as the test fixture chooses it: VARNOCK_TEST_ENGINE=postgresql runs on
// the server that VARNOCK_TEST_PG_HOST (and _PORT, _DATABASE, _USER) name, in a schema of its
// own that is dropped at the end (scripts/pg-test-server.sh start prints those variables).

#include "reports/ReportRun.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The smoke run (VARNOCK_BENCH_SMOKE=1; ctest runs each benchmark program so, label "bench"):
// every benchmark one iteration of one repetition on data a hundredth of its size. It measures
// nothing; it shows that each benchmark's body runs to its end. The program then ends with 1
// when a benchmark reported an error (SkipWithError), other than one skipped by skipHere.
bool benchSmoke();
// The number of rows (orders, items, customers ...) a benchmark's data has: `full`, or in the
// smoke run a hundredth of it, at least `least`.
int benchCount(int full, int least = 1);
// Skips a benchmark that does not run here (on this engine, or over TCP without a TCP host):
// reported as an error, but the smoke run does not count it as one.
void skipHere(benchmark::State &state, const char *why);

// What a benchmark measured against what it set out to build (the rows a list read or shows,
// the lines a save stored, the pages a report made): reported as the counter `what`; where the
// two differ the benchmark fails, in the smoke run too, and false is returned. A benchmark that
// measured an empty database, or another than its own, reports no figure as its own.
bool sizeAsBuilt(benchmark::State &state, const char *what, double measured, double built);

// Every benchmark registered with BENCHMARK, so that the smoke run can set each one's iterations
// and repetitions after its own settings.
benchmark::internal::Benchmark *benchRegistered(benchmark::internal::Benchmark *b);
#undef BENCHMARK
#define BENCHMARK(...)                                                                                                  \
    BENCHMARK_PRIVATE_DECLARE(_benchmark_) = benchRegistered(::benchmark::internal::RegisterBenchmarkInternal(         \
        new ::benchmark::internal::FunctionBenchmark(#__VA_ARGS__, &__VA_ARGS__)))

// True when the benchmarks run on the server (VARNOCK_TEST_ENGINE=postgresql).
bool benchOnServer();
// The engine's name, as the output's context shows it.
const char *benchEngineName();

// In a process the benchmark started (a workstation of its own): opens the database the
// benchmark's BenchDatabase::filePath() names, the SQLite file, or on the server the same
// schema (which comes through PGOPTIONS, inherited from the benchmark).
void openBenchDatabase(const QString &filePath);

class BenchDatabase {
public:
    BenchDatabase();
    ~BenchDatabase();
    // Where the database is: the SQLite file, or on the server its schema (RawQuery and the
    // replays take either).
    QString filePath() const;
    // Opens this database again as the process's connection, where another was opened since.
    void reopen();
    // After the data is built: a server gathers its planner statistics in the background some
    // time after a bulk load, so there they are gathered now, before anything is measured (a
    // database in use has them). SQLite's benchmarks have always run without.
    void loaded();
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;

private:
    QTemporaryDir m_dir;
    QString m_schema;
};

// The data of a benchmark written many rows a statement: "INSERT INTO T (a, b, c) VALUES"
// and one row's values, e.g. "(?, ?, 'x')", repeated; full statements are prepared once. On
// a server one statement a row would take the data's building out of minutes.
class BulkInsert {
public:
    BulkInsert(const char *insertInto, const char *rowValues, int rowsPerStatement = 200);
    ~BulkInsert(); // writes the rest
    void add(const QVariantList &values);
    void flush();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

private:
    QString statement(int rows) const;
    QString m_into, m_row;
    QString m_full; // the statement of a full batch
    int m_perStatement;
    int m_pending = 0;
    QVariantList m_values;
};

// A connection to the server's benchmark schema through libpq, of its own (the floors).
struct pg_conn *serverConnection(const QString &schema);

// The baseline of a benchmark: the same statement run straight through the engine's C
// interface on a connection of its own (SQLite's, or libpq on the server, with the statement
// as the program sends it there), prepared once, run inside one transaction, every column of
// every row read. Returns the number of rows.
class RawQuery {
public:
    RawQuery(const QString &databaseFile, const char *sql);
    ~RawQuery();
    RawQuery(const RawQuery &) = delete;
    RawQuery &operator=(const RawQuery &) = delete;
    long long run(const char *bindText = nullptr);

private:
    struct sqlite3 *m_db = nullptr;
    struct sqlite3_stmt *m_stmt = nullptr;
    struct pg_conn *m_pg = nullptr;
};

// A report output that stands in for the Viewer: lays the report out and paints its first
// page at 100 %, as the Viewer does on opening; prints only lay out. Keeps the page count and
// the rows the report was given.
class FirstPageOutput : public ReportOutput {
public:
    void preview(std::unique_ptr<report::ReportDocument> doc) override;
    void printNow(std::unique_ptr<report::ReportDocument> doc, int copies, const QString &printer) override;
    int pages = 0;
    int rows = 0;
};

// The resident size now, the largest since the last reset, in MB, and that reset (Linux).
double residentMb();
double peakResidentMb();
void resetPeakResident();
// The CPU time of the calling thread so far, in seconds.
double threadCpuSeconds();
// Seconds on a steady clock.
double wallSeconds();

// Runs `body` once per iteration and reports, as "peak_MB_above_start", the most the
// resident size rose above its size at the start of an iteration. With a floor, its
// statement runs before each iteration (outside the timing), and the times of both are
// reported: "floor_ms" and "floor_wall_ms" a run (CPU and wall), "x_floor" the body's CPU
// time over the floor's, "x_floor_wall" the same for wall time. On a server the statement's
// work is done in the server's process, which only the wall time holds.
template <class F> void runMeasuringPeak(benchmark::State &state, F body, RawQuery *floor = nullptr)
{
    double peak = 0, bodyCpu = 0, floorCpu = 0, bodyWall = 0, floorWall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (floor) {
            const double start = threadCpuSeconds();
            const double startWall = wallSeconds();
            floor->run();
            floorCpu += threadCpuSeconds() - start;
            floorWall += wallSeconds() - startWall;
        }
        resetPeakResident();
        const double before = peakResidentMb();
        const double start = threadCpuSeconds();
        const double startWall = wallSeconds();
        state.ResumeTiming();
        body();
        state.PauseTiming();
        bodyCpu += threadCpuSeconds() - start;
        bodyWall += wallSeconds() - startWall;
        peak = std::max(peak, peakResidentMb() - before);
        state.ResumeTiming();
    }
    state.counters["peak_MB_above_start"] = peak;
    if (floor && floorCpu > 0) {
        state.counters["floor_ms"] = floorCpu * 1000.0 / double(state.iterations());
        state.counters["x_floor"] = bodyCpu / floorCpu;
    }
    if (floor && floorWall > 0) {
        state.counters["floor_wall_ms"] = floorWall * 1000.0 / double(state.iterations());
        state.counters["x_floor_wall"] = bodyWall / floorWall;
    }
}

// The sizes a benchmark runs at: the environment variable's comma-separated numbers when it
// is set (e.g. VARNOCK_BENCH_ORDERS=100000,400000), else the defaults (each a hundredth in the
// smoke run).
QList<int> benchSizes(const char *environmentVariable, const QList<int> &defaults);
