// "Rebuild Spoken For Numbers" of database maintenance over orders of 10 lines each (100,000 by
// default: a million lines on 2,000 items at 5 locations, each order's lines on items far
// apart; VARNOCK_BENCH_ORDERS=1000 for a quick look), every figure wrong before each run:
//
//   BM_RebuildSpokenFor         the run against one plain read of every figure it computes (the
//                               lines summed by location and item, the statement the single pass
//                               before it read, through the engine's own interface on a connection
//                               of its own), taking turns: "x_read" is the run's wall time over the
//                               read's (on a server the work is the server's), against "target"
//   BM_RebuildSpokenForBesideSaves  the runs beside four more processes that save new orders on
//                               items across the whole range without pause, with pauses between
//                               the runs as long as the run before: "x_alone" is the longest save
//                               that overlapped a run over the longest that overlapped none
//
//   build/bench/bench_spokenfor
//   VARNOCK_BENCH_ORDERS=1000 build/bench/bench_spokenfor
//
// Each checks what it measured against what it built: the read's rows, every figure equal to
// the lines after the runs (beside the saves too), saves beside the runs and beside none.
//
// The savers are this program run again (started with VARNOCK_BENCH_SAVER set); each saves
// until a file beside its output appears, then writes when each save began and ended.
#include "BenchSupport.h"
#include "db/Database.h"
#include "orders/core/OrderSave.h"
#include "platform/core/Refusal.h"
#include "shell/core/DbMaintenance.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {
constexpr int kLines = 10;
constexpr int kSavers = 4;
constexpr int kSaverLines = 5;
const QStringList kLocations{"Main", "North", "South", "East", "West"};

int itemsFor(int orders)
{
    return std::max(20, orders / 50);
}

// A line's item: an order's lines lie on items far apart, so a batch of items reads lines of
// orders all over the table, as a database that grew day by day holds them.
int itemOf(int order, int line, int items)
{
    return 1 + int((qint64(order) * kLines + line) * 7919 % items);
}

void buildData(int orders)
{
    const int items = itemsFor(orders);
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO Customer (Name, Terms, Inactive) VALUES ('Acme', 'Net 30', 0)"));
    for (const QString &l : kLocations)
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {l});
    {
        BulkInsert item("INSERT INTO Item (ID, Name, WarehousePrice) VALUES", "(?, ?, 10)");
        BulkInsert stock("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES", "(?, ?, 1000000, 0)");
        for (int i = 1; i <= items; ++i) {
            item.add({i, QStringLiteral("Item %1").arg(i)});
            for (const QString &l : kLocations)
                stock.add({i, l});
        }
    }
    {
        BulkInsert order("INSERT INTO Orders (ID, Status, Customer, OrderDate, Location, SalesType, Total) VALUES",
            "(?, 'Open', 'Acme', '2026-11-30', ?, 'Regular', 100)");
        BulkInsert line("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped) VALUES",
            "(?, ?, ?, 'Item', ?, ?)");
        for (int o = 1; o <= orders; ++o) {
            // Each item's lines at every location.
            order.add({o, kLocations.at(o / items % kLocations.size())});
            for (int l = 1; l <= kLines; ++l)
                line.add({o, l, itemOf(o, l, items), 2 + (o + l) % 5, (o + l) % 3});
        }
    }
    tx.commit();
}

// Every figure wrong, as a run finds them where it has most to mend.
void spoil()
{
    db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = -1"));
}

// The statement of the single pass the batches replaced: every figure, summed by the server.
const char *const kPlainRead =
    "SELECT o.Location, oi.Item, SUM(COALESCE(oi.Quantity, 0) - COALESCE(oi.Shipped, 0)) FROM OrderItems oi "
    "INNER JOIN Orders o ON oi.OrderID = o.ID WHERE o.Location IS NOT NULL AND o.Location <> '' AND oi.Item IS NOT NULL "
    "GROUP BY o.Location, oi.Item ORDER BY o.Location, oi.Item";

