#pragma once

#include <QString>
#include <optional>

// Image URLs for the pictures of the user's files, served by the application's image
// provider ("image://sonvale/..."), which decodes them off the interface thread at the
// size the Image item asks for (its sourceSize). The path travels as the base64 of its
// exact bytes, so no name is ever read as URL text.
//
// A picture that cannot be read or decoded comes back as an empty image (status Ready,
// size 0 × 0), so the item can show something else without a warning being printed.
//
// The URL of a file's picture carries the file's version (platform/PictureVersions.h),
// so it changes when a save of ours rewrites the file; the provider checks the file
// itself as well, for changes made by others. Image items showing these URLs set
// `cache: false`: the engine's own cache keeps pictures by URL and would not see them.
namespace ImageSource {

enum class Kind {
    file,    // an image file
    artwork, // the first embedded picture of an audio file that decodes, else "Album.Generic"
    memory,  // bytes held by PictureMemory; `path` is their key
};

QString url(Kind kind, const QString &path);
inline QString file(const QString &path) { return url(Kind::file, path); }
inline QString artwork(const QString &path) { return url(Kind::artwork, path); }
// Bytes held under `key` (platform/PictureMemory.h).
QString memory(const QString &key);

struct Request {
    Kind kind;
    QString path;
};
// The provider's side: the id is the URL without "image://sonvale/".
std::optional<Request> parse(const QString &id);

inline constexpr char providerId[] = "sonvale";

} // namespace ImageSource
