#pragma once
// Shared pieces of the benchmarks: a database in a temporary folder, open as the process's
// connection for the lifetime of the guard. Every benchmark links the shared main.

#include "reports/ReportRun.h"

#include <QTemporaryDir>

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

// The process's resident memory (Linux), in MB: now, and at its highest since resetPeak()
// (the kernel's high-water mark; when it cannot be reset, since the process started).
namespace ResidentMemory {
void resetPeak();
double nowMB();
double peakMB();
} // namespace ResidentMemory

// The sizes a benchmark runs at: the environment variable's comma-separated numbers when it
// is set (e.g. VARNOCK_BENCH_ORDERS=100000,400000), else the defaults.
QList<int> benchSizes(const char *environmentVariable, const QList<int> &defaults);
