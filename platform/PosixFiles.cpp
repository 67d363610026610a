#include "platform/PosixFiles.h"

#include "platform/Utf8.h"

#include <QFile>
#include <QList>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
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

// The program's one table of the reasons it gives for errors. An item of the file
// manager is described by the first wording ("“NAME” couldn’t be moved because ..."),
// with its own for an error about the item's path rather than the item; a file that
// is read or saved (FileErrors) by the second ("The file “NAME” couldn’t be saved
// because ..."), which is none where the system's own text says it.
struct Reason
{
    int error;
    const char *item;
    const char *onPath; // none: as for the item
    const char *file;   // %1: "view" when reading, "change" when saving
};

constexpr Reason kReasons[] = {
    {ENOENT, "it doesn’t exist", "a folder on its path doesn’t exist", "there is no such file"},
    {ENOTDIR, "it isn’t a folder", "a part of its path isn’t a folder", "there is no such file"},
    {EACCES, "you don’t have permission to access it", nullptr, "you don’t have permission to %1 it"},
    // Not a matter of access rights: the system refuses the operation itself.
    {EPERM, "the system doesn’t permit it", nullptr, "you don’t have permission to %1 it"},
    {kLocked, "it is locked", nullptr, nullptr},
    {kInLockedFolder, "the folder holding it is locked", nullptr, nullptr},
    {EEXIST, "an item with the same name already exists", nullptr, nullptr},
    {ENOTEMPTY, "an item with the same name already exists", nullptr, nullptr},
    {ELOOP, "its path leads round a loop of symbolic links", nullptr, "its path leads round a loop of symbolic links"},
    {ENOSPC, "there isn’t enough space", nullptr, "there isn’t enough space"},
    {EDQUOT, "there isn’t enough space", nullptr, "there isn’t enough space"},
    {EROFS, "the volume is read-only", nullptr, "the volume is read only"},
    {ENAMETOOLONG, "its name is too long", nullptr, nullptr},
    {EISDIR, "it is a folder", nullptr, "it is a folder"},
    {EINVAL, "the name isn’t valid", nullptr, nullptr},
    {EBUSY, "the system is using it (a volume may be mounted there)", nullptr, nullptr},
    {kNotRegularFile, "it isn’t a regular file", nullptr, "it isn’t a regular file"},
};

const Reason *reasonOf(int error)
{
    for (const Reason &reason : kReasons) {
        if (reason.error == error)
            return &reason;
    }
    return nullptr;
}

QString knownReason(int error, Action action)
{
    const Reason *reason = reasonOf(error);
    if (!reason)
        return {};
    // A missing folder on the way to a new item; a file on the way to any item but a
    // folder being opened.
    const bool onPath = error == ENOENT ? action == Action::create || action == Action::write : action != Action::open;
    return QString::fromUtf8(onPath && reason->onPath ? reason->onPath : reason->item);
}

// "SUBJECT couldn’t be VERB because REASON."
QString sentence(const QString &subject, int error, Action action)
{
    const QString why = knownReason(error, action);
    if (why.isEmpty())
        return QStringLiteral("%1 couldn’t be %2: %3.").arg(subject, verb(action), qt_error_string(error));
    return QStringLiteral("%1 couldn’t be %2 because %3.").arg(subject, verb(action), why);
}

// Immutable and append-only items (chattr +i, +a) refuse every change, even by
// their owner or the super-user.
bool isLockedFile(int fd)
{
    int flags = 0;
    return ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
}

// The folder open at `dirfd`, which may be an O_PATH descriptor.
bool isLockedFolder(int dirfd)
{
    const int fd = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = isLockedFile(fd);
    close(fd);
    return locked;
}

bool isLocked(int dirfd, const char *name)
{
    // Only files and folders are opened to ask: opening a device can have effects.
    struct stat st;
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return false;
    const int fd = openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = isLockedFile(fd);
    close(fd);
    return locked;
}

