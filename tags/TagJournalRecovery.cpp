#include "tags/TagJournal.h"

#include "platform/Console.h"
#include "platform/FileHandle.h"
#include "platform/FileIo.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"
#include "tags/Id3v2Header.h"
#include "tags/TagJournalParts.h"
#include "tags/TagRecoveryNotices.h"
#include "tags/TagTemporaries.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Settling a journal: the file is looked for at its path, then among the files of its
// folder that have its size; it is the one whose bytes after the tag have the
// recorded digest and whose head is, byte for byte, the old or the new bytes. Found,
// it is made wholly old or wholly new; not found, the journal waits for another
// recovery, since a volume not mounted, or a folder moved back, may bring it again.

namespace {

using TagJournal::Notice;
using TagJournal::Record;
using namespace TagJournal::parts;

// A torn write leaves each byte either as it was or as it was to become; a byte that
// is neither was written by someone else.
bool isMixOf(const QByteArray &now, const QByteArray &oldBytes, const QByteArray &newBytes)
{
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (now[i] != oldBytes[i] && now[i] != newBytes[i])
            return false;
    }
    return true;
}

QString nameOf(const QByteArray &path)
{
    return PosixFiles::escapedText(PosixFiles::displayName(PosixFiles::pathFromNative(path)));
}

enum class Match {
    ours,       // the file the journal was made for, written by no one else since
    rewritten,  // that file, but written by someone else since (its tag, its audio)
    other,      // a file the journal does not describe
    missing,    // no file of that name
    unreadable, // one that cannot be opened or read now
};

struct Candidate
{
    std::unique_ptr<FileHandle> fd;
    QByteArray path;
    QByteArray head;
};

// Whether the open file holds the record's bytes after the head and a head of old or
// new bytes, as far as can be seen without its lock.
bool looksLikeOurs(const Record &record, int fd)
{
    QByteArray head;
    return FileIo::readExactly(fd, record.oldBytes.size(), 0, &head) == 0
        && isMixOf(head, record.oldBytes, record.newBytes)
        && TagJournal::tailDigest(fd, record.oldBytes.size(), record.size) == record.tail;
}

