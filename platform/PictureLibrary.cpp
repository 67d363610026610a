#include "platform/PictureLibrary.h"

#include "platform/FileHandle.h"
#include "platform/FileIo.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"

#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace PictureLibrary {

namespace {

// Creates the file, failing when anything (a dangling link too) is at the path.
int createNew(const QString &path)
{
    const QByteArray native = PosixFiles::nativePath(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool copyAll(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (FileIo::writeAll(to, buffer, n) != 0)
            return false;
    }
}

} // namespace

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString saveCopy(const QString &imagePath, const QString &folder)
{
    if (folder.isEmpty())
        return {};
    int error = 0;
    FileHandle source = FileHandle::openRegularFile(imagePath, &error);
    if (!source.isValid())
        return {};
    if (!PosixFiles::itemExists(folder) && PosixFiles::makePath(folder) != 0)
        return {};

    const QString name = PosixFiles::displayName(imagePath);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (int number = 1; number < 10000; ++number) {
        const QString target = prefix + (number == 1 ? name : FileNames::alternate(name, number));
        const int fd = createNew(target);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool copied = copyAll(source.fd(), fd);
        const bool closed = ::close(fd) == 0;
        if (copied && closed)
            return target;
        ::unlink(PosixFiles::nativePath(target).constData());
        return {};
    }
    return {};
}

} // namespace PictureLibrary
