#pragma once

#include "model/Playlist.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// "Playlists.json": a compact JSON array of playlist objects, members in the order
// "id", "name", "items" and, in each entry, "order", "path".
namespace PlaylistsFile {

inline constexpr char fileName[] = "Playlists.json";

// The file's bytes for these playlists; none when a text cannot be written as
// UTF-8 (it holds a byte of a name that was not UTF-8).
std::optional<QByteArray> encode(const QList<Playlist> &playlists);

// All or nothing: not JSON, not an array, anything after the array (a NUL byte
// included), or one required member missing or of the wrong type gives none.
// Other members are ignored. Texts are kept whole, a leading U+FEFF included.
std::optional<QList<Playlist>> decode(const QByteArray &bytes);

// What reading the file at a path found. Only a regular file (or one a link leads
// to) is read, and never blocks: a FIFO or a device there is not opened.
struct ReadResult
{
    std::optional<QList<Playlist>> playlists; // none when missing or unreadable
    bool unreadable = false;                  // a regular file was there but could not be read or decoded
};
ReadResult read(const QString &path);

// Replaces the file at path with the bytes through a temporary file in the same
// folder, so that a reader sees the old content or the new one, never a part. A
// link is kept: the file it leads to is replaced, or made when it does not exist yet
// (in a folder that does). Anything else at path that is not a regular file (a FIFO,
// a socket, a device, a folder, a loop of links) is left as it is and the write fails. Returns an empty text on success, otherwise the
// error's description.
QString writeAtomically(const QString &path, const QByteArray &bytes);

// Renames the file at path to a name beside it that does not exist yet
// ("Playlists.json.unreadable-<date and time>"), never replacing anything.
// Returns the new path, or none when the file could not be moved.
std::optional<QString> moveAside(const QString &path);

} // namespace PlaylistsFile
