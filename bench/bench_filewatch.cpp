// What looking at the database's files, and at the process's locks on them, costs a save: the
// check before every write transaction and again at its commit, against the smallest write
// transaction there is. Below: how soon an idle workstation notices a copy renamed in, and how
// long a save is held up by a mark on the turn file that stands still.
#include "BenchSupport.h"

#include "db/Database.h"

#include <QVariant>

static void BM_FilesInPlace(benchmark::State &state)
{
    // A server's connection has no files to look at.
    if (benchOnServer()) {
        skipHere(state, "the embedded file only");
        return;
    }
    BenchDatabase database;
    int inPlace = 0, looks = 0;
    for (auto _ : state) {
        inPlace += db::filesInPlace() ? 1 : 0;
        ++looks;
    }
    sizeAsBuilt(state, "found_in_place", inPlace, looks);
}
BENCHMARK(BM_FilesInPlace)->Unit(benchmark::kMicrosecond);

// One row written in its own transaction: the files are checked twice in it.
static void BM_OneRowTransaction(benchmark::State &state)
{
    if (benchOnServer()) {
        skipHere(state, "the embedded file only");
        return;
    }
    BenchDatabase database;
    int n = 0;
    for (auto _ : state) {
        db::Transaction tx;
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {QStringLiteral("L%1").arg(++n)});
        tx.commit();
    }
    sizeAsBuilt(state, "rows", db::scalar(QStringLiteral("SELECT COUNT(*) FROM Location")).toDouble(), n);
}
BENCHMARK(BM_OneRowTransaction)->Unit(benchmark::kMicrosecond);

// How soon an idle workstation (logged off or away: nothing on screen, no input) notices a copy
// renamed into the database's place (cp backup.db new.db && mv -f new.db varnock.db): its look
// comes on a timer every second, so within a second of the rename, half a second on average.
// `held` (/1): the box its look raised for the copy before is still up, nobody having answered
// it; the look goes on under it, and the time is until the workstation holds the new copy.
//
//   build/bench/bench_filewatch --benchmark_filter=IdleWorkstationNotices
//
// The workstation is this program run again (VARNOCK_BENCH_IDLE set), with the program's own
// files' timer and its boxes said on its output.
#include "platform/MessageBox.h"
#include "platform/TransactionWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {
ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool holds(qint64 pid, ino_t inode)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        if (inodeOf(fds.filePath(fd)) == inode)
            return true;
    return false;
}

void BM_IdleWorkstationProcess(benchmark::State &state)
{
    const QStringList spec = qEnvironmentVariable("VARNOCK_BENCH_IDLE").split(QLatin1Char('|'));
    static bool held = spec.value(1) == QLatin1String("held");
    for (auto _ : state) {
        db::open(spec.at(0));
        TransactionWatch::install();
        Msg::setHandler([](const Msg::Request &r) {
            std::printf("box %s\n", qPrintable(r.text.simplified()));
            std::fflush(stdout);
            if (held) {
                QMessageBox box(QMessageBox::Critical, r.title, r.text, QMessageBox::Ok);
                box.exec();
            }
            return Msg::Answer::OK;
        });
        // Ends when its input does.
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0)
                QCoreApplication::exit(0);
        });
        std::printf("ready\n");
        std::fflush(stdout);
        QCoreApplication::exec();
        ::_exit(0);
    }
}

const bool kIdleRegistered = qEnvironmentVariableIsSet("VARNOCK_BENCH_IDLE")
    && benchmark::RegisterBenchmark("IdleWorkstationProcess", BM_IdleWorkstationProcess)->Iterations(1) != nullptr;

