#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// UTF-8 that keeps every character: Qt 6.4's QString::fromUtf8 drops a leading
// U+FEFF, which in a file name or a stored text is part of the text.
namespace Utf8 {

// Valid UTF-8 decoded exactly, a leading U+FEFF included; each byte that is not
// part of valid UTF-8 is kept as a lone surrogate U+DC80..U+DCFF.
QString decode(const char *bytes, qsizetype size);
inline QString decode(QByteArrayView bytes) { return decode(bytes.data(), bytes.size()); }

// Strict: none when the text holds a lone surrogate (a byte carried from a name
// that was not UTF-8, or half a pair), which UTF-8 cannot hold.
std::optional<QByteArray> encode(QStringView text);

} // namespace Utf8
