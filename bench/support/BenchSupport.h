#pragma once
// Shared pieces of the benchmarks: a database in a temporary folder, open as the process's
// connection for the lifetime of the guard. Every benchmark links the shared main.

#include "reports/ReportRun.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

class BenchDatabase {
public:
    BenchDatabase();
    ~BenchDatabase();
    QString filePath() const;
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;

private:
    QTemporaryDir m_dir;
};

// The baseline of a benchmark: the same statement run straight through SQLite's C interface
// on a connection of its own (prepared once, stepped inside one transaction), every column of
// every row read as the value type it holds. Returns the number of rows.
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
};

// A report output that stands in for the Viewer: lays the report out and paints its first
// page at 100 %, as the Viewer does on opening; prints only lay out. Keeps the page count.
class FirstPageOutput : public ReportOutput {
public:
    void preview(std::unique_ptr<report::ReportDocument> doc) override;
    void printNow(std::unique_ptr<report::ReportDocument> doc, int copies, const QString &printer) override;
    int pages = 0;
};

// The resident size now, the largest since the last reset, in MB, and that reset (Linux).
double residentMb();
double peakResidentMb();
void resetPeakResident();
// The CPU time of the calling thread so far, in seconds.
double threadCpuSeconds();

// Runs `body` once per iteration and reports, as "peak_MB_above_start", the most the
// resident size rose above its size at the start of an iteration. With a floor, its
// statement runs before each iteration (outside the timing), and the CPU times of both
// are reported: "floor_ms" a run, and "x_floor" the body's over the floor's.
template <class F> void runMeasuringPeak(benchmark::State &state, F body, RawQuery *floor = nullptr)
{
    double peak = 0, bodyCpu = 0, floorCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (floor) {
            const double start = threadCpuSeconds();
            floor->run();
            floorCpu += threadCpuSeconds() - start;
        }
        resetPeakResident();
        const double before = peakResidentMb();
        const double start = threadCpuSeconds();
        state.ResumeTiming();
        body();
        state.PauseTiming();
        bodyCpu += threadCpuSeconds() - start;
        peak = std::max(peak, peakResidentMb() - before);
        state.ResumeTiming();
    }
    state.counters["peak_MB_above_start"] = peak;
    if (floor && floorCpu > 0) {
        state.counters["floor_ms"] = floorCpu * 1000.0 / double(state.iterations());
        state.counters["x_floor"] = bodyCpu / floorCpu;
    }
}

// The sizes a benchmark runs at: the environment variable's comma-separated numbers when it
// is set (e.g. VARNOCK_BENCH_ORDERS=100000,400000), else the defaults.
QList<int> benchSizes(const char *environmentVariable, const QList<int> &defaults);