// What is wrong of the figures against the lines: empty when every stock row (and no other)
// speaks for what its item's lines leave unshipped at its location.
QString wrongFigures(int items)
{
    std::map<std::pair<qint64, QString>, qint64> due;
    for (const QSqlRecord &r : db::rows(QString::fromLatin1(kPlainRead)))
        due[{r.value(1).toLongLong(), r.value(0).toString()}] = qRound64(r.value(2).toDouble());
    qint64 rows = 0, wrong = 0;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Item, Location, SpokenFor FROM ItemLocation ORDER BY Item, Location"))) {
        ++rows;
        const auto it = due.find({r.value(0).toLongLong(), r.value(1).toString()});
        wrong += it == due.end() || it->second != r.value(2).toLongLong() ? 1 : 0;
        if (it != due.end())
            due.erase(it);
    }
    if (rows == qint64(items) * kLocations.size() && wrong == 0 && due.empty())
        return {};
    return QStringLiteral("%1 stock rows (built %2), %3 of them not what their lines leave, %4 figures with no row")
        .arg(rows)
        .arg(qint64(items) * kLocations.size())
        .arg(wrong)
        .arg(due.size());
}

// A new order on items spread over the whole range: every step of the command meets some.
OrderSave::Draft draftOf(int saver, int items)
{
    OrderSave::Draft d;
    d.customer = QStringLiteral("Acme");
    d.location = kLocations.at(saver % kLocations.size());
    d.orderDate = QDate(2026, 12, 1);
    for (int n = 1; n <= kSaverLines; ++n) {
        OrderLine l;
        l.number = n;
        l.itemId = 1 + (saver + n * items / kSaverLines) % items;
        l.item = QStringLiteral("Item %1").arg(l.itemId);
        l.quantity = 1;
        l.priceEach = Money::fromDouble(10);
        l.computeExtensions();
        d.subTotal += l.priceExt;
        d.lines.push_back(l);
    }
    d.total = d.subTotal;
    return d;
}

// One saving process: saves until the stop file is there, then writes a line of "began ended"
// (milliseconds of wallSeconds) a save, and "failure <message>" for one that failed.
void BM_SaverProcess(benchmark::State &state)
{
    const QStringList spec = qEnvironmentVariable("VARNOCK_BENCH_SAVER").split(QLatin1Char('|'));
    const QString where = spec.at(0), out = spec.at(1);
    const int saver = spec.at(2).toInt(), items = spec.at(3).toInt();
    const pid_t parent = pid_t(spec.at(4).toLongLong());
    for (auto _ : state) {
        openBenchDatabase(where);
        const OrderSave::Draft d = draftOf(saver, items);
        QByteArray lines;
        // The benchmark gone (ended early), it stops too.
        while (!QFile::exists(out + QStringLiteral(".stop")) && ::getppid() == parent) {
            const double began = wallSeconds();
            QString failure;
            try {
                OrderSave::save(d);
            } catch (const db::Error &e) {
                failure = e.message();
            } catch (const Refusal &e) {
                failure = e.text();
            }
            lines += QByteArray::number(began * 1000.0, 'f', 3) + ' ' + QByteArray::number(wallSeconds() * 1000.0, 'f', 3) + '\n';
            if (!failure.isEmpty())
                lines += "failure " + failure.simplified().toUtf8() + '\n';
        }
        db::close();
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("the saver's output cannot be written");
        f.write(lines);
    }
}

const bool kSaverRegistered = qEnvironmentVariableIsSet("VARNOCK_BENCH_SAVER")
    && benchmark::RegisterBenchmark("SaverProcess", BM_SaverProcess)->Iterations(1) != nullptr;

void rebuildBesideRead(benchmark::State &state, int orders)
{
    BenchDatabase database;
    buildData(orders);
    database.loaded();
    RawQuery read(database.filePath(), kPlainRead);
    double runs = 0, reads = 0;
    long long figures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spoil();
        double start = wallSeconds();
        figures = read.run();
        reads += wallSeconds() - start;
        start = wallSeconds();
        state.ResumeTiming();
        DbMaintenance::rebuildSpokenFor();
        state.PauseTiming();
        runs += wallSeconds() - start;
        state.ResumeTiming();
    }
    const int items = itemsFor(orders);
    if (!sizeAsBuilt(state, "figures_read", double(figures), double(items) * kLocations.size()))
        return;
    if (const QString wrong = wrongFigures(items); !wrong.isEmpty()) {
        state.SkipWithError(("after the runs: " + wrong).toStdString().c_str());
        return;
    }
    state.counters["run_ms"] = runs * 1000.0 / double(state.iterations());
    state.counters["read_ms"] = reads * 1000.0 / double(state.iterations());
    state.counters["x_read"] = reads > 0 ? runs / reads : 0;
    state.counters["target"] = 3;
}

