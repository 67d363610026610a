#include "platform/qt/QtImageCodec.h"

#include "platform/ImageCodec.h"

#include <QBuffer>
#include <QImage>

namespace {

std::optional<QByteArray> encode(const QByteArray &data, const char *format, int quality)
{
    QImage image;
    if (!image.loadFromData(data))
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
        [](const QByteArray &data) { return !data.isEmpty() && !QImage::fromData(data).isNull(); },
        [](const QByteArray &data) { return encode(data, "PNG", -1); },
        [](const QByteArray &data, int quality) { return encode(data, "JPEG", quality); },
    });
}

} // namespace QtImageCodec
