#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The text encodings in which the program reads names and texts it did not write.
enum class TextEncoding {
    shiftJIS, // code page 932
    utf8,
};

// The decoded text, or none when the bytes are not valid in the encoding. Nothing
// is replaced: a single bad byte makes the whole text fail.
std::optional<QString> decodeText(QByteArrayView bytes, TextEncoding encoding);

// The text when the bytes are valid UTF-8 holding at least one multi-byte sequence,
// else none. Such bytes are almost never meant as Shift JIS, although most of them
// are valid there too ("café" would read "cafﾃｩ"); pure ASCII is the same in both.
std::optional<QString> decodeMultiByteUtf8(QByteArrayView bytes);

// "Shift JIS" or "UTF-8", for messages.
QString encodingName(TextEncoding encoding);
