#include "platform/PosixFiles.h"

#include <QFile>
#include <QList>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PosixFiles {

namespace {

QString verb(Action action)
{
    switch (action) {
    case Action::open: return QStringLiteral("opened");
    case Action::move: return QStringLiteral("moved");
    case Action::remove: return QStringLiteral("removed");
    case Action::create: return QStringLiteral("created");
    case Action::write: return QStringLiteral("written");
    case Action::read: return QStringLiteral("read");
    }
    return {};
}

QString knownReason(int error, Action action)
{
    switch (error) {
    case ENOENT:
        return action == Action::create || action == Action::write
            ? QStringLiteral("a folder on its path doesn’t exist")
            : QStringLiteral("it doesn’t exist");
    case EACCES:
    case EPERM: return QStringLiteral("you don’t have permission to access it");
    case EEXIST:
    case ENOTEMPTY: return QStringLiteral("an item with the same name already exists");
    case ENOTDIR:
        return action == Action::open ? QStringLiteral("it isn’t a folder")
                                      : QStringLiteral("a part of its path isn’t a folder");
    case ELOOP: return QStringLiteral("it is a symbolic link");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("there isn’t enough space");
    case EROFS: return QStringLiteral("the volume is read-only");
    case ENAMETOOLONG: return QStringLiteral("its name is too long");
    case EISDIR: return QStringLiteral("it is a folder");
    case EINVAL: return QStringLiteral("the name isn’t valid");
    case EBUSY: return QStringLiteral("it is in use");
    default: return {};
    }
}

// Empties the folder open at `dirfd` (which this closes), never following a link.
int removeContents(int dirfd)
{
    DIR *dir = fdopendir(dirfd);
    if (!dir) {
        const int err = errno;
        close(dirfd);
        return err;
    }
    // Names first: removing while reading leaves the reading order unspecified.
    QList<QByteArray> names;
    errno = 0;
    while (const dirent *entry = readdir(dir)) {
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        names.append(QByteArray(n));
    }
    int err = errno;
    for (qsizetype i = 0; err == 0 && i < names.size(); ++i) {
        const char *n = names[i].constData();
        if (unlinkat(dirfd, n, 0) == 0)
            continue;
        if (errno != EISDIR && errno != EPERM) {
            err = errno;
            break;
        }
        // A folder (Linux answers EISDIR, POSIX allows EPERM).
        const int sub = openat(dirfd, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            err = errno;
            break;
        }
        err = removeContents(sub);
        if (err == 0 && unlinkat(dirfd, n, AT_REMOVEDIR) != 0)
            err = errno;
    }
    closedir(dir);
    return err;
}

} // namespace

QString describe(int error, Action action, const QString &name)
{
    const QString why = knownReason(error, action);
    if (why.isEmpty())
        return QStringLiteral("“%1” couldn’t be %2: %3.").arg(name, verb(action), qt_error_string(error));
    return QStringLiteral("“%1” couldn’t be %2 because %3.").arg(name, verb(action), why);
}

QString describeBriefly(int error, Action action, const QString &name)
{
    QString why = knownReason(error, action);
    if (why.isEmpty())
        why = qt_error_string(error);
    return QStringLiteral("“%1” couldn’t be %2 (%3)").arg(name, verb(action), why);
}

QString displayName(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p == QLatin1String("/"))
        return {};
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QByteArray nativePath(const QString &path)
{
    if (path.contains(QChar(u'\0')))
        return {};
    return QFile::encodeName(path);
}

int moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray src = nativePath(from);
    const QByteArray dst = nativePath(to);
    if (src.isEmpty() || dst.isEmpty())
        return EINVAL;
    if (renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without RENAME_NOREPLACE: check, then move.
    struct stat st;
    if (lstat(dst.constData(), &st) == 0)
        return EEXIST;
    return rename(src.constData(), dst.constData()) == 0 ? 0 : errno;
}

int removeItem(const QString &path)
{
    const QByteArray p = nativePath(path);
    if (p.isEmpty())
        return EINVAL;
    struct stat st;
    if (lstat(p.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return unlink(p.constData()) == 0 ? 0 : errno;
    const int dirfd = open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirfd < 0)
        return errno;
    if (const int err = removeContents(dirfd))
        return err;
    return rmdir(p.constData()) == 0 ? 0 : errno;
}

int makePath(const QString &path)
{
    const QByteArray p = nativePath(path);
    if (p.isEmpty())
        return EINVAL;
    // Each prefix ending before a "/", then the whole path.
    for (qsizetype i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/')
            continue;
        if (p[i - 1] == '/')
            continue;
        const QByteArray prefix = p.left(i);
        if (mkdir(prefix.constData(), 0777) == 0)
            continue;
        const int err = errno;
        struct stat st;
        if (err == EEXIST && stat(prefix.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                continue;
            return i == p.size() ? EEXIST : ENOTDIR;
        }
        return err;
    }
    return 0;
}

bool itemExists(const QString &path)
{
    const QByteArray p = nativePath(path);
    struct stat st;
    return !p.isEmpty() && lstat(p.constData(), &st) == 0;
}

} // namespace PosixFiles