// EPERM says only that the system refused; a lock on the item or on the folder
// holding it (open at `dirfd`) is the usual cause, and the one a user can act on.
int permissionCause(int error, int dirfd, const char *name)
{
    if (error != EPERM)
        return error;
    if (isLocked(dirfd, name))
        return kLocked;
    if (isLockedFolder(dirfd))
        return kInLockedFolder;
    return EPERM;
}

// The folder holding `path`, opened, and the last component of the path.
struct Parent
{
    int fd = -1;
    QByteArray name;
    ~Parent()
    {
        if (fd >= 0)
            close(fd);
    }
};

bool openParent(const QByteArray &path, Parent *parent)
{
    QByteArray p = path;
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : p.left(slash);
    parent->name = p.mid(slash + 1);
    // O_PATH: removing or renaming an entry needs no right to read the folder.
    parent->fd = open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return parent->fd >= 0 && !parent->name.isEmpty();
}

// Removes the entry `name` of the folder open at `dirfd`, a folder with all it
// holds, never following a link. On failure *failed is the path, relative to that
// folder, of the item that could not be removed.
int removeEntry(int dirfd, const char *name, QByteArray *failed);

// Empties the folder open at `dirfd` (which this closes).
int removeContents(int dirfd, QByteArray *failed)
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
        err = removeEntry(dirfd, names[i].constData(), failed);
        // The folder being emptied is what holds the lock: name it, not the entry.
        if (err == kInLockedFolder) {
            failed->clear();
            err = kLocked;
        }
    }
    closedir(dir);
    return err;
}

int removeEntry(int dirfd, const char *name, QByteArray *failed)
{
    if (unlinkat(dirfd, name, 0) == 0)
        return 0;
    int err = errno;
    // A folder: Linux answers EISDIR, POSIX allows EPERM, which is also the answer
    // for a locked file.
    struct stat st;
    if ((err == EISDIR || err == EPERM) && fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(st.st_mode)) {
        const int sub = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            err = errno;
        } else {
            QByteArray inner;
            err = removeContents(sub, &inner);
            if (err) {
                *failed = inner.isEmpty() ? QByteArray(name) : QByteArray(name) + '/' + inner;
                return err;
            }
            if (unlinkat(dirfd, name, AT_REMOVEDIR) == 0)
                return 0;
            err = errno;
        }
    }
    *failed = name;
    return permissionCause(err, dirfd, name);
}

} // namespace

QString describe(int error, Action action, const QString &name)
{
    return sentence(QStringLiteral("“%1”").arg(escapedText(name)), error, action);
}

QString describeInside(int error, Action action, const QString &name, const QString &inner)
{
    return QStringLiteral("“%1” couldn’t be %2: %3")
        .arg(escapedText(name), verb(action),
             sentence(QStringLiteral("“%1” inside it").arg(escapedText(inner)), error, action));
}

QString describeBriefly(int error, Action action, const QString &name)
{
    QString why = knownReason(error, action);
    if (why.isEmpty())
        why = qt_error_string(error);
    return QStringLiteral("“%1” couldn’t be %2 (%3)").arg(escapedText(name), verb(action), why);
}

QString fileReason(int error, bool reading)
{
    const Reason *reason = reasonOf(error);
    if (!reason || !reason->file)
        return {};
    const QString text = QString::fromUtf8(reason->file);
    return text.contains(QLatin1String("%1")) ? text.arg(reading ? QStringLiteral("view") : QStringLiteral("change")) : text;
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
    // Written through a pointer into room for the longest form (three bytes a unit),
    // then cut to size: paths are made for every file the program touches.
    const qsizetype n = path.size();
    if (n == 0)
        return {};
    QByteArray out(3 * n, Qt::Uninitialized);
    char *o = out.data();
    const char16_t *p = reinterpret_cast<const char16_t *>(path.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u == 0)
            return {};
        if (u < 0x80) {
            *o++ = char(u);
        } else if (u < 0x800) {
            *o++ = char(0xC0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t c = QChar::surrogateToUcs4(u, p[++i]);
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            *o++ = char(u - 0xDC00); // a byte that was not UTF-8
        } else if (QChar::isSurrogate(u)) {
            return {}; // stands for no byte and no character
        } else {
            *o++ = char(0xE0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        }
    }
    out.truncate(o - out.constData());
    return out;
}

QString pathFromNative(const char *bytes, qsizetype size)
{
    return Utf8::decode(bytes, size);
}

QString pathFromFileUrl(const QUrl &url)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return url.toLocalFile(); // a share on another host: no bytes of ours to keep
    return pathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString displayText(const QString &text)
{
    QString out = text;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = out.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(out.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(u))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString escapedText(const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const auto carriesByte = [](char16_t u) { return u >= 0xDC80 && u <= 0xDCFF; };
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return carriesByte(c.unicode()); }))
        return displayText(text);
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(++i);
        } else if (carriesByte(u)) {
            out += QLatin1String("\\x");
            out += QLatin1Char(hex[(u >> 4) & 15]);
            out += QLatin1Char(hex[u & 15]);
        } else if (QChar::isSurrogate(u)) {
            out += QChar::ReplacementCharacter; // stands for no byte
        } else {
            out += text.at(i);
        }
    }
    return out;
}

