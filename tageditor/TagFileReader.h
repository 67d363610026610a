#pragma once

#include "tageditor/TagSnapshot.h"

#include <QString>

// Reads the ID3v2 tag of an MP3 file (versions 2.2, 2.3 and 2.4) into a snapshot. An
// ID3v1 or APE tag is never looked at: "no tag" means the file holds no ID3v2 tag.
namespace TagFileReader {

struct Result
{
    enum class Kind {
        failed,   // the file cannot be read as an MP3 file; see error
        untagged, // an MP3 file without an ID3v2 tag
        tagged,
    };
    Kind kind = Kind::failed;
    TagSnapshot snapshot; // when tagged
    QString error;        // when failed
};

// Fails for a file that cannot be opened, that is not a regular file, whose tag is
// damaged or runs past the end of the file, and for a file without a tag whose start
// holds no MPEG audio (a file of another kind named .mp3).
Result read(const QString &path);

} // namespace TagFileReader
