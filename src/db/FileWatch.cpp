#include "db/FileWatch.h"
#include "db/ByteLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <utility>

namespace db::filewatch {

namespace {
enum File { Database, Wal, Index, FileCount };
const char *const kSuffix[FileCount] = {"", "-wal", "-shm"};

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &o) const { return device == o.device && inode == o.inode; }
};

FileId idOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino};
}

// The program's own descriptor of the database file or of the index, and its mark: a read lock
// of the process's own on one byte, far beyond anything SQLite locks and at a place no other
// process holds, which goes with SQLite's locks when any descriptor of the file is closed in the
// process. SQLite's own cannot be asked after: every connection holds the same bytes, and the
// kernel names one holder only, not always this process.
struct Own {
    int fd = -1;
    FileId id;
    bool marked = false;
    bool early = false; // marked before SQLite had the file open
    off_t offset = 0;
};
const off_t kMarkBase = off_t(1) << 40;

struct State {
    sqlite3 *handle = nullptr; // attached: SQLite has the files open
    QByteArray path[FileCount]; // canonical
    Own own[FileCount];         // the database's and the index's
    FileId id[FileCount];       // what SQLite holds, found at attach by device and inode
    pid_t pid = 0;
    Status commitRefused = Status::InPlace;
};
State g;
std::function<void(RenameStep, const QString &)> g_renameHook;
std::function<void()> g_closeHook;

// Opens the program's own descriptor of the file under the name, where it is a regular file.
void openOwn(File f)
{
    Own &o = g.own[f];
    if (o.fd >= 0)
        return;
    const int fd = ::open(g.path[f].constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    o.fd = fd;
    o.id = idOf(st);
}

// Whether any process (this one included) holds a lock on any byte of the file; nothing when
// the system cannot tell.
std::optional<bool> anyLock(int fd)
{
    struct flock probe = byteLock(F_WRLCK, 0, 0);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return std::nullopt;
    return probe.l_type != F_UNLCK;
}

// Marks the file through the program's own descriptor, at a byte nobody holds. Where that
// cannot be done (a system without open-file-description locks) nothing is marked, and the
// locks count as lost.
void takeMark(File f, bool early)
{
    Own &o = g.own[f];
    if (o.fd < 0 || o.marked)
        return;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const off_t at = kMarkBase + off_t(QRandomGenerator::global()->generate64() & ((quint64(1) << 40) - 1));
        // An open-file-description query sees every process's locks, this one's included.
        struct flock probe = byteLock(F_WRLCK, at);
        if (::fcntl(o.fd, F_OFD_GETLK, &probe) != 0)
            return;
        if (probe.l_type != F_UNLCK)
            continue;
        struct flock mark = byteLock(F_RDLCK, at);
        if (::fcntl(o.fd, F_SETLK, &mark) != 0)
            return;
        o.marked = true;
        o.early = early;
        o.offset = at;
        return;
    }
}

// Whether the process still holds its mark on the file: one system call. A mark never taken,
// or one the system cannot answer for, counts as lost.
bool markHeld(File f)
{
    const Own &o = g.own[f];
    if (!o.marked || o.fd < 0)
        return false;
    struct flock probe = byteLock(F_WRLCK, o.offset);
    if (::fcntl(o.fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK && probe.l_pid == g.pid;
}

// What the name reaches now; false when nothing (or it cannot be looked at).
bool named(File f, FileId &id)
{
    struct stat st;
    if (::stat(g.path[f].constData(), &st) != 0)
        return false;
    id = idOf(st);
    return true;
}

// Which of the files SQLite holds: every descriptor of the process, by what it is open on.
// The program's own descriptors are not counted.
void findSqliteDescriptors(bool found[FileCount])
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    const int listing = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end || fd == listing || fd == g.own[Database].fd || fd == g.own[Index].fd)
            continue;
        struct stat st;
        if (::fstat(int(fd), &st) != 0)
            continue;
        for (int f = 0; f < FileCount; ++f)
            if (idOf(st) == g.id[f])
                found[f] = true;
    }
    ::closedir(dir);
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

