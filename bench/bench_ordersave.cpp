// The order save over 100,000 stored orders of 3 lines, 20,000 items and 5 locations: a new
// 1,000-line order with its commitment, a stored one re-saved with changes, the reading of a
// stored order, and a 1,000-line direct sale. On SQLite the new order and the re-save run
// beside their floors (the statements the save ran, replayed through SQLite's C interface on
// the program's connection, the database restored after each; within 1.3 times of them); on a
// server beside them their statements replayed through libpq (the _Baseline benchmarks).
#include "BenchSupport.h"
#include "StatementReplay.h"
#include "db/Database.h"
#include "orders/core/OrderSave.h"
#include "orders/core/SalesOrders.h"
#include "orders/frmOrderEntry.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <stdexcept>

namespace {
const int kOrders = benchCount(100000);
const int kItems = benchCount(20000);
const QStringList kLocations{"Main", "East", "West", "North", "South"};

void buildData(BenchDatabase &database)
{
    db::Transaction tx;
    // The customer and locations the orders are stored under: a save refuses a name nobody has.
    db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
    for (const QString &l : kLocations)
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {l});
    BulkInsert items("INSERT INTO Item (ID, Name, WarehousePrice) VALUES", "(?, ?, 10)");
    BulkInsert stock("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES", "(?, ?, 100, 0)");
    for (int i = 1; i <= kItems; ++i) {
        items.add({i, QStringLiteral("Item %1").arg(i)});
        for (const QString &l : kLocations)
            stock.add({i, l});
    }
    BulkInsert orders("INSERT INTO Orders (ID, Status, Customer, OrderDate, Location, SalesType, Total) VALUES",
        "(?, 'Open', 'Acme', '2026-01-01', ?, 'Regular', 60)");
    BulkInsert lines("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Item, Quantity, Shipped, PriceEach) VALUES",
        "(?, ?, ?, ?, 2, 0, 10)");
    for (int o = 1; o <= kOrders; ++o) {
        orders.add({o, kLocations.at(o % 5)});
        for (int line = 1; line <= 3; ++line)
            lines.add({o, line, QStringLiteral("Item %1").arg((o * 3 + line) % kItems + 1), (o * 3 + line) % kItems + 1});
    }
    for (BulkInsert *b : {&items, &stock, &orders, &lines})
        b->flush();
    tx.commit();
    database.loaded();
}

OrderLine lineOf(int n, int item)
{
    OrderLine l;
    l.number = n;
    l.itemId = item;
    l.item = QStringLiteral("Item %1").arg(item);
    l.quantity = 3;
    l.priceEach = Money::fromDouble(10);
    l.costEach = Money::fromDouble(4);
    l.computeExtensions();
    return l;
}

OrderSave::Draft draftOf(int lines)
{
    OrderSave::Draft d;
    d.customer = QStringLiteral("Acme");
    d.location = QStringLiteral("Main");
    d.orderDate = QDate(2026, 12, 1);
    d.freight = Money();
    for (int n = 1; n <= lines; ++n) {
        d.lines.push_back(lineOf(n, (n * 17) % kItems + 1));
        d.subTotal += d.lines.back().priceExt;
    }
    d.total = d.subTotal;
    return d;
}

OrderSave::Draft storedDraft(qint32 id)
{
    const auto h = SalesOrders::find(id);
    OrderSave::Draft d;
    d.id = id;
    d.statusShown = h->status;
    d.customer = h->customer;
    d.location = d.storedLocation = h->location;
    d.orderDate = h->orderDate;
    d.freight = h->freight;
    d.openedEditNumber = h->editNumber;
    d.lines = d.snapshot = SalesOrders::lines(id);
    return d;
}

