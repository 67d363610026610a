#pragma once

#include "tags/TagFileWriter.h"

#include <QByteArray>
#include <QString>
#include <ctime>
#include <mutex>
#include <optional>

// What the two ways of putting a tag in place share: TagFileWriter.cpp (a new file
// renamed over the old one) and TagFileWriterInPlace.cpp (the old tag overwritten
// behind a journal). Not for use elsewhere.
namespace TagFileWriter::parts {

Failure kindOf(int error);

// A file being written (a new version or a journal), and the room it took from a
// test's Room.
struct Output
{
    int fd;
    const QString &path;
    qint64 &taken;
};
// Writes at the descriptor's position; with a Room, only what it grants.
int writeOut(const Output &out, const char *data, qint64 size);
// The test's Room; null for the disk's own.
Room *room();

// What a test's hook says at that step: 0, an errno value or kStopHere.
int atStep(Step step, const QString &path);
extern std::mutex g_hookMutex;
extern StepHook g_hook;

// The new tag (ours: an ID3v2.3 header without flags, frames, zero padding) grown or
// shrunk to `room` bytes by its padding, so that the audio after the old tag stays
// where it is; none when its frames do not fit, or would leave too much of the room
// empty.
std::optional<QByteArray> fittedTo(const QByteArray &tag, qint64 room);

// ".sonvale-tag-" and eight of our letters: a name only our saves give their new files.
bool isTemporaryName(const char *name);

// The attribute of a file's capabilities, which a write clears.
inline constexpr char kCapabilities[] = "security.capability";

} // namespace TagFileWriter::parts