// Where a stale file is set aside: beside it, with "-set-aside-" and its inode number added.
// The name is the file's own, the same at every workstation that sets that file aside.
QByteArray setAsideName(File f, const FileId &id)
{
    return g.path[f] + "-set-aside-" + QByteArray::number(qulonglong(id.inode));
}

bool isAt(const QByteArray &name, const FileId &id)
{
    struct stat st;
    return ::stat(name.constData(), &st) == 0 && idOf(st) == id;
}

// Renames the stale file of the kind, found under the database's name to be `id`, to its
// set-aside name. The caller holds the files' turn, but a workstation stopped after its look
// (a suspended session) is passed by the others once they have waited for the turn: they set
// the file aside, open the file now under the name and use new files under these names, and a
// rename by name, done when this one goes on, cannot tell. So the rename is never asked to
// replace, and its destination is the stale file's own name, which the first to move that file
// takes for good: a rename made late finds it taken and moves nothing. Only the stale file can
// ever be moved, and only there. Where another program put a file under the name meanwhile, it
// goes back.
bool moveAside(File f, const FileId &id, SetAside &result)
{
    const QByteArray from = g.path[f];
    const QByteArray to = setAsideName(f, id);
    const QString name = QFile::decodeName(from);
    FileId now;
    if (!named(f, now) || isAt(to, id))
        return true; // gone, or set aside by another workstation meanwhile
    if (!(now == id)) {
        result.unsure = QStringLiteral("\"%1\" changed while Varnock set it aside").arg(name);
        return false;
    }
    if (g_renameHook)
        g_renameHook(RenameStep::Before, name);
    const int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    const int error = moved == 0 ? 0 : errno;
    if (g_renameHook)
        g_renameHook(RenameStep::After, name);
    if (moved == 0) {
        if (isAt(to, id)) {
            result.movedTo << QFile::decodeName(to);
            return true;
        }
        // Another program's file came under the name between the look and the move: it goes back.
        ::renameat2(AT_FDCWD, to.constData(), AT_FDCWD, from.constData(), RENAME_NOREPLACE);
        result.unsure = QStringLiteral("\"%1\" changed while Varnock set it aside").arg(name);
        return false;
    }
    if (error == ENOENT || (error == EEXIST && isAt(to, id)))
        return true; // gone, or set aside by another workstation that passed this one
    // A file system that cannot refuse to replace gets no rename: by name alone, one made late
    // could take a file in use.
    result.unsure = error == EINVAL
                        ? QStringLiteral("\"%1\" cannot be set aside: its folder's file system cannot rename a file "
                                         "without the risk of replacing another")
                              .arg(name)
                        : QStringLiteral("\"%1\" cannot be set aside: %2").arg(name, QString::fromLocal8Bit(std::strerror(error)));
    return false;
}
} // namespace

QString canonicalName(const QString &file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return info.absoluteFilePath();
}

QString prepare(const QString &file)
{
    detach();
    const QByteArray path = QFile::encodeName(canonicalName(file));
    g.pid = ::getpid();
    for (int f = 0; f < FileCount; ++f)
        g.path[f] = path + kSuffix[f];
    openOwn(Database);
    openOwn(Index);
    // SQLite holds a shared lock on the database file for as long as its connection has the
    // index open (it takes it first and lets it go last). An index in use while nobody holds
    // the database file under the name is another file's: of a file that was under the name
    // before, which workstations still have open. Opened beside it, SQLite would read that
    // file's pages from the WAL as this one's, and write them into it.
    if (g.own[Index].fd >= 0) {
        const std::optional<bool> indexInUse = anyLock(g.own[Index].fd);
        const std::optional<bool> databaseInUse =
            g.own[Database].fd >= 0 ? anyLock(g.own[Database].fd) : std::optional<bool>(false);
        if (indexInUse && databaseInUse && *indexInUse && !*databaseInUse) {
            const QString name = QFileInfo(QFile::decodeName(path)).fileName();
            const QString words =
                QStringLiteral(
                    "The files \"%1-wal\" and \"%1-shm\" beside the database \"%2\" are in use by workstations that "
                    "do not hold the database file itself: they belong to another database file (workstations still "
                    "have open the file that was under that name before it was replaced), or a workstation lost its "
                    "locks on this one. Opened beside them, the database could be damaged, so Varnock did not open it "
                    "and wrote nothing.\n\n"
                    "A running workstation puts this right within a few seconds, and Varnock waited for it: a "
                    "workstation that uses the database is stopped or hung. Close Varnock there (or end it), and "
                    "start again.")
                    .arg(name, QDir::toNativeSeparators(QFile::decodeName(path)));
            // The descriptors stay, unmarked, until the next prepare() or detach(): a caller that
            // waits for the workstations that use the index looks again through them.
            return words;
        }
    }
    takeMark(Database, true);
    takeMark(Index, true);
    return {};
}

