#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// Image decoding and encoding for the core, which links no GUI library. The Qt
// implementation (platform/qt/QtImageCodec) installs itself at start-up; without it
// nothing decodes.
namespace ImageCodec {

struct Implementation {
    std::function<bool(const QByteArray &data)> canDecode;
    // Re-encodes the decoded picture; none when it does not decode or encode.
    std::function<std::optional<QByteArray>(const QByteArray &data)> toPng;
    std::function<std::optional<QByteArray>(const QByteArray &data, int quality)> toJpeg;
    // The size an image file's header gives (turned by its orientation); invalid when
    // the file is not a picture that decodes here.
    std::function<QSize(const QString &path)> imageSize;
};

void install(Implementation implementation);

bool canDecode(const QByteArray &data);
std::optional<QByteArray> toPng(const QByteArray &data);
// quality 0..100
std::optional<QByteArray> toJpeg(const QByteArray &data, int quality);
// Any thread; reads the header only.
QSize imageSize(const QString &path);

} // namespace ImageCodec
