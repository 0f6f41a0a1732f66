#include "db/WriterQueue.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>

namespace db::writerqueue {

namespace {
// Byte 0 guards the ticket counter (bytes 0-7); each ticket holds the byte of its slot.
constexpr off_t kSlots = 4096;
int g_fd = -1;
off_t g_slot = -1; // the slot of the turn held, or -1

bool setLock(int fd, short type, off_t start, bool wait)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool isFree(int fd, off_t start)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_UNLCK;
}

off_t slotOf(quint64 ticket)
{
    return 8 + off_t(ticket % kSlots);
}

// Interrupts a wait for a lock and does nothing else: installed without SA_RESTART.
void onTimeout(int) {}

int timeoutSignal()
{
    static const int sig = [] {
        const int s = SIGRTMIN + 6;
        struct sigaction sa = {};
        sa.sa_handler = onTimeout;
        sigemptyset(&sa.sa_mask);
        sigaction(s, &sa, nullptr);
        return s;
    }();
    return sig;
}

// Waits until the slot `before` is free (its writer ended), at most `timeoutMs`.
bool waitFor(off_t before, int timeoutMs)
{
    struct sigevent ev = {};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = timeoutSignal();
    ev._sigev_un._tid = ::gettid();
    timer_t timer = {};
    const bool timed = ::timer_create(CLOCK_MONOTONIC, &ev, &timer) == 0;
    if (timed) {
        struct itimerspec at = {};
        at.it_value.tv_sec = timeoutMs / 1000;
        at.it_value.tv_nsec = long(timeoutMs % 1000) * 1000000L;
        ::timer_settime(timer, 0, &at, nullptr);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = before;
    fl.l_len = 1;
    bool free = false;
    for (;;) {
        if (::fcntl(g_fd, F_OFD_SETLKW, &fl) == 0) {
            free = true;
            break;
        }
        if (errno != EINTR || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (timed)
        ::timer_delete(timer);
    if (free)
        setLock(g_fd, F_UNLCK, before, false);
    return free;
}
} // namespace

void attach(const QString &databaseFile)
{
    detach();
    const QByteArray path = QFile::encodeName(databaseFile + QStringLiteral(".turns"));
    g_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

void detach()
{
    endTurn();
    if (g_fd >= 0)
        ::close(g_fd);
    g_fd = -1;
}

bool takeTurn(int timeoutMs)
{
    if (g_fd < 0 || g_slot >= 0)
        return true;
    // The ticket and its slot's lock together, under the counter's lock: the writer after
    // this one finds the slot already held.
    if (!setLock(g_fd, F_WRLCK, 0, true))
        return true;
    quint64 ticket = 0;
    if (::pread(g_fd, &ticket, sizeof ticket, 0) != ssize_t(sizeof ticket))
        ticket = 0;
    const quint64 next = ticket + 1;
    const bool counted = ::pwrite(g_fd, &next, sizeof next, 0) == ssize_t(sizeof next);
    const off_t mine = slotOf(ticket);
    const bool held = counted && setLock(g_fd, F_WRLCK, mine, false);
    setLock(g_fd, F_UNLCK, 0, false);
    if (!held)
        return true;
    g_slot = mine;
    const off_t before = slotOf(ticket + kSlots - 1);
    if (isFree(g_fd, before))
        return true;
    // Blocked in the kernel, which wakes this thread the moment the writer before ends; a
    // timer's signal to this thread alone ends the wait at the timeout.
    return waitFor(before, timeoutMs);
}

void endTurn()
{
    if (g_fd >= 0 && g_slot >= 0)
        setLock(g_fd, F_UNLCK, g_slot, false);
    g_slot = -1;
}

} // namespace db::writerqueue