Attached attach(sqlite3 *handle, QString *why)
{
    auto doubtful = [&](const QString &text) {
        if (why)
            *why = text;
        return Attached::Doubtful;
    };
    g.handle = handle;
    if (!handle)
        return doubtful(QStringLiteral("no connection"));
    sqlite3_commit_hook(handle, beforeCommit, nullptr);
    // A file SQLite made during the open is marked now, after SQLite took its locks on it.
    for (File f : {Database, Index}) {
        if (g.own[f].fd < 0) {
            openOwn(f);
            takeMark(f, false);
        }
        if (g.own[f].fd < 0)
            return doubtful(QStringLiteral("\"%1\" cannot be looked at").arg(QFile::decodeName(g.path[f])));
        if (!g.own[f].marked)
            return doubtful(QStringLiteral("the system does not let Varnock lock \"%1\" (open file description locks, "
                                           "Linux 3.15 or later)")
                                .arg(QFile::decodeName(g.path[f])));
        g.id[f] = g.own[f].id;
    }
    if (!named(Wal, g.id[Wal]))
        return doubtful(QStringLiteral("\"%1\" is not there").arg(QFile::decodeName(g.path[Wal])));
    bool found[FileCount] = {};
    findSqliteDescriptors(found);
    // Said by its cause: a close elsewhere in the process while SQLite opened the files drops
    // the marks, and another program may then have made the files beside the database anew.
    const bool marksHeld = markHeld(Database) && markHeld(Index);
    for (int f = 0; f < FileCount; ++f)
        if (!found[f])
            return doubtful(marksHeld ? QStringLiteral("the file SQLite opened as \"%1\" is no longer the one under that name")
                                            .arg(QFile::decodeName(g.path[f]))
                                      : QStringLiteral("the locks on the database's files were dropped while Varnock opened it"));
    switch (status()) {
    case Status::InPlace: break;
    case Status::Moved:
        return doubtful(QStringLiteral("a file under the database's names changed while Varnock opened it"));
    case Status::LocksLost:
        return doubtful(QStringLiteral("the locks on the database's files were dropped while Varnock opened it"));
    }
    if (g.own[Database].early && g.own[Index].early)
        return Attached::Sound;
    if (why)
        *why = QStringLiteral("a file under the database's names was made while Varnock opened it");
    return Attached::Again;
}

void unhook()
{
    if (g.handle)
        sqlite3_commit_hook(g.handle, nullptr, nullptr);
    g.handle = nullptr;
}

void detach()
{
    unhook();
    for (Own &o : g.own)
        if (o.fd >= 0)
            ::close(o.fd);
    g = State();
}

Status status()
{
    if (!g.handle)
        return Status::InPlace;
    struct stat open;
    if (::fstat(g.own[Database].fd, &open) != 0 || open.st_nlink == 0)
        return Status::Moved;
    for (int f = 0; f < FileCount; ++f) {
        FileId now;
        if (!named(File(f), now) || !(now == g.id[f]))
            return Status::Moved;
    }
    for (File f : {Database, Index})
        if (!markHeld(f))
            return Status::LocksLost;
    return Status::InPlace;
}

