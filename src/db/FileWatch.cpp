#include "db/FileWatch.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace db::filewatch {

namespace {
enum File { Database, Wal, Index, FileCount };
const char *const kSuffix[FileCount] = {"", "-wal", "-shm"};

struct Descriptor {
    int fd;
    File file;
    dev_t device; // what the descriptor was open on when found
    ino_t inode;
};

struct FileId {
    dev_t device;
    ino_t inode;
};

// A read lock of the process's own on one byte of a file, far beyond anything SQLite locks and
// at a place no other process holds: it goes with SQLite's locks when any descriptor of the
// file is closed in the process. SQLite's own cannot be asked after: every connection holds
// the same bytes, and the kernel names one holder only, not always this process.
struct Mark {
    bool set = false;
    FileId file{};
    off_t offset = 0;
};
const off_t kMarkBase = off_t(1) << 40;

struct State {
    sqlite3 *handle = nullptr;
    QByteArray path[FileCount];         // canonical, as /proc names them
    std::vector<Descriptor> open;       // SQLite's descriptors of them, as found
    std::vector<FileId> own[FileCount]; // every file of each kind the connection was found holding
    Mark mark[FileCount];               // on the database and the index: those SQLite locks
    pid_t pid = 0;
    Status commitRefused = Status::InPlace;
};
State g;

struct flock byteLock(short type, off_t offset)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    return fl;
}

bool isOwn(File f, const FileId &id)
{
    for (const FileId &o : g.own[f])
        if (o.device == id.device && o.inode == id.inode)
            return true;
    return false;
}

// Marks the file through the descriptor, at a byte nobody holds. Where the system has no
// open-file-description locks (before Linux 3.15) nothing is marked, and the locks go unchecked.
void takeMark(const Descriptor &d)
{
    if ((d.file != Database && d.file != Index) || g.mark[d.file].set)
        return;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const off_t at = kMarkBase + off_t(QRandomGenerator::global()->generate64() & ((quint64(1) << 40) - 1));
        // An open-file-description query sees every process's locks, this one's included.
        struct flock probe = byteLock(F_WRLCK, at);
        if (::fcntl(d.fd, F_OFD_GETLK, &probe) != 0)
            return;
        if (probe.l_type != F_UNLCK)
            continue;
        struct flock mark = byteLock(F_RDLCK, at);
        if (::fcntl(d.fd, F_SETLK, &mark) != 0)
            return;
        g.mark[d.file] = {true, {d.device, d.inode}, at};
        return;
    }
}

// A live descriptor of the file, as found; nullptr once every one of them was closed.
const Descriptor *descriptorOf(File f, const FileId &id)
{
    for (const Descriptor &d : g.open)
        if (d.file == f && d.device == id.device && d.inode == id.inode)
            return &d;
    return nullptr;
}

// Whether the process still holds its mark on the file: one system call.
bool markHeld(File f)
{
    const Mark &m = g.mark[f];
    if (!m.set)
        return true;
    const Descriptor *d = descriptorOf(f, m.file);
    if (!d)
        return false; // SQLite's descriptor itself was closed, and the locks with it
    struct flock probe = byteLock(F_WRLCK, m.offset);
    if (::fcntl(d->fd, F_OFD_GETLK, &probe) != 0)
        return true; // cannot tell
    return probe.l_type != F_UNLCK && probe.l_pid == g.pid;
}

void releaseMarks()
{
    for (File f : {Database, Index}) {
        const Mark &m = g.mark[f];
        struct stat st;
        const Descriptor *d = m.set ? descriptorOf(f, m.file) : nullptr;
        if (d && ::fstat(d->fd, &st) == 0 && st.st_dev == m.file.device && st.st_ino == m.file.inode) {
            struct flock unlock = byteLock(F_UNLCK, m.offset);
            ::fcntl(d->fd, F_SETLK, &unlock);
        }
    }
}

// Which watched file the descriptor is open on, by the name /proc gives it; -1 for none.
int fileOf(int fd)
{
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX + 16];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0 || n >= ssize_t(sizeof target))
        return -1;
    const QByteArrayView name(target, n);
    for (int f = 0; f < FileCount; ++f)
        if (name == QByteArrayView(g.path[f]))
            return f;
    return -1;
}