// A stored 1,000-line order as a user changes it: 100 quantities, 10 lines removed, 10 added.
OrderSave::Draft changedDraft(qint32 id)
{
    OrderSave::Draft d = storedDraft(id);
    for (int i = 0; i < 100; ++i) {
        d.lines[size_t(i * 9)].quantity += 1;
        d.lines[size_t(i * 9)].computeExtensions();
    }
    for (int i = 0; i < 10; ++i) {
        const size_t at = size_t(500 + i);
        d.removed.push_back(d.lines[at]);
    }
    d.lines.erase(d.lines.begin() + 500, d.lines.begin() + 510);
    d.snapshot.erase(d.snapshot.begin() + 500, d.snapshot.begin() + 510);
    for (size_t i = 500; i < d.lines.size(); ++i)
        d.lines[i].number = qint32(i + 1);
    for (int i = 0; i < 10; ++i)
        d.lines.push_back(lineOf(int(d.lines.size()) + 1, 5000 + i));
    return d;
}

// The statements of one save, as db::setStatementLog took them, run again straight through
// the engine's C interface on a connection of its own: each distinct statement prepared once,
// every row read, all inside one transaction begun as the save begins it. SQLite's, or libpq
// on a server with the statements as the program sends them there.
class Replay {
public:
    Replay(const QString &database, std::vector<db::LoggedStatement> log) : m_log(std::move(log))
    {
        if (benchOnServer()) {
            m_pg = serverConnection(database);
            for (const db::LoggedStatement &s : m_log) {
                const QByteArray sql = s.sql.toUtf8();
                if (m_names.count(sql))
                    continue;
                const std::string name = "s" + std::to_string(m_names.size());
                const QByteArray text = db::dialect::numberedPlaceholders(db::dialect::serverStatement(s.sql)).toUtf8();
                PGresult *r = PQprepare(m_pg, name.c_str(), text.constData(), 0, nullptr);
                const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
                if (!ok)
                    throw std::runtime_error(PQerrorMessage(m_pg));
                m_names.emplace(sql, name);
            }
            return;
        }
        if (sqlite3_open_v2(database.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_busy_timeout(m_db, 10000);
        for (const db::LoggedStatement &s : m_log) {
            const QByteArray sql = s.sql.toUtf8();
            if (m_statements.count(sql))
                continue;
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_db));
            m_statements.emplace(sql, stmt);
        }
    }
    ~Replay()
    {
        for (auto &[sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
        if (m_pg)
            PQfinish(m_pg);
    }
    Replay(const Replay &) = delete;
    Replay &operator=(const Replay &) = delete;
    size_t statements() const { return m_log.size(); }

    void run()
    {
        if (m_pg) {
            runOnServer();
            return;
        }
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const db::LoggedStatement &s : m_log) {
            sqlite3_stmt *stmt = m_statements.at(s.sql.toUtf8());
            sqlite3_reset(stmt);
            for (int i = 0; i < s.binds.size(); ++i)
                bind(stmt, i + 1, s.binds.at(i));
            const int columns = sqlite3_column_count(stmt);
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                for (int c = 0; c < columns; ++c)
                    read(stmt, c);
            if (rc != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    // Values go as text, as the program's driver sends them.
    void runOnServer()
    {
        PQclear(PQexec(m_pg, "BEGIN"));
        std::vector<QByteArray> texts;
        std::vector<const char *> values;
        for (const db::LoggedStatement &s : m_log) {
            texts.clear();
            values.clear();
            for (const QVariant &raw : s.binds) {
                const QVariant v = db::dialect::bindable(raw);
                if (v.isNull()) {
                    texts.emplace_back();
                    continue;
                }
                texts.push_back(
                    v.typeId() == QMetaType::Double ? QByteArray::number(v.toDouble(), 'g', 17) : v.toString().toUtf8());
            }
            for (size_t i = 0; i < texts.size(); ++i)
                values.push_back(db::dialect::bindable(s.binds.at(qsizetype(i))).isNull() ? nullptr : texts[i].constData());
            PGresult *r = PQexecPrepared(
                m_pg, m_names.at(s.sql.toUtf8()).c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
            const ExecStatusType status = PQresultStatus(r);
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                const std::string message = PQresultErrorMessage(r);
                PQclear(r);
                PQclear(PQexec(m_pg, "ROLLBACK"));
                throw std::runtime_error(message);
            }
            long long sink = 0;
            for (int row = 0; row < PQntuples(r); ++row)
                for (int c = 0; c < PQnfields(r); ++c)
                    sink += PQgetlength(r, row, c);
            benchmark::DoNotOptimize(sink);
            PQclear(r);
        }
        PQclear(PQexec(m_pg, "COMMIT"));
    }

    static void bind(sqlite3_stmt *stmt, int i, const QVariant &v)
    {
        if (v.isNull()) {
            sqlite3_bind_null(stmt, i);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool: sqlite3_bind_int64(stmt, i, v.toLongLong()); break;
        case QMetaType::Double: sqlite3_bind_double(stmt, i, v.toDouble()); break;
        default: {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    static void read(sqlite3_stmt *stmt, int c)
    {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
        case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(stmt, c)); break;
        default: break;
        }
    }

    sqlite3 *m_db = nullptr;
    PGconn *m_pg = nullptr;
    std::vector<db::LoggedStatement> m_log;
    std::map<QByteArray, sqlite3_stmt *> m_statements;
    std::map<QByteArray, std::string> m_names;
};

// Five runs on SQLite, where the floor runs beside the save; one on a server.
void againstFloorOnFile(benchmark::internal::Benchmark *b)
{
    if (!benchOnServer())
        reportedAgainstFloor(b);
}

double linesOf(qint32 order)
{
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItems WHERE OrderID = ?"), {order}).toDouble();
}

// The statements one save runs, and the lines it stored.
std::vector<db::LoggedStatement> statementsOf(const OrderSave::Draft &d, double *lines)
{
    std::vector<db::LoggedStatement> log;
    db::setStatementLog(&log);
    const qint32 id = OrderSave::save(d).orderId;
    db::setStatementLog(nullptr);
    *lines = linesOf(id);
    return log;
}

// A save beside its floor on the file, the database restored after each, then the lines one
// more save stores (undone too).
void savedBesideFloor(benchmark::State &state, const OrderSave::Draft &d, double lines)
{
    SaveReplay floor([&] { OrderSave::save(d); });
    measureSaveBesideFloor(
        state, [&] { OrderSave::save(d); }, floor, 1.3);
    sizeAsBuilt(state, "lines", linesOf(OrderSave::save(d).orderId), lines);
    floor.restore();
}
} // namespace

static void BM_NewOrder1000(benchmark::State &state)
{
    BenchDatabase database;
    buildData(database);
    const OrderSave::Draft d = draftOf(1000);
    if (!benchOnServer()) {
        savedBesideFloor(state, d, 1000);
        return;
    }
    qint32 id = 0;
    for (auto _ : state)
        id = OrderSave::save(d).orderId;
    sizeAsBuilt(state, "lines", linesOf(id), 1000);
}
BENCHMARK(BM_NewOrder1000)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(againstFloorOnFile);

static void BM_NewOrder1000_Baseline(benchmark::State &state)
{
    if (!benchOnServer()) {
        skipHere(state, "on SQLite the floor runs within BM_NewOrder1000");
        return;
    }
    BenchDatabase database;
    buildData(database);
    double lines = 0;
    Replay replay(database.filePath(), statementsOf(draftOf(1000), &lines));
    for (auto _ : state)
        replay.run();
    state.counters["statements"] = double(replay.statements());
    // The statements of a save that stored its 1,000 lines.
    sizeAsBuilt(state, "lines", lines, 1000);
}
BENCHMARK(BM_NewOrder1000_Baseline)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_StoredOrderResaved(benchmark::State &state)
{
    BenchDatabase database;
    buildData(database);
    const qint32 id = OrderSave::save(draftOf(1000)).orderId;
    if (!benchOnServer()) {
        // The database is restored after each save: the same changes each time.
        savedBesideFloor(state, changedDraft(id), 1000);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const OrderSave::Draft d = changedDraft(id);
        state.ResumeTiming();
        OrderSave::save(d);
    }
    // Ten lines removed and ten added.
    sizeAsBuilt(state, "lines", linesOf(id), 1000);
}
BENCHMARK(BM_StoredOrderResaved)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(againstFloorOnFile);

static void BM_StoredOrderResaved_Baseline(benchmark::State &state)
{
    if (!benchOnServer()) {
        skipHere(state, "on SQLite the floor runs within BM_StoredOrderResaved");
        return;
    }
    BenchDatabase database;
    buildData(database);
    const qint32 id = OrderSave::save(draftOf(1000)).orderId;
    double lines = 0;
    Replay replay(database.filePath(), statementsOf(changedDraft(id), &lines));
    for (auto _ : state)
        replay.run();
    state.counters["statements"] = double(replay.statements());
    sizeAsBuilt(state, "lines", lines, 1000);
}
BENCHMARK(BM_StoredOrderResaved_Baseline)->Unit(benchmark::kMillisecond)->Iterations(10);

// What opening reads of a stored 1,000-line order (header, down payment, lines).
static void BM_ReadStoredOrder(benchmark::State &state)
{
    BenchDatabase database;
    buildData(database);
    const qint32 id = OrderSave::save(draftOf(1000)).orderId;
    size_t lines = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SalesOrders::find(id));
        benchmark::DoNotOptimize(SalesOrders::firstDownPayment(id));
        lines = SalesOrders::lines(id).size();
    }
    sizeAsBuilt(state, "lines", double(lines), 1000);
}
BENCHMARK(BM_ReadStoredOrder)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_DirectSale1000(benchmark::State &state)
{
    BenchDatabase database;
    buildData(database);
    OrderSave::Draft d = draftOf(1000);
    d.directSale = true;
    d.payment = d.total.toPlainText();
    d.paymentType = QStringLiteral("Cash");
    qint32 id = 0;
    for (auto _ : state)
        id = OrderSave::save(d).orderId;
    sizeAsBuilt(state, "lines", linesOf(id), 1000);
    sizeAsBuilt(state, "lines_shipped",
        db::scalar(QStringLiteral("SELECT COUNT(*) FROM ShipmentItems WHERE OrderID = ?"), {id}).toDouble(), 1000);
}
BENCHMARK(BM_DirectSale1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The window's OpenOrder of a stored 1,000-line order: header, lists, lines, snapshot, totals.
static void BM_OpenOrderInWindow(benchmark::State &state)
{
    BenchDatabase database;
    buildData(database);
    const qint32 id = OrderSave::save(draftOf(1000)).orderId;
    frmOrderEntry w;
    w.loadActions();
    for (auto _ : state)
        w.OpenOrder(id);
    sizeAsBuilt(state, "lines", w.lineModel().count(), 1000);
}
BENCHMARK(BM_OpenOrderInWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- On the server: the round trips of a new 1,000-line order's save and its wall time against
// its batched floor, over the Unix socket (tcp:0) and TCP on 127.0.0.1 (tcp:1).
#include "ServerSave.h"

static void BM_ServerNewOrder1000(benchmark::State &state)
{
    const auto transport = serverTransportFor(state);
    if (!transport)
        return;
    BenchDatabase database;
    buildData(database);
    const OrderSave::Draft d = draftOf(1000);
    qint32 captured = 0, last = 0;
    int moved = 0;
    measureServerSave(
        state, database.filePath(), 30,
        [&] {
            last = OrderSave::save(d).orderId;
            if (!captured)
                captured = last;
        },
        // The replayed lines go to an order number of their own, so the next replay writes them
        // as a new order's (its DELETE finds none).
        [&](BatchedFloor &floor) { moveAside(floor, {"OrderItems"}, "OrderID", captured, moved); });
    sizeAsBuilt(state, "lines", linesOf(last), 1000);
}
BENCHMARK(BM_ServerNewOrder1000)->ArgName("tcp")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
