// "Rebuild Spoken For Numbers" of database maintenance over orders of 10 lines each (100,000 by
// default: a million lines; VARNOCK_BENCH_ORDERS=1000 for a quick look), alone, and beside two
// more processes that save new orders on items across the whole range without pause. Beside
// the savers it prints the command's run and the longest one save took while it ran
// ("longest_save_beside_ms"), against the longest of the saves that overlapped no run
// ("longest_save_alone_ms"): a save waits for a step of the command, not for all of it.
//
//   build/bench/bench_spokenfor
//   VARNOCK_BENCH_ORDERS=1000 build/bench/bench_spokenfor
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
#include <memory>
#include <vector>

namespace {
constexpr int kLines = 10;
constexpr int kSavers = 2;
constexpr int kSaverLines = 5;

int itemsFor(int orders)
{
    return std::max(20, orders / 50);
}

void buildData(int orders)
{
    const int items = itemsFor(orders);
    db::Transaction tx;
    db::exec(QStringLiteral("INSERT INTO Customer (Name, Terms, Inactive) VALUES ('Acme', 'Net 30', 0)"));
    {
        BulkInsert item("INSERT INTO Item (ID, Name, WarehousePrice) VALUES", "(?, ?, 10)");
        BulkInsert stock("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES", "(?, 'Main', 1000000, 0)");
        for (int i = 1; i <= items; ++i) {
            item.add({i, QStringLiteral("Item %1").arg(i)});
            stock.add({i});
        }
    }
    {
        BulkInsert order("INSERT INTO Orders (ID, Status, Customer, OrderDate, Location, SalesType, Total) VALUES",
            "(?, 'Open', 'Acme', '2026-11-30', 'Main', 'Regular', 100)");
        BulkInsert line("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped) VALUES",
            "(?, ?, ?, 'Item', ?, ?)");
        for (int o = 1; o <= orders; ++o) {
            order.add({o});
            for (int l = 1; l <= kLines; ++l)
                line.add({o, l, 1 + (o * kLines + l) % items, 2 + (o + l) % 5, (o + l) % 3});
        }
    }
    tx.commit();
}

// A new order on items spread over the whole range: every step of the command meets some.
OrderSave::Draft draftOf(int saver, int items)
{
    OrderSave::Draft d;
    d.customer = QStringLiteral("Acme");
    d.location = QStringLiteral("Main");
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

void rebuildAlone(benchmark::State &state, int orders)
{
    BenchDatabase database;
    buildData(orders);
    database.loaded();
    for (auto _ : state)
        DbMaintenance::rebuildSpokenFor();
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
    // Saving a while alone first, and again after the runs.
    QThread::msleep(1000);
    std::vector<std::pair<double, double>> runs;
    for (auto _ : state) {
        runs.push_back({wallSeconds() * 1000.0, 0});
        DbMaintenance::rebuildSpokenFor();
        runs.back().second = wallSeconds() * 1000.0;
    }
    QThread::msleep(1000);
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
    state.counters["saves_beside"] = besideCount;
    state.counters["saves_alone"] = aloneCount;
    state.counters["save_failures"] = failures;
    if (!failure.isEmpty())
        state.SetLabel((QStringLiteral("first failed save: ") + failure).toStdString());
}

// Registered size by size, so each database is made once per benchmark.
const bool registered = !qEnvironmentVariableIsSet("VARNOCK_BENCH_SAVER") && [] {
    for (int orders : benchSizes("VARNOCK_BENCH_ORDERS", {100000})) {
        benchmark::RegisterBenchmark(("BM_RebuildSpokenFor/orders:" + std::to_string(orders)).c_str(), rebuildAlone, orders)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        benchmark::RegisterBenchmark(
            ("BM_RebuildSpokenForBesideSaves/orders:" + std::to_string(orders)).c_str(), rebuildBesideSaves, orders)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    return true;
}();
} // namespace
