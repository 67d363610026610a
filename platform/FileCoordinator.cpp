#include "platform/FileCoordinator.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString coordinate(const QString &path, bool exclusive, const FileCoordinator::Accessor &accessor)
{
    if (path.isEmpty())
        return QStringLiteral("No file location was given.");
    QByteArray target = QFile::encodeName(path);
    int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        // Not there yet: lock its folder instead.
        target = QFile::encodeName(QFileInfo(path).absolutePath());
        fd = ::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0)
        return QStringLiteral("The file “%1” couldn’t be coordinated: %2")
            .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
    int rc;
    do {
        rc = ::flock(fd, exclusive ? LOCK_EX : LOCK_SH);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return QStringLiteral("The file “%1” couldn’t be coordinated: %2").arg(QFileInfo(path).fileName(), error);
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
