#pragma once

#include "platform/FileHandle.h"

#include <QString>
#include <optional>

// Checks made before a file is handed to the audio back end, so that opening fails
// at once, with a description, instead of later in the back end. Nothing here
// waits on a file: FIFOs, sockets and devices are refused without being read.
namespace AudioFileProbe {

struct Result
{
    QString error;                  // "" when the file looks playable
    std::optional<double> duration; // seconds, when the format is known
    FileHandle file;                // the file probed, open, when it looks playable
};

// Readable, not empty, and, for the formats the tag library knows, holding audio
// with a sample rate and a length. Formats it does not know pass with no duration:
// the back end decides. The back end should read the file through Result::file,
// which is the file probed whatever happens to its name meanwhile.
Result probe(const QString &path);

} // namespace AudioFileProbe
