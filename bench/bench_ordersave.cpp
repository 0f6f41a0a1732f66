// The order save over 100,000 stored orders of 3 lines, 20,000 items and 5 locations: a new
// 1,000-line order with its commitment, a stored one re-saved with changes, the reading of a
// stored order, and a 1,000-line direct sale. The new order and the re-save have baselines:
// the statements the save ran, replayed straight through SQLite (within 1.3 times of them).
#include "BenchSupport.h"
#include "db/Database.h"
#include "orders/core/OrderSave.h"
#include "orders/core/SalesOrders.h"
#include "orders/frmOrderEntry.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <stdexcept>

namespace {
constexpr int kOrders = 100000;
constexpr int kItems = 20000;
const QStringList kLocations{"Main", "East", "West", "North", "South"};

void buildData()
{
    db::Transaction tx;
    for (int i = 1; i <= kItems; ++i) {
        db::execCached(QStringLiteral("INSERT INTO Item (ID, Name, WarehousePrice) VALUES (?, ?, 10)"),
            {i, QStringLiteral("Item %1").arg(i)});
        for (const QString &l : kLocations)
            db::execCached(
                QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES (?, ?, 100, 0)"), {i, l});
    }
    for (int o = 1; o <= kOrders; ++o) {
        db::execCached(QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderDate, Location, SalesType, Total) "
                                      "VALUES (?, 'Open', 'Acme', '2026-01-01', ?, 'Regular', 60)"),
            {o, kLocations.at(o % 5)});
        for (int line = 1; line <= 3; ++line)
            db::execCached(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Item, Quantity, Shipped, "
                                          "PriceEach) VALUES (?, ?, ?, ?, 2, 0, 10)"),
                {o, line, QStringLiteral("Item %1").arg((o * 3 + line) % kItems + 1), (o * 3 + line) % kItems + 1});
    }
    tx.commit();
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
// SQLite's C interface on a connection of its own: each distinct statement prepared once, every
// row stepped and every column read, all inside BEGIN IMMEDIATE ... COMMIT as the save runs.
class Replay {
public:
    Replay(const QString &file, std::vector<db::LoggedStatement> log) : m_log(std::move(log))
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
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
    }
    Replay(const Replay &) = delete;
    Replay &operator=(const Replay &) = delete;

    void run()
    {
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
    std::vector<db::LoggedStatement> m_log;
    std::map<QByteArray, sqlite3_stmt *> m_statements;
};

// The statements one save runs.
std::vector<db::LoggedStatement> statementsOf(const OrderSave::Draft &d)
{
    std::vector<db::LoggedStatement> log;
    db::setStatementLog(&log);
    OrderSave::save(d);
    db::setStatementLog(nullptr);
    return log;
}
} // namespace

static void BM_NewOrder1000(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    const OrderSave::Draft d = draftOf(1000);
    for (auto _ : state)
        OrderSave::save(d);
}
BENCHMARK(BM_NewOrder1000)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_NewOrder1000_Baseline(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    Replay replay(database.filePath(), statementsOf(draftOf(1000)));
    for (auto _ : state)
        replay.run();
}
BENCHMARK(BM_NewOrder1000_Baseline)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_StoredOrderResaved(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    const qint32 id = OrderSave::save(draftOf(1000)).orderId;
    for (auto _ : state) {
        state.PauseTiming();
        const OrderSave::Draft d = changedDraft(id);
        state.ResumeTiming();
        OrderSave::save(d);
    }
}
BENCHMARK(BM_StoredOrderResaved)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_StoredOrderResaved_Baseline(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    const qint32 id = OrderSave::save(draftOf(1000)).orderId;
    Replay replay(database.filePath(), statementsOf(changedDraft(id)));
    for (auto _ : state)
        replay.run();
}
BENCHMARK(BM_StoredOrderResaved_Baseline)->Unit(benchmark::kMillisecond)->Iterations(10);

// What opening reads of a stored 1,000-line order (header, down payment, lines).
static void BM_ReadStoredOrder(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    const qint32 id = OrderSave::save(draftOf(1000)).orderId;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SalesOrders::find(id));
        benchmark::DoNotOptimize(SalesOrders::firstDownPayment(id));
        benchmark::DoNotOptimize(SalesOrders::lines(id));
    }
}
BENCHMARK(BM_ReadStoredOrder)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_DirectSale1000(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    OrderSave::Draft d = draftOf(1000);
    d.directSale = true;
    d.payment = d.total.toPlainText();
    d.paymentType = QStringLiteral("Cash");
    for (auto _ : state)
        OrderSave::save(d);
}
BENCHMARK(BM_DirectSale1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The window's OpenOrder of a stored 1,000-line order: header, lists, lines, snapshot, totals.
static void BM_OpenOrderInWindow(benchmark::State &state)
{
    BenchDatabase database;
    buildData();
    db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
    db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
    const qint32 id = OrderSave::save(draftOf(1000)).orderId;
    frmOrderEntry w;
    w.loadActions();
    for (auto _ : state) {
        w.OpenOrder(id);
        benchmark::DoNotOptimize(w.lineModel().count());
    }
}
BENCHMARK(BM_OpenOrderInWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
