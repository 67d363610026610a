#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// The record a tag write in place leaves until the new bytes are on disk: the bytes it
// replaces and those it puts there. One small file per write, in a folder of the
// application's data folder (one place to look at start-up, nothing added to the
// user's folders, which may be synced). After a kill at any moment, recover() finds
// each file wholly new, or wholly old, or torn between the two, and then puts the old
// bytes back; it leaves alone a file that is no longer the one written.
namespace TagJournal {

struct Record
{
    QByteArray target;   // the file written, every link resolved
    quint64 inode = 0;   // the file, as long as it is there; its device number may
                         // change from one boot to the next, so it is not kept
    qint64 size = 0;     // the file's size, which a write in place does not change
    QByteArray oldBytes; // the file's first bytes before the write
    QByteArray newBytes; // as many bytes, those the write puts there
};

// A record with its checksum; decode gives none for a record cut short or damaged,
// which only a save killed before it began to write the file leaves.
QByteArray encode(const Record &record);
std::optional<Record> decode(const QByteArray &bytes);

// The folder of the journals, made (for this user alone) when `create` is set and it
// is missing; empty when there is none.
QByteArray folder(bool create);

// A new journal in the folder under a name no other has: its descriptor, locked, and
// its path in *path; -1 with errno when none can be made.
int create(QByteArray *path);

// The journals this process is writing or holds for a write: recover() leaves them.
void setLive(const QByteArray &path, bool live);

// What recover() did, journal by journal.
struct Recovery
{
    int restored = 0;   // torn files given their old bytes back
    int completed = 0;  // files found wholly new, now flushed
    int untouched = 0;  // files the save had not begun to write
    int notApplied = 0; // files replaced, removed or changed since: left as they are
    int kept = 0;       // journals kept for another time: a file whose folder is not
                        // there (a volume not mounted), or one that could not be written
};

// Settles every journal that no running save holds: each file wholly old or wholly
// new, then the journal removed. First removes the new files that killed saves by
// rename left (TagTemporaries). Safe to call from several threads and processes.
Recovery recover();

} // namespace TagJournal
