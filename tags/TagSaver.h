#pragma once

#include "model/FSFile.h"
#include "tags/Id3v23Frames.h"
#include "tags/Tag.h"
#include "tags/TagFileWriter.h"
#include "tags/TagSnapshot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The per-file save: a fresh ID3v2.3 tag made of the edited fields and, for every
// field the edit leaves as the file shows it, the file's old frame (tokens replaced
// in both), then every other frame of the old tag, put in place of the old tag.
// Synchronous and free of shared state; saves of different files run at the same time.
namespace TagSaver {

// A year text as a TYER value: the frame is none for none; its value is none (no
// frame is written) for a text that is not a decimal number.
struct YearFrame
{
    std::optional<qint64> value;
};
std::optional<YearFrame> yearFrame(const std::optional<QString> &text);

// A track or disc text as a position without total: the part is none ("no number",
// no frame is written) for empty text or a text that is not a decimal number.
struct PartOfTotalFrame
{
    std::optional<qint64> part;
};
std::optional<PartOfTotalFrame> partOfTotalFrame(const std::optional<QString> &text);

// A JPEG or PNG as it is; another format re-encoded as PNG, or as JPEG at the
// highest quality when PNG fails; none for no bytes or bytes that do not decode.
std::optional<EncodedPicture> attachedPictureFrame(const std::optional<QByteArray> &bytes);

// The edited values of a batch with the chosen picture encoded once for all files.
struct PreparedTag
{
    Tag tag;
    std::optional<EncodedPicture> frontCover;
};
PreparedTag prepare(const Tag &tag);

// The frames the save writes for one file. A field left as this file shows it (none,
// or the text its own read gives) keeps its old frame exactly as it was, unless an old
// value holds a token; an edited field is written by its own rule. Unless a new
// picture was chosen, the old front cover is kept exactly as it was; the other frames
// of the old tag follow the ten.
Id3v23Frames buildFrames(const FSFile &file, const PreparedTag &edited, const TagSnapshot &old);

// The save of one file in two halves, so that a batch writes all its new files, makes
// them durable together and only then puts them in place.
struct Job
{
    FSFile file;
    TagSnapshot old;
    bool retry = true;                       // a failed write may be tried once more
    std::optional<bool> written;             // known once the job has ended
    TagFileWriter::PreparedWrite write;      // the new file or the journal, between the halves
    // To be saved alone once the others are in place: a failed write to try again, or
    // a file the batch held back because the disk ran out of room.
    bool again = false;
    TagFileWriter::Failure failure = TagFileWriter::Failure::none; // of the last attempt
    // The lines of a failed attempt that is to be tried again: printed only when the
    // second attempt fails too.
    QStringList untold;
};
// Prints "Attempting to save tag data...", builds the tag and writes the new file
// beside the old one. A failure ends the job and is printed, or leaves it to be tried
// again and is printed only if that attempt fails too.
void begin(Job &job, const PreparedTag &edited, TagFileWriter::Durability durability);
// Puts the new files of the jobs still open in place, then saves those to be tried
// again one at a time (written, flushed and renamed in before the next), so that the
// room each original gives back serves the next; `ended` is told of each of them.
// For each file written, a line names it with the count of its old tag's frames the
// new one leaves out, when there are any. Every job has ended afterwards.
void finish(const std::vector<Job *> &jobs, const PreparedTag &edited,
            const std::function<void(const Job &)> &ended = {});

// True when the file was written. A failed save leaves the file as it was: no empty tag
// is ever written into it. A tag the writer refuses (no frame, too large), an old tag
// that could be read only in part, and a file that no write can change (missing,
// read-only, damaged) are refused before the file is touched and not retried; nor is
// a file replaced or written by someone else since the old values were read from it
// (the snapshot's stamp) or during the save, which the old values no longer describe. Any other failed write (no room, an I/O error) is tried once more
// when asked.
bool saveTag(const FSFile &file, const PreparedTag &edited, bool retry, const TagSnapshot &old);
inline bool saveTag(const FSFile &file, const Tag &tag, bool retry, const TagSnapshot &old)
{
    return saveTag(file, prepare(tag), retry, old);
}

// The same empty tag for a file that has none, when the editor first reads it; the
// snapshot of what was written, or none when the write failed. `read`: the file as it
// was found untagged, so that a tag another program gave it meanwhile is not replaced.
std::optional<TagSnapshot> createNewTag(const FSFile &file, const std::optional<FileStamp> &read = std::nullopt);

} // namespace TagSaver
