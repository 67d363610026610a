#include "platform/TextEncoding.h"

#include "platform/Cp932.h"

#include <QStringDecoder>

#include <algorithm>

std::optional<QString> decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::shiftJIS)
        return Cp932::decode(bytes);
    // Qt's decoder flags overlong forms, surrogates and cut sequences; a leading
    // byte order mark is part of the name, not a marker.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeMultiByteUtf8(QByteArrayView bytes)
{
    const bool multiByte = std::any_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) >= 0x80; });
    if (!multiByte)
        return std::nullopt;
    return decodeText(bytes, TextEncoding::utf8);
}

QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::shiftJIS ? QStringLiteral("Shift JIS") : QStringLiteral("UTF-8");
}
