// The shipment save and the order fill of Shipment Entry on 20,000 items at 5 locations,
// 2,000 customers and 100,000 orders of 3 lines with shipments, invoices and payments.
#include "BenchSupport.h"
#include "db/Database.h"
#include "shell/core/MainMod.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"

#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
constexpr int kItems = 20000;
constexpr int kCustomers = 2000;
constexpr int kOrders = 100000;
constexpr int kBigOrder = kOrders + 1; // 1,000 lines
const char *kLocations[] = {"L1", "L2", "L3", "L4", "L5"};

QString customer(int n)
{
    return QStringLiteral("Customer %1").arg(n);
}

void buildData()
{
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 10, 2)"));
    for (const char *l : kLocations)
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {QString::fromLatin1(l)});
    for (int c = 1; c <= kCustomers; ++c)
        db::execCached(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES (?, 0)"), {customer(c)});
    for (int i = 1; i <= kItems; ++i) {
        db::execCached(QStringLiteral("INSERT INTO Item (ID, Name) VALUES (?, ?)"), {i, QStringLiteral("Item %1").arg(i)});
        for (const char *l : kLocations)
            db::execCached(
                QStringLiteral(
                    "INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (?, ?, 1000, 500, 0)"),
                {i, QString::fromLatin1(l)});
    }
    for (int o = 1; o <= kOrders + 1; ++o) {
        const QString cust = customer(1 + o % kCustomers);
        db::execCached(
            QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, Location, Terms, Total, Freight) "
                           "VALUES (?, 'Open', ?, ?, '2026-01-01', 'L1', 'Net 30', 600, 10)"),
            {o, cust, QStringLiteral("PO-%1").arg(o)});
        const int lines = o == kBigOrder ? 1000 : 3;
        for (int line = 1; line <= lines; ++line)
            db::execCached(
                QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, "
                               "CostEach, CubesEach, WeightEach) VALUES (?, ?, ?, ?, 1000000, 0, 10, 4, 1.5, 2.5)"),
                {o, line, 1 + (o * 3 + line) % kItems, QStringLiteral("Item %1").arg(1 + (o * 3 + line) % kItems)});
        if (o % 5 == 0 || o == kBigOrder)
            continue;
        db::execCached(
            QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer, Freight, Miscellaneous) VALUES (?, ?, ?, 5, 0)"),
            {o, o, cust});
        for (int line = 1; line <= 3; ++line)
            db::execCached(
                QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, Qty) VALUES (?, ?, ?, ?, 1)"),
                {o, o, line, line});
        db::execCached(QStringLiteral("INSERT INTO Invoice (ID, Shipment, OrderID, Customer, Total) VALUES (?, ?, ?, ?, 35)"),
            {o, o, o, cust});
        if (o % 5 >= 3)
            db::execCached(
                QStringLiteral("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES (?, ?, 35, 0)"), {o, cust});
    }
    tx.commit();
}

BenchDatabase &database()
{
    static std::unique_ptr<BenchDatabase> d;
    if (!d) {
        d = std::make_unique<BenchDatabase>();
        AppState::CurrentUser.Username = QStringLiteral("bench");
        buildData();
    }
    return *d;
}

// A new shipment of every line of the order, one unit each, as the window hands it over.
ShipmentSave::Draft draftFor(qint32 order)
{
    const auto header = Shipments::order(order);
    ShipmentSave::Draft d;
    d.orderId = order;
    d.customer = header->customer;
    d.shipDate = QDate(2026, 3, 10);
    d.location = QStringLiteral("L2");
    d.freight = header->freight;
    d.terms = header->terms;
    std::vector<Shipments::LineAmounts> amounts;
    for (const Shipments::Line &l : Shipments::orderLines(order)) {
        d.lines.push_back({l.lineNumber, l.item, l.itemName, 1, 0, l.costEach});
        amounts.push_back({1, l.priceEach, l.costEach, l.cubesEach, l.weightEach});
    }
    d.totals = Shipments::totals(amounts, d.freight, d.misc, 0, 0);
    return d;
}

