#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The strings of ID3v2 frames: the four text encodings (0 ISO-8859-1, 1 UTF-16 with a
// byte-order mark, 2 UTF-16 big-endian, 3 UTF-8) and their terminators.
namespace Id3v2Text {

// One string without its terminator. UTF-16 without a byte-order mark is read as
// little-endian, as the writers that leave it out make it.
QString decode(quint8 encoding, QByteArrayView bytes);

// Where the string that starts at `from` ends: the offset of its terminator (one zero
// byte, or two at an even distance for UTF-16), or -1.
qsizetype terminatorAt(QByteArrayView data, qsizetype from, quint8 encoding);
qsizetype terminatorSize(quint8 encoding);

// The text in UTF-16, little-endian after the mark FF FE; no terminator.
void appendUtf16(QByteArray &out, const QString &text);

} // namespace Id3v2Text
