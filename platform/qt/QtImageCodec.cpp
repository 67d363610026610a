#include "platform/qt/QtImageCodec.h"

#include "platform/ImageCodec.h"
#include "platform/qt/ImageDecoder.h"

#include <QBuffer>
#include <QImage>

namespace {

std::optional<QByteArray> encode(const QByteArray &data, const char *format, int quality)
{
    const QImage image = ImageDecoder::decodeData(data, QSize());
    if (image.isNull())
        return std::nullopt;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return std::nullopt;
    return out;
}

} // namespace

namespace QtImageCodec {

void install()
{
    ImageCodec::install({
        // The smallest decode tells as well as the full one whether a picture decodes.
        [](const QByteArray &data) { return !data.isEmpty() && !ImageDecoder::decodeData(data, QSize(1, 1)).isNull(); },
        [](const QByteArray &data) { return encode(data, "PNG", -1); },
        [](const QByteArray &data, int quality) { return encode(data, "JPEG", quality); },
        [](const QString &path) { return ImageDecoder::imageSize(path); },
    });
}

} // namespace QtImageCodec
