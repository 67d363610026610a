#include "tags/TagFileWriter.h"

#include "platform/FileErrors.h"
#include "platform/PosixFiles.h"
#include "tags/Id3v2Header.h"

#include <QList>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <numeric>
#include <set>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using FileErrors::Action;
using TagFileWriter::Durability;

// A flush per file measured as fast as one per file system for a batch, and it never
// waits for other programs' writes: with 2 GB of them pending, a save of 19 files
// took 0.4 s this way and 4.5 s with one flush of the whole file system.
std::atomic<Durability> g_batchDurability{Durability::perFile};

constexpr char kAccessAcl[] = "system.posix_acl_access";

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

// A new file of that mode in the folder, under a name no other file has; -1 with
// errno when none can be made.
int createBeside(const QByteArray &folder, mode_t mode, QByteArray *path)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = folder + "/.sonvale-tag-";
        for (int i = 0; i < 8; ++i)
            name.append(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            *path = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// The threads that put files in place: a pool of their own, because the batch that
// waits for them runs on the shared one, whose threads may all be waiting so.
QThreadPool *commitPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setExpiryTimeout(2000);
        return p;
    }();
    return pool;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// --- Extended attributes -------------------------------------------------------

// Calls `get(buffer, size)` (flistxattr or fgetxattr) until the buffer is large
// enough; 0 or an errno value.
template <typename Get>
int readSized(QByteArray *out, Get get)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return errno;
        out->resize(size);
        if (size == 0)
            return 0;
        const ssize_t got = get(out->data(), size_t(out->size()));
        if (got >= 0) {
            out->truncate(got);
            return 0;
        }
        if (errno != ERANGE) // it grew meanwhile
            return errno;
    }
}

// The names of a file's extended attributes; none where the file system keeps none.
int attributeNames(int fd, QList<QByteArray> *names)
{
    QByteArray list;
    const int error = readSized(&list, [fd](char *buffer, size_t size) { return ::flistxattr(fd, buffer, size); });
    if (error == ENOTSUP)
        return 0;
    if (error)
        return error;
    for (const QByteArray &name : list.split('\0')) {
        if (!name.isEmpty())
            names->append(name);
    }
    return 0;
}

// The old file's extended attributes, its access ACL among them, on the new one.
// Those the system manages or guards itself (security labels, trusted attributes)
// are kept where this user may set them and left to the system otherwise.
int copyAttributes(int from, int to, const QList<QByteArray> &names)
{
    for (const QByteArray &name : names) {
        QByteArray value;
        const int error = readSized(&value, [&](char *buffer, size_t size) {
            return ::fgetxattr(from, name.constData(), buffer, size);
        });
        if (error == ENODATA)
            continue; // removed meanwhile
        if (error)
            return error;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) == 0)
            continue;
        if (!name.startsWith("security.") && !name.startsWith("trusted."))
            return errno;
    }
    return 0;
}

} // namespace

