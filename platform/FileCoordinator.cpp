#include "platform/FileCoordinator.h"

#include "platform/PosixFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString failure(const QString &path, int error)
{
    return QStringLiteral("The file “%1” couldn’t be coordinated: %2")
        .arg(PosixFiles::escapedText(PosixFiles::displayName(path)), QString::fromLocal8Bit(std::strerror(error)));
}

// The folder holding the path, for a lock while the file itself cannot hold one.
int openFolderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

QString coordinate(const QString &path, bool exclusive, const FileCoordinator::Accessor &accessor)
{
    if (path.isEmpty())
        return QStringLiteral("No file location was given.");
    const QByteArray target = PosixFiles::nativePath(path);
    if (target.isEmpty())
        return failure(path, EINVAL);
    // Never waits on the file, nor opens a device or a FIFO (which would wait for
    // a writer): only a regular file holds the lock itself. For anything else, or
    // nothing yet, the folder holds it, and the accessor finds out what is there.
    int fd = -1;
    struct stat st;
    if (stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        fd = ::open(target.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT)
            return failure(path, errno); // there, but out of reach (no permission)
        if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        fd = openFolderOf(target);
    if (fd < 0)
        return failure(path, errno);
    int rc;
    do {
        rc = ::flock(fd, exclusive ? LOCK_EX : LOCK_SH);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        const int error = errno;
        ::close(fd);
        return failure(path, error);
    }
    accessor(path);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return {};
}

} // namespace

QString FileCoordinator::coordinateReading(const QString &path, const Accessor &accessor)
{
    return coordinate(path, false, accessor);
}

QString FileCoordinator::coordinateWriting(const QString &path, const Accessor &accessor)
{
    return coordinate(path, true, accessor);
}