bool inPlace()
{
    return status() == Status::InPlace;
}

bool lostLocksOnTheFile()
{
    FileId now;
    if (!g.handle || !named(Database, now) || !(now == g.id[Database]))
        return false;
    return !markHeld(Database) || !markHeld(Index);
}

Status takeCommitRefused()
{
    return std::exchange(g.commitRefused, Status::InPlace);
}

SetAside setAsideStaleFiles()
{
    SetAside result;
    if (!g.handle) {
        result.unsure = QStringLiteral("Varnock does not know which database file it had open");
        return result;
    }
    bool own[FileCount] = {};
    bool present[FileCount] = {};
    FileId now[FileCount];
    for (int f = 0; f < FileCount; ++f) {
        struct stat st;
        if (::stat(g.path[f].constData(), &st) == 0) {
            present[f] = true;
            now[f] = idOf(st);
            own[f] = now[f] == g.id[f];
        } else if (errno != ENOENT) {
            result.unsure = QStringLiteral("\"%1\" cannot be looked at: %2")
                                .arg(QFile::decodeName(g.path[f]), QString::fromLocal8Bit(std::strerror(errno)));
            return result;
        }
    }
    // The WAL belongs to the database file it was written for, and the index to that WAL.
    const bool stale[FileCount] = {false, own[Wal] && !own[Database], own[Index] && !(own[Database] && own[Wal])};
    for (File f : {Wal, Index})
        if (stale[f] && !moveAside(f, now[f], result))
            return result;
    result.database = own[Database] ? SetAside::Own : present[Database] ? SetAside::Replaced : SetAside::Gone;
    return result;
}

void setRenameHookForTests(std::function<void(RenameStep, const QString &)> hook)
{
    g_renameHook = std::move(hook);
}

void setCloseHookForTests(std::function<void()> hook)
{
    g_closeHook = std::move(hook);
}

void closeLooked()
{
    if (g_closeHook)
        g_closeHook();
}

QString watchedFile()
{
    return g.handle ? QFile::decodeName(g.path[Database]) : QString();
}

namespace {
const char *const kOwnSuffixes[] = {"", "-wal", "-shm", "-journal", "-turn"};

void split(const QByteArray &path, QByteArray &folder, QByteArray &base)
{
    const qsizetype slash = path.lastIndexOf('/');
    folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    base = path.mid(slash + 1);
}

// A name of the database's own beside it: its files', or one of them set aside.
bool isOwnName(const QByteArray &base, const QByteArray &ownBase)
{
    for (const char *suffix : kOwnSuffixes)
        if (base == ownBase + suffix)
            return true;
    return base.startsWith(ownBase) && base.indexOf("-set-aside-", ownBase.size()) >= 0;
}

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
    QByteArray folder, base, ownFolder, ownBase;
    split(name, folder, base);
    split(g.path[Database], ownFolder, ownBase);
    struct stat dir, own;
    if (::stat(folder.constData(), &dir) != 0 || ::stat(ownFolder.constData(), &own) != 0 || !(idOf(dir) == idOf(own)))
        return false;
    return isOwnName(base, ownBase);
}

// Whether the file is one set aside beside the database (by device and inode).
bool isSetAsideFile(const FileId &chosen)
{
    QByteArray folder, ownBase;
    split(g.path[Database], folder, ownBase);
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray base(e->d_name);
        if (!isOwnName(base, ownBase))
            continue;
        struct stat st;
        if (::stat((folder + '/' + base).constData(), &st) == 0 && idOf(st) == chosen) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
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
        if (::stat((g.path[Database] + suffix).constData(), &own) == 0 && idOf(own) == idOf(chosen))
            return true;
    }
    // One of SQLite's open files, also under another name.
    for (const FileId &id : g.id)
        if (id == idOf(chosen))
            return true;
    return isSetAsideFile(idOf(chosen));
}

} // namespace db::filewatch
