#include "db/FairWait.h"
#include "db/ByteLock.h"

#include <QFile>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace db::fairwait {

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A writer that has waited this long marks itself, one byte further for every step more.
constexpr int kStepMs = 50;
// Bytes 1 to kLevels: 12.8 s, past the busy timeout, so a longer wait always ranks higher.
constexpr off_t kLevels = 256;
// A waiter's mark moves a byte up every step; one seen standing still longer (its holder
// stopped, or a lock that is no mark at all) no longer counts. A fifth of a step is left for
// a waiter the scheduler kept from running on time.
constexpr auto kStandingStill = std::chrono::milliseconds(kStepMs + kStepMs / 5);

// A mark of another open file as first seen, while it stays where it was.
struct SeenMark {
    off_t start;
    off_t length;
    Clock::time_point since;
};

struct State {
    int fd = -1;
    int timeoutMs = 0;
    bool writeBegin = false; // the busy handler waits for a write transaction's BEGIN
    bool waiting = false;    // since `since`
    Clock::time_point since;
    off_t level = 0; // the byte this process holds its mark on; 0: none
    std::vector<SeenMark> seen;
};
State g;

bool setLock(short type, off_t start)
{
    struct flock fl = byteLock(type, start);
    while (::fcntl(g.fd, F_OFD_SETLK, &fl) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// A mark another open file holds on a byte of the `length` from `start` (one of them, where
// there are several), in `found`. Marks are exclusive locks, which only those who may write
// the file can take: the shared locks of a reader are not asked for. Our own marks are on the
// same open file description and are not reported.
bool markOn(off_t start, off_t length, struct flock &found)
{
    found = byteLock(F_RDLCK, start, length);
    return ::fcntl(g.fd, F_OFD_GETLK, &found) == 0 && found.l_type != F_UNLCK;
}

bool markedOn(off_t start, off_t length)
{
    struct flock found;
    return markOn(start, length, found);
}

// True when a mark from the byte `from` to kLevels is there (the one look a begin makes).
bool markedFrom(off_t from)
{
    return from <= kLevels && markedOn(from, kLevels - from + 1);
}

// True when a waiter is marked from the byte `from` to kLevels: a mark seen to move, or one
// seen for less than a step. Around a mark that has stood still longer, and around a lock that
// is no mark, the bytes beside it are looked at.
bool waiterMarkedFrom(off_t from)
{
    if (from > kLevels)
        return false;
    // A mark seen before that has gone (or moved on) is forgotten.
    std::erase_if(g.seen, [](const SeenMark &m) { return !markedOn(m.start, m.length); });
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<off_t, off_t>> ranges{{from, kLevels}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        struct flock found;
        if (first > last || !markOn(first, last - first + 1, found))
            continue;
        // Marks are open-file-description locks, which name no process; a lock that names one
        // is some other program's.
        if (found.l_pid == -1) {
            const auto seen = std::find_if(g.seen.begin(), g.seen.end(),
                [&](const SeenMark &m) { return m.start == found.l_start && m.length == found.l_len; });
            if (seen == g.seen.end()) {
                g.seen.push_back({found.l_start, found.l_len, now});
                return true;
            }
            if (now - seen->since <= kStandingStill)
                return true;
        }
        ranges.emplace_back(first, found.l_start - 1);
        if (found.l_len > 0)
            ranges.emplace_back(found.l_start + found.l_len, last);
    }
    return false;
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
    if (level <= g.level || !setLock(F_WRLCK, level))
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
        if (!waiterMarkedFrom(g.level + 1))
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

// True when the name reaches one of the database's own files, which only SQLite may open.
bool isSqliteFile(const struct stat &file, const QByteArray &database)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        struct stat st;
        if (::stat((database + suffix).constData(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
            return true;
    }
    return false;
}

// The side file, open for reading and writing (a mark is an exclusive lock): never through a
// symbolic link, a regular file only, never one of the database's own files. Made where missing
// with the database's own permissions, as SQLite makes its -wal and -shm: those who may write
// the database may mark, and no one else. -1 where there is none to be had.
int openSideFile(const QByteArray &database, bool make = true)
{
    struct stat db;
    if (::stat(database.constData(), &db) != 0)
        return -1;
    const QByteArray path = database + "-turn";
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && isSqliteFile(st, database))
        return -1;
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.constData(), flags);
    if (fd < 0 && errno == ENOENT && make) {
        const mode_t mode = db.st_mode & 0777;
        fd = ::open(path.constData(), flags | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            // The umask does not narrow them; root gives the file to the database's owner. Where
            // either fails, fewer may mark, and nothing else changes.
            [[maybe_unused]] const bool given =
                ::fchmod(fd, mode) == 0 && (::geteuid() != 0 || ::fchown(fd, db.st_uid, db.st_gid) == 0);
        } else if (errno == EEXIST) {
            fd = ::open(path.constData(), flags);
        }
    }
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || isSqliteFile(st, database)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

void attach(sqlite3 *handle, const QString &databaseFile, int timeoutMs)
{
    detach();
    if (!handle)
        return;
    g.fd = openSideFile(QFile::encodeName(databaseFile));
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

namespace {
// Past every mark (bytes 1 to kLevels) and past anything a reader could lock by mistake.
constexpr off_t kFilesTurnByte = off_t(1) << 30;
int g_filesTurnDepth = 0;

// Whether another open file holds an exclusive lock on the byte.
bool heldElsewhere(int fd, off_t byte)
{
    struct flock probe = byteLock(F_RDLCK, byte);
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}
} // namespace

FilesTurn::FilesTurn(const QString &databaseFile, int timeoutMs, MakeFile make)
{
    if (g_filesTurnDepth > 0)
        return;
    ++g_filesTurnDepth;
    m_outer = true;
    m_fd = openSideFile(QFile::encodeName(databaseFile), make == MakeFile::Yes);
    if (m_fd < 0)
        return;
    // The turn's byte; past a holder that stands still there, the byte after it.
    for (const off_t byte : {kFilesTurnByte, kFilesTurnByte + 1}) {
        struct flock fl = byteLock(F_WRLCK, byte);
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0) {
                // The turn's byte, free again once a stopped holder went on: those who passed it
                // may still be at work on the byte after it, and go first.
                const Clock::time_point passed = Clock::now() + std::chrono::milliseconds(timeoutMs);
                while (byte == kFilesTurnByte && heldElsewhere(m_fd, byte + 1) && Clock::now() < passed)
                    std::this_thread::sleep_for(2ms);
                return;
            }
            if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || Clock::now() >= until)
                break;
            std::this_thread::sleep_for(2ms);
        }
    }
    ::close(m_fd);
    m_fd = -1;
}

FilesTurn::~FilesTurn()
{
    release();
}

void FilesTurn::release()
{
    if (!m_outer)
        return;
    m_outer = false;
    --g_filesTurnDepth;
    if (m_fd >= 0)
        ::close(m_fd); // an open-file-description lock: it goes with its descriptor alone
    m_fd = -1;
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
