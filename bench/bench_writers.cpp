// Many workstations saving at once: N writer processes (1, 2, 4, 8), each a program process of
// its own with its own connection, each saving new 20-line orders through OrderSave on items of
// its own for a fixed time. Prints the saves a second of all writers together, the 50th and
// 99th percentile of one save's wall time and the saves that failed.
//
//   build/bench/bench_writers                                   # 5 s a run
//   build/bench/bench_writers --benchmark_filter=Writers/8 --seconds 60
//
// The writers are this program run again (started with VARNOCK_BENCH_WRITER set), each
// waiting for one moment to begin so that all save at once.
#include "BenchSupport.h"
#include "db/Database.h"
#include "orders/core/OrderSave.h"
#include "platform/core/Refusal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {
constexpr int kLines = 20;
constexpr int kMaxWriters = 8;

int runSeconds()
{
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--seconds"));
    if (at >= 0 && at + 1 < args.size() && args.at(at + 1).toInt() > 0)
        return args.at(at + 1).toInt();
    return 5;
}

OrderSave::Draft draftOf(int writer)
{
    OrderSave::Draft d;
    d.customer = QStringLiteral("Writer %1").arg(writer);
    d.location = QStringLiteral("Main");
    d.orderDate = QDate(2026, 12, 1);
    for (int n = 1; n <= kLines; ++n) {
        OrderLine l;
        l.number = n;
        l.itemId = writer * kLines + n;
        l.item = QStringLiteral("Item %1").arg(l.itemId);
        l.quantity = 1;
        l.priceEach = Money::fromDouble(10);
        l.costEach = Money::fromDouble(4);
        l.computeExtensions();
        d.subTotal += l.priceExt;
        d.lines.push_back(l);
    }
    d.total = d.subTotal;
    return d;
}

void openAsWriter(const QString &where)
{
    if (!benchOnServer()) {
        db::open(where);
        return;
    }
    // The schema comes through PGOPTIONS, inherited from the benchmark.
    db::Server s;
    s.host = qEnvironmentVariable("VARNOCK_TEST_PG_HOST");
    s.port = qEnvironmentVariableIntValue("VARNOCK_TEST_PG_PORT");
    s.database = qEnvironmentVariable("VARNOCK_TEST_PG_DATABASE", QStringLiteral("varnock_test"));
    s.user = qEnvironmentVariable("VARNOCK_TEST_PG_USER");
    db::open(s);
}

// One writer: saves from the start moment until its seconds are up, then writes a line of
// "saves failures" and one save's milliseconds a line to its output file, and the first
// failure's message.
void BM_WriterProcess(benchmark::State &state)
{
    const QStringList spec = qEnvironmentVariable("VARNOCK_BENCH_WRITER").split(QLatin1Char('|'));
    const QString where = spec.at(0), out = spec.at(1);
    const int writer = spec.at(2).toInt();
    const qint64 startAt = spec.at(3).toLongLong(), seconds = spec.at(4).toLongLong();
    for (auto _ : state) {
        openAsWriter(where);
        const OrderSave::Draft d = draftOf(writer);
        while (QDateTime::currentMSecsSinceEpoch() < startAt)
            QThread::msleep(1);
        const double end = wallSeconds() + double(seconds);
        std::vector<double> ms;
        int failures = 0;
        QString firstFailure;
        while (wallSeconds() < end) {
            const double t = wallSeconds();
            try {
                OrderSave::save(d);
                ms.push_back((wallSeconds() - t) * 1000.0);
            } catch (const db::Error &e) {
                if (failures++ == 0)
                    firstFailure = e.message();
            } catch (const Refusal &e) {
                if (failures++ == 0)
                    firstFailure = e.text();
            }
        }
        db::close();
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("the writer's output cannot be written");
        f.write(QByteArray::number(qsizetype(ms.size())) + ' ' + QByteArray::number(failures) + '\n');
        for (double v : ms)
            f.write(QByteArray::number(v, 'f', 3) + '\n');
        if (!firstFailure.isEmpty())
            f.write("failure " + firstFailure.simplified().toUtf8() + '\n');
    }
}

// Registered only in a writer process, which runs nothing else.
const bool kWriterRegistered = qEnvironmentVariableIsSet("VARNOCK_BENCH_WRITER")
    && benchmark::RegisterBenchmark("WriterProcess", BM_WriterProcess)->Iterations(1) != nullptr;

void buildData()
{
    db::Transaction tx;
    BulkInsert items("INSERT INTO Item (ID, Name, WarehousePrice) VALUES", "(?, ?, 10)");
    BulkInsert stock("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES", "(?, 'Main', 1000000, 0)");
    for (int i = 1; i <= (kMaxWriters + 1) * kLines; ++i) {
        items.add({i, QStringLiteral("Item %1").arg(i)});
        stock.add({i});
    }
    items.flush();
    stock.flush();
    tx.commit();
}

double percentile(std::vector<double> &v, double p)
{
    if (v.empty())
        return 0;
    const size_t at = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + qsizetype(at), v.end());
    return v[at];
}

void BM_Writers(benchmark::State &state)
{
    const int writers = int(state.range(0));
    const int seconds = runSeconds();
    BenchDatabase database;
    buildData();
    database.loaded();
    const QString where = database.filePath();
    // The benchmark's own connection stays open, idle, as a workstation that does not save.
    QTemporaryDir outDir;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> procs;
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 2000;
        for (int w = 0; w < writers; ++w) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VARNOCK_BENCH_WRITER"), QStringLiteral("%1|%2|%3|%4|%5")
                                                                   .arg(where, outDir.filePath(QString::number(w)))
                                                                   .arg(w + 1)
                                                                   .arg(startAt)
                                                                   .arg(seconds));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setStandardOutputFile(QProcess::nullDevice());
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^WriterProcess/")});
            procs.push_back(std::move(p));
        }
        std::vector<double> ms;
        qint64 saves = 0, failures = 0;
        QString failure;
        for (int w = 0; w < writers; ++w) {
            procs[size_t(w)]->waitForFinished(-1);
            QFile f(outDir.filePath(QString::number(w)));
            if (!f.open(QIODevice::ReadOnly)) {
                state.SkipWithError("a writer gave no result");
                return;
            }
            const QList<QByteArray> head = f.readLine().trimmed().split(' ');
            saves += head.value(0).toLongLong();
            failures += head.value(1).toLongLong();
            while (!f.atEnd()) {
                const QByteArray line = f.readLine().trimmed();
                if (line.startsWith("failure "))
                    failure = QString::fromUtf8(line.mid(8));
                else if (!line.isEmpty())
                    ms.push_back(line.toDouble());
            }
        }
        state.SetIterationTime(double(seconds));
        state.counters["saves_per_s"] = double(saves) / double(seconds);
        state.counters["p50_ms"] = percentile(ms, 0.50);
        state.counters["p99_ms"] = percentile(ms, 0.99);
        state.counters["p99_over_p50"] = state.counters["p50_ms"] > 0 ? percentile(ms, 0.99) / percentile(ms, 0.50) : 0;
        state.counters["failures"] = double(failures);
        if (!failure.isEmpty())
            state.SetLabel(("first failure: " + failure).toStdString());
    }
}
} // namespace

BENCHMARK(BM_Writers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
