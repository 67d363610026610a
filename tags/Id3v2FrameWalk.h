#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Walking the frames of an ID3v2 frame area and undoing what their headers add: for
// the tag itself and for the frames that hold frames of their own (chapters, tables
// of contents), which are laid out the same way.
namespace Id3v2FrameWalk {

quint32 bigEndian(QByteArrayView bytes, int count);
quint32 synchsafeValue(QByteArrayView bytes);

// Undoes unsynchronisation: every FF 00 was FF.
QByteArray resynchronised(QByteArrayView data);

struct RawFrame
{
    QByteArrayView id;
    bool oldLayout = false; // a version 2.2 frame (PIC has a three-letter format)
    quint16 flags = 0;
    QByteArrayView content; // into the frame area, as stored
};

struct Walk
{
    QList<RawFrame> frames; // in order: those asked for
    int frameCount = 0;     // frames with a well-formed header
    int emptyFrames = 0;    // of them, frames of size 0, which hold nothing
    bool clean = true;      // walked to the padding or the end, every frame whole
    bool complete = true;   // no frame `isField` names was missed
    bool cutOff = false;    // a frame ran past the end of the area and is lost
};

// Frames of a version 2 (three-letter ids, three-byte sizes), 3 (plain sizes) or 4
// tag. Version 4 sizes are synchsafe, but some writers stored plain integers: the
// reading that walks the area to its end, finding more frames, is taken. Frames of
// size 0 are passed over, never taken for the end. `isField` (may be null) names the
// frames whose loss makes the walk incomplete; those are the frames kept, or every
// frame when `everyFrame`.
Walk walk(QByteArrayView body, int version, bool (*isField)(QByteArrayView id), bool everyFrame);

enum class Decoded { ok, junk, unreadable };

// The frame's content as its fields are stored, in `data`: the header's additions
// (group byte, data length, compression size) removed, unsynchronisation and
// compression undone. `junk`: a frame too short for what its flags announce, which
// holds nothing; `unreadable`: encrypted or damaged.
Decoded decode(const RawFrame &frame, int version, bool tagUnsynchronised, QByteArray &data);

} // namespace Id3v2FrameWalk
