#pragma once

#include "tags/TagSnapshot.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>

// Frames of a version 2.2, 2.3 or 2.4 tag in the form a version 2.3 tag holds them,
// as far as the standard allows: v2.2 three-letter ids become their v2.3 ids (the
// iTunes ones too), text in encodings 2 and 3 becomes UTF-16 with a byte-order mark,
// v2.4 status flags take their v2.3 places, TDOR becomes TORY, TIPL and TMCL become
// IPLS, and the frames a chapter or a table of contents holds are converted the same
// way. What v2.3 cannot hold is left out, and counted.
namespace Id3v23Conversion {

struct SourceFrame
{
    int version = 3;
    QByteArrayView id;
    quint16 flags = 0; // as its header gives them
    // A v2.3 frame's content as stored; a v2.2 or v2.4 frame's as Id3v2FrameWalk::decode
    // gives it (its header's additions removed, unsynchronisation and compression
    // undone). An APIC or PIC may come without its picture bytes, which the caller
    // then adds as the frame's tail.
    QByteArrayView content;
};

struct Converted
{
    QList<TagFrame> frames; // what the frame becomes: mostly one frame, none when left out
    int leftOut = 0;        // frames not written: the frame itself, or frames it holds
};

// A v2.3 frame that is compressed, encrypted or grouped is copied as it is. A v2.4
// one that is compressed or grouped is written plain (encrypted ones cannot be
// decoded and never get here).
Converted convert(const SourceFrame &frame);

// The v2.3 id of a frame of a tag of this version; empty when v2.3 has none.
QByteArray idIn23(int version, QByteArrayView id);

// The v2.3 flags of a frame of a tag of this version whose content is written plain
// (decoded): its status flags, in their v2.3 places.
quint16 plainFlagsIn23(int version, quint16 flags);

// A text frame holding the values: ISO-8859-1 when they allow, else UTF-16.
TagFrame textFrame(const QByteArray &id, const QStringList &values);

// What v2.3 keeps of a v2.4 time stamp ("2001-05-04T10:30:15") besides its year:
// TDAT ("DDMM") and TIME ("HHMM") where it gives them, and TRDA holding the whole
// stamp where those cannot say all of it (seconds, a month without its day).
QList<TagFrame> dateAndTime(const QString &stamp);

} // namespace Id3v23Conversion
