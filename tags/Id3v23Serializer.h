#pragma once

#include "tags/Id3v23Frames.h"

#include <QByteArray>
#include <QString>

// Our own ID3v2.3 writer: exactly the bytes of a fresh tag holding the given frames,
// in the fixed order TALB, TPE2, TPE1, TIT2, TCON, TRCK, APIC, TCOM, TPOS, TYER (a
// field's old frame, where it is kept, as it was in its place), then the old tag's
// other frames as they are, followed by 2048 bytes of zero padding.
namespace Id3v23Serializer {

inline constexpr int kPaddingSize = 2048;
inline constexpr qint64 kMaximumTagSize = qint64(1) << 28; // refused from here on

struct Result
{
    QByteArray bytes; // the whole tag when error is empty
    QString error;
};

// Refuses a tag without any frame, and one of 2^28 bytes or more (header, frames and
// padding included), before anything is written.
Result render(const Id3v23Frames &frames);

// One frame as a v2.3 tag stores it, appended to `out`: the ten-byte header (id,
// plain size, flags), the content and the tail. Frames inside frames are written so.
void appendFrame(QByteArray &out, const TagFrame &frame);

// The text of a TCON frame: "(" identifier ")" before the description when the
// genre has a number.
QString genreText(const TagGenre &genre);

} // namespace Id3v23Serializer