// One statement as the save ran it: its text and the values bound to it.
struct Value {
    std::string name; // the parameter as the text names it ("?" for an unnamed one)
    int index = 0;    // its number in the prepared statement
    int type = SQLITE_NULL;
    long long integer = 0;
    double real = 0;
    std::string text; // text, or the bytes of a blob
};
struct Run {
    std::string sql;
    std::vector<Value> values;
};

// The values of `expanded` (the statement with its values written in, as SQLite gives it) at
// the parameters of `sql`.
std::vector<Value> boundValues(const std::string &sql, const std::string &expanded)
{
    std::vector<Value> out;
    size_t j = 0;
    auto quoted = [&](size_t &k, const std::string &s) {
        std::string t;
        for (++k; k < s.size(); ++k) {
            if (s[k] == '\'') {
                if (k + 1 < s.size() && s[k + 1] == '\'') {
                    t += '\'';
                    ++k;
                    continue;
                }
                ++k;
                break;
            }
            t += s[k];
        }
        return t;
    };
    for (size_t i = 0; i < sql.size();) {
        if (sql[i] == '\'') {
            quoted(i, sql);
            quoted(j, expanded);
            continue;
        }
        const bool parameter = sql[i] == '?' || sql[i] == ':' || sql[i] == '@' || sql[i] == '$';
        if (!parameter) {
            if (j >= expanded.size() || expanded[j] != sql[i])
                throw std::runtime_error("the statement does not match its expansion: " + sql);
            ++i, ++j;
            continue;
        }
        Value v;
        const size_t nameStart = i;
        for (++i; i < sql.size() && (std::isalnum((unsigned char)sql[i]) || sql[i] == '_'); ++i) {
        }
        v.name = sql.substr(nameStart, i - nameStart);
        if (expanded.compare(j, 4, "NULL") == 0) {
            j += 4;
        } else if (expanded[j] == '\'') {
            v.type = SQLITE_TEXT;
            v.text = quoted(j, expanded);
        } else if ((expanded[j] == 'x' || expanded[j] == 'X') && j + 1 < expanded.size() && expanded[j + 1] == '\'') {
            ++j;
            const std::string hex = quoted(j, expanded);
            v.type = SQLITE_BLOB;
            for (size_t h = 0; h + 1 < hex.size(); h += 2)
                v.text += char(std::stoi(hex.substr(h, 2), nullptr, 16));
        } else {
            const size_t start = j;
            while (j < expanded.size() && std::string("+-0123456789.eE").find(expanded[j]) != std::string::npos)
                ++j;
            const std::string number = expanded.substr(start, j - start);
            if (number.find_first_of(".eE") == std::string::npos) {
                v.type = SQLITE_INTEGER;
                v.integer = std::stoll(number);
            } else {
                v.type = SQLITE_FLOAT;
                v.real = std::stod(number);
            }
        }
        out.push_back(std::move(v));
    }
    return out;
}

int traceStatement(unsigned, void *context, void *p, void *)
{
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    const char *sql = sqlite3_sql(stmt);
    if (!sql || std::string(sql).rfind("--", 0) == 0)
        return 0;
    char *expanded = sqlite3_expanded_sql(stmt);
    static_cast<std::vector<Run> *>(context)->push_back({sql, boundValues(sql, expanded ? expanded : sql)});
    sqlite3_free(expanded);
    return 0;
}

sqlite3 *appConnection()
{
    const QVariant v = db::connection().driver()->handle();
    return *static_cast<sqlite3 *const *>(v.data());
}

// The statements one save of the draft runs, caught as the connection runs them. The save runs
// inside a transaction of ours that is rolled back, so the database stays as it was.
std::vector<Run> statementsOf(const ShipmentSave::Draft &d)
{
    std::vector<Run> runs;
    db::Transaction outer;
    sqlite3_trace_v2(appConnection(), SQLITE_TRACE_STMT, traceStatement, &runs);
    ShipmentSave::save(d);
    sqlite3_trace_v2(appConnection(), 0, nullptr, nullptr);
    return runs;
}

