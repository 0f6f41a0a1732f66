/*
 * Measures a save on the server against a floor: the statements the save sends, logged once and
 * replayed through libpq in one transaction. measureServerSave runs the save once under the
 * statement log, builds a BatchedFloor from that log, then each iteration runs the floor and
 * afterFloor untimed before timing the save and counting its round trips. ServerTransport points
 * the server host at the TCP host for its lifetime, so connections opened meanwhile go over TCP;
 * serverTransportFor makes one from the benchmark's first argument or skips. moveAside is a helper
 * for afterFloor that renumbers rows out of the way.
 */
#include "ServerSave.h"
#include "BenchSupport.h"
#include "db/RoundTrips.h"

#include <libpq-fe.h>

#include <stdexcept>

ServerTransport::ServerTransport(bool tcp)
{
    if (!tcp)
        return;
    // serverConnection reads VARNOCK_TEST_PG_HOST when it is called, so the swap reaches every
    // connection opened while this object lives.
    const QByteArray host = qgetenv("VARNOCK_TEST_PG_TCP_HOST");
    if (host.isEmpty()) {
        m_ok = false;
        return;
    }
    // The old host is kept so the destructor can put it back.
    m_host = qgetenv("VARNOCK_TEST_PG_HOST");
    qputenv("VARNOCK_TEST_PG_HOST", host);
    m_changed = true;
}

ServerTransport::~ServerTransport()
{
    if (m_changed)
        qputenv("VARNOCK_TEST_PG_HOST", m_host);
}

BatchedFloor::BatchedFloor(const QString &schema, std::vector<db::LoggedStatement> log)
{
    m_pg = serverConnection(schema);
    for (const db::LoggedStatement &s : log) {
        Statement st;
        st.text = db::dialect::numberedPlaceholders(db::dialect::serverStatement(s.sql)).toUtf8();
        for (const QVariant &v : s.binds) {
            // A bind with no server text is sent as NULL; values and nulls stay parallel, one
            // entry per bind.
            const std::optional<QByteArray> text = db::dialect::serverText(db::dialect::bindable(v));
            st.values.push_back(text.value_or(QByteArray()));
            st.nulls.push_back(!text);
        }
        m_statements.push_back(std::move(st));
    }
}

BatchedFloor::~BatchedFloor()
{
    PQfinish(m_pg);
}

void BatchedFloor::exec(const std::string &sql)
{
    PGresult *r = PQexec(m_pg, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    // The message is copied before PQclear frees it.
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message + ": " + sql);
}

void BatchedFloor::run()
{
    // Every logged statement runs in one transaction; values holds pointers into m_statements,
    // which run does not change.
    exec("BEGIN");
    std::vector<const char *> values;
    long long sink = 0;
    for (const Statement &s : m_statements) {
        values.clear();
        for (size_t i = 0; i < s.values.size(); ++i)
            values.push_back(s.nulls[i] ? nullptr : s.values[i].constData());
        PGresult *r = PQexecParams(m_pg, s.text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            // Rolled back before throwing so the connection stays usable; the error names the
            // first 200 characters of the statement.
            exec("ROLLBACK");
            throw std::runtime_error(message + ": " + s.text.left(200).toStdString());
        }
        // Every cell of every row read, as the program reads what it asked for.
        for (int row = 0; row < PQntuples(r); ++row)
            for (int c = 0; c < PQnfields(r); ++c)
                sink += PQgetlength(r, row, c);
        PQclear(r);
    }
    exec("COMMIT");
    benchmark::DoNotOptimize(sink);
}

void measureServerSave(benchmark::State &state, const QString &schema, int targetRoundTrips, const std::function<void()> &save,
    const std::function<void(BatchedFloor &)> &afterFloor)
{
    std::vector<db::LoggedStatement> log;
    quint64 trips = db::serverRoundTrips();
    // The first save is logged and its round trips counted alone, as round_trips_first.
    db::setStatementLog(&log);
    save();
    db::setStatementLog(nullptr);
    const quint64 first = db::serverRoundTrips() - trips;
    BatchedFloor floor(schema, std::move(log));
    afterFloor(floor);
    double saveWall = 0, floorWall = 0;
    quint64 saveTrips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double start = wallSeconds();
        // The floor and afterFloor run with the timer paused; only the save is timed.
        floor.run();
        floorWall += wallSeconds() - start;
        afterFloor(floor);
        trips = db::serverRoundTrips();
        start = wallSeconds();
        state.ResumeTiming();
        save();
        state.PauseTiming();
        saveWall += wallSeconds() - start;
        saveTrips += db::serverRoundTrips() - trips;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["round_trips"] = double(saveTrips) / n;
    state.counters["round_trips_first"] = double(first);
    state.counters["target_round_trips"] = targetRoundTrips;
    state.counters["floor_statements"] = double(floor.statements());
    state.counters["wall_ms"] = saveWall * 1000.0 / n;
    state.counters["floor_wall_ms"] = floorWall * 1000.0 / n;
    // Zero when the floor took no measurable time, avoiding a division by zero.
    state.counters["x_floor_wall"] = floorWall > 0 ? saveWall / floorWall : 0;
    // A constant target, reported next to the measured ratio.
    state.counters["target_x_floor_wall"] = 1.2;
}

std::unique_ptr<ServerTransport> serverTransportFor(benchmark::State &state)
{
    if (!benchOnServer()) {
        skipHere(state, "runs on the server (VARNOCK_TEST_ENGINE=postgresql)");
        return nullptr;
    }
    // A nonzero first argument asks for TCP.
    auto transport = std::make_unique<ServerTransport>(state.range(0) != 0);
    if (!transport->ok()) {
        skipHere(state, "no TCP host: scripts/pg-test-server.sh start --tcp");
        return nullptr;
    }
    return transport;
}

void moveAside(BatchedFloor &floor, const std::vector<std::string> &tables, const std::string &column, qint32 number, int &moved)
{
    // moved is decremented first: with moved 0 and number 7, each table gets "UPDATE t SET col =
    // -1 WHERE col = 7".
    const std::string to = std::to_string(--moved), from = std::to_string(number);
    std::string vacuum;
    for (const std::string &t : tables) {
        floor.exec("UPDATE " + t + " SET " + column + " = " + to + " WHERE " + column + " = " + from);
        vacuum += (vacuum.empty() ? "VACUUM " : ", ") + t;
    }
    // One VACUUM lists every table, e.g. "VACUUM a, b"; it goes through PQexec outside the floor's
    // transaction, since VACUUM cannot run inside a transaction block.
    floor.exec(vacuum);
}
