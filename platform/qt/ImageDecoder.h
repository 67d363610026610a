#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Every picture of the user's files is decoded here: image files (JPEG, PNG, TIFF,
// GIF, BMP, WebP, HEIC/HEIF) and the pictures embedded in audio files. Safe to call
// from any thread; meant for worker threads.
//
// A picture is decoded at the size it is needed: the result covers (or fits inside)
// the bounding size without being larger than the picture itself, and formats that
// can decode at a reduced scale (JPEG, HEIC thumbnails) do so, so that a thumbnail of
// a 24-megapixel photo never holds the full image. A picture whose full decode would
// need more than maximumBytes() (and that cannot be decoded smaller) is refused
// rather than allocated.
namespace ImageDecoder {

enum class Fit {
    inside, // the whole picture within the box (aspect fit)
    cover,  // the box filled, the picture's overhang to be clipped (aspect fill)
};

// Bytes one decoded picture may take at its full size (RGBA).
qint64 maximumBytes();

// A bounding size that is empty (0 × 0 or invalid) asks for the full size.
QImage decode(QIODevice *device, const QSize &bounding, Fit fit = Fit::inside);
QImage decodeData(const QByteArray &data, const QSize &bounding, Fit fit = Fit::inside);
// The image file at `path` (a path as the listing carries it; never blocks on what is
// not a regular file). A null image when it cannot be read or decoded; *error (when
// given) then holds the errno value of a failed open, or 0 for a file that opened
// but did not decode.
QImage decodeFile(const QString &path, const QSize &bounding, Fit fit = Fit::inside, int *error = nullptr);

// The picture's size as its header gives it (nothing is decoded); invalid when the
// file is not a picture this layer decodes.
QSize imageSize(const QString &path);

// The size a picture of `original` pixels is decoded at for `bounding`.
QSize targetSize(const QSize &original, const QSize &bounding, Fit fit);

} // namespace ImageDecoder
