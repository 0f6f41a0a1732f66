// varnock_stress: starts the workers on one database, waits for them and checks the invariants.
#include "Stress.h"

#include "db/Database.h"
#include "db/RowLocks.h"
#include "platform/core/AppState.h"
#include "platform/core/Refusal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// Reads a positive whole number from the environment; an unset, unparsable, zero or negative value
// gives `fallback`, so VARNOCK_STRESS_SECONDS=0 still runs for 15 s.
int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Flushes at once so each line reaches the parent's pipe in order, before the process ends.
void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// One process: its role's operations, picked by weight, until the time is up and it has saved
// at least once (a busy machine may take longer; a watchdog a minute past the time ends it all
// the same). The last line it prints is its count: "RESULT saves refusals failures idle". Before it, "RETRIED n": the saves
// the server ended to break a deadlock and that ran again; the saves lock in one order, so any
// is a failure.
int worker(const QString &database, int roleIndex, quint32 seed, int seconds)
{
    const stress::Role &role = stress::roles().at(size_t(roleIndex));
    stress::openDatabase(database);
    AppState::CurrentUser.Username = QStringLiteral("stress");
    // Each worker gets its own seed from run(), so processes of the same role still make different
    // choices.
    stress::Worker w{QRandomGenerator(seed)};
    int totalWeight = 0;
    for (const auto &[name, weight] : role.operations)
        totalWeight += weight;

    qint64 saves = 0, refusals = 0, failures = 0, idle = 0;
    QHash<QString, qint64> byTitle;
    const QDeadlineTimer until(qint64(seconds) * 1000);
    const QDeadlineTimer watchdog(qint64(seconds + 60) * 1000);
    // Keeps going past the deadline only while nothing has been saved, and never past the watchdog
    // at seconds + 60.
    while (!until.hasExpired() || (saves == 0 && !watchdog.hasExpired())) {
        // Weighted pick: each operation owns a run of `weight` numbers. With weights 3 and 1,
        // rolls 1 to 3 leave 0 or less after subtracting 3 and pick the first; roll 4 leaves 1,
        // then 0 after the second weight, which picks the second. A roll beyond the sum leaves
        // `name` at the last operation.
        int roll = w.bounded(1, totalWeight);
        QString name;
        for (const auto &[n, weight] : role.operations) {
            name = n;
            if ((roll -= weight) <= 0)
                break;
        }
        try {
            switch (stress::operations().at(name)(w)) {
            case stress::Outcome::Saved: ++saves; break;
            case stress::Outcome::Refused: ++refusals; break;
            case stress::Outcome::NothingToDo:
                ++idle;
                // Pauses briefly when the operation found nothing to work on, so an idle role does
                // not spin against the database.
                QThread::msleep(20);
                break;
            }
        } catch (const Refusal &r) {
            // Refusals the stress rules expect are counted and tallied by title for the REFUSED
            // line; any other refusal is a failure and goes to stderr, which run() forwards.
            if (stress::expectedRefusal(r.title())) {
                ++refusals;
                ++byTitle[r.title()];
            } else {
                ++failures;
                std::fprintf(stderr, "%s: %s refused: %s: %s\n", qPrintable(role.name), qPrintable(name), qPrintable(r.title()),
                    qPrintable(r.text()));
            }
        } catch (const db::Error &e) {
            ++failures;
            std::fprintf(stderr, "%s: %s failed: %s\n", qPrintable(role.name), qPrintable(name), qPrintable(e.message()));
        } catch (const std::exception &e) {
            ++failures;
            std::fprintf(stderr, "%s: %s failed: %s\n", qPrintable(role.name), qPrintable(name), e.what());
        }
    }
    QStringList titles;
    for (auto it = byTitle.cbegin(); it != byTitle.cend(); ++it)
        titles << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
    // Sorted as text, so the line reads the same whatever order the hash gives.
    titles.sort();
    say(QStringLiteral("REFUSED %1").arg(titles.join(QStringLiteral(", "))));
    say(QStringLiteral("RETRIED %1").arg(db::retriesTaken()));
    // run() takes this line as the result and needs exactly four fields after the mark.
    say(QStringLiteral("RESULT %1 %2 %3 %4").arg(saves).arg(refusals).arg(failures).arg(idle));
    db::close();
    return 0;
}

