#include "tags/TagTemporaries.h"

#include "platform/FileHandle.h"
#include "platform/FileIo.h"
#include "platform/FileNames.h"
#include "tags/TagFileWriterParts.h"
#include "tags/TagJournal.h"
#include "tags/TagJournalParts.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


using namespace TagJournal::parts;

// Named as the journals are, beside them.
constexpr char kSuffix[] = ".temporary";

enum class Outcome { removed, gone, held, kept };

// The new file a note names, removed where it is still ours and nobody holds it.
Outcome removeNoted(const QByteArray &temporary)
{
    const qsizetype slash = temporary.lastIndexOf('/');
    if (!temporary.startsWith('/') || slash < 0
        || !TagFileWriter::parts::isTemporaryName(temporary.constData() + slash + 1))
        return Outcome::gone; // not a name of ours: the note is all there is to remove
    const QByteArray folder = FileNames::folderOf(temporary);
    FileHandle dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd() < 0)
        return errno == ENOENT ? Outcome::kept : Outcome::held; // a volume not mounted now, say
    const char *name = temporary.constData() + slash + 1;
    FileHandle file(::openat(dir.fd(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0)
        return errno == ENOENT || errno == ELOOP ? Outcome::gone : Outcome::held;
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0)
        return Outcome::held;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_nlink != 1)
        return Outcome::gone;
    // A running save holds its new file's lock; one that put it in place already has
    // renamed it, and the name below is no longer that file.
    if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0)
        return Outcome::held;
    struct stat named {};
    if (::fstatat(dir.fd(), name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != status.st_ino
        || named.st_dev != status.st_dev)
        return Outcome::gone;
    return ::unlinkat(dir.fd(), name, 0) == 0 ? Outcome::removed : Outcome::held;
}

} // namespace

namespace TagTemporaries {

int note(const QByteArray &temporary, QByteArray *note)
{
    const QByteArray dir = TagJournal::folder(true);
    if (dir.isEmpty())
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = randomName(dir, kSuffix);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Held until the new file holds its own lock: a start elsewhere meanwhile sees
        // a note whose file is not made yet, and leaves it.
        ::flock(fd, LOCK_EX | LOCK_NB);
        if (FileIo::writeAllAt(fd, temporary.constData(), temporary.size(), 0) != 0 || ::fdatasync(fd) != 0
            || FileIo::flushFolder(dir) != 0) {
            ::unlink(name.constData());
            ::close(fd);
            return -1;
        }
        *note = name;
        return fd;
    }
    return -1;
}

void forget(const QByteArray &note)
{
    if (!note.isEmpty())
        ::unlink(note.constData());
}

int removeLeft()
{
    const QByteArray dir = TagJournal::folder(false);
    DIR *listing = dir.isEmpty() ? nullptr : ::opendir(dir.constData());
    if (!listing)
        return 0;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        if (isName(entry->d_name, kSuffix))
            names.append(QByteArray(entry->d_name));
    }
    const int dirFd = ::dirfd(listing);
    int removed = 0;
    for (const QByteArray &name : std::as_const(names)) {
        FileHandle note(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (note.fd() < 0 || ::fstat(note.fd(), &status) != 0 || !S_ISREG(status.st_mode)
            || ::flock(note.fd(), LOCK_EX | LOCK_NB) != 0)
            continue; // a save making its new file now
        QByteArray temporary;
        if (status.st_size > 0 && status.st_size < 65536
            && FileIo::readExactly(note.fd(), qint64(status.st_size), 0, &temporary) != 0)
            continue;
        const Outcome outcome = temporary.isEmpty() || temporary.contains('\0') ? Outcome::gone : removeNoted(temporary);
        if (outcome == Outcome::removed)
            ++removed;
        if (outcome == Outcome::removed || outcome == Outcome::gone)
            ::unlinkat(dirFd, name.constData(), 0);
    }
    ::closedir(listing);
    return removed;
}

} // namespace TagTemporaries