namespace TagFileWriter {

Durability batchDurability()
{
    return g_batchDurability.load();
}

void setBatchDurability(Durability durability)
{
    g_batchDurability.store(durability);
}

Replacement::Replacement(Replacement &&other) noexcept { *this = std::move(other); }

Replacement &Replacement::operator=(Replacement &&other) noexcept
{
    if (this != &other) {
        discard();
        m_path = std::move(other.m_path);
        m_target = std::move(other.m_target);
        m_temporary = std::exchange(other.m_temporary, {});
        m_folder = std::move(other.m_folder);
        m_device = other.m_device;
        m_durable = other.m_durable;
    }
    return *this;
}

Replacement::~Replacement() { discard(); }

void Replacement::discard()
{
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

Replacement Replacement::prepare(const QString &path, const QByteArray &tag, Durability durability, QString *error)
{
    const auto fail = [&](QString description) {
        *error = std::move(description);
        return Replacement();
    };
    error->clear();
    const QByteArray native = PosixFiles::nativePath(path);
    if (native.isEmpty())
        return fail(FileErrors::describe(ENOENT, path, Action::save));
    // The file a link points to is the one replaced, so the link stays a link.
    char resolved[PATH_MAX];
    if (!::realpath(native.constData(), resolved))
        return fail(FileErrors::describe(errno, path, Action::save));
    const QByteArray target(resolved);

    int openError = 0;
    FileDescriptor source(PosixFiles::openRegularFile(PosixFiles::pathFromNative(target), &openError));
    if (source.get() < 0)
        return fail(FileErrors::describe(openError, path, Action::save));
    struct stat status {};
    if (::fstat(source.get(), &status) != 0)
        return fail(FileErrors::describe(errno, path, Action::save));
    // A file nobody may write stays as it is, also for a user whom the system would let
    // replace it: renaming over a read-only file must not bypass its protection.
    if ((status.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return fail(FileErrors::describe(EACCES, path, Action::save));

    QByteArray head(Id3v2Header::headerSize, '\0');
    const ssize_t headRead = ::pread(source.get(), head.data(), size_t(head.size()), 0);
    if (headRead < 0)
        return fail(FileErrors::describe(errno, path, Action::save));
    head.truncate(headRead);
    const Id3v2Header old = Id3v2Header::parse(head);
    if (old.kind == Id3v2Header::Kind::damaged || old.completeSize > status.st_size)
        return fail(FileErrors::damagedTag(path));
    const qint64 audioStart = old.kind == Id3v2Header::Kind::tag ? old.completeSize : 0;

    QList<QByteArray> attributes;
    if (const int e = attributeNames(source.get(), &attributes))
        return fail(FileErrors::describe(e, path, Action::save));

    Replacement replacement;
    replacement.m_path = path;
    replacement.m_target = target;
    replacement.m_folder = folderOf(target);
    replacement.m_device = quint64(status.st_dev);
    QByteArray temporary;
    FileDescriptor output(createBeside(replacement.m_folder, status.st_mode & 0777, &temporary));
    if (output.get() < 0)
        return fail(FileErrors::describe(errno, path, Action::save));
    replacement.m_temporary = temporary; // removed with the replacement from here on

    // The owner is kept where the system allows it (otherwise the file belongs to the
    // user who saved it); the mode is set after it, because a change of owner clears
    // the set-user-ID bits. An ACL the new file inherited from its folder goes when
    // the old file had none; the old file's own comes with its other attributes. Each
    // change is made only where needed: on a busy file system every one waits its
    // turn in the journal.
    struct stat made {};
    if (::fstat(output.get(), &made) != 0)
        return fail(FileErrors::describe(errno, path, Action::save));
    bool resetMode = (made.st_mode & 07777) != (status.st_mode & 07777);
    if (made.st_uid != status.st_uid || made.st_gid != status.st_gid) {
        [[maybe_unused]] const int ownerKept = ::fchown(output.get(), status.st_uid, status.st_gid);
        resetMode = true;
    }
    if (!attributes.contains(QByteArray(kAccessAcl)) && ::fgetxattr(output.get(), kAccessAcl, nullptr, 0) >= 0) {
        if (::fremovexattr(output.get(), kAccessAcl) != 0 && errno != ENODATA)
            return fail(FileErrors::describe(errno, path, Action::save));
        resetMode = true;
    }
    if (resetMode && ::fchmod(output.get(), status.st_mode & 07777) != 0)
        return fail(FileErrors::describe(errno, path, Action::save));
    if (const int e = copyAttributes(source.get(), output.get(), attributes))
        return fail(FileErrors::describe(e, path, Action::save));

    if (const int e = writeAll(output.get(), tag.constData(), tag.size()))
        return fail(FileErrors::describe(e, path, Action::save));
    const int copied = copyRange(source.get(), audioStart, output.get(), status.st_size - audioStart);
    if (copied == -1)
        return fail(FileErrors::changedMeanwhile(path));
    if (copied != 0)
        return fail(FileErrors::describe(copied, path, Action::save));
    if (durability == Durability::perFile) {
        if (::fdatasync(output.get()) != 0)
            return fail(FileErrors::describe(errno, path, Action::save));
        replacement.m_durable = true;
    } else {
        // The disk starts on this file now, while the others are still being copied,
        // instead of at the batch's flush; the flush then only waits for the end.
        ::sync_file_range(output.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (const int e = output.close())
        return fail(FileErrors::describe(e, path, Action::save));
    return replacement;
}

std::vector<QString> commit(std::vector<Replacement *> batch)
{
    std::vector<QString> errors(batch.size());
    const auto failed = [&](size_t i, int error) {
        errors[i] = FileErrors::describe(error, batch[i]->path(), Action::save);
        batch[i]->discard();
    };

    // One flush per file system puts every new file's data on disk at once; each
    // file's own flush afterwards has nothing left to write and reports the write
    // errors that file met.
    std::set<quint64> flushed;
    for (Replacement *r : batch) {
        if (!r->isValid() || r->m_durable || flushed.count(r->m_device))
            continue;
        FileDescriptor folder(::open(r->m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() >= 0 && ::syncfs(folder.get()) == 0)
            flushed.insert(r->m_device);
    }
    // Each file then goes in place. The files are handled at the same time: on a
    // busy file system every rename, and the release of the old file's blocks after
    // it, waits its turn in the journal, and those waits can overlap.
    std::vector<size_t> indices(batch.size());
    std::iota(indices.begin(), indices.end(), size_t(0));
    QtConcurrent::blockingMap(commitPool(), indices, [&](size_t i) {
        Replacement *r = batch[i];
        if (!r->isValid()) {
            errors[i] = FileErrors::describe(ENOENT, r->path(), Action::save);
            return;
        }
        if (!r->m_durable) {
            FileDescriptor file(::open(r->m_temporary.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (file.get() < 0 || ::fdatasync(file.get()) != 0)
                return failed(i, errno);
            r->m_durable = true;
        }
        if (::rename(r->m_temporary.constData(), r->m_target.constData()) != 0)
            return failed(i, errno);
        r->m_temporary.clear();
    });

    std::set<QByteArray> folders;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (errors[i].isEmpty())
            folders.insert(batch[i]->m_folder);
    }
    // The renames last once their folders are flushed. The files are in place already,
    // so a failure here is not the save's: the next flush of the system does it.
    for (const QByteArray &path : folders) {
        FileDescriptor folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() >= 0)
            ::fsync(folder.get());
    }
    return errors;
}

QString replaceTag(const QString &path, const QByteArray &tag)
{
    QString error;
    Replacement replacement = Replacement::prepare(path, tag, Durability::perFile, &error);
    if (!replacement.isValid())
        return error;
    return commit({&replacement}).front();
}

} // namespace TagFileWriter
