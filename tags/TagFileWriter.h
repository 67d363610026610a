#pragma once

#include "tags/FileStamp.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

// Puts a new ID3v2 tag in place of a file's old one, so that an interrupted save (a
// killed process, a power cut) leaves each file either old or new, on every file
// system, in one of two ways.
//
// When the new tag fits into the old one's room (its frames, then zero padding to the
// old tag's size), only those first bytes change and the audio stays where it is: the
// old and new bytes go first into a journal (see TagJournal), which is on disk before
// the file is written; then the file is written and flushed, and the journal removed.
// A file keeps its owner, mode, extended attributes and ACL, being the same file. A file
// with several names, with set-user-ID or set-group-ID bits, or with file capabilities
// (which a write would clear) takes the other way, as does one whose journal cannot
// be made.
//
// Otherwise the new tag and the bytes that followed the old tag (the audio, copied by
// the kernel) go into a temporary file in the same folder, with the old file's owner,
// mode, extended attributes and access ACL; its bytes are made durable, and only then
// does it replace the original in one rename. That name then stands for a file of its
// own: other hard links keep the old one.
//
// A link is followed, so the file it points to is written and the link stays a link.
// A batch prepares every file first, then puts them in place together: see
// PreparedWrite and commit(). A failure at any step leaves the original as it was; the
// original is not written when someone else replaced, removed or wrote it meanwhile.
namespace TagFileWriter {

// How the new files' bytes reach the disk before they replace the old ones.
enum class Durability {
    perFile,    // each file flushes its own data as soon as it is written
    fileSystem, // one flush of each file system for the whole batch (which also
                // waits for every other program's pending writes there)
};
// What a batch of several files uses (perFile); the bench switches it to compare.
Durability batchDurability();
void setBatchDurability(Durability durability);

// Why a file was not written; a failed save leaves the file as it was, whatever the kind.
enum class Failure {
    none,
    refused, // nothing could write it: missing, not a regular file, read-only, a damaged tag
    changed, // replaced, removed or written by someone else while the new version was made
    noRoom,  // the disk or the user's quota is full
    write,   // another fault while writing, flushing or renaming the new version
};

// How the write of one file ended (or, before its commit, how far it got).
struct Outcome
{
    Failure failure = Failure::none;
    QString text; // the failure's description, as the user reads it; empty without one
    // The file as a failed write in place left it, its old bytes back: a second
    // attempt checks against this, since the write of its own moved the file's times.
    std::optional<FileStamp> leftAs;
    // A failed write in place whose old bytes could not be put back either: the file
    // is torn and its journal stays, so only the recovery may write it now.
    bool leftForRecovery = false;

    bool failed() const { return failure != Failure::none; }
    static Outcome failedWith(Failure failure, QString text) { return {failure, std::move(text), std::nullopt, false}; }
    // A test's hook stopped the writer as a kill would (kStopHere).
    static Outcome stopped() { return failedWith(Failure::write, QStringLiteral("stopped")); }
};

// A file's new tag, ready to go in by one of the two ways, not yet begun on the file:
// a new file (the new tag and the audio) written beside it, which commit renames over
// the original (prepareNewFile, renameOverOriginal); or a journal of the old and new
// bytes, behind which commit writes the new tag in place (prepareInPlace,
// writeInPlace). The new file or the journal goes again when dropped before commit.
class PreparedWrite
{
public:
    PreparedWrite() = default;
    PreparedWrite(PreparedWrite &&other) noexcept;
    PreparedWrite &operator=(PreparedWrite &&other) noexcept;
    PreparedWrite(const PreparedWrite &) = delete;
    PreparedWrite &operator=(const PreparedWrite &) = delete;
    ~PreparedWrite();

    // Writes the journal or the new file; on failure an invalid write whose
    // outcome() says why. Refused without touching anything: a missing file, one that is not
    // a regular file, one that no one may write (also for a privileged user), one
    // whose old tag is damaged or runs past the end of the file, and one that is no
    // longer the file `expected` stamped (Failure::changed). With perFile the new
    // bytes are on disk when this returns.
    static PreparedWrite prepare(const QString &path, const QByteArray &tag, Durability durability,
                                 const std::optional<FileStamp> &expected = std::nullopt);