bool known(int fd)
{
    for (const Descriptor &d : g.open)
        if (d.fd == fd)
            return true;
    return false;
}

// Adds SQLite's descriptors of the watched files not yet known, found by their names.
void findDescriptors()
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    const int own = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end || fd == own || known(int(fd)))
            continue;
        const int f = fileOf(int(fd));
        struct stat st;
        if (f < 0 || ::fstat(int(fd), &st) != 0)
            continue;
        const Descriptor d{int(fd), File(f), st.st_dev, st.st_ino};
        g.open.push_back(d);
        if (!isOwn(d.file, {d.device, d.inode}))
            g.own[d.file].push_back({d.device, d.inode});
        takeMark(d);
    }
    ::closedir(dir);
}

// Whether the descriptor is still open on the file it was found on (its number may since
// have gone to another file), and whether that file is still linked under its own name.
enum class Found { Closed, InPlace, Moved };
Found look(const Descriptor &d)
{
    struct stat open, named;
    if (::fstat(d.fd, &open) != 0 || open.st_dev != d.device || open.st_ino != d.inode)
        return Found::Closed;
    if (open.st_nlink == 0 || ::stat(g.path[d.file].constData(), &named) != 0 || named.st_dev != d.device
        || named.st_ino != d.inode)
        return Found::Moved;
    return Found::InPlace;
}

// Every watched descriptor looked at; those closed since are forgotten, and more are looked
// for while one of the three files has none (a connection in WAL mode keeps all three open
// once it has read).
bool allInPlace()
{
    bool seen[FileCount] = {};
    bool moved = false;
    std::erase_if(g.open, [&](const Descriptor &d) {
        const Found found = look(d);
        if (found == Found::Closed)
            return true;
        seen[d.file] = true;
        moved = moved || found == Found::Moved;
        return false;
    });
    if (moved)
        return false;
    if (seen[Database] && seen[Wal] && seen[Index])
        return true;
    const size_t before = g.open.size();
    findDescriptors();
    for (size_t i = before; i < g.open.size(); ++i)
        if (look(g.open[i]) == Found::Moved)
            return false;
    return true;
}

int beforeCommit(void *)
{
    const Status found = status();
    if (found == Status::InPlace)
        return 0;
    // The commit would go into files nobody else will ever read, or that another program may
    // delete under it: SQLite rolls it back.
    g.commitRefused = found;
    return 1;
}

// Renames the file of the kind under the database's name aside, when it is still `id`.
bool moveAside(File f, const FileId &id, SetAside &result)
{
    const QByteArray from = g.path[f];
    const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    for (int n = 1; n < 100; ++n) {
        const QByteArray to = from + "-set-aside-" + stamp + (n > 1 ? "-" + QByteArray::number(n) : QByteArray());
        int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) { // a file system that cannot refuse to replace
            struct stat taken;
            if (::lstat(to.constData(), &taken) == 0)
                continue;
            moved = ::rename(from.constData(), to.constData());
        }
        if (moved != 0) {
            if (errno == EEXIST)
                continue;
            if (errno == ENOENT)
                return true; // gone meanwhile: nothing of it is left to reach another file
            result.unsure = QStringLiteral("\"%1\" cannot be set aside: %2")
                                .arg(QFile::decodeName(from), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        struct stat st;
        if (::stat(to.constData(), &st) == 0 && st.st_dev == id.device && st.st_ino == id.inode) {
            result.movedTo << QFile::decodeName(to);
            return true;
        }
        // Another program's file came under the name between the look and the move: it goes back.
        ::renameat2(AT_FDCWD, to.constData(), AT_FDCWD, from.constData(), RENAME_NOREPLACE);
        result.unsure = QStringLiteral("\"%1\" changed while Varnock set it aside").arg(QFile::decodeName(from));
        return false;
    }
    result.unsure = QStringLiteral("\"%1\" cannot be set aside").arg(QFile::decodeName(from));
    return false;
}
} // namespace