void rebuildBesideSaves(benchmark::State &state, int orders)
{
    BenchDatabase database;
    buildData(orders);
    database.loaded();
    QTemporaryDir outDir;
    std::vector<std::unique_ptr<QProcess>> savers;
    for (int s = 0; s < kSavers; ++s) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARNOCK_BENCH_SAVER"), QStringLiteral("%1|%2|%3|%4|%5")
                                                              .arg(database.filePath(), outDir.filePath(QString::number(s)))
                                                              .arg(s)
                                                              .arg(itemsFor(orders))
                                                              .arg(qint64(::getpid())));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^SaverProcess")});
        savers.push_back(std::move(p));
    }
    // Saving alone first, and between the runs, as long as a run took.
    double pause = 1.0;
    std::vector<std::pair<double, double>> runs;
    for (auto _ : state) {
        state.PauseTiming();
        spoil();
        QThread::usleep(static_cast<unsigned long>(pause * 1e6));
        state.ResumeTiming();
        runs.push_back({wallSeconds() * 1000.0, 0});
        DbMaintenance::rebuildSpokenFor();
        runs.back().second = wallSeconds() * 1000.0;
        pause = std::max(0.2, (runs.back().second - runs.back().first) / 1000.0);
    }
    QThread::usleep(static_cast<unsigned long>(pause * 1e6));
    for (int s = 0; s < kSavers; ++s)
        QFile(outDir.filePath(QString::number(s)) + QStringLiteral(".stop")).open(QIODevice::WriteOnly);
    double beside = 0, alone = 0, longestRun = 0;
    int besideCount = 0, aloneCount = 0, failures = 0;
    QString failure;
    for (int s = 0; s < kSavers; ++s) {
        savers[size_t(s)]->waitForFinished(-1);
        QFile f(outDir.filePath(QString::number(s)));
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("a saver gave no result");
            return;
        }
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.startsWith("failure ")) {
                if (failures++ == 0)
                    failure = QString::fromUtf8(line.mid(8));
                continue;
            }
            const QList<QByteArray> times = line.split(' ');
            const double began = times.value(0).toDouble(), ended = times.value(1).toDouble();
            const bool overlapped =
                std::any_of(runs.cbegin(), runs.cend(), [&](const auto &r) { return began < r.second && r.first < ended; });
            (overlapped ? beside : alone) = std::max(overlapped ? beside : alone, ended - began);
            ++(overlapped ? besideCount : aloneCount);
        }
    }
    for (const auto &[began, ended] : runs)
        longestRun = std::max(longestRun, ended - began);
    state.counters["longest_run_ms"] = longestRun;
    state.counters["longest_save_beside_ms"] = beside;
    state.counters["longest_save_alone_ms"] = alone;
    state.counters["x_alone"] = alone > 0 ? beside / alone : 0;
    state.counters["target"] = 1.5;
    state.counters["saves_beside"] = besideCount;
    state.counters["saves_alone"] = aloneCount;
    if (failures > 0) {
        state.SkipWithError(QStringLiteral("%1 saves failed, the first: %2").arg(failures).arg(failure).toStdString().c_str());
        return;
    }
    if (besideCount == 0 || aloneCount == 0) {
        state.SkipWithError("no save overlapped a run, or none overlapped no run");
        return;
    }
    // The savers' orders in the figures too: each run left them as the lines say, and the last
    // saves posted theirs on top.
    if (const QString wrong = wrongFigures(itemsFor(orders)); !wrong.isEmpty())
        state.SkipWithError(("after the runs beside the saves: " + wrong).toStdString().c_str());
}

// Registered size by size, so each database is made once per benchmark.
const bool registered = !qEnvironmentVariableIsSet("VARNOCK_BENCH_SAVER") && [] {
    for (int orders : benchSizes("VARNOCK_BENCH_ORDERS", {100000})) {
        benchRegistered(benchmark::RegisterBenchmark(
            ("BM_RebuildSpokenFor/orders:" + std::to_string(orders)).c_str(), rebuildBesideRead, orders))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchRegistered(benchmark::RegisterBenchmark(
            ("BM_RebuildSpokenForBesideSaves/orders:" + std::to_string(orders)).c_str(), rebuildBesideSaves, orders))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();
} // namespace
