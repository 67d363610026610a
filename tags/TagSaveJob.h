#pragma once

#include "model/FSFile.h"
#include "tags/TagFileWriter.h"
#include "tags/TagSaver.h"
#include "tags/TagSnapshot.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The save of one file as a job: its tag built by TagSaver's rules and put in place by
// TagFileWriter, with the lines it prints and the second attempt it may get. A batch
// (TagSaveBatch) runs many; saveTag runs one. Synchronous; jobs of different files run
// at the same time.
namespace TagSaveJob {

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
// Prints "Attempting to save tag data...", builds the tag and prepares its write (the
// journal or the new file beside the old one). A failure ends the job and is printed, or leaves it to be tried
// again and is printed only if that attempt fails too.
void begin(Job &job, const TagSaver::PreparedTag &edited, TagFileWriter::Durability durability);
// Puts the new files of the jobs still open in place, then saves those to be tried
// again one at a time (written, flushed and renamed in before the next), so that the
// room each original gives back serves the next; `ended` is told of each of them.
// For each file written, a line names it with the count of its old tag's frames the
// new one leaves out, when there are any. Every job has ended afterwards.
void finish(const std::vector<Job *> &jobs, const TagSaver::PreparedTag &edited,
            const std::function<void(const Job &)> &ended = {});

// True when the file was written. A failed save leaves the file as it was: no empty tag
// is ever written into it. A tag the writer refuses (no frame, too large), an old tag
// that could be read only in part, and a file that no write can change (missing,
// read-only, damaged) are refused before the file is touched and not retried; nor is
// a file replaced or written by someone else since the old values were read from it
// (the snapshot's stamp) or during the save, which the old values no longer describe. Any other failed write (no room, an I/O error) is tried once more
// when asked.
bool saveTag(const FSFile &file, const TagSaver::PreparedTag &edited, bool retry, const TagSnapshot &old);
inline bool saveTag(const FSFile &file, const Tag &tag, bool retry, const TagSnapshot &old)
{
    return saveTag(file, TagSaver::prepare(tag), retry, old);
}

// The same empty tag for a file that has none, when the editor first reads it; the
// snapshot of what was written, or none when the write failed. `read`: the file as it
// was found untagged, so that a tag another program gave it meanwhile is not replaced.
std::optional<TagSnapshot> createNewTag(const FSFile &file, const std::optional<FileStamp> &read = std::nullopt);

} // namespace TagSaveJob
