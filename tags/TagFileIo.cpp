/*
 * Thin POSIX wrappers for tag file writes: closing descriptors, writing and reading whole ranges
 * with EINTR retries, syncing a folder, and a mutex-guarded set of live paths. Functions return 0
 * or an errno value, and readExactly returns -1 when the file ends early.
 */
#include "tags/TagFileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace TagFileIo {

int FileDescriptor::close()
{
    const int result = ::close(m_fd);
    m_fd = -1;
    // errno is read right after the failing call; the assignment in between does not change it.
    return result == 0 ? 0 : errno;
}

void FileDescriptor::closeQuietly()
{
    ::close(m_fd);
    m_fd = -1;
}

namespace {

// Calls write(data, size) until every byte is written.
template <typename Write>
int writeEvery(const char *data, qint64 size, Write write)
{
    while (size > 0) {
        // A short write is not an error: the loop advances past the n bytes written and retries
        // the rest.
        const ssize_t n = write(data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

void LiveFiles::set(const QByteArray &path, bool live)
{
    const std::lock_guard lock(m_mutex);
    if (live)
        m_paths.insert(path);
    else
        m_paths.erase(path);
}

bool LiveFiles::contains(const QByteArray &path) const
{
    const std::lock_guard lock(m_mutex);
    return m_paths.count(path) != 0;
}

int writeAll(int fd, const char *data, qint64 size)
{
    return writeEvery(data, size, [fd](const char *bytes, qint64 n) { return ::write(fd, bytes, size_t(n)); });
}

int writeAllAt(int fd, const char *data, qint64 size, qint64 offset)
{
    const char *const start = data;
    return writeEvery(data, size, [&](const char *bytes, qint64 n) {
        // The offset follows the bytes already written: after 100 bytes, the next call writes at
        // offset+100.
        return ::pwrite(fd, bytes, size_t(n), off_t(offset + (bytes - start)));
    });
}

int readExactly(int fd, qint64 size, qint64 offset, QByteArray *out)
{
    out->resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out->data() + done, size_t(size - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A zero-byte read means end of file before size bytes were read; -1 keeps this apart from
        // errno values, which are positive.
        if (n == 0)
            return -1;
        done += n;
    }
    return 0;
}

int flushFolder(const QByteArray &folder)
{
    FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    // Syncing the directory descriptor persists changes to its entries, such as a file renamed
    // into it.
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

} // namespace TagFileIo
