#pragma once

#include <QString>
#include <optional>

// Reads one text frame of an MP3 file's ID3v2 tag (versions 2.2 to 2.4; never the
// ID3v1 tag). Frame identifiers are those of version 2.3/2.4 ("TIT2", "TPE1",
// "TALB"); a version 2.2 tag's "TT2", "TP1", "TAL" answer to them.
namespace Id3TextFrames {

struct Result
{
    QString error;               // set when the file could not be read
    bool hasTag = false;
    std::optional<QString> text; // none when the tag has no such frame
};

Result read(const QString &path, const char *frameId);

} // namespace Id3TextFrames
