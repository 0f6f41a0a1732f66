// "Rebuild Spoken For Numbers" of database maintenance over orders of 10 lines each (100,000 by
// default: a million lines on 2,000 items at 5 locations, each order's lines on items far
// apart, their quantities with tenths; VARNOCK_BENCH_ORDERS=1000 for a quick look), every
// figure wrong before each run:
//
//   BM_RebuildSpokenFor         the run against one plain read of every figure it computes (the
//                               lines summed by location and item, the statement the single pass
//                               before it read, through the engine's own interface on a connection
//                               of its own), taking turns: "x_read" is the run's wall time over the
//                               read's (on a server the work is the server's), against "target"
//   BM_RebuildSpokenForBesideSaves  the same beside four more processes that save without pause,
//                               one of each kind: sales orders (new ones and edits, fractional
//                               lines given to another item, orders moved to another location),
//                               shipments, receipts and new purchase orders. "x_read" as above,
//                               each read beside the savers too; "x_alone" is the longest save
//                               that overlapped a run over the longest that overlapped none
//
//   build/bench/bench_spokenfor
//   VARNOCK_BENCH_ORDERS=1000 build/bench/bench_spokenfor
//
// Each checks what it measured against what it built: the read's rows, every figure equal to
// the lines after the runs (beside the saves too), each saver beside every run and alone.
//
// The savers are this program run again (started with VARNOCK_BENCH_SAVER set); each saves
// until a stop file appears and reports each save on its output as it ends. Every wait is for
// their reports (a count of saves), never a pause: each has saved before the first run, and
// after each run saves alone again as often as it did during the run.
#include "BenchSupport.h"
#include "Drafts.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "orders/core/OrderSave.h"
#include "platform/core/Refusal.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "shell/core/DbMaintenance.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {
constexpr int kLines = 10;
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
                line.add({o, l, itemOf(o, l, items), 2 + (o + l) % 5 + double((o * 3 + l) % 10) / 10, (o + l) % 3});
        }
    }
    tx.commit();
}

// Every figure wrong, as a run finds them where it has most to mend. Beside the savers the rows
// are locked first in the saves' order (on the server), as every writer locks them.
void spoil()
{
    db::retryOnce([] {
        db::Transaction tx;
        if (db::locksRows())
            db::exec(QStringLiteral("SELECT Item FROM ItemLocation ORDER BY Item, Location FOR UPDATE"));
        db::exec(QStringLiteral("UPDATE ItemLocation SET SpokenFor = -1"));
        tx.commit();
    });
}

// The statement of the single pass the batches replaced: every figure, summed by the server.
const char *const kPlainRead =
    "SELECT o.Location, oi.Item, SUM(COALESCE(oi.Quantity, 0) - COALESCE(oi.Shipped, 0)) FROM OrderItems oi "
    "INNER JOIN Orders o ON oi.OrderID = o.ID WHERE o.Location IS NOT NULL AND o.Location <> '' AND oi.Item IS NOT NULL "
    "GROUP BY o.Location, oi.Item ORDER BY o.Location, oi.Item";

