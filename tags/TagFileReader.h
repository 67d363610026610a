#pragma once

#include "tags/FileStamp.h"
#include "tags/TagSnapshot.h"

#include <QString>
#include <QStringList>
#include <optional>

// Reads the ID3v2 tag of an MP3 file (versions 2.2, 2.3 and 2.4) into a snapshot. An
// ID3v1 or APE tag is never looked at: "no tag" means the file holds no ID3v2 tag.
// The tag editor and the player both read through here, so they see the same values.
namespace TagFileReader {

using FileStamp = ::FileStamp;

struct Result
{
    enum class Kind {
        failed,   // the file cannot be read as an MP3 file; see error
        untagged, // an MP3 file without an ID3v2 tag
        tagged,
    };
    Kind kind = Kind::failed;
    TagSnapshot snapshot; // when tagged; see TagSnapshot::complete; it holds the stamp too
    QString error;        // when failed
    FileStamp stamp;      // of the file that was read, when not failed
};

// Fails for a file that cannot be opened, that is not a regular file (a FIFO is
// never waited on), whose tag header is damaged or whose tag runs past the end of the
// file, and for a file without a tag whose start holds no MPEG audio (a file of
// another kind named .mp3). Pictures are left out unless asked for.
Result read(const QString &path, bool withPictures = true);

// Asks the system, in the background, to bring the start of each file into memory,
// so that reading the files one after another afterwards does not wait for the disk
// at every file. Returns at once; reads nothing itself.
void prefetch(const QStringList &paths);

// The stamp of the file at `path` now; none when it cannot be looked at.
std::optional<FileStamp> stamp(const QString &path);

} // namespace TagFileReader