    bool isValid() const { return !m_newFile.isEmpty() || !m_journal.isEmpty(); }
    // Whether the file is to be written in place, behind a journal; otherwise a new
    // file replaces it.
    bool inPlace() const { return !m_journal.isEmpty(); }
    const QString &path() const { return m_path; }
    // Why prepare or commit failed; no failure while neither has.
    const Outcome &outcome() const { return m_outcome; }

private:
    friend std::vector<Outcome> commit(std::vector<PreparedWrite *> batch);
    void discard();
    // The new file's descriptor closed and its note removed, once it is in place or gone.
    void releaseNewFile();
    // Journals the old and new bytes; false when no journal could be made, which
    // leaves everything as it was. A failure that ends the write is the outcome's.
    bool prepareInPlace(int source, const QByteArray &newBytes);
    // Writes the new file beside the original `source` (its status and attribute
    // names as read): the new tag, then the audio from `audioStart` on.
    Outcome prepareNewFile(int source, const struct stat &status, const QList<QByteArray> &attributes,
                           const QByteArray &tag, qint64 audioStart, Durability durability);
    Outcome writeInPlace();
    // The new file, durable, renamed over the original while that is still the file read.
    Outcome renameOverOriginal();

    QString m_path;           // as the caller named the file, for messages
    QByteArray m_target;      // the file written: the path with every link resolved
    QByteArray m_newFile;     // the new file beside it
    int m_newFileFd = -1;     // its descriptor, locked while the new file may serve
    QByteArray m_newFileNote; // the note of it in the journal folder (TagTemporaries)
    QByteArray m_journal;     // or the journal of a write in place
    quint64 m_journalInode = 0;
    QByteArray m_folder;
    // The original as it was copied: it is replaced only while it is still that file.
    FileStamp m_read;
    qint64 m_taken = 0; // room the new file or journal took from a test's Room
    bool m_durable = false;
    Outcome m_outcome;
};

// Puts the prepared files in place: makes the bytes of those not yet durable reach
// the disk (one flush per file system, then each file's own, which reports its write
// errors), renames each over its original, and flushes each folder once so the
// renames last; writes those to be written in place, each flushed before its journal
// goes. For each write, in order, its outcome (which it also keeps); a
// failed one leaves its original as it was.
std::vector<Outcome> commit(std::vector<PreparedWrite *> batch);

// One file: prepared, made durable and put in place. "" or the failure's text.
QString replaceTag(const QString &path, const QByteArray &tag, const std::optional<FileStamp> &expected = std::nullopt);

// Removes the new versions that saves killed before their end left beside these files
// (".sonvale-tag-" and eight letters, this user's, not hard-linked), where they were
// last written before `before` (a CLOCK_REALTIME_COARSE time, the clock of file
// times) and no running save holds them. Each folder is looked at once.
void removeLeftovers(const QList<QString> &paths, const timespec &before);

// A stand-in for the room on the disk, for tests: asked before bytes go into a new
// version, told when room comes back (a new version dropped, an original replaced).
class Room
{
public:
    virtual ~Room() = default;
    // How many of the bytes fit now; when fewer, the write stops there with *error
    // (ENOSPC, EDQUOT, EIO, ...). `path` names the file being saved.
    virtual qint64 take(const QString &path, qint64 bytes, int *error) = 0;
    virtual void giveBack(qint64 bytes) = 0;
};
// None (the default): the disk's own room.
void setRoom(Room *room);

// For tests and the bench: the steps of a write in place, in order, and the rename of a
// new file, at each of which the writer asks.
enum class Step {
    journalWritten, // the journal holds the old and the new bytes (while preparing)
    journalFlushed, // and is on disk
    halfWritten,    // the first half of the new bytes is in the file (while committing)
    written,        // all of them
    flushed,        // and on disk; the journal is still there
    undoing,        // a failed write in place puts the old bytes back
    replacing,      // a new file beside the original, on disk, about to be renamed over it
};
// The answer 0 goes on, an errno value makes the step fail with it, and kStopHere
// stops the writer there as a kill would: every file, the journal too, stays as it is.
inline constexpr int kStopHere = -1;
using StepHook = std::function<int(Step step, const QString &path)>;
// None (the default): every step goes on.
void setStepHook(StepHook hook);

} // namespace TagFileWriter