// What is wrong of the figures against the lines: empty when every stock row (and no other)
// speaks for what its item's lines leave unshipped at its location, in ten-thousandths of a
// unit rounded once to whole units, half away from zero.
QString wrongFigures(int items)
{
    std::map<std::pair<qint64, QString>, qint64> due;
    for (const QSqlRecord &r : db::rows(QString::fromLatin1(kPlainRead))) {
        const qint64 ticks = std::llround(r.value(2).toDouble() * 10000);
        due[{r.value(1).toLongLong(), r.value(0).toString()}] = ticks >= 0 ? (ticks + 5000) / 10000 : -((5000 - ticks) / 10000);
    }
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

// ---- The savers: four processes, one of each kind, saving without pause beside the runs.
//
// Every save changes what the lines leave at a location by whole units (its own postings), so
// that each figure a run sets stays what the lines leave with the saves after it on top, and the
// figures can be checked after the runs; the lines themselves are fractional: an order's lines
// leave 0.4 and 1.4 and 0.6 of its items, and its edit gives a line of 0.4 to another item.
enum class SaverKind { Orders, Shipments, Receipts, PurchaseOrders };
const char *const kSaverKinds[] = {"orders", "shipments", "receipts", "purchase orders"};

// Runs a save as its saver's save, timed; the work before it (a document read as a window opens
// it) is not.
using Timed = std::function<void(const std::function<void()> &save)>;

OrderLine saverLine(int number, int item, double quantity)
{
    OrderLine l;
    l.number = number;
    l.itemId = item;
    l.item = QStringLiteral("Item %1").arg(item);
    l.quantity = quantity;
    l.priceEach = Money::fromDouble(10);
    l.computeExtensions();
    return l;
}

// A saver of sales orders: a new order on two items far apart (0.4 and 1.4 of one, 0.6 of each
// ...), then that order with the items of its first two lines swapped, then moved to the next
// location, in turn.
class OrderSaver {
public:
    OrderSaver(int items) : m_items(items) {}
    void next(const Timed &timed)
    {
        switch (m_step++ % 3) {
        case 0: {
            const int a = 1 + (m_step * 7919) % m_items, b = 1 + (a - 1 + m_items / 2) % m_items;
            OrderSave::Draft d;
            d.customer = QStringLiteral("Acme");
            d.location = kLocations.at(m_step % kLocations.size());
            d.orderDate = QDate(2026, 12, 1);
            d.freight = Money();
            d.lines = {saverLine(1, a, 0.4), saverLine(2, b, 1.4), saverLine(3, a, 0.6), saverLine(4, b, 0.6)};
            drafts::computeTotals(d);
            timed([&] { m_order = OrderSave::save(d).orderId; });
            return;
        }
        case 1: {
            OrderSave::Draft d = *drafts::openOrder(m_order);
            std::swap(d.lines[0].itemId, d.lines[1].itemId);
            std::swap(d.lines[0].item, d.lines[1].item);
            timed([&] { OrderSave::save(d); });
            return;
        }
        default: {
            OrderSave::Draft d = *drafts::openOrder(m_order);
            d.location = kLocations.at((kLocations.indexOf(d.location) + 1) % kLocations.size());
            timed([&] { OrderSave::save(d); });
            return;
        }
        }
    }

private:
    int m_items, m_step = 0;
    qint32 m_order = 0;
};

// A saver of shipments: one unit of each line of the built orders, order after order.
class ShipmentSaver {
public:
    ShipmentSaver(int orders) : m_orders(orders) {}
    void next(const Timed &timed)
    {
        for (int tried = 0; tried < m_orders; ++tried) {
            m_order = 1 + (m_order + 6) % m_orders;
            ShipmentSave::Draft d = *drafts::newShipment(m_order);
            bool any = false;
            const std::vector<Shipments::Line> lines = Shipments::orderLines(m_order);
            for (size_t i = 0; i < d.lines.size(); ++i)
                if (lines[i].ordered - lines[i].shipped >= 1) {
                    d.lines[i].qty = 1;
                    any = true;
                }
            if (any) {
                timed([&] { ShipmentSave::save(d); });
                return;
            }
        }
        throw Refusal(QStringLiteral("nothing left to ship"), QStringLiteral("Shipments"));
    }

private:
    int m_orders, m_order = 0;
};

// A saver of receipts: a unit of a line of the open purchase orders built for it, in turn.
class ReceiptSaver {
public:
    void next(const Timed &timed)
    {
        if (m_pos.isEmpty())
            for (const QString &po : db::column(QStringLiteral("SELECT PO FROM PurchaseOrder WHERE Vendor = 'Received' ORDER BY PO")))
                m_pos << po.toInt();
        const std::unique_ptr<drafts::Receipt> r =
            drafts::receipt(m_pos.at(m_step % m_pos.size()), 1 + (m_step / int(m_pos.size())) % kLines, 1);
        timed([&] { PurchaseOrderSave::save(r->draft); });
        ++m_step;
    }

private:
    QList<qint32> m_pos;
    int m_step = 0;
};

// A saver of purchase orders: new ones of five lines on items far apart.
class PurchaseOrderSaver {
public:
    PurchaseOrderSaver(int items) : m_items(items) {}
    void next(const Timed &timed)
    {
        std::vector<PurchaseOrderLine> lines;
        for (int n = 1; n <= kSaverLines; ++n) {
            PurchaseOrderLine l;
            l.number = n;
            l.itemId = 1 + (m_step * 31 + n * m_items / kSaverLines) % m_items;
            l.itemName = QStringLiteral("Item %1").arg(l.itemId);
            l.quantity = 10;
            lines.push_back(l);
        }
        const QString location = kLocations.at(m_step++ % kLocations.size());
        timed([&] { drafts::saveNewPurchaseOrder(QStringLiteral("Ordered"), location, lines); });
    }

private:
    int m_items, m_step = 0;
};

// The purchase orders the receipt saver receives on, one at each location.
void buildPurchaseOrders(int items)
{
    db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Received'), ('Ordered')"));
    for (const QString &location : kLocations) {
        std::vector<PurchaseOrderLine> lines;
        for (int n = 1; n <= kLines; ++n) {
            PurchaseOrderLine l;
            l.number = n;
            l.itemId = 1 + (n * 97 + int(kLocations.indexOf(location)) * 13) % items;
            l.itemName = QStringLiteral("Item %1").arg(l.itemId);
            l.quantity = 1000000;
            lines.push_back(l);
        }
        drafts::saveNewPurchaseOrder(QStringLiteral("Received"), location, lines);
    }
}

// One saving process of one kind: saves until the stop file is there, and reports each save as
// it ends on its output, "@save began since ended" (milliseconds of wallSeconds: when it began,
// when the save before it ended, when it ended), and "@failure <message>" for one that failed.
void BM_SaverProcess(benchmark::State &state)
{
    const QStringList spec = qEnvironmentVariable("VARNOCK_BENCH_SAVER").split(QLatin1Char('|'));
    const QString where = spec.at(0), stop = spec.at(1);
    const SaverKind kind = SaverKind(spec.at(2).toInt());
    const int orders = spec.at(3).toInt(), items = itemsFor(orders);
    const pid_t parent = pid_t(spec.at(4).toLongLong());
    for (auto _ : state) {
        openBenchDatabase(where);
        OrderSaver orderSaver(items);
        ShipmentSaver shipmentSaver(orders);
        ReceiptSaver receiptSaver;
        PurchaseOrderSaver purchaseOrderSaver(items);
        double since = wallSeconds();
        const auto failed = [](const QString &failure) {
            std::printf("@failure %s\n", failure.simplified().toUtf8().constData());
            std::fflush(stdout);
        };
        const Timed timed = [&](const std::function<void()> &save) {
            const double began = wallSeconds();
            QString failure;
            try {
                save();
            } catch (const db::Error &e) {
                failure = e.message();
            } catch (const Refusal &e) {
                failure = e.text();
            }
            const double ended = wallSeconds();
            std::printf("@save %.3f %.3f %.3f\n", began * 1000.0, since * 1000.0, ended * 1000.0);
            std::fflush(stdout);
            if (!failure.isEmpty())
                failed(failure);
            since = ended;
        };
        // The benchmark gone (ended early), it stops too.
        while (!QFile::exists(stop) && ::getppid() == parent) {
            try {
                switch (kind) {
                case SaverKind::Orders: orderSaver.next(timed); break;
                case SaverKind::Shipments: shipmentSaver.next(timed); break;
                case SaverKind::Receipts: receiptSaver.next(timed); break;
                case SaverKind::PurchaseOrders: purchaseOrderSaver.next(timed); break;
                }
            } catch (const db::Error &e) {
                failed(e.message());
            } catch (const Refusal &e) {
                failed(e.text());
            }
        }
        db::close();
    }
}

const bool kSaverRegistered = qEnvironmentVariableIsSet("VARNOCK_BENCH_SAVER")
    && benchmark::RegisterBenchmark("SaverProcess", BM_SaverProcess)->Iterations(1) != nullptr;

// The saving processes, one of each kind, and the saves each has reported.
class Savers {
public:
    struct Save {
        double began, since, ended; // ms; `since`: when its saver's save before it ended
    };

    Savers(const QString &where, const QString &stopFile, int orders) : m_stop(stopFile)
    {
        for (int kind = 0; kind < int(std::size(kSaverKinds)); ++kind) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VARNOCK_BENCH_SAVER"),
                QStringLiteral("%1|%2|%3|%4|%5").arg(where, stopFile).arg(kind).arg(orders).arg(qint64(::getpid())));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^SaverProcess")});
            m_processes.push_back(std::move(p));
        }
        saves.resize(m_processes.size());
    }
    ~Savers() { stop(); }

    // Waits for their reports until `done` holds: by each report as it comes, never a pause. False
    // when a saver ended first (or after a far watchdog of ten minutes).
    bool waitUntil(const std::function<bool()> &done)
    {
        readReports();
        if (done())
            return true;
        QEventLoop loop;
        bool held = false;
        for (const auto &p : m_processes) {
            QObject::connect(p.get(), &QProcess::readyReadStandardOutput, &loop, [&] {
                readReports();
                if (!held && done()) {
                    held = true;
                    loop.quit();
                }
            });
            QObject::connect(p.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        }
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        loop.exec();
        return held;
    }
    // How many saves saver `s` has reported whose time began at or after `ms` (its save before
    // ended by then).
    qsizetype savesSince(size_t s, double ms) const
    {
        return std::count_if(saves[s].cbegin(), saves[s].cend(), [ms](const Save &v) { return v.since >= ms; });
    }
    void stop()
    {
        if (m_processes.empty())
            return;
        QFile(m_stop).open(QIODevice::WriteOnly);
        for (const auto &p : m_processes)
            p->waitForFinished(-1);
        readReports();
        m_processes.clear();
        QFile::remove(m_stop);
    }

    std::vector<std::vector<Save>> saves;
    int failures = 0;
    QString firstFailure;

private:
    void readReports()
    {
        for (size_t s = 0; s < m_processes.size(); ++s) {
            QProcess &p = *m_processes[s];
            while (p.canReadLine()) {
                const QByteArray line = p.readLine().trimmed();
                if (line.startsWith("@failure ")) {
                    if (failures++ == 0)
                        firstFailure = QString::fromUtf8(line.mid(9));
                } else if (line.startsWith("@save ")) {
                    const QList<QByteArray> t = line.mid(6).split(' ');
                    saves[s].push_back({t.value(0).toDouble(), t.value(1).toDouble(), t.value(2).toDouble()});
                }
            }
        }
    }

    QString m_stop;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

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

// The runs beside the four savers, and one plain read before each, beside them too. Before the
// first run each saver has saved twice (its first save, which prepares its statements, counts
// for nothing); after each run, each saves again as often as it did during the run (twice at
// least), alone. A save whose time overlaps a run is beside it; one that overlaps the spoiling of
// the figures or the read before a run counts for nothing; the others are alone.
void rebuildBesideSaves(benchmark::State &state, int orders)
{
    BenchDatabase database;
    buildData(orders);
    buildPurchaseOrders(itemsFor(orders));
    database.loaded();
    RawQuery read(database.filePath(), kPlainRead);
    QTemporaryDir outDir;
    Savers savers(database.filePath(), outDir.filePath(QStringLiteral("stop")), orders);
    // Each saver's saves begun at or after `from` ms, at least as many as it began between
    // `during` and `from` (each one's reports come in order: those are all in by then), and two.
    const auto eachSince = [&savers](double from, double during) {
        return [&savers, from, during] {
            for (size_t s = 0; s < savers.saves.size(); ++s)
                if (savers.savesSince(s, from) < std::max<qsizetype>(2, savers.savesSince(s, during) - savers.savesSince(s, from)))
                    return false;
            return true;
        };
    };
    if (!savers.waitUntil(eachSince(0, 0))) {
        state.SkipWithError("a saver did not save");
        return;
    }
    std::vector<std::pair<double, double>> runs, busy; // ms: the runs; the spoiling and read before each
    double runTime = 0, readTime = 0;
    long long figures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        busy.push_back({wallSeconds() * 1000.0, 0});
        spoil();
        double start = wallSeconds();
        figures = read.run();
        readTime += wallSeconds() - start;
        busy.back().second = wallSeconds() * 1000.0;
        state.ResumeTiming();
        runs.push_back({wallSeconds() * 1000.0, 0});
        DbMaintenance::rebuildSpokenFor();
        runs.back().second = wallSeconds() * 1000.0;
        state.PauseTiming();
        runTime += (runs.back().second - runs.back().first) / 1000.0;
        const bool saved = savers.waitUntil(eachSince(runs.back().second, runs.back().first));
        state.ResumeTiming();
        if (!saved) {
            state.SkipWithError("a saver stopped saving");
            return;
        }
    }
    savers.stop();
    const auto overlaps = [](const Savers::Save &v, const std::vector<std::pair<double, double>> &spans) {
        return std::any_of(spans.cbegin(), spans.cend(), [&v](const auto &r) { return v.since < r.second && r.first < v.ended; });
    };
    double beside = 0, alone = 0, longestRun = 0;
    int besideCount = 0, aloneCount = 0;
    for (const std::vector<Savers::Save> &each : savers.saves)
        for (size_t i = 1; i < each.size(); ++i) {
            const Savers::Save &v = each[i];
            if (overlaps(v, runs)) {
                beside = std::max(beside, v.ended - v.began);
                ++besideCount;
            } else if (!overlaps(v, busy)) {
                alone = std::max(alone, v.ended - v.began);
                ++aloneCount;
            }
        }
    for (const auto &[began, ended] : runs)
        longestRun = std::max(longestRun, ended - began);
    const double n = double(state.iterations());
    state.counters["run_ms"] = runTime * 1000.0 / n;
    state.counters["read_ms"] = readTime * 1000.0 / n;
    state.counters["x_read"] = readTime > 0 ? runTime / readTime : 0;
    state.counters["target_x_read"] = 3;
    state.counters["longest_run_ms"] = longestRun;
    state.counters["longest_save_beside_ms"] = beside;
    state.counters["longest_save_alone_ms"] = alone;
    state.counters["x_alone"] = alone > 0 ? beside / alone : 0;
    state.counters["target_x_alone"] = 1.5;
    state.counters["saves_beside"] = besideCount;
    state.counters["saves_alone"] = aloneCount;
    if (savers.failures > 0) {
        state.SkipWithError(
            QStringLiteral("%1 saves failed, the first: %2").arg(savers.failures).arg(savers.firstFailure).toStdString().c_str());
        return;
    }
    if (!sizeAsBuilt(state, "figures_read", double(figures), double(itemsFor(orders)) * kLocations.size()))
        return;
    // Each saver beside every run and alone after it, as the waits above make sure.
    for (size_t s = 0; s < savers.saves.size(); ++s)
        for (const auto &r : runs) {
            const auto &each = savers.saves[s];
            const bool besideIt = std::any_of(each.cbegin() + 1, each.cend(), [&r](const Savers::Save &v) { return v.since < r.second && r.first < v.ended; });
            if (!besideIt) {
                state.SkipWithError(QStringLiteral("the %1 saver saved beside no run").arg(QLatin1String(kSaverKinds[s])).toStdString().c_str());
                return;
            }
        }
    if (besideCount == 0 || aloneCount == 0) {
        state.SkipWithError("no save overlapped a run, or none overlapped no run");
        return;
    }
    // The savers' documents in the figures too: each run left them as the lines say, and the
    // saves after it posted theirs on top, each by the whole units it changed.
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
