// Many workstations saving at once: N writer processes (1, 2, 4, 8), each a program process of
// its own with its own connection, each saving new 20-line orders through OrderSave on items of
// its own for a fixed time, while two more processes search the orders without pause (the order
// navigator's Find and its search again from the mark, in turn). Prints the saves a second of
// all writers together, the 50th and 99th percentile of one save's wall time, the same of one
// search, and the saves and searches that failed. The second run of each N has one more
// process that holds a save of its own rows open for 15 s, over the whole run.
//
//   build/bench/bench_writers                                   # 5 s a run (15 s held)
//   build/bench/bench_writers --benchmark_filter=Writers/8/0 --seconds 60  # no save held
//
// The writers are this program run again (started with VARNOCK_BENCH_WRITER set): each says
// when it is ready (its database open; the held save written, its transaction open) and waits
// for the word to begin, which the benchmark gives all of them once every one is ready, so that
// all save at once however long each took to start.
#include "BenchSupport.h"
#include "db/Database.h"
#include "orders/core/OrderSave.h"
#include "orders/core/OrderSearch.h"
#include "platform/core/Refusal.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int kLines = 20;
constexpr int kMaxWriters = 8;
constexpr int kSearchers = 2;
constexpr int kHeldSeconds = 15;
// The orders the searchers look for: of one customer no writer saves for.
constexpr int kSearchedOrders = 200;
const char *kSearched = "Searched";