void BM_IdleWorkstationNotices(benchmark::State &state)
{
    if (benchOnServer()) {
        skipHere(state, "the embedded file only");
        return;
    }
    const bool held = state.range(0) != 0;
    QString file, copy;
    {
        BenchDatabase database;
        file = database.filePath();
        db::close();
        // The database outlives its guard: a folder of its own.
        static QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("varnock-%1.db").arg(held));
        QFile::copy(file, kept);
        file = kept;
    }
    copy = file + QStringLiteral(".copy");
    QFile::copy(file, copy);
    QProcess w;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARNOCK_BENCH_IDLE"), file + (held ? QStringLiteral("|held") : QString()));
    w.setProcessEnvironment(env);
    w.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    w.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^IdleWorkstationProcess/")});
    auto line = [&](const char *start) {
        for (;;) {
            while (w.canReadLine())
                if (w.readLine().startsWith(start))
                    return true;
            if (!w.waitForReadyRead(60000))
                return false;
        }
    };
    if (!line("ready")) {
        state.SkipWithError("the workstation did not start");
        return;
    }
    const QString fresh = file + QStringLiteral(".new");
    int n = 0, seen = 0;
    double longest = 0;
    for (auto _ : state) {
        QFile::remove(fresh);
        QFile::copy(copy, fresh);
        const ino_t inode = inodeOf(fresh);
        // Under its first box, which nobody answers, the workstation says nothing: it is seen
        // opening the new copy (each open of the file an event), then holding it.
        const int opens = held && n > 0 ? ::inotify_init1(IN_CLOEXEC) : -1;
        if (opens >= 0)
            ::inotify_add_watch(opens, QFile::encodeName(fresh).constData(), IN_OPEN);
        // At any moment of the workstation's second, not just after its last look: the phase of
        // its timer the rename meets, drawn at random (not a wait for anything; none in the smoke
        // run, which measures nothing).
        if (!benchSmoke())
            QThread::msleep(QRandomGenerator::global()->bounded(1000u));
        const double start = wallSeconds();
        ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData());
        bool noticed = false;
        if (held && n++ > 0) {
            // Until it holds the new copy, looked at again at each open (a far watchdog only).
            for (const double until = start + 60; !(noticed = holds(w.processId(), inode)) && wallSeconds() < until;) {
                pollfd event{opens, POLLIN, 0};
                if (::poll(&event, 1, int((until - wallSeconds()) * 1000)) > 0) {
                    char events[4096];
                    [[maybe_unused]] const ssize_t read = ::read(opens, events, sizeof events);
                }
            }
            ::close(opens);
        } else {
            noticed = line("box");
        }
        const double took = wallSeconds() - start;
        state.SetIterationTime(took);
        longest = std::max(longest, took);
        if (!noticed) {
            state.SkipWithError("the workstation did not notice the copy");
            break;
        }
        ++seen;
    }
    state.counters["longest_ms"] = longest * 1000.0;
    sizeAsBuilt(state, "copies_noticed", seen, double(state.iterations()));
    w.kill();
    w.waitForFinished();
}

// How long a save is held up by a lock on the turn file that stands still (the mark of a writer
// that was stopped while it waited, or a lock of some other program): each new one once, for a
// step at most (60 ms). A lock on a byte of its own each time, so each is a new one.
void BM_SaveBesideAMarkThatStandsStill(benchmark::State &state)
{
    if (benchOnServer()) {
        skipHere(state, "the embedded file only");
        return;
    }
    BenchDatabase database;
    const QString side = QFileInfo(database.filePath()).canonicalFilePath() + QStringLiteral("-turn");
    const int other = ::open(QFile::encodeName(side).constData(), O_RDWR | O_CLOEXEC);
    if (other < 0) {
        state.SkipWithError("no turn file");
        return;
    }
    auto lock = [&](short type, int byte) {
        struct flock fl = {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = byte;
        fl.l_len = 1;
        ::fcntl(other, F_OFD_SETLK, &fl);
    };
    int n = 0;
    for (auto _ : state) {
        const int byte = 1 + n++ % 256;
        state.PauseTiming();
        lock(F_WRLCK, byte);
        state.ResumeTiming();
        db::Transaction tx;
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {QStringLiteral("L%1").arg(n)});
        tx.commit();
        state.PauseTiming();
        lock(F_UNLCK, byte);
        state.ResumeTiming();
    }
    ::close(other);
    sizeAsBuilt(state, "saves", db::scalar(QStringLiteral("SELECT COUNT(*) FROM Location")).toDouble(), n);
}
} // namespace

BENCHMARK(BM_SaveBesideAMarkThatStandsStill)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleWorkstationNotices)->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