int openRegularFile(const QString &path, int *error)
{
    const auto fail = [error](int cause) {
        if (error)
            *error = cause;
        return -1;
    };
    const QByteArray p = nativePath(path);
    if (p.isEmpty())
        return fail(path.isEmpty() ? ENOENT : EINVAL);
    // Looking first keeps a device or a FIFO from being opened at all; the check on
    // the open descriptor is the one that counts.
    struct stat st;
    if (stat(p.constData(), &st) != 0)
        return fail(errno);
    if (!S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
    const int fd = ::open(p.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int cause = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        return fail(cause);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray src = nativePath(from);
    const QByteArray dst = nativePath(to);
    if (src.isEmpty() || dst.isEmpty())
        return EINVAL;
    int err = 0;
    if (renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // File systems without RENAME_NOREPLACE: check, then move.
        struct stat st;
        if (lstat(dst.constData(), &st) == 0)
            return EEXIST;
        if (rename(src.constData(), dst.constData()) == 0)
            return 0;
        err = errno;
    }
    if (err != EPERM)
        return err;
    Parent source;
    Parent target;
    if (openParent(src, &source) && (err = permissionCause(err, source.fd, source.name.constData())) != EPERM)
        return err;
    if (openParent(dst, &target) && isLockedFolder(target.fd))
        return kInLockedFolder;
    return EPERM;
}

int removeItem(const QString &path, QString *failedItem)
{
    const QByteArray p = nativePath(path);
    if (p.isEmpty())
        return EINVAL;
    Parent parent;
    if (!openParent(p, &parent)) {
        // "/" or a folder that cannot be opened: nothing to remove it from.
        struct stat st;
        return lstat(p.constData(), &st) != 0 ? errno : parent.fd < 0 ? errno : EBUSY;
    }
    QByteArray failed;
    const int err = removeEntry(parent.fd, parent.name.constData(), &failed);
    if (err && failedItem) {
        const QByteArray inner = failed.mid(parent.name.size() + 1);
        *failedItem = inner.isEmpty() ? path : pathFromNative(p + '/' + inner);
    }
    return err;
}

namespace {

// Counts the entries below the folder open at `dirfd` (which this closes) into
// *count, until it passes `most`.
void countContents(int dirfd, qsizetype most, qsizetype *count)
{
    DIR *dir = fdopendir(dirfd);
    if (!dir) {
        close(dirfd);
        return;
    }
    while (*count <= most) {
        const dirent *entry = readdir(dir);
        if (!entry)
            break;
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        ++*count;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = fstatat(dirfd, n, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (!isFolder || *count > most)
            continue;
        const int sub = openat(dirfd, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0)
            countContents(sub, most, count);
    }
    closedir(dir);
}

} // namespace

bool holdsAtMost(const QString &path, qsizetype entries)
{
    const QByteArray p = nativePath(path);
    qsizetype count = 1;
    if (!p.isEmpty()) {
        const int fd = open(p.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            countContents(fd, entries, &count);
    }
    return count <= entries;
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
