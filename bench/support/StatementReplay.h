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
#include <string>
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

// The floor of a save on the file engine: the statements a save ran, replayed through SQLite's
// C interface on the program's own connection (its settings, page cache and schema), each
// statement bound and stepped as the program does it: those the program keeps prepared between
// saves prepared once, the others prepared where the program prepares them, every run. The
// save is taken from a run of it after one that prepared what the program keeps; both are
// undone. restore() gives the database back as it was before the save (every row changed,
// added or removed, the autonumbers and the write-ahead log checkpointed), so that each replay
// and each run of the program writes a new document where none of that number is yet.
class SaveReplay {
public:
    explicit SaveReplay(const std::function<void()> &save);
    ~SaveReplay();
    SaveReplay(const SaveReplay &) = delete;
    SaveReplay &operator=(const SaveReplay &) = delete;

    void run();
    void restore();
    int statements() const { return int(m_statements.size()); }
    // Statements the program prepared within the save (the others it kept from an earlier one).
    int preparedInSave() const;
    // True when a replay changed the database exactly as the save did.
    bool sameChanges() const { return m_sameChanges; }

    struct Value {
        std::string name; // as the text names it ("?" unnamed)
        int index = 0;
        int type = 5; // SQLITE_NULL
        long long integer = 0;
        double real = 0;
        std::string bytes; // text, or a blob's bytes
    };
    struct Statement {
        std::string sql;
        std::vector<Value> values;
        int slot = 0;              // the prepared statement it runs on
        bool preparedHere = false; // prepared at this point of the save, as the program prepared it
    };

private:
    // Runs the save with its changes recorded (and its statements, when given) and keeps their
    // undoing in m_undo.
    void record(const std::function<void()> &save, std::vector<Statement> *statements);
    sqlite3 *m_db = nullptr; // the program's
    std::vector<Statement> m_statements;
    std::vector<struct sqlite3_stmt *> m_slots;
    std::vector<bool> m_keptBetweenSaves; // by slot
    std::string m_undo; // the inverse of the save's changeset
    std::vector<std::pair<std::string, long long>> m_sequences;
    std::vector<std::pair<std::string, long long>> m_lastRowids; // tables without a primary key
    bool m_sameChanges = false;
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

// As measureBesideFloor, for a save: after the floor's replay and after the operation, the
// database is restored (outside the timing), so that each writes its document anew.
template <class F> void measureSaveBesideFloor(benchmark::State &state, F operation, SaveReplay &floor, double target)
{
    double operationCpu = 0, floorCpu = 0, operationWall = 0, floorWall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double start = threadCpuSeconds(), startWall = wallSeconds();
        floor.run();
        floorCpu += threadCpuSeconds() - start;
        floorWall += wallSeconds() - startWall;
        floor.restore();
        start = threadCpuSeconds();
        startWall = wallSeconds();
        state.ResumeTiming();
        operation();
        state.PauseTiming();
        operationCpu += threadCpuSeconds() - start;
        operationWall += wallSeconds() - startWall;
        floor.restore();
        state.ResumeTiming();
    }
    state.counters["floor_ms"] = floorCpu * 1000.0 / double(state.iterations());
    state.counters["x_floor"] = operationCpu / floorCpu;
    state.counters["x_floor_wall"] = operationWall / floorWall;
    state.counters["target"] = target;
    state.counters["statements"] = floor.statements();
    state.counters["prepared_in_save"] = floor.preparedInSave();
    state.counters["floor_changes_as_save"] = floor.sameChanges() ? 1 : 0;
}

// Five runs or more, with their smallest and largest figures beside mean and median.
inline void reportedAgainstFloor(benchmark::internal::Benchmark *b)
{
    b->Repetitions(5)
        ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });
}