// What the file at `path` is to the record; for ours, *found holds it open and locked.
// At its own path a file is also taken for the journal's one changed by someone else
// when it is the same inode, or carries the same audio after another tag.
Match examine(const Record &record, const QByteArray &path, bool atTarget, Candidate *found)
{
    if (!atTarget) {
        // Another file of the folder, of the same size: its lock is waited for only
        // when it is the one, so that a file someone holds locked does not stall us.
        FileHandle peek(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (peek.fd() < 0 || ::fstat(peek.fd(), &status) != 0 || !S_ISREG(status.st_mode)
            || qint64(status.st_size) != record.size || !looksLikeOurs(record, peek.fd()))
            return Match::other;
    }
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Match::missing : Match::unreadable;
    if (!S_ISREG(named.st_mode))
        return Match::other;
    const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Match::missing : errno == ELOOP ? Match::other : Match::unreadable;
    auto owned = std::make_unique<FileHandle>(fd);
    const FileHandle &file = *owned;
    // A save of this file in another process finishes first.
    while (::flock(file.fd(), LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0)
        return Match::unreadable;
    if (!S_ISREG(status.st_mode))
        return Match::other;
    const qint64 length = record.oldBytes.size();
    const bool sameInode = quint64(status.st_ino) == record.inode;
    const bool hasDigest = !record.tail.isEmpty();
    const qint64 size = qint64(status.st_size);
    if (size == record.size) {
        QByteArray head;
        if (FileIo::readExactly(file.fd(), length, 0, &head) != 0)
            return Match::unreadable;
        // A record an older build left has no digest: only the file at its path, with
        // its inode, is known to be the one.
        const bool sameTail = hasDigest ? TagJournal::tailDigest(file.fd(), length, size) == record.tail : sameInode && atTarget;
        if (sameTail && isMixOf(head, record.oldBytes, record.newBytes)) {
            *found = Candidate{std::move(owned), path, head};
            return Match::ours;
        }
        if (atTarget && sameTail)
            return Match::rewritten;
    }
    if (!atTarget)
        return Match::other;
    if (sameInode)
        return Match::rewritten;
    if (hasDigest) {
        QByteArray first;
        if (FileIo::readExactly(file.fd(), Id3v2Header::headerSize, 0, &first) == 0) {
            const Id3v2Header header = Id3v2Header::parse(first);
            if (header.kind == Id3v2Header::Kind::tag && header.completeSize <= size
                && TagJournal::tailDigest(file.fd(), header.completeSize, size) == record.tail)
                return Match::rewritten; // another program's new file, with another tag
        }
    }
    return Match::other;
}

enum class Outcome { restored, completed, untouched, notApplied, kept, notFound };

// Finds the file: at its path, else a file renamed in its folder.
Match find(const Record &record, Candidate *found)
{
    const Match atPath = examine(record, record.target, true, found);
    if (atPath == Match::ours || atPath == Match::rewritten || atPath == Match::unreadable || record.tail.isEmpty())
        return atPath;
    const QByteArray folder = FileNames::folderOf(record.target);
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return errno == ENOENT || errno == ENOTDIR ? Match::missing : Match::unreadable;
    const QByteArray ownName = record.target.mid(record.target.lastIndexOf('/') + 1);
    Match result = atPath;
    const int dirFd = ::dirfd(listing);
    while (const dirent *entry = ::readdir(listing)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        const QByteArray name(entry->d_name);
        // A save's new version beside its file is never the file.
        if (name == "." || name == ".." || name == ownName || name.startsWith(".sonvale-tag-"))
            continue;
        struct stat status {};
        if (::fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
            || qint64(status.st_size) != record.size)
            continue;
        const QByteArray path = folder == "/" ? "/" + name : folder + '/' + name;
        if (examine(record, path, false, found) == Match::ours) {
            result = Match::ours;
            break;
        }
    }
    ::closedir(listing);
    return result;
}

// Brings the file to a whole state as its record describes it; *where names the file
// found.
Outcome settle(const Record &record, QByteArray *where)
{
    *where = record.target;
    Candidate file;
    switch (find(record, &file)) {
    case Match::ours:
        break;
    case Match::rewritten:
        return Outcome::notApplied;
    case Match::unreadable:
        return record.written ? Outcome::completed : Outcome::kept;
    case Match::other:
    case Match::missing:
        // Its new bytes were on disk: nothing is left to undo, wherever it went.
        return record.written ? Outcome::completed : Outcome::notFound;
    }
    *where = file.path;
    if (file.head == record.newBytes) {
        // Written whole; a kill may have come before its flush.
        if (record.written)
            return Outcome::completed;
        return ::fdatasync(file.fd->fd()) == 0 ? Outcome::completed : Outcome::kept;
    }
    // The new bytes were on disk, and now something else is: someone else's, which
    // are not undone.
    if (record.written)
        return Outcome::notApplied;
    if (file.head == record.oldBytes)
        return Outcome::untouched;
    if (FileIo::writeAllAt(file.fd->fd(), record.oldBytes.constData(), record.oldBytes.size(), 0) != 0
        || ::fdatasync(file.fd->fd()) != 0)
        return Outcome::kept;
    return Outcome::restored;
}

QByteArray renamed(const QByteArray &name, const char *from, const char *to)
{
    return name.left(name.size() - qsizetype(std::strlen(from))) + to;
}

} // namespace

namespace TagJournal {

Recovery recover()
{
    // The new files that saves by rename left, in the same pass at start-up.
    TagTemporaries::removeLeft();
    static std::mutex running; // one recovery at a time in this process
    const std::lock_guard lock(running);
    Recovery result;
    const QByteArray dir = folder(false);
    DIR *listing = dir.isEmpty() ? nullptr : ::opendir(dir.constData());
    if (!listing)
        return result;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        if (isName(entry->d_name, kJournalSuffix) || isName(entry->d_name, kKeptSuffix) || isName(entry->d_name, kPartSuffix))
            names.append(QByteArray(entry->d_name));
    }
    const int dirFd = ::dirfd(listing);
    bool changed = false;
    for (const QByteArray &name : std::as_const(names)) {
        if (isLive(dir + '/' + name))
            continue;
        FileHandle journal(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (journal.fd() < 0 || ::fstat(journal.fd(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (::flock(journal.fd(), LOCK_EX | LOCK_NB) != 0)
            continue; // a running save's, in another process
        struct stat named {};
        if (::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != status.st_ino)
            continue; // settled and removed meanwhile
        if (name.endsWith(kPartSuffix)) {
            // Killed while its record was written: the save had not begun on the file.
            if (::unlinkat(dirFd, name.constData(), 0) == 0) {
                ++result.untouched;
                changed = true;
            }
            continue;
        }
        QByteArray bytes;
        if (FileIo::readExactly(journal.fd(), qint64(status.st_size), 0, &bytes) != 0)
            continue;
        const std::optional<Record> record = decode(bytes);
        if (!record) {
            // Damaged on disk: what it holds cannot be trusted to put bytes back, nor
            // is it thrown away; its file stays as it is.
            ++result.damaged;
            const QByteArray aside = renamed(name, name.endsWith(kKeptSuffix) ? kKeptSuffix : kJournalSuffix, kDamagedSuffix);
            const bool moved = renameWithoutReplacing(dirFd, name.constData(), aside.constData()) == 0;
            changed = changed || moved;
            const QByteArray target = targetOf(bytes);
            const QString keptAs = nameOf(dir + '/' + (moved ? aside : name));
            result.notices.append(target.isEmpty() ? Notice{Notice::Kind::unreadable, keptAs} : Notice{Notice::Kind::damaged, nameOf(target)});
            Console::printLine(QStringLiteral("A record of a tag save that was cut short cannot be read; it is kept as “%1”%2")
                                   .arg(keptAs, target.isEmpty() ? QString() : QStringLiteral(": “%1” may have a damaged tag").arg(nameOf(target))));
            continue;
        }
        QByteArray where;
        const Outcome outcome = settle(*record, &where);
        switch (outcome) {
        case Outcome::restored:
            ++result.restored;
            result.notices.append({Notice::Kind::restored, nameOf(where)});
            Console::printLine(QStringLiteral("A tag save that was cut short was undone: “%1”").arg(nameOf(where)));
            break;
        case Outcome::completed:
            ++result.completed;
            break;
        case Outcome::untouched:
            ++result.untouched;
            break;
        case Outcome::notApplied:
            ++result.notApplied;
            Console::printLine(QStringLiteral("A tag save that was cut short was not undone: “%1” has changed since")
                                   .arg(nameOf(where)));
            break;
        case Outcome::kept:
            ++result.kept;
            continue;
        case Outcome::notFound:
            ++result.kept;
            // Told once; the journal is tried again by every recovery.
            if (name.endsWith(kJournalSuffix)) {
                const QByteArray kept = renamed(name, kJournalSuffix, kKeptSuffix);
                if (renameWithoutReplacing(dirFd, name.constData(), kept.constData()) == 0)
                    changed = true;
                result.notices.append({Notice::Kind::notFound, nameOf(record->target)});
                Console::printLine(QStringLiteral("A tag save that was cut short could not be undone: “%1” was not found; "
                                                  "it is tried again at the next start")
                                       .arg(nameOf(record->target)));
            }
            continue;
        }
        if (::unlinkat(dirFd, name.constData(), 0) == 0)
            changed = true;
    }
    ::closedir(listing);
    if (changed)
        FileIo::flushFolder(dir);
    if (!result.notices.isEmpty())
        TagRecoveryNotices::instance()->post(result.notices);
    return result;
}

} // namespace TagJournal
