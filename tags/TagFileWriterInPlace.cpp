#include "tags/TagFileWriterParts.h"

#include "platform/FileErrors.h"
#include "platform/FileHandle.h"
#include "platform/FileIo.h"
#include "tags/Id3v2Header.h"
#include "tags/TagJournal.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Writing a new tag over the old one, behind a journal: the steps are
//   prepare: the old bytes and the new ones into a journal, flushed, then given its
//            journal's name (the file untouched);
//   commit:  the journal folder flushed, so the journal's name lasts too; under the
//            file's lock, the file checked to be the one read and its tag as it was;
//            the new bytes written and flushed, which the journal then notes; the
//            journal removed.
// A kill before the write leaves the file old; one during it, torn, which the journal
// undoes; one after it, new. See TagJournal for the recovery.

namespace {

using FileErrors::Action;
using TagFileWriter::Failure;
using TagFileWriter::Step;
using namespace TagFileWriter::parts;

// A larger old tag is rewritten with the file: its journal would hold it twice.
constexpr qint64 kLargestTagInPlace = qint64(16) << 20;
// A new tag that would leave more of the old tag's room empty is written with a
// file of its own, so that the room goes back to the disk.
constexpr qint64 kMostPaddingInPlace = qint64(1) << 20;

// A write in place keeps the file's inode and size, and the system stamps it with a
// coarse clock that a quick second write may not move: a fine stamp lets every later
// check see that the file changed.
void stampWritten(int fd, const timespec &before)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec == before.tv_sec && now.tv_nsec == before.tv_nsec && ++now.tv_nsec == 1000000000) {
        now.tv_nsec = 0;
        ++now.tv_sec;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, now};
    ::futimens(fd, times);
}

} // namespace

