#include "platform/FileIo.h"

#include "platform/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FileIo {

namespace {

// Calls write(data, size) until every byte is written.
template <typename Write>
int writeEvery(const char *data, qint64 size, Write write)
{
    while (size > 0) {
        const ssize_t n = write(data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

int writeAll(int fd, const char *data, qint64 size)
{
    return writeEvery(data, size, [fd](const char *bytes, qint64 n) { return ::write(fd, bytes, size_t(n)); });
}

int writeAllAt(int fd, const char *data, qint64 size, qint64 offset)
{
    const char *const start = data;
    return writeEvery(data, size, [&](const char *bytes, qint64 n) {
        return ::pwrite(fd, bytes, size_t(n), off_t(offset + (bytes - start)));
    });
}

qint64 readAt(int fd, char *buffer, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size_t(size - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int readExactly(int fd, qint64 size, qint64 offset, QByteArray *out)
{
    out->resize(size);
    const qint64 done = readAt(fd, out->data(), size, offset);
    if (done < 0)
        return errno;
    return done < size ? -1 : 0;
}

int flushFolder(const QByteArray &folder)
{
    FileHandle fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid())
        return errno;
    return ::fsync(fd.fd()) == 0 ? 0 : errno;
}

} // namespace FileIo