int run()
{
    const int seconds = envNumber("VARNOCK_STRESS_SECONDS", 15);
    const int scale = envNumber("VARNOCK_STRESS_SCALE", 1);
    std::unique_ptr<QTemporaryDir> dir;
    // A server target wins and gets its schema made; otherwise VARNOCK_STRESS_DB names a file;
    // with neither, a file in a temporary folder is used, removed when `dir` goes at the end of
    // run().
    QString database = stress::serverTarget();
    if (!database.isEmpty())
        stress::makeServerSchema();
    else
        database = qEnvironmentVariable("VARNOCK_STRESS_DB");
    if (database.isEmpty()) {
        dir = std::make_unique<QTemporaryDir>();
        database = dir->filePath(QStringLiteral("stress.db"));
    }
    // Seeds once from this process, then closes, so each worker opens its own connection.
    stress::openDatabase(database);
    AppState::CurrentUser.Username = QStringLiteral("stress");
    stress::seed();
    db::close();

    struct Running {
        QString role;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Running> running;
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    for (int copy = 0; copy < scale; ++copy)
        for (size_t r = 0; r < stress::roles().size(); ++r) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("worker"), database, QString::number(r), QString::number(++seed), QString::number(seconds)});
            running.push_back({stress::roles()[r].name, std::move(p)});
        }
    // Prints the first seed used: in that example seed ends at 103, and 103 - 3 + 1 = 101.
    say(QStringLiteral("%1 processes saving for %2 s on %3 (seeds from %4)")
            .arg(running.size())
            .arg(seconds)
            .arg(database)
            .arg(seed - quint32(running.size()) + 1));

    qint64 saves = 0, refusals = 0, failures = 0, retried = 0;
    bool crashed = false;
    for (Running &r : running) {
        // Waits well past the run time, beyond the workers' own watchdog at seconds + 60, before
        // killing one.
        if (!r.process->waitForFinished((seconds + 180) * 1000)) {
            r.process->kill();
            r.process->waitForFinished();
        }
        // Only standard output is parsed; stderr went straight through to this process's stderr.
        const QStringList out = QString::fromUtf8(r.process->readAllStandardOutput()).split(QLatin1Char('\n'));
        QString refused;
        QStringList counts;
        qint64 again = 0;
        for (const QString &line : out) {
            if (line.startsWith(QLatin1String("REFUSED ")))
                refused = line.mid(8);
            if (line.startsWith(QLatin1String("RETRIED ")))
                again = line.mid(8).toLongLong();
            if (line.startsWith(QLatin1String("RESULT ")))
                counts = line.mid(7).split(QLatin1Char(' '));
        }
        // A crash, a nonzero exit or a missing or malformed RESULT line marks the run as failed,
        // and that process's counts are left out.
        if (r.process->exitStatus() != QProcess::NormalExit || r.process->exitCode() != 0 || counts.size() != 4) {
            crashed = true;
            say(QStringLiteral("%1: the process did not finish its run").arg(r.role));
            continue;
        }
        saves += counts[0].toLongLong();
        refusals += counts[1].toLongLong();
        failures += counts[2].toLongLong();
        retried += again;
        say(QStringLiteral("%1: %2 saves, %3 refused, %4 failed, %5 idle, %6 run again%7")
                .arg(r.role, counts[0], counts[1], counts[2], counts[3], QString::number(again),
                    refused.isEmpty() ? QString() : QStringLiteral(" (") + refused + QLatin1Char(')')));
    }

    // The invariants are checked after every worker has ended, on a fresh connection.
    stress::openDatabase(database);
    const QString broken = stress::firstBrokenInvariant();
    db::close();
    stress::dropServerSchema();
    say(QStringLiteral("total: %1 saves, %2 refused, %3 failed, %4 run again after a deadlock")
            .arg(saves)
            .arg(refusals)
            .arg(failures)
            .arg(retried));
    say(broken.isEmpty() ? QStringLiteral("invariants: all hold") : QStringLiteral("invariant broken: ") + broken);
    // Passing needs intact invariants, no failures, no deadlock retries, every process finished,
    // and at least one save overall.
    const bool ok = broken.isEmpty() && failures == 0 && retried == 0 && !crashed && saves > 0;
    say(ok ? QStringLiteral("1 passed, 0 failed") : QStringLiteral("0 passed, 1 failed"));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A worker is this same program started by run() with the five arguments it passes.
    if (args.size() == 6 && args.at(1) == QLatin1String("worker"))
        return worker(args.at(2), args.at(3).toInt(), args.at(4).toUInt(), args.at(5).toInt());
    if (args.size() == 2 && args.at(1) == QLatin1String("run"))
        return run();
    std::fprintf(stderr, "usage: varnock_stress run | worker DATABASE ROLE SEED SECONDS\n");
    return 2;
}