namespace TagFileWriter {

namespace parts {

std::optional<QByteArray> fittedTo(const QByteArray &tag, qint64 room)
{
    const Id3v2Header header = Id3v2Header::parse(tag.left(Id3v2Header::headerSize));
    if (!tag.startsWith(QByteArrayView("ID3\x03\x00\x00", 6)) || header.kind != Id3v2Header::Kind::tag
        || header.completeSize != tag.size() || room > kLargestTagInPlace)
        return std::nullopt;
    qint64 end = Id3v2Header::headerSize; // past the last frame
    while (end + Id3v2Header::headerSize <= tag.size() && tag.at(end) != '\0')
        end += Id3v2Header::headerSize + qFromBigEndian<quint32>(tag.constData() + end + 4);
    const std::optional<QByteArray> size = synchsafe(quint32(std::max<qint64>(room - Id3v2Header::headerSize, 0)));
    if (end > tag.size() || end > room || room - end > kMostPaddingInPlace || !size)
        return std::nullopt;
    QByteArray fitted = tag.left(6) + *size + tag.mid(Id3v2Header::headerSize, end - Id3v2Header::headerSize);
    fitted.append(QByteArray(room - end, '\0'));
    return fitted;
}

} // namespace parts

bool PreparedWrite::prepareInPlace(int source, const QByteArray &newBytes)
{
    QByteArray oldBytes;
    if (const int e = FileIo::readExactly(source, newBytes.size(), 0, &oldBytes)) {
        m_outcome = e < 0 ? Outcome::failedWith(Failure::changed, FileErrors::changedMeanwhile(m_path)) // cut short meanwhile
                          : Outcome::failedWith(kindOf(e), FileErrors::describe(e, m_path, Action::save));
        return true;
    }
    TagJournal::Record entry{m_target, m_read.inode, m_read.size, oldBytes, newBytes};
    // What identifies the file where it may be found after a kill: what follows the tag.
    entry.tail = TagJournal::tailDigest(source, newBytes.size(), m_read.size);
    if (entry.tail.isEmpty())
        return false;
    const QByteArray record = TagJournal::encode(entry);
    QByteArray journal;
    FileHandle fd(TagJournal::create(&journal));
    if (fd.fd() < 0)
        return false;
    m_journal = journal; // removed with the write from here on
    struct stat made {};
    int e = ::fstat(fd.fd(), &made) == 0 ? 0 : errno;
    m_journalInode = quint64(made.st_ino);
    if (!e)
        e = writeOut(Output{fd.fd(), m_path, m_taken}, record.constData(), record.size());
    if (!e)
        e = atStep(Step::journalWritten, m_path);
    if (!e && ::fdatasync(fd.fd()) != 0)
        e = errno;
    if (!e) {
        // Only now a journal that recovery applies; its new name is flushed with the
        // journals' folder before the file is written.
        e = TagJournal::seal(&journal);
        if (!e)
            m_journal = journal;
    }
    if (!e)
        e = atStep(Step::journalFlushed, m_path);
    if (e == kStopHere) {
        TagJournal::setLive(m_journal, false);
        m_journal.clear();
        m_taken = 0;
        m_outcome = Outcome::stopped();
        return true;
    }
    if (!e)
        e = fd.close();
    if (e) {
        discard(); // the file itself is untouched: the other way may still serve
        return false;
    }
    m_durable = true; // the journal; the file is flushed as it is written
    return true;
}

Outcome PreparedWrite::writeInPlace()
{
    Outcome outcome;
    const auto fail = [&](Failure kind, QString description) {
        discard();
        outcome.failure = kind;
        outcome.text = std::move(description);
        return outcome;
    };
    const auto failWith = [&](int e) { return fail(kindOf(e), FileErrors::describe(e, m_path, Action::save)); };
    // The journal as this save left it: another program's recovery may have taken it
    // for a killed save's meanwhile, and then the file is not written.
    FileHandle journal(::open(m_journal.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat held {};
    struct stat named {};
    if (journal.fd() < 0 || ::flock(journal.fd(), LOCK_EX | LOCK_NB) != 0 || ::fstat(journal.fd(), &held) != 0
        || quint64(held.st_ino) != m_journalInode || ::stat(m_journal.constData(), &named) != 0
        || named.st_ino != held.st_ino) {
        TagJournal::setLive(m_journal, false);
        m_journal.clear(); // not ours to remove any more
        return failWith(EBUSY);
    }
    QByteArray bytes;
    std::optional<TagJournal::Record> record;
    if (FileIo::readExactly(journal.fd(), qint64(held.st_size), 0, &bytes) == 0)
        record = TagJournal::decode(bytes);
    if (!record)
        return failWith(EIO);
    const QByteArray &oldBytes = record->oldBytes;
    const QByteArray &newBytes = record->newBytes;

    // Only the file that was read, as it was: not one replaced, removed or written
    // by someone else since.
    struct stat now {};
    if (::lstat(m_target.constData(), &now) != 0 && errno == ENOENT)
        return fail(Failure::changed, FileErrors::describe(ENOENT, m_path, Action::save));
    FileHandle file(S_ISREG(now.st_mode) ? ::open(m_target.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1);
    if (file.fd() < 0 && S_ISREG(now.st_mode) && errno != ELOOP && errno != ENOENT)
        return failWith(errno);
    if (file.fd() >= 0) {
        while (::flock(file.fd(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    QByteArray current;
    if (file.fd() < 0 || ::fstat(file.fd(), &now) != 0 || !S_ISREG(now.st_mode) || FileStamp::of(now) != m_read
        || FileIo::readExactly(file.fd(), oldBytes.size(), 0, &current) != 0 || current != oldBytes)
        return fail(Failure::changed, FileErrors::changedMeanwhile(m_path));

    const auto stopped = [this] {
        TagJournal::setLive(m_journal, false);
        m_journal.clear();
        m_taken = 0;
        return Outcome::stopped();
    };
    const qint64 half = newBytes.size() / 2;
    int e = FileIo::writeAllAt(file.fd(), newBytes.constData(), half, 0);
    if (!e)
        e = atStep(Step::halfWritten, m_path);
    if (!e)
        e = FileIo::writeAllAt(file.fd(), newBytes.constData() + half, newBytes.size() - half, half);
    if (!e) {
        stampWritten(file.fd(), now.st_mtim);
        e = atStep(Step::written, m_path);
    }
    if (!e && ::fdatasync(file.fd()) != 0)
        e = errno;
    bool noted = false;
    if (!e) {
        // From here on recovery never puts the old bytes back: other bytes in the
        // file would be someone else's. Without the note it decides from the file.
        TagJournal::markWritten(journal.fd(), bytes.size(), true);
        noted = true;
        e = atStep(Step::flushed, m_path);
    }
    if (e == kStopHere)
        return stopped();
    if (e) {
        // Settled now, not at the next start: the note that the new bytes are on disk
        // taken back, and on disk itself, before any old byte goes back (a journal left
        // with it would forbid the next recovery to undo a torn file); the old bytes
        // back where any of the new ones went in (a full copy-on-write volume refuses
        // even that write, so a file that still holds its old bytes is not written
        // again), its modification time as it was, and the journal removed. Where even
        // that fails, the journal stays for the next recovery. The failure is this
        // write's own, named as such.
        if (noted && TagJournal::markWritten(journal.fd(), bytes.size(), false) == 0)
            ::fdatasync(journal.fd());
        QByteArray left;
        bool whole = FileIo::readExactly(file.fd(), oldBytes.size(), 0, &left) == 0 && left == oldBytes;
        if (!whole)
            whole = atStep(Step::undoing, m_path) == 0
                && FileIo::writeAllAt(file.fd(), oldBytes.constData(), oldBytes.size(), 0) == 0
                && ::fdatasync(file.fd()) == 0;
        if (whole) {
            const timespec times[2] = {{0, UTIME_OMIT}, m_read.modifiedTime()};
            ::futimens(file.fd(), times);
            struct stat after {};
            if (::fstat(file.fd(), &after) == 0)
                outcome.leftAs = FileStamp::of(after);
            return failWith(e);
        }
        TagJournal::setLive(m_journal, false);
        m_journal.clear();
        m_taken = 0; // the journal still holds its room
        outcome.leftForRecovery = true;
        return failWith(e);
    }
    ::unlink(m_journal.constData());
    TagJournal::setLive(m_journal, false);
    m_journal.clear();
    if (Room *r = room(); r && m_taken > 0)
        r->giveBack(m_taken); // the journal's
    m_taken = 0;
    return outcome;
}

} // namespace TagFileWriter