// The statements replayed on a connection of their own: each text prepared once, every run
// bound and stepped to its end, every column of every row read, in one write transaction.
class Replay {
public:
    Replay(const QString &file, std::vector<Run> runs) : m_runs(std::move(runs))
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_busy_timeout(m_db, 10000);
        // As the program's own connection runs.
        sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        for (const Run &r : m_runs) {
            if (m_prepared.count(r.sql))
                continue;
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(m_db, r.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(m_db));
            m_prepared[r.sql] = stmt;
        }
        for (Run &r : m_runs) {
            int unnamed = 0;
            for (Value &v : r.values)
                v.index = v.name == "?" ? ++unnamed : sqlite3_bind_parameter_index(m_prepared[r.sql], v.name.c_str());
        }
    }
    ~Replay()
    {
        for (auto &[sql, stmt] : m_prepared)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }
    Replay(const Replay &) = delete;
    Replay &operator=(const Replay &) = delete;

    size_t statements() const { return m_runs.size(); }
    void exec(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    void run()
    {
        exec("BEGIN IMMEDIATE");
        long long sink = 0;
        for (const Run &r : m_runs) {
            sqlite3_stmt *stmt = m_prepared[r.sql];
            sqlite3_reset(stmt);
            for (const Value &v : r.values) {
                switch (v.type) {
                case SQLITE_INTEGER: sqlite3_bind_int64(stmt, v.index, v.integer); break;
                case SQLITE_FLOAT: sqlite3_bind_double(stmt, v.index, v.real); break;
                case SQLITE_TEXT: sqlite3_bind_text(stmt, v.index, v.text.data(), int(v.text.size()), SQLITE_STATIC); break;
                case SQLITE_BLOB: sqlite3_bind_blob(stmt, v.index, v.text.data(), int(v.text.size()), SQLITE_STATIC); break;
                default: sqlite3_bind_null(stmt, v.index); break;
                }
            }
            const int columns = sqlite3_column_count(stmt);
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER: sink += sqlite3_column_int64(stmt, c); break;
                    case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(stmt, c); break;
                    case SQLITE_TEXT: sink += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0); break;
                    default: break;
                    }
                }
            }
            if (rc != SQLITE_DONE)
                throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + ": " + r.sql);
        }
        exec("COMMIT");
        benchmark::DoNotOptimize(sink);
    }

private:
    std::vector<Run> m_runs;
    sqlite3 *m_db = nullptr;
    std::map<std::string, sqlite3_stmt *> m_prepared;
};
} // namespace

static void BM_SaveThreeLineShipment(benchmark::State &state)
{
    database();
    qint32 order = 7;
    for (auto _ : state) {
        state.PauseTiming();
        const ShipmentSave::Draft d = draftFor(order);
        order = order % kOrders + 13;
        state.ResumeTiming();
        ShipmentSave::save(d);
    }
}
BENCHMARK(BM_SaveThreeLineShipment)->Unit(benchmark::kMillisecond)->Iterations(200);

static void BM_SaveThousandLineShipment(benchmark::State &state)
{
    database();
    const ShipmentSave::Draft d = draftFor(kBigOrder);
    for (auto _ : state)
        ShipmentSave::save(d);
}
BENCHMARK(BM_SaveThousandLineShipment)->Unit(benchmark::kMillisecond)->Iterations(20);

// The floor of the save above: the same statements replayed through SQLite's C interface.
// The save may take at most twice as long.
static void BM_ReplayThousandLineShipment(benchmark::State &state)
{
    BenchDatabase &database = ::database();
    const ShipmentSave::Draft d = draftFor(kBigOrder);
    const std::vector<Run> runs = statementsOf(d);
    // Every statement that names the new shipment names the number it got when caught.
    const long long shipment = db::scalar(QStringLiteral("SELECT seq + 1 FROM sqlite_sequence WHERE name = 'Shipment'"))
                                   .toLongLong();
    Replay replay(database.filePath(), runs);
    long long moved = 0;
    for (auto _ : state) {
        replay.run();
        // The lines just written stay with the order, as each save's do (the status rule reads
        // them all), but under a number of their own, so the next run writes where a new
        // shipment's lines go.
        state.PauseTiming();
        const std::string move = "UPDATE ShipmentItems SET ShipmentID = " + std::to_string(--moved)
                                 + " WHERE ShipmentID = " + std::to_string(shipment);
        replay.exec(move.c_str());
        state.ResumeTiming();
    }
    state.counters["statements"] = double(replay.statements());
}
BENCHMARK(BM_ReplayThousandLineShipment)->Unit(benchmark::kMillisecond)->Iterations(20);

