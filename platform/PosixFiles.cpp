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
    case kNotRegularFile: return QStringLiteral("it isn’t a regular file");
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
    QByteArray out;
    out.reserve(path.size());
    const char16_t *p = reinterpret_cast<const char16_t *>(path.constData());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u == 0)
            return {};
        if (u < 0x80) {
            out.append(char(u));
        } else if (u < 0x800) {
            out.append(char(0xC0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3F)));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t c = QChar::surrogateToUcs4(u, p[++i]);
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.append(char(u - 0xDC00)); // a byte that was not UTF-8
        } else if (QChar::isSurrogate(u)) {
            return {}; // stands for no byte and no character
        } else {
            out.append(char(0xE0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

QString pathFromNative(const char *bytes, qsizetype size)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    qsizetype i = 0;
    while (i < size && s[i] < 0x80)
        ++i;
    if (i == size)
        return QString::fromLatin1(bytes, size);

    QString out;
    out.reserve(size);
    out.append(QLatin1StringView(bytes, i));
    const auto continuation = [&](qsizetype at, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return at < size && s[at] >= low && s[at] <= high;
    };
    while (i < size) {
        const unsigned char b = s[i];
        char32_t c = 0;
        qsizetype length = 0;
        // Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
        if (b < 0x80) {
            c = b;
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF && continuation(i + 1)) {
            c = char32_t(b & 0x1F) << 6 | (s[i + 1] & 0x3F);
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF
                   && continuation(i + 1, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF)
                   && continuation(i + 2)) {
            c = char32_t(b & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
            length = 3;
        } else if (b >= 0xF0 && b <= 0xF4
                   && continuation(i + 1, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF)
                   && continuation(i + 2) && continuation(i + 3)) {
            c = char32_t(b & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6
                | (s[i + 3] & 0x3F);
            length = 4;
        }
        if (length == 0) {
            out.append(QChar(char16_t(0xDC00 + b)));
            ++i;
            continue;
        }
        if (c > 0xFFFF) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        i += length;
    }
    return out;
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
