#pragma once
// The saves on the server: the round trips a save makes (db::serverRoundTrips) and its wall time
// against its batched floor, the same statements the save sent (its lines many rows a
// statement) sent straight through libpq on a connection of the benchmark's own, each one
// round trip (PQexecParams), inside one transaction. Over the Unix socket or, with
// VARNOCK_TEST_PG_TCP_HOST (scripts/pg-test-server.sh start --tcp), over TCP.

#include "db/Database.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// While alive, the benchmark's connections (the program's and the floor's) reach the server
// over TCP when `tcp`; ok() is false when no TCP host is set.
class ServerTransport {
public:
    explicit ServerTransport(bool tcp);
    ~ServerTransport();
    bool ok() const { return m_ok; }
    ServerTransport(const ServerTransport &) = delete;
    ServerTransport &operator=(const ServerTransport &) = delete;

private:
    bool m_ok = true;
    bool m_changed = false;
    QByteArray m_host;
};

class BatchedFloor {
public:
    BatchedFloor(const QString &schema, std::vector<db::LoggedStatement> log);
    ~BatchedFloor();
    BatchedFloor(const BatchedFloor &) = delete;
    BatchedFloor &operator=(const BatchedFloor &) = delete;
    void run();
    // A statement of the benchmark's own between runs (not timed).
    void exec(const std::string &sql);
    size_t statements() const { return m_statements.size(); }

private:
    struct Statement {
        QByteArray text;
        std::vector<QByteArray> values;
        std::vector<bool> nulls;
    };
    std::vector<Statement> m_statements;
    struct pg_conn *m_pg = nullptr;
};

// Saves once to take its statements, then each iteration runs the floor, `afterFloor` (not
// timed: it moves the rows the floor wrote out of the way of its next run, so that each run
// writes as new, and vacuums their table, so that the save after it does not meet the old
// rows' versions the move left behind), and the save itself. Reports "round_trips" (of each save, its statements
// prepared: a save after the first on a connection) and "round_trips_first" beside
// "target_round_trips" (the most a save of its kind may make), "floor_statements",
// "floor_wall_ms", "x_floor_wall" beside "target_x_floor_wall" (1.2).
void measureServerSave(benchmark::State &state, const QString &schema, int targetRoundTrips, const std::function<void()> &save,
    const std::function<void(BatchedFloor &)> &afterFloor);

// The transport the benchmark's argument asks for (1: TCP), or none, the benchmark skipped,
// where it cannot run: not on a server, or over TCP with no TCP host.
std::unique_ptr<ServerTransport> serverTransportFor(benchmark::State &state);

// Moves the rows a floor's replay wrote under the document `number` to a number of their own
// (`moved`, counting down from -1), so that its next replay writes them as a new document's, and
// vacuums their tables.
void moveAside(BatchedFloor &floor, const std::vector<std::string> &tables, const std::string &column, qint32 number, int &moved);
