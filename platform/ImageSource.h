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
    backdrop, // the artwork ("Album.Generic" for no path) blurred and faded, for a backdrop
};

QString url(Kind kind, const QString &path);
inline QString file(const QString &path) { return url(Kind::file, path); }
inline QString artwork(const QString &path) { return url(Kind::artwork, path); }
// Bytes held under `key` (platform/PictureMemory.h).
QString memory(const QString &key);

// The artwork of the audio file at `path` ("" for "Album.Generic") at no more than
// the size asked for, blurred by `radius` pixels onto a border as wide, at 30 % opacity.
QString backdrop(const QString &path, int radius);

// The picture of a file or artwork URL with its corners rounded by `radius` pixels of
// the box it is asked for at: cut to the box's shape as an aspect fill shows it
// (`crop`), or whole, as fitted in the box. The shape is cut where the picture is
// decoded, so no scene graph needs a mask for it.
QString rounded(const QString &url, int radius, bool crop);
// The artwork of `path` rounded so, fitted whole; "" is the generic album's.
QString roundedArtwork(const QString &path, int radius);

struct Request {
    Kind kind;
    QString path;
    int radius = 0; // backdrop: the blur's; file, artwork and memory: the corners'
    bool cropToBox = false;
};
// The provider's side: the id is the URL without "image://sonvale/".
std::optional<Request> parse(const QString &id);

inline constexpr char providerId[] = "sonvale";

} // namespace ImageSource
