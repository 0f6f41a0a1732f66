#include "shell/Endings.h"
#include "db/Database.h"
#include "platform/Ui.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace Endings {

namespace {
// The pipe from the signal handler to whoever waits (the event loop, or a read of the terminal):
// read end, write end.
int g_signals[2] = {-1, -1};
// The signal that asked the program to end.
volatile sig_atomic_t g_signal = 0;

// Only what is safe in a signal handler: the number noted, one byte written, errno kept.
void onSignal(int number)
{
    const int saved = errno;
    g_signal = number;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signals[1], &byte, 1);
    errno = saved;
}

// The pipe made and the handler set, once. `restart`: calls the signal interrupts are begun
// again (the event loop's); without it a blocking call returns EINTR.
bool handleSignals(bool restart)
{
    if (g_signals[0] >= 0 || ::pipe2(g_signals, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restart ? SA_RESTART : 0;
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(number, &action, nullptr);
    return true;
}

// The process and the thread that opened the database: a child forked without a new program,
// or another thread ending the process, leaves it alone.
pid_t g_opener = 0;
std::thread::id g_openerThread;
bool g_closedAtExit = false;

void closeAtProcessExit()
{
    if (g_closedAtExit || ::getpid() != g_opener || std::this_thread::get_id() != g_openerThread)
        return;
    g_closedAtExit = true;
    try {
        if (db::isOpen())
            db::close();
    } catch (...) {
        // The process is ending: nothing is left to tell.
    }
}
} // namespace

void exitApplication()
{
    if (MDI *mdi = MDI::instance())
        mdi->exitApplication();
    else
        MainMod::ExitApplication();
}

void exitOnSignals()
{
    if (!QCoreApplication::instance() || !handleSignals(true))
        return;
    auto *notifier = new QSocketNotifier(g_signals[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        while (::read(g_signals[0], &byte, 1) > 0) {
        }
        guarded(exitApplication);
    });
}

void noteSignals()
{
    handleSignals(false);
}

int endingSignal()
{
    return g_signal;
}

int exitStatus(int status)
{
    return g_signal ? 128 + g_signal : status;
}

std::optional<QByteArray> readLine()
{
    QByteArray line;
    // Both at once, so that a signal between a look at the flag and the wait is not missed.
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {g_signals[0], POLLIN, 0}};
    while (!g_signal) {
        if (::poll(waits, g_signals[0] >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return line;
        }
        if (!waits[0].revents)
            continue;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0 || c == '\n') {
            // A line ended as on Windows ends as any other.
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        line.append(c);
    }
    return std::nullopt;
}

void closeAtExit()
{
    if (g_opener)
        return;
    g_opener = ::getpid();
    g_openerThread = std::this_thread::get_id();
    std::atexit(closeAtProcessExit);
}

} // namespace Endings
