#include "tags/TagFileWriter.h"
#include "tags/TagFileWriterParts.h"

#include "platform/FileErrors.h"
#include "platform/FileHandle.h"
#include "platform/FileIo.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"
#include "platform/WorkThreads.h"
#include "tags/Id3v2Header.h"
#include "tags/TagJournal.h"
#include "tags/TagLiveFiles.h"
#include "tags/TagTemporaries.h"

#include <QList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using FileErrors::Action;
using TagFileWriter::Durability;
using TagFileWriter::Failure;
using FileIo::writeAll;

// A flush per file measured as fast as one per file system for a batch, and it never
// waits for other programs' writes: with 2 GB of them pending, a save of 19 files
// took 0.4 s this way and 4.5 s with one flush of the whole file system.
std::atomic<Durability> g_batchDurability{Durability::perFile};

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kTemporaryPrefix[] = ".sonvale-tag-";
constexpr int kTemporaryLetters = 8;

std::atomic<TagFileWriter::Room *> g_room{nullptr};

// The new versions this process is writing or holds for a commit: never leftovers,
// also while no descriptor holds their lock.
TagLiveFiles g_live;

void setLive(const QByteArray &temporary, bool live)
{
    g_live.set(temporary, live);
}

bool isLive(const QByteArray &temporary)
{
    return g_live.contains(temporary);
}

} // namespace

namespace TagFileWriter::parts {

Failure kindOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return Failure::noRoom;
    case EACCES:
    case EPERM:
    case EROFS:
        return Failure::refused;
    default:
        return Failure::write;
    }
}

int writeOut(const Output &out, const char *data, qint64 size)
{
    Room *room = g_room.load();
    if (!room)
        return writeAll(out.fd, data, size);
    int error = ENOSPC;
    const qint64 granted = std::clamp<qint64>(room->take(out.path, size, &error), 0, size);
    out.taken += granted;
    if (const int e = writeAll(out.fd, data, granted))
        return e;
    return granted < size ? error : 0;
}

// A test's hook at the steps of a write in place; empty while none is set.
std::mutex g_hookMutex;
StepHook g_hook;

int atStep(Step step, const QString &path)
{
    StepHook hook;
    {
        const std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    return hook ? hook(step, path) : 0;
}

Room *room()
{
    return g_room.load();
}

bool isTemporaryName(const char *name)
{
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    return std::strncmp(name, kTemporaryPrefix, prefix) == 0 && std::strlen(name) == prefix + kTemporaryLetters
        && FileNames::areRandomLetters(name + prefix, kTemporaryLetters);
}

} // namespace TagFileWriter::parts