// What FillOrder reads: the order, the amounts already billed and the lines.
static void BM_FillOrderThousandLines(benchmark::State &state)
{
    database();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Shipments::order(kBigOrder));
        benchmark::DoNotOptimize(Shipments::billed(kBigOrder));
        benchmark::DoNotOptimize(Shipments::orderLines(kBigOrder));
    }
}
BENCHMARK(BM_FillOrderThousandLines)->Unit(benchmark::kMillisecond)->Iterations(50);

// ---- On the server: the round trips of a 1,000-line shipment's save and its wall time against its
// batched floor, over the Unix socket (tcp:0) and TCP on 127.0.0.1 (tcp:1). A database of its own:
// the items and their stock as above and the one 1,000-line order (the stored orders the
// benchmarks above write a row a statement would take the server many minutes).
#include "ServerSave.h"

namespace {
void buildServerData(BenchDatabase &database)
{
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 10, 2)"));
    db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES (?, 0)"), {customer(1)});
    {
        BulkInsert locations("INSERT INTO Location (Name) VALUES", "(?)");
        BulkInsert items("INSERT INTO Item (ID, Name) VALUES", "(?, ?)");
        BulkInsert stock("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES", "(?, ?, 1000, 500, 0)");
        for (const char *l : kLocations)
            locations.add({QString::fromLatin1(l)});
        for (int i = 1; i <= kItems; ++i) {
            items.add({i, QStringLiteral("Item %1").arg(i)});
            for (const char *l : kLocations)
                stock.add({i, QString::fromLatin1(l)});
        }
    }
    db::exec(QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate, Location, Terms, Total, Freight) "
                            "VALUES (?, 'Open', ?, 'PO-1', '2026-01-01', 'L1', 'Net 30', 600, 10)"),
        {kBigOrder, customer(1)});
    {
        BulkInsert lines("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, CostEach, "
                         "CubesEach, WeightEach) VALUES",
            "(?, ?, ?, ?, 1000000, 0, 10, 4, 1.5, 2.5)");
        for (int line = 1; line <= 1000; ++line) {
            const int item = 1 + (kBigOrder * 3 + line) % kItems;
            lines.add({kBigOrder, line, item, QStringLiteral("Item %1").arg(item)});
        }
    }
    tx.commit();
    database.loaded();
}
} // namespace

static void BM_ServerThousandLineShipment(benchmark::State &state)
{
    if (!benchOnServer()) {
        state.SkipWithError("runs on the server (VARNOCK_TEST_ENGINE=postgresql)");
        return;
    }
    ServerTransport transport(state.range(0) != 0);
    if (!transport.ok()) {
        state.SkipWithError("no TCP host: scripts/pg-test-server.sh start --tcp");
        return;
    }
    BenchDatabase database;
    AppState::CurrentUser.Username = QStringLiteral("bench");
    buildServerData(database);
    const ShipmentSave::Draft d = draftFor(kBigOrder);
    qint32 captured = 0;
    int moved = 0;
    measureServerSave(
        state, database.filePath(),
        [&] {
            const qint32 id = ShipmentSave::save(d).shipmentId;
            if (!captured)
                captured = id;
        },
        // The replayed lines go to a shipment number of their own, as in the floor on SQLite.
        [&](BatchedFloor &floor) {
            floor.exec("UPDATE ShipmentItems SET ShipmentID = " + std::to_string(--moved) + " WHERE ShipmentID = "
                       + std::to_string(captured));
            floor.exec("VACUUM ShipmentItems");
        });
}
BENCHMARK(BM_ServerThousandLineShipment)->ArgName("tcp")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
