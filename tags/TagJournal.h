#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// The record a tag write in place leaves until the new bytes are on disk: the bytes it
// replaces and those it puts there. One small file per write, in a folder of the
// application's data folder (one place to look at start-up, nothing added to the
// user's folders, which may be synced). After a kill at any moment, recover() finds
// each file wholly new, or wholly old, or torn between the two, and then puts the old
// bytes back.
//
// The file is known by what it holds, not by where it is: its size, a digest of the
// bytes after the tag (which a write in place never changes) and a head whose every
// byte is the old one or the new one. So a file renamed in its folder, copied over
// itself, or given a new inode number by a volume mounted again (FAT does that) is
// still found. A record whose file is not found is kept for the next recovery; one
// that does not decode is put aside, never removed.
namespace TagJournal {

struct Record
{
    QByteArray target;   // the file written, every link resolved
    quint64 inode = 0;   // the file, as long as it is there; its device number may
                         // change from one boot to the next, so it is not kept
    qint64 size = 0;     // the file's size, which a write in place does not change
    QByteArray oldBytes; // the file's first bytes before the write
    QByteArray newBytes; // as many bytes, those the write puts there
    // The digest of the bytes after the head (see tailDigest()); empty in a record an
    // older build made, whose file is then looked for at its path only.
    QByteArray tail;
    // Set when the journal says the new bytes were written and flushed: then nothing
    // is ever put back, and a file that does not hold them was written by someone else.
    bool written = false;
};

// The digest that recognises a file by what follows its tag: of the bytes from
// `from` to the end (their first and last 64 KiB in a long file, which names one
// recording well enough without reading all of it). Empty when they cannot be read.
QByteArray tailDigest(int fd, qint64 from, qint64 size);

// A record with its checksum; decode gives none for a record cut short or damaged.
QByteArray encode(const Record &record);
std::optional<Record> decode(const QByteArray &bytes);

// The folder of the journals, made (for this user alone) when `create` is set and it
// is missing, with every folder made for it flushed; empty when there is none.
QByteArray folder(bool create);

// A new journal in the folder under a name no other has, not yet a journal that
// recovery applies: its descriptor, locked, and its path in *path; -1 with errno when
// none can be made. Once its record is written and flushed, seal() makes it one.
int create(QByteArray *path);
// Gives the journal at *path (from create()) its journal's name, which *path then
// holds; 0 or an errno value. Until then a kill leaves a journal that recovery
// removes: the file is not written before its journal is sealed.
int seal(QByteArray *path);
// Notes in the journal held by `fd`, after its record of `recordSize` bytes, that the
// file holds its new bytes, flushed (or, with `written` false, takes the note back);
// 0 or an errno value. The note is not flushed itself: without it recovery still
// decides from the file.
int markWritten(int fd, qint64 recordSize, bool written);

// The journals this process is writing or holds for a write: recover() leaves them.
void setLive(const QByteArray &path, bool live);

// What recovery has to tell the user, once for each file.
struct Notice
{
    enum class Kind {
        restored, // the save did not happen: the file has its old tag again
        notFound, // the file was not found (moved, removed, on a volume not there)
        damaged,  // a journal that cannot be read: its file may be torn
        unreadable, // the same, and not even the file's name can be read from it
    };
    Kind kind;
    QString name; // the file's name as the user sees it; for unreadable, the name the
                  // journal was put aside under
};

// What recover() did, journal by journal.
struct Recovery
{
    int restored = 0;   // torn files given their old bytes back
    int completed = 0;  // files found wholly new, now flushed
    int untouched = 0;  // files the save had not begun to write
    int notApplied = 0; // files written by someone else since: left as they are
    int kept = 0;       // journals kept for another time: a file not found (a volume
                        // not mounted, a file moved away), or one that could not be written
    int damaged = 0;    // journals that do not decode, put aside under another name
    QList<Notice> notices;
};

// Settles every journal that no running save holds: each file wholly old or wholly
// new, then the journal removed. First removes the new files that killed saves by
// rename left (TagTemporaries). Safe to call from several threads and processes.
// Its notices also go to TagRecoveryNotices.
Recovery recover();

} // namespace TagJournal
