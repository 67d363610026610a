#pragma once

#include <QByteArray>
#include <QString>

// Puts a new ID3v2 tag in place of a file's old one. The new tag and the bytes that
// followed the old tag (the audio, copied by the kernel) go into a temporary file in
// the same folder, which then replaces the original in one rename: an interrupted save
// leaves the old file whole, and the file keeps its permissions. A link is followed,
// so the file it points to is replaced and the link stays a link.
namespace TagFileWriter {

// "" when the file now holds the tag, else the error's description. Refused without
// touching the file: a missing file, one that is not a regular file, one that no one
// may write (also for a privileged user), and one whose old tag is damaged or runs
// past the end of the file.
QString replaceTag(const QString &path, const QByteArray &tag);

} // namespace TagFileWriter
