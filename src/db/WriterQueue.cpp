#include "db/WriterQueue.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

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
    // Blocked in the kernel, which wakes the waiter the moment the writer before ends; in a
    // thread of its own so that the wait can end at the timeout. The thread's descriptor
    // shares this one's locks.
    const int fd = ::dup(g_fd);
    if (fd < 0)
        return true;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([fd, before, done] {
        if (setLock(fd, F_WRLCK, before, true))
            setLock(fd, F_UNLCK, before, false);
        ::close(fd);
        done->set_value();
    }).detach();
    return ended.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

void endTurn()
{
    if (g_fd >= 0 && g_slot >= 0)
        setLock(g_fd, F_UNLCK, g_slot, false);
    g_slot = -1;
}

} // namespace db::writerqueue