namespace {

using namespace TagFileWriter::parts;

// Copies length bytes from offset on, in the kernel where the file system allows it
// (no round trip through user space; a reflink on file systems that share extents).
// Returns 0, an errno value, or -1 when the source ended early.
int copyRange(int from, qint64 offset, const Output &to, qint64 length)
{
    loff_t in = offset;
    bool kernelCopy = g_room.load() == nullptr; // a test's Room sees every byte
    while (length > 0) {
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(from, &in, to.fd, nullptr, size_t(std::min<qint64>(length, 1 << 30)), 0);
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
        if (const int error = writeOut(to, buffer, n))
            return error;
        in += n;
        length -= n;
    }
    return 0;
}

// A batch holds a descriptor for each of its new files until they are in place: up
// to 65,536 where the system allows them, not only the usual first 1,024 (beyond
// what it allows, a file is saved again alone once the others are in place).
void allowManyFiles()
{
    static std::once_flag once;
    std::call_once(once, [] {
        rlimit limit {};
        const rlim_t wanted = 65536;
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < wanted) {
            limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
}

// A new file of that mode in the folder, under a name no other file has, noted in the
// journal folder first (so that the next start removes it after a kill) in *note;
// -1 with errno when none can be made.
int createBeside(const QByteArray &folder, mode_t mode, QByteArray *path, QByteArray *note)
{
    allowManyFiles();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + '/' + kTemporaryPrefix + FileNames::randomLetters(kTemporaryLetters);
        QByteArray noted;
        FileHandle noteHeld(TagTemporaries::note(name, &noted));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Held until it is in place or dropped, so that no other save takes it for
            // a leftover; the note's lock goes once this one is taken.
            ::flock(fd, LOCK_EX | LOCK_NB);
            *path = name;
            *note = noted;
            return fd;
        }
        const int error = errno;
        TagTemporaries::forget(noted);
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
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

PreparedWrite::PreparedWrite(PreparedWrite &&other) noexcept { *this = std::move(other); }

PreparedWrite &PreparedWrite::operator=(PreparedWrite &&other) noexcept
{
    if (this != &other) {
        discard();
        m_path = std::move(other.m_path);
        m_target = std::move(other.m_target);
        m_newFile = std::exchange(other.m_newFile, {});
        m_newFileFd = std::exchange(other.m_newFileFd, -1);
        m_newFileNote = std::exchange(other.m_newFileNote, {});
        m_journal = std::exchange(other.m_journal, {});
        m_journalInode = other.m_journalInode;
        m_folder = std::move(other.m_folder);
        m_read = other.m_read;
        m_taken = std::exchange(other.m_taken, 0);
        m_durable = other.m_durable;
        m_outcome = other.m_outcome;
    }
    return *this;
}

PreparedWrite::~PreparedWrite() { discard(); }

void PreparedWrite::releaseNewFile()
{
    if (m_newFileFd >= 0)
        ::close(m_newFileFd);
    m_newFileFd = -1;
    TagTemporaries::forget(m_newFileNote);
    m_newFileNote.clear();
}

void PreparedWrite::discard()
{
    if (!m_newFile.isEmpty()) {
        ::unlink(m_newFile.constData());
        setLive(m_newFile, false);
    }
    m_newFile.clear();
    releaseNewFile();
    if (!m_journal.isEmpty()) {
        ::unlink(m_journal.constData());
        TagJournal::setLive(m_journal, false);
    }
    m_journal.clear();
    if (Room *room = g_room.load(); room && m_taken > 0)
        room->giveBack(m_taken);
    m_taken = 0;
}

PreparedWrite PreparedWrite::prepare(const QString &path, const QByteArray &tag, Durability durability,
                                 const std::optional<FileStamp> &expected)
{
    Failure kind = Failure::refused;
    const auto fail = [&](QString description) {
        PreparedWrite failed;
        failed.m_outcome = Outcome::failedWith(kind, std::move(description));
        return failed;
    };
    const QByteArray native = PosixFiles::nativePath(path);
    if (native.isEmpty())
        return fail(FileErrors::describe(ENOENT, path, Action::save));
    // The file a link points to is the one replaced, so the link stays a link.
    char resolved[PATH_MAX];
    if (!::realpath(native.constData(), resolved))
        return fail(FileErrors::describe(errno, path, Action::save));
    const QByteArray target(resolved);

    int openError = 0;
    FileHandle source(PosixFiles::openRegularFile(PosixFiles::pathFromNative(target), &openError));
    if (source.fd() < 0)
        return fail(FileErrors::describe(openError, path, Action::save));
    struct stat status {};
    if (::fstat(source.fd(), &status) != 0)
        return fail(FileErrors::describe(errno, path, Action::save));
    const FileStamp read = FileStamp::of(status);
    // Another program's edit since the read, which the old values would undo.
    if (expected && read != *expected) {
        kind = Failure::changed;
        return fail(FileErrors::changedSinceOpened(path));
    }
    // A file nobody may write stays as it is, also for a user whom the system would let
    // replace it: renaming over a read-only file must not bypass its protection.
    if ((status.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return fail(FileErrors::describe(EACCES, path, Action::save));

    QByteArray head(Id3v2Header::headerSize, '\0');
    const ssize_t headRead = ::pread(source.fd(), head.data(), size_t(head.size()), 0);
    if (headRead < 0)
        return fail(FileErrors::describe(errno, path, Action::save));
    head.truncate(headRead);
    const Id3v2Header old = Id3v2Header::parse(head);
    if (old.kind == Id3v2Header::Kind::damaged || old.completeSize > status.st_size)
        return fail(FileErrors::damagedTag(path));
    const qint64 audioStart = old.kind == Id3v2Header::Kind::tag ? old.completeSize : 0;

    QList<QByteArray> attributes;
    if (const int e = attributeNames(source.fd(), &attributes))
        return fail(FileErrors::describe(e, path, Action::save));

    PreparedWrite write;
    write.m_path = path;
    write.m_target = target;
    write.m_folder = FileNames::folderOf(target);
    write.m_read = read;
    // In place where the new tag fits into the old one's room and the file stays the
    // same for every name it has (a write would clear set-ID bits and capabilities).
    if (old.kind == Id3v2Header::Kind::tag && status.st_nlink == 1 && (status.st_mode & (S_ISUID | S_ISGID)) == 0
        && !attributes.contains(QByteArray(kCapabilities))) {
        if (const std::optional<QByteArray> fitted = fittedTo(tag, old.completeSize)) {
            if (write.prepareInPlace(source.fd(), *fitted))
                return write;
        }
    }
    // Otherwise the new file: the new tag and the audio beside the original, renamed
    // over it at commit.
    if (const Outcome made = write.prepareNewFile(source.fd(), status, attributes, tag, audioStart, durability);
        made.failed()) {
        PreparedWrite failed;
        failed.m_outcome = made;
        return failed; // and the new file goes with `write`
    }
    return write;
}

Outcome PreparedWrite::prepareNewFile(int source, const struct stat &status, const QList<QByteArray> &attributes,
                                      const QByteArray &tag, qint64 audioStart, Durability durability)
{
    Failure kind = Failure::refused; // until the new file exists
    const auto fail = [&](QString description) { return Outcome::failedWith(kind, std::move(description)); };
    const auto failWith = [&](int e) {
        // Too many files open at once (a batch holds each new file until it is in
        // place): this one is saved again alone.
        if (kind != Failure::refused || kindOf(e) == Failure::noRoom || e == EMFILE || e == ENFILE)
            kind = kindOf(e);
        return fail(FileErrors::describe(e, m_path, Action::save));
    };
    QByteArray temporary;
    QByteArray note;
    const int output = createBeside(m_folder, status.st_mode & 0777, &temporary, &note);
    if (output < 0)
        return failWith(errno);
    setLive(temporary, true);
    m_newFile = temporary; // removed with the write from here on
    m_newFileFd = output;
    m_newFileNote = note;
    kind = Failure::write;

    // The owner is kept where the system allows it (otherwise the file belongs to the
    // user who saved it); the mode is set after it, because a change of owner clears
    // the set-user-ID bits. An ACL the new file inherited from its folder goes when
    // the old file had none; the old file's own comes with its other attributes. Each
    // change is made only where needed: on a busy file system every one waits its
    // turn in the journal.
    struct stat made {};
    if (::fstat(output, &made) != 0)
        return failWith(errno);
    bool resetMode = (made.st_mode & 07777) != (status.st_mode & 07777);
    if (made.st_uid != status.st_uid || made.st_gid != status.st_gid) {
        [[maybe_unused]] const int ownerKept = ::fchown(output, status.st_uid, status.st_gid);
        resetMode = true;
    }
    if (!attributes.contains(QByteArray(kAccessAcl)) && ::fgetxattr(output, kAccessAcl, nullptr, 0) >= 0) {
        if (::fremovexattr(output, kAccessAcl) != 0 && errno != ENODATA)
            return failWith(errno);
        resetMode = true;
    }
    if (resetMode && ::fchmod(output, status.st_mode & 07777) != 0)
        return failWith(errno);
    if (const int e = copyAttributes(source, output, attributes))
        return failWith(e);

    const Output out{output, m_path, m_taken};
    if (const int e = writeOut(out, tag.constData(), tag.size()))
        return failWith(e);
    const int copied = copyRange(source, audioStart, out, status.st_size - audioStart);
    // Written meanwhile: its size or its modification time moved.
    struct stat after {};
    const auto writtenSince = [&] {
        const FileStamp now = FileStamp::of(after);
        return now.size != m_read.size || now.modified != m_read.modified;
    };
    if (copied == -1 || (copied == 0 && ::fstat(source, &after) == 0 && writtenSince())) {
        kind = Failure::changed; // written in place meanwhile: the copy may mix old and new
        return fail(FileErrors::changedMeanwhile(m_path));
    }
    if (copied != 0)
        return failWith(copied);
    if (durability == Durability::perFile) {
        if (::fdatasync(output) != 0)
            return failWith(errno);
        m_durable = true;
    } else {
        // The disk starts on this file now, while the others are still being copied,
        // instead of at the batch's flush; the flush then only waits for the end.
        ::sync_file_range(output, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    return {};
}

Outcome PreparedWrite::renameOverOriginal()
{
    const auto failWith = [this](int e) {
        discard();
        return Outcome::failedWith(kindOf(e), FileErrors::describe(e, m_path, Action::save));
    };
    if (!m_durable) {
        if (::fdatasync(m_newFileFd) != 0)
            return failWith(errno);
        m_durable = true;
    }
    // Only over the file that was copied: one replaced, removed or written by
    // someone else since then stays as it is now.
    struct stat now {};
    const bool gone = ::lstat(m_target.constData(), &now) != 0 && errno == ENOENT;
    if (gone || !S_ISREG(now.st_mode) || FileStamp::of(now) != m_read) {
        discard();
        return Outcome::failedWith(Failure::changed, gone ? FileErrors::describe(ENOENT, m_path, Action::save)
                                                          : FileErrors::changedMeanwhile(m_path));
    }
    if (const int e = atStep(Step::replacing, m_path)) {
        if (e != kStopHere)
            return failWith(e);
        // As a kill there leaves it: the new file and its note stay, unlocked.
        setLive(m_newFile, false);
        m_newFile.clear();
        ::close(std::exchange(m_newFileFd, -1));
        m_newFileNote.clear();
        return Outcome::stopped();
    }
    if (::rename(m_newFile.constData(), m_target.constData()) != 0)
        return failWith(errno);
    setLive(m_newFile, false);
    m_newFile.clear();
    releaseNewFile(); // its lock, now on the file in place, and its note
    m_taken = 0; // the new file holds it now, and the original's room comes back
    if (Room *room = g_room.load())
        room->giveBack(m_read.size);
    return {};
}

std::vector<Outcome> commit(std::vector<PreparedWrite *> batch)
{
    std::vector<Outcome> outcomes(batch.size());
    const auto ended = [&](size_t i, Outcome outcome) {
        batch[i]->m_outcome = outcome;
        outcomes[i] = std::move(outcome);
    };
    const auto failed = [&](size_t i, int error) {
        ended(i, Outcome::failedWith(kindOf(error), FileErrors::describe(error, batch[i]->path(), Action::save)));
        batch[i]->discard();
    };

    // One flush per file system puts every new file's data on disk at once; each
    // file's own flush afterwards has nothing left to write and reports the write
    // errors that file met.
    std::set<quint64> flushed;
    for (PreparedWrite *r : batch) {
        if (!r->isValid() || r->m_durable || flushed.count(r->m_read.device))
            continue;
        FileHandle folder(::open(r->m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.fd() >= 0 && ::syncfs(folder.fd()) == 0)
            flushed.insert(r->m_read.device);
    }
    // The journals' names are on disk before any file is written in place.
    std::vector<char> inPlace(batch.size(), 0);
    for (size_t i = 0; i < batch.size(); ++i)
        inPlace[i] = batch[i]->inPlace();
    const bool anyInPlace = std::find(inPlace.begin(), inPlace.end(), 1) != inPlace.end();
    const QByteArray journals = anyInPlace ? TagJournal::folder(false) : QByteArray();
    if (anyInPlace) {
        if (const int e = FileIo::flushFolder(journals)) {
            for (size_t i = 0; i < batch.size(); ++i) {
                if (inPlace[i])
                    failed(i, e);
            }
        }
    }
    // Each file then goes in place. The files are handled at the same time: on a
    // busy file system every rename, and the release of the old file's blocks after
    // it, waits its turn in the journal, and those waits can overlap; so do the
    // flushes of the files written in place.
    std::vector<size_t> indices(batch.size());
    std::iota(indices.begin(), indices.end(), size_t(0));
    // On threads of their own: the batch that waits for them runs on the work pool,
    // whose threads may all be waiting so.
    QtConcurrent::blockingMap(WorkThreads::pool(WorkThreads::Pool::nested), indices, [&](size_t i) {
        PreparedWrite *r = batch[i];
        if (outcomes[i].failed())
            return;
        if (!r->isValid())
            return ended(i, Outcome::failedWith(Failure::refused, FileErrors::describe(ENOENT, r->path(), Action::save)));
        if (r->inPlace())
            return ended(i, r->writeInPlace());
        return ended(i, r->renameOverOriginal());
    });

    std::set<QByteArray> folders;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (!outcomes[i].failed() && !inPlace[i])
            folders.insert(batch[i]->m_folder);
    }
    if (anyInPlace)
        folders.insert(journals); // so that their removals last too
    // The renames last once their folders are flushed. The files are in place already,
    // so a failure here is not the save's: the next flush of the system does it.
    for (const QByteArray &path : folders) {
        FileHandle folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.fd() >= 0)
            ::fsync(folder.fd());
    }
    return outcomes;
}

QString replaceTag(const QString &path, const QByteArray &tag, const std::optional<FileStamp> &expected)
{
    PreparedWrite write = PreparedWrite::prepare(path, tag, Durability::perFile, expected);
    if (!write.isValid())
        return write.outcome().text;
    return commit({&write}).front().text;
}

void removeLeftovers(const QList<QString> &paths, const timespec &before)
{
    std::set<QByteArray> folders;
    for (const QString &path : paths) {
        char resolved[PATH_MAX];
        const QByteArray native = PosixFiles::nativePath(path);
        if (!native.isEmpty() && ::realpath(native.constData(), resolved))
            folders.insert(FileNames::folderOf(QByteArray(resolved)));
    }
    const uid_t me = ::geteuid();
    for (const QByteArray &folder : folders) {
        DIR *dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        const int dirFd = ::dirfd(dir);
        while (const dirent *entry = ::readdir(dir)) {
            if (!isTemporaryName(entry->d_name) || isLive(folder + '/' + entry->d_name))
                continue;
            FileHandle file(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat status {};
            if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != me
                || status.st_nlink != 1)
                continue;
            const timespec &written = status.st_mtim;
            const bool older = written.tv_sec < before.tv_sec
                || (written.tv_sec == before.tv_sec && written.tv_nsec < before.tv_nsec);
            // A save of another program that still writes it holds its lock.
            if (!older || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0)
                continue;
            struct stat named {};
            if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == status.st_ino
                && named.st_dev == status.st_dev)
                ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::closedir(dir);
    }
}

void setRoom(Room *room)
{
    g_room.store(room);
}

void setStepHook(StepHook hook)
{
    const std::lock_guard lock(parts::g_hookMutex);
    parts::g_hook = std::move(hook);
}

} // namespace TagFileWriter
