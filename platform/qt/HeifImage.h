#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// HEIC and HEIF pictures, through libheif (Qt has no reader for them).
namespace HeifImage {

bool isHeif(const QByteArray &head);
// The picture's size, or invalid.
QSize size(const QByteArray &data);
// The primary picture, or its embedded thumbnail when that is large enough for
// `minimum`; null when it does not decode or is larger than `maximumBytes`.
QImage decode(const QByteArray &data, const QSize &minimum, qint64 maximumBytes);

} // namespace HeifImage
