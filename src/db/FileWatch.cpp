#include "db/FileWatch.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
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

struct State {
    sqlite3 *handle = nullptr;
    QByteArray path[FileCount];   // canonical, as /proc names them
    std::vector<Descriptor> open; // SQLite's descriptors of them, as found
    bool commitRefused = false;
};
State g;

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
        if (f >= 0 && ::fstat(int(fd), &st) == 0)
            g.open.push_back({int(fd), File(f), st.st_dev, st.st_ino});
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
    if (inPlace())
        return 0;
    // The commit would go into files nobody else will ever read: SQLite rolls it back.
    g.commitRefused = true;
    return 1;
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
    for (int f = 0; f < FileCount; ++f)
        g.path[f] = path + kSuffix[f];
    sqlite3_commit_hook(handle, beforeCommit, nullptr);
    findDescriptors();
}

void detach()
{
    if (g.handle)
        sqlite3_commit_hook(g.handle, nullptr, nullptr);
    g = State();
}

bool inPlace()
{
    if (!g.handle)
        return true;
    return allInPlace();
}

bool takeCommitRefused()
{
    return std::exchange(g.commitRefused, false);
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
