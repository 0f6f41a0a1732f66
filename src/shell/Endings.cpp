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
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace Endings {

namespace {
// The pipe from the signal handler to the event loop: read end, write end.
int g_signals[2] = {-1, -1};

// Only what is safe in a signal handler: one byte written, errno kept.
void onSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signals[1], &byte, 1);
    errno = saved;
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
    if (g_signals[0] >= 0 || !QCoreApplication::instance() || ::pipe2(g_signals, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signals[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        while (::read(g_signals[0], &byte, 1) > 0) {
        }
        guarded(exitApplication);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(number, &action, nullptr);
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
