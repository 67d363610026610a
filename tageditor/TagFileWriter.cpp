#include "tageditor/TagFileWriter.h"

#include "platform/FileErrors.h"
#include "tageditor/Id3v2Header.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileErrors::Action;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Closes now and reports the error of the close, which may be the first sign of
    // a failed write.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Removes the temporary file unless it was renamed into place.
class TemporaryFile
{
public:
    explicit TemporaryFile(QByteArray path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_kept)
            ::unlink(m_path.constData());
    }
    const QByteArray &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QByteArray m_path;
    bool m_kept = false;
};

int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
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

// Copies length bytes from offset on, in the kernel where the file system allows it
// (no round trip through user space; a reflink on file systems that share extents).
// Returns 0, an errno value, or -1 when the source ended early.
int copyRange(int from, qint64 offset, int to, qint64 length)
{
    loff_t in = offset;
    bool kernelCopy = true;
    while (length > 0) {
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(from, &in, to, nullptr, size_t(std::min<qint64>(length, 1 << 30)), 0);
            if (n > 0) {
                length -= n;
                continue;
            }
            if (n == 0)
                return -1;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
                return errno;
            kernelCopy = false; // this file system cannot; copy by hand
        }
        char buffer[1 << 16];
        const ssize_t n = ::pread(from, buffer, size_t(std::min<qint64>(length, sizeof buffer)), in);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return -1;
        if (const int error = writeAll(to, buffer, n))
            return error;
        in += n;
        length -= n;
    }
    return 0;
}

} // namespace

namespace TagFileWriter {

QString replaceTag(const QString &path, const QByteArray &tag)
{
    // The file a link points to is the one replaced, so the link stays a link.
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return FileErrors::describe(errno, path, Action::save);
    const QByteArray target(resolved);

    FileDescriptor source(::open(target.constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return FileErrors::describe(errno, path, Action::save);
    struct stat status {};
    if (::fstat(source.get(), &status) != 0)
        return FileErrors::describe(errno, path, Action::save);
    if (!S_ISREG(status.st_mode))
        return FileErrors::describe(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, path, Action::save);
    // A file nobody may write stays as it is, also for a user whom the system would let
    // replace it: renaming over a read-only file must not bypass its protection.
    if ((status.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return FileErrors::describe(EACCES, path, Action::save);

    QByteArray head(Id3v2Header::headerSize, '\0');
    const ssize_t headRead = ::pread(source.get(), head.data(), size_t(head.size()), 0);
    if (headRead < 0)
        return FileErrors::describe(errno, path, Action::save);
    head.truncate(headRead);
    const Id3v2Header old = Id3v2Header::parse(head);
    if (old.kind == Id3v2Header::Kind::damaged || old.completeSize > status.st_size)
        return FileErrors::damagedTag(path);
    const qint64 audioStart = old.kind == Id3v2Header::Kind::tag ? old.completeSize : 0;

    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    QByteArray templ = folder + "/.sonvale-tag-XXXXXX";
    FileDescriptor output(::mkostemp(templ.data(), O_CLOEXEC));
    if (output.get() < 0)
        return FileErrors::describe(errno, path, Action::save);
    TemporaryFile temporary(templ);

    // The owner is kept where the system allows it (otherwise the file belongs to the
    // user who saved it); the mode is set after it, because a change of owner clears
    // the set-user-ID bits.
    [[maybe_unused]] const int ownerKept = ::fchown(output.get(), status.st_uid, status.st_gid);
    if (::fchmod(output.get(), status.st_mode & 07777) != 0)
        return FileErrors::describe(errno, path, Action::save);

    if (const int error = writeAll(output.get(), tag.constData(), tag.size()))
        return FileErrors::describe(error, path, Action::save);
    const int copied = copyRange(source.get(), audioStart, output.get(), status.st_size - audioStart);
    if (copied == -1)
        return QStringLiteral("The file “%1” changed while it was being saved.").arg(QFileInfo(path).fileName());
    if (copied != 0)
        return FileErrors::describe(copied, path, Action::save);
    if (const int error = output.close())
        return FileErrors::describe(error, path, Action::save);

    if (::rename(temporary.path().constData(), target.constData()) != 0)
        return FileErrors::describe(errno, path, Action::save);
    temporary.keep();
    return {};
}

} // namespace TagFileWriter
