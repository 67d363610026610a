#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The artwork stored in an audio file's own metadata (an ID3v2 picture in MP3, the
// cover atom in M4A/ALAC, an ID3 chunk in WAV): the encoded bytes of the first item
// that decodes as an image, or none. A file that cannot be read gives none and, when
// asked, the error's description.
namespace EmbeddedArtwork {

std::optional<QByteArray> firstImage(const QString &path, QString *error = nullptr);

} // namespace EmbeddedArtwork
