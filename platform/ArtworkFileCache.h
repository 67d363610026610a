#pragma once

#include <QByteArray>
#include <QString>

// Artwork as local image files, for system controls that take a picture by file URL.
// Files are named by their content, so publishing the same picture again writes
// nothing; only the most recent few are kept. Safe to call from any thread.
namespace ArtworkFileCache {

// The file holding these image bytes (written when missing), or "" when the bytes
// are not an image or the file cannot be written.
QString store(const QByteArray &image);

// The folder the files live in (under the user's cache folder).
QString folder();

} // namespace ArtworkFileCache
