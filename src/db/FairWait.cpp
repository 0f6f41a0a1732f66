#include "db/FairWait.h"

#include <QFile>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace db::fairwait {

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A writer that has waited this long marks itself, one byte further for every step more.
constexpr int kStepMs = 50;
// Bytes 1 to kLevels: 12.8 s, past the busy timeout, so a longer wait always ranks higher.
constexpr off_t kLevels = 256;

struct State {
    int fd = -1;
    int timeoutMs = 0;
    bool writeBegin = false; // the busy handler waits for a write transaction's BEGIN
    bool waiting = false;    // since `since`
    Clock::time_point since;
    off_t level = 0; // the byte this process holds its mark on; 0: none
};
State g;

bool setLock(short type, off_t start)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    while (::fcntl(g.fd, F_OFD_SETLK, &fl) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// True when another process holds a mark on a byte of the `length` from `start`. Our own marks
// are on the same open file description and are not reported.
bool markedOn(off_t start, off_t length)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return ::fcntl(g.fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// The same from the byte `from` to kLevels.
bool markedFrom(off_t from)
{
    return from <= kLevels && markedOn(from, kLevels - from + 1);
}

void startWait()
{
    g.waiting = true;
    g.since = Clock::now();
}

qint64 waitedMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g.since).count();
}

void dropMark()
{
    if (g.level > 0)
        setLock(F_UNLCK, g.level);
    g.level = 0;
}

// The mark moved up to the step this writer has waited to; the new byte is taken before the
// old one goes, so that it never looks as if it had stopped waiting.
void markWait(qint64 waited)
{
    const off_t level = std::min<off_t>(kLevels, off_t(waited / kStepMs));
    if (level <= g.level || !setLock(F_RDLCK, level))
        return;
    if (g.level > 0)
        setLock(F_UNLCK, g.level);
    g.level = level;
}

// Waits while a writer that has waited longer is marked (it gets in meanwhile), marking this
// one as it waits. False once the time is up.
bool letLongerWaitersIn()
{
    for (;;) {
        const qint64 waited = waitedMs();
        if (waited >= g.timeoutMs)
            return false;
        markWait(waited);
        if (!markedFrom(g.level + 1))
            return true;
        std::this_thread::sleep_for(1ms);
    }
}

// SQLite's busy handler: 0 gives up. Within a write transaction's BEGIN the connection holds
// none of the database's locks (SQLite lets its read lock go before it asks), so waiting here
// on the marks of others cannot close a circle.
int onBusy(void *, int count)
{
    if (!g.waiting || (count == 0 && !g.writeBegin))
        startWait();
    if (g.writeBegin && !letLongerWaitersIn())
        return 0;
    const qint64 left = g.timeoutMs - waitedMs();
    if (left <= 0)
        return 0;
    // A marked writer ranks first and looks again soon: the others leave the lock to it.
    // Before that, SQLite's own steps: a writer that has just committed goes on at once, which
    // keeps the saves a second of many writers where they were.
    static const int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    if (g.level > 0)
        std::this_thread::sleep_for(200us);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(kDelaysMs[std::min(count, 11)], left)));
    return 1;
}
} // namespace

void attach(sqlite3 *handle, const QString &databaseFile, int timeoutMs)
{
    detach();
    if (!handle)
        return;
    // Shared locks need the file open for reading only: a file another user made will do.
    const QByteArray path = QFile::encodeName(databaseFile + QStringLiteral("-turn"));
    g.fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (g.fd < 0)
        return;
    g.timeoutMs = timeoutMs;
    sqlite3_busy_handler(handle, onBusy, nullptr);
}

void detach()
{
    if (g.fd >= 0) {
        dropMark();
        ::close(g.fd);
    }
    g = State();
}

WriteBegin::WriteBegin()
{
    if (g.fd < 0)
        return;
    g.writeBegin = true;
    g.waiting = false;
    // The one look that costs something when nobody has waited long.
    if (markedFrom(1)) {
        startWait();
        letLongerWaitersIn();
    }
}

WriteBegin::~WriteBegin()
{
    if (g.fd < 0)
        return;
    dropMark();
    g.writeBegin = false;
    g.waiting = false;
}

QList<int> marks()
{
    QList<int> held;
    if (g.fd < 0)
        return held;
    for (off_t level = 1; level <= kLevels; ++level)
        if (markedOn(level, 1))
            held << int(level);
    return held;
}

} // namespace db::fairwait
