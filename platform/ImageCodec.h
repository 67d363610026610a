#pragma once

#include <QByteArray>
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
};

void install(Implementation implementation);

bool canDecode(const QByteArray &data);
std::optional<QByteArray> toPng(const QByteArray &data);
// quality 0..100
std::optional<QByteArray> toJpeg(const QByteArray &data, int quality);

} // namespace ImageCodec
