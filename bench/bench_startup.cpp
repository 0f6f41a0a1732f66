// Start-up to the login window on an empty database (its first administrator and the
// company's name, nothing else), beside its floor, an empty Qt program (the application and
// one empty window): each a process of its own (bench_startup_program runs main.cpp's start-up,
// bench_startup_emptyqt the empty program; both end as soon as their windows are shown), started
// one after the other. Measured by the CPU time the system counts for the whole process, user
// and system, every thread, and beside it by the wall time from the start to the end of each
// process, which on a display includes the display server's answers. The file engine only.
//
// BM_StartUpBesideSizedWindow, for comparison only: the same start-up beside the empty program
// with a window of the main window's size showing one line of text, so with the fonts read and
// the same pixels painted. A process starts faster right after one that ran the same libraries'
// code (the fonts' above all), so each measured run follows an unmeasured run of its own kind.
// It prints beside it that window over the empty program, "sized_x_empty".
#include "BenchSupport.h"
#include "StatementReplay.h"
#include "db/Database.h"
#include "platform/Ui.h"
#include "shell/core/MainMod.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>

extern char **environ;

namespace {

// An installation of the program: config.txt naming its database, beside the lock file.
struct Installation {
    QTemporaryDir dir;
    QString lockFile;
    Installation()
    {
        const QString file = dir.filePath(QStringLiteral("varnock.db"));
        db::open(file);
        MainMod::CreateAdministrator(QStringLiteral("Administrator"), QStringLiteral("admin"), QStringLiteral("secret"));
        db::exec(QStringLiteral("INSERT INTO Company (Name) VALUES (?)"), {QStringLiteral("Varnock Furniture")});
        db::close();
        QFile config(dir.filePath(QStringLiteral("config.txt")));
        if (!config.open(QIODevice::WriteOnly) || config.write("Varnock\nDesktop\nData Source=varnock.db\n") < 0)
            throw std::runtime_error("config.txt cannot be written");
        lockFile = dir.filePath(QStringLiteral("varnock.lock"));
    }

    // What bench_startup_program takes: the folder of config.txt, the lock file.
    QStringList arguments() const { return {dir.path(), lockFile}; }

    // As a program that ended normally leaves it (the start-up child ends without its
    // clean-up): no lock file, and the database's log written back and removed, which
    // closing the last connection does.
    void asLeftByAnExit() const
    {
        QFile::remove(lockFile);
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(dir.filePath(QStringLiteral("varnock.db")).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
                != SQLITE_OK
            || sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("the database cannot be opened");
        sqlite3_close(db);
    }
};

// The one installation every start-up here runs in.
Installation &installation()
{
    static Installation made;
    return made;
}

struct ChildTimes {
    double cpu = 0, wall = 0; // seconds
};

// Runs the program beside this benchmark with the arguments.
ChildTimes runChild(const char *program, const QStringList &arguments)
{
    const QByteArray path = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(program)).toLocal8Bit();
    std::vector<QByteArray> texts{path};
    for (const QString &a : arguments)
        texts.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto started = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + path.toStdString());
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(path.toStdString() + " did not reach its window");
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall.count()};
}

void BM_StartUpToLogin(benchmark::State &state)
{
    if (benchOnServer()) {
        skipHere(state, "the file engine only");
        return;
    }
    const Installation &at = installation();
    const QStringList arguments = at.arguments();
    ChildTimes program, empty;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        at.asLeftByAnExit();
        state.ResumeTiming();
        const ChildTimes e = runChild("bench_startup_emptyqt", {});
        const ChildTimes p = runChild("bench_startup_program", arguments);
        empty.cpu += e.cpu;
        empty.wall += e.wall;
        program.cpu += p.cpu;
        program.wall += p.wall;
        ++shown;
        state.SetIterationTime(p.cpu);
    }
    // Each start reached its login window (runChild refuses one that did not).
    sizeAsBuilt(state, "logins_shown", shown, double(state.iterations()));
    state.counters["floor_ms"] = empty.cpu * 1000.0 / double(state.iterations());
    state.counters["x_floor"] = program.cpu / empty.cpu;
    state.counters["floor_wall_ms"] = empty.wall * 1000.0 / double(state.iterations());
    state.counters["x_floor_wall"] = program.wall / empty.wall;
    state.counters["target"] = 1.2;
}
BENCHMARK(BM_StartUpToLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Apply(reportedAgainstFloor);

void BM_StartUpBesideSizedWindow(benchmark::State &state)
{
    if (benchOnServer()) {
        skipHere(state, "the file engine only");
        return;
    }
    const Installation &at = installation();
    const QStringList arguments = at.arguments();
    // The main window's size below its menu bar (MDI.cpp: 13680 by 10215 twips).
    const QStringList sizedWithText{QString::number(twips(13680)), QString::number(twips(10215)), QStringLiteral("Varnock")};
    double program = 0, sized = 0, empty = 0;
    int shown = 0;
    for (auto _ : state) {
        runChild("bench_startup_emptyqt", {});
        const ChildTimes e = runChild("bench_startup_emptyqt", {});
        runChild("bench_startup_emptyqt", sizedWithText);
        const ChildTimes s = runChild("bench_startup_emptyqt", sizedWithText);
        at.asLeftByAnExit();
        runChild("bench_startup_program", arguments);
        at.asLeftByAnExit();
        const ChildTimes p = runChild("bench_startup_program", arguments);
        empty += e.cpu;
        sized += s.cpu;
        program += p.cpu;
        ++shown;
        state.SetIterationTime(p.cpu);
    }
    sizeAsBuilt(state, "logins_shown", shown, double(state.iterations()));
    state.counters["floor_ms"] = sized * 1000.0 / double(state.iterations());
    state.counters["x_floor"] = program / sized;
    // What the window alone costs over the empty program: the least any start-up showing a
    // window of this size with text can come to against BM_StartUpToLogin's floor.
    state.counters["sized_x_empty"] = sized / empty;
}
BENCHMARK(BM_StartUpBesideSizedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Apply(reportedAgainstFloor);

} // namespace