void attach(sqlite3 *handle, const QString &file)
{
    detach();
    if (!handle)
        return;
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    const QByteArray path = QFile::encodeName(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    g.handle = handle;
    g.pid = ::getpid();
    for (int f = 0; f < FileCount; ++f)
        g.path[f] = path + kSuffix[f];
    sqlite3_commit_hook(handle, beforeCommit, nullptr);
    findDescriptors();
}

void detach()
{
    if (g.handle) {
        sqlite3_commit_hook(g.handle, nullptr, nullptr);
        releaseMarks();
    }
    g = State();
}

Status status()
{
    if (!g.handle)
        return Status::InPlace;
    if (!allInPlace())
        return Status::Moved;
    for (File f : {Database, Index})
        if (!markHeld(f))
            return Status::LocksLost;
    return Status::InPlace;
}

bool inPlace()
{
    return status() == Status::InPlace;
}

Status takeCommitRefused()
{
    return std::exchange(g.commitRefused, Status::InPlace);
}

SetAside setAsideStaleFiles()
{
    SetAside result;
    if (!g.handle || g.own[Database].empty()) {
        result.unsure = QStringLiteral("Varnock does not know which database file it had open");
        return result;
    }
    bool own[FileCount] = {};
    bool present[FileCount] = {};
    FileId named[FileCount] = {};
    for (int f = 0; f < FileCount; ++f) {
        struct stat st;
        if (::stat(g.path[f].constData(), &st) == 0) {
            present[f] = true;
            named[f] = {st.st_dev, st.st_ino};
            own[f] = isOwn(File(f), named[f]);
        } else if (errno != ENOENT) {
            result.unsure = QStringLiteral("\"%1\" cannot be looked at: %2")
                                .arg(QFile::decodeName(g.path[f]), QString::fromLocal8Bit(std::strerror(errno)));
            return result;
        }
    }
    // The WAL belongs to the database file it was written for, and the index to that WAL.
    const bool stale[FileCount] = {false, own[Wal] && !own[Database], own[Index] && !(own[Database] && own[Wal])};
    for (File f : {Wal, Index})
        if (stale[f] && !moveAside(f, named[f], result))
            return result;
    result.database = own[Database] ? SetAside::Own : present[Database] ? SetAside::Replaced : SetAside::Gone;
    return result;
}

QString watchedFile()
{
    return g.handle ? QFile::decodeName(g.path[Database]) : QString();
}

namespace {
const char *const kOwnSuffixes[] = {"", "-wal", "-shm", "-journal", "-turn"};

// For a name that reaches no file yet: whether the file that writing it would make, through
// its symbolic links, is one of the database's (its folder by device and inode, its name).
bool wouldBeDatabaseFile(QByteArray name)
{
    for (int hop = 0; hop < 40; ++hop) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        if (n <= 0 || n >= ssize_t(sizeof target))
            break;
        QByteArray next(target, n);
        if (!next.startsWith('/'))
            next.prepend(name.left(name.lastIndexOf('/') + 1));
        name = next;
    }
    auto split = [](const QByteArray &path, QByteArray &folder, QByteArray &base) {
        const qsizetype slash = path.lastIndexOf('/');
        folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
        base = path.mid(slash + 1);
    };
    QByteArray folder, base, ownFolder, ownBase;
    split(name, folder, base);
    split(g.path[Database], ownFolder, ownBase);
    struct stat dir, own;
    if (::stat(folder.constData(), &dir) != 0 || ::stat(ownFolder.constData(), &own) != 0 || dir.st_dev != own.st_dev
        || dir.st_ino != own.st_ino)
        return false;
    for (const char *suffix : kOwnSuffixes)
        if (base == ownBase + suffix)
            return true;
    return false;
}
} // namespace

bool isDatabaseFile(const QString &path)
{
    if (!g.handle || path.isEmpty())
        return false;
    struct stat chosen;
    if (::stat(QFile::encodeName(path).constData(), &chosen) != 0)
        return wouldBeDatabaseFile(QFile::encodeName(path));
    for (const char *suffix : kOwnSuffixes) {
        struct stat own;
        if (::stat((g.path[Database] + suffix).constData(), &own) == 0 && own.st_dev == chosen.st_dev
            && own.st_ino == chosen.st_ino)
            return true;
    }
    // One of SQLite's open files, also under another name.
    allInPlace();
    for (const Descriptor &d : g.open)
        if (d.device == chosen.st_dev && d.inode == chosen.st_ino)
            return true;
    return false;
}

} // namespace db::filewatch