int runSeconds()
{
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--seconds"));
    if (at >= 0 && at + 1 < args.size() && args.at(at + 1).toInt() > 0)
        return args.at(at + 1).toInt();
    return benchSmoke() ? 1 : 5;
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

// What a process of the run does.
enum class Role { Save, Search, Hold };

// Times one piece of work and keeps its milliseconds, or counts its failure.
struct Timings {
    std::vector<double> ms;
    int failures = 0;
    QString firstFailure;
    template <class Work> void run(Work &&work)
    {
        const double t = wallSeconds();
        try {
            work();
            ms.push_back((wallSeconds() - t) * 1000.0);
        } catch (const db::Error &e) {
            failed(e.message());
        } catch (const Refusal &e) {
            failed(e.text());
        }
    }
    void failed(const QString &message)
    {
        if (failures++ == 0)
            firstFailure = message;
    }
};

// A navigator of the searched customer's orders: Find, then search again from its mark,
// in turn.
class Searcher {
public:
    void next()
    {
        const auto row = [](const OrderSearch::OrderRow &) {};
        if (m_found) {
            const std::optional<OrderSearch::Mark> mark = OrderSearch::reSearch(m_criteria, *m_found, 1000, row,
                [](qint32) { return true; });
            m_found.reset();
            if (!mark)
                throw db::Error(QStringLiteral("the search again could not tell what changed"));
            return;
        }
        m_found = OrderSearch::search(m_criteria, row);
    }

private:
    OrderSearch::Criteria m_criteria{QString::fromLatin1(kSearched)};
    std::optional<OrderSearch::Mark> m_found;
};

// A line from the benchmark on the standard input (empty once it is closed).
std::string wordFromBenchmark()
{
    std::string line;
    for (char c; ::read(STDIN_FILENO, &c, 1) == 1 && c != '\n';)
        line += c;
    return line;
}

// Says it is ready on the standard output and waits for the benchmark's word to begin.
void readyThenBegin()
{
    std::printf("@ready\n");
    std::fflush(stdout);
    wordFromBenchmark();
}

// One process of the run: from the benchmark's word until its seconds are up, it saves (or
// searches), or holds one save open, begun before the word, until the benchmark says the others
// are done (or its seconds and half a second more are up). Then it writes a line of "done
// failures" and one piece of work's milliseconds a line to its output file, and the first
// failure's message.
void BM_WriterProcess(benchmark::State &state)
{
    const QStringList spec = qEnvironmentVariable("VARNOCK_BENCH_WRITER").split(QLatin1Char('|'));
    const QString where = spec.at(0), out = spec.at(1);
    const int writer = spec.at(2).toInt();
    const qint64 seconds = spec.at(3).toLongLong();
    const Role role = Role(spec.at(4).toInt());
    for (auto _ : state) {
        openBenchDatabase(where);
        const OrderSave::Draft d = draftOf(writer);
        Searcher searcher;
        Timings done;
        if (role == Role::Hold) {
            done.run([&] {
                db::Transaction tx;
                OrderSave::save(d);
                readyThenBegin();
                // Open while the others work: until the benchmark's word that they are done.
                pollfd word{STDIN_FILENO, POLLIN, 0};
                ::poll(&word, 1, int((double(seconds) + 0.5) * 1000));
                tx.commit();
            });
        } else {
            readyThenBegin();
        }
        const double end = wallSeconds() + double(seconds);
        while (role != Role::Hold && wallSeconds() < end)
            done.run([&] { role == Role::Save ? void(OrderSave::save(d)) : searcher.next(); });
        db::close();
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("the writer's output cannot be written");
        f.write(QByteArray::number(qsizetype(done.ms.size())) + ' ' + QByteArray::number(done.failures) + '\n');
        for (double v : done.ms)
            f.write(QByteArray::number(v, 'f', 3) + '\n');
        if (!done.firstFailure.isEmpty())
            f.write("failure " + done.firstFailure.simplified().toUtf8() + '\n');
    }
}

// Registered only in a writer process, which runs nothing else.
const bool kWriterRegistered = qEnvironmentVariableIsSet("VARNOCK_BENCH_WRITER")
    && benchmark::RegisterBenchmark("WriterProcess", BM_WriterProcess)->Iterations(1) != nullptr;

void buildData()
{
    db::Transaction tx;
    // The customers and the location the orders are stored under: a save refuses a name nobody has.
    db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
    for (int w = 0; w <= kMaxWriters; ++w)
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES (?, 0)"), {QStringLiteral("Writer %1").arg(w)});
    db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES (?, 0)"), {QString::fromLatin1(kSearched)});
    BulkInsert items("INSERT INTO Item (ID, Name, WarehousePrice) VALUES", "(?, ?, 10)");
    BulkInsert stock("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES", "(?, 'Main', 1000000, 0)");
    for (int i = 1; i <= (kMaxWriters + 1) * kLines; ++i) {
        items.add({i, QStringLiteral("Item %1").arg(i)});
        stock.add({i});
    }
    items.flush();
    stock.flush();
    BulkInsert orders("INSERT INTO Orders (Status, Customer, OrderNumber, OrderDate, Location, SalesType, Total) VALUES",
        "('Open', ?, ?, '2026-11-30', 'Main', 'Regular', 100)");
    for (int i = 1; i <= kSearchedOrders; ++i)
        orders.add({QString::fromLatin1(kSearched), QStringLiteral("S%1").arg(i)});
    orders.flush();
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

// True once the process has said it is ready (its output's other lines passed over); false
// when it ended first, or after a far watchdog of ten minutes.
bool readySaid(QProcess &p)
{
    for (;;) {
        while (p.canReadLine())
            if (p.readLine().startsWith("@ready"))
                return true;
        if (!p.waitForReadyRead(600000))
            return false;
    }
}

// What the processes of one role did together.
struct Gathered {
    qint64 done = 0, failures = 0;
    std::vector<double> ms;
    QString failure;
};

void BM_Writers(benchmark::State &state)
{
    const int writers = int(state.range(0));
    const bool held = state.range(1) != 0;
    const int seconds = held && !benchSmoke() ? kHeldSeconds : runSeconds();
    BenchDatabase database;
    buildData();
    database.loaded();
    const QString where = database.filePath();
    // The benchmark's own connection stays open, idle, as a workstation that does not save.
    QTemporaryDir outDir;
    for (auto _ : state) {
        struct Process {
            std::unique_ptr<QProcess> process;
            Role role;
        };
        std::vector<Process> procs;
        const auto launch = [&](Role role, int writer) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VARNOCK_BENCH_WRITER"), QStringLiteral("%1|%2|%3|%4|%5")
                                                                   .arg(where, outDir.filePath(QString::number(procs.size())))
                                                                   .arg(writer)
                                                                   .arg(seconds)
                                                                   .arg(int(role)));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^WriterProcess/")});
            procs.push_back({std::move(p), role});
        };
        for (int w = 0; w < writers; ++w)
            launch(Role::Save, w + 1);
        for (int s = 0; s < kSearchers; ++s)
            launch(Role::Search, 0);
        // Every process ready (a far watchdog only), the one holding a save last (it would hold
        // up the others' start on the file), then all begin at once.
        const auto allReady = [&] {
            return std::all_of(procs.begin(), procs.end(), [](Process &p) { return readySaid(*p.process); });
        };
        bool ready = allReady();
        if (ready && held) {
            launch(Role::Hold, 0); // writer 0's items, which no writer saves
            ready = readySaid(*procs.back().process);
        }
        if (!ready) {
            state.SkipWithError("a writer did not start");
            return;
        }
        // Sent now, each (a process's writes go out as it is waited on).
        const auto say = [](QProcess &p, const char *word) {
            p.write(word);
            p.waitForBytesWritten(600000);
        };
        for (Process &p : procs)
            say(*p.process, "go\n");
        for (Process &p : procs)
            if (p.role != Role::Hold)
                p.process->waitForFinished(-1);
        for (Process &p : procs)
            if (p.role == Role::Hold)
                say(*p.process, "done\n");
        Gathered by[3];
        for (size_t i = 0; i < procs.size(); ++i) {
            procs[i].process->waitForFinished(-1);
            QFile f(outDir.filePath(QString::number(i)));
            if (!f.open(QIODevice::ReadOnly)) {
                state.SkipWithError("a writer gave no result");
                return;
            }
            Gathered &g = by[int(procs[i].role)];
            const QList<QByteArray> head = f.readLine().trimmed().split(' ');
            g.done += head.value(0).toLongLong();
            g.failures += head.value(1).toLongLong();
            while (!f.atEnd()) {
                const QByteArray line = f.readLine().trimmed();
                if (line.startsWith("failure "))
                    g.failure = QString::fromUtf8(line.mid(8));
                else if (!line.isEmpty())
                    g.ms.push_back(line.toDouble());
            }
        }
        Gathered &saves = by[int(Role::Save)], &searches = by[int(Role::Search)], &hold = by[int(Role::Hold)];
        state.SetIterationTime(double(seconds));
        state.counters["saves_per_s"] = double(saves.done) / double(seconds);
        state.counters["p50_ms"] = percentile(saves.ms, 0.50);
        state.counters["p99_ms"] = percentile(saves.ms, 0.99);
        state.counters["p99_over_p50"] = state.counters["p50_ms"] > 0 ? percentile(saves.ms, 0.99) / percentile(saves.ms, 0.50) : 0;
        state.counters["failures"] = double(saves.failures);
        state.counters["searches_per_s"] = double(searches.done) / double(seconds);
        state.counters["search_p50_ms"] = percentile(searches.ms, 0.50);
        state.counters["search_p99_ms"] = percentile(searches.ms, 0.99);
        state.counters["search_failures"] = double(searches.failures);
        if (held)
            state.counters["held_failures"] = double(hold.failures);
        QStringList label;
        if (!saves.failure.isEmpty())
            label << QStringLiteral("first failed save: ") + saves.failure;
        if (!searches.failure.isEmpty())
            label << QStringLiteral("first failed search: ") + searches.failure;
        if (!hold.failure.isEmpty())
            label << QStringLiteral("held save: ") + hold.failure;
        if (!label.isEmpty())
            state.SetLabel(label.join(QStringLiteral("; ")).toStdString());
        // Under this load no save fails; the smoke run says so where one did.
        if (benchSmoke() && !label.isEmpty())
            state.SkipWithError(label.join(QStringLiteral("; ")).toUtf8().constData());
        // Each save the writers counted is stored with its lines, the held one's too.
        const double saved = double(saves.done + hold.done);
        if (!sizeAsBuilt(state, "orders_stored",
                db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE Customer <> ?"), {QString::fromLatin1(kSearched)})
                    .toDouble(),
                saved)
            || !sizeAsBuilt(state, "lines_stored", db::scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItems")).toDouble(),
                saved * kLines))
            return;
    }
}
} // namespace

BENCHMARK(BM_Writers)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
