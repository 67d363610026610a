#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The artwork stored in an audio file's own metadata, for every audio kind the
// listing shows: the ID3v2 pictures of an MP3 (read by the tag editor's reader, so
// the player shows what the editor shows), the cover items of an MP4 container (M4A,
// ALAC), the ID3 chunk of a WAV or AIFF file. Gives the encoded bytes of the first
// picture that decodes as an image, the picture the editor takes as the album art
// first, or none. A file that cannot be read gives none and, when asked, the error's
// description.
namespace EmbeddedArtwork {

std::optional<QByteArray> firstImage(const QString &path, QString *error = nullptr);

} // namespace EmbeddedArtwork
