#include "platform/TextEncoding.h"

#include "platform/Cp932.h"

#include <QStringDecoder>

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

QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::shiftJIS ? QStringLiteral("Shift JIS") : QStringLiteral("UTF-8");
}
