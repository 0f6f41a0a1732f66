#pragma once
// The floor of an operation on the file engine: the statements the operation ran, captured
// on the program's own connection as SQLite ran them (with their values), and replayed
// straight through SQLite's C interface on a connection of its own opened as the program's
// is (the same open flags, busy timeout and pragmas). Each replay prepares every statement
// and reads every column of every row as the type SQLite holds it (texts and blobs as bytes),
// in the order the program ran them, so the floor does the engine's part of the operation
// and nothing more.

#include "BenchSupport.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

struct sqlite3;

class StatementReplay {
public:
    // Runs the operation once with the capture on and keeps what it ran. SQLite only.
    explicit StatementReplay(const QString &databaseFile, const std::function<void()> &operation);
    ~StatementReplay();
    StatementReplay(const StatementReplay &) = delete;
    StatementReplay &operator=(const StatementReplay &) = delete;

    // Runs the captured statements once; gives the rows they returned.
    long long run();
    int statements() const { return int(m_sql.size()); }

private:
    sqlite3 *m_db = nullptr;
    std::vector<QByteArray> m_sql; // as run, their values written in
};

// Runs the floor and then the operation, one after the other each iteration, and reports
// their CPU times on this thread: "floor_ms" a run of the floor, "x_floor" the operation's
// time over the floor's, beside "target", the most x_floor may be.
template <class F> void measureBesideFloor(benchmark::State &state, F operation, StatementReplay &floor, double target)
{
    double operationCpu = 0, floorCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double start = threadCpuSeconds();
        floor.run();
        floorCpu += threadCpuSeconds() - start;
        start = threadCpuSeconds();
        state.ResumeTiming();
        operation();
        state.PauseTiming();
        operationCpu += threadCpuSeconds() - start;
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floorCpu * 1000.0 / double(state.iterations());
    state.counters["x_floor"] = operationCpu / floorCpu;
    state.counters["target"] = target;
}

// Five runs or more, with their smallest and largest figures beside mean and median.
inline void reportedAgainstFloor(benchmark::internal::Benchmark *b)
{
    b->Repetitions(5)
        ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });
}
