#pragma once

#include "common/TemporaryFolder.h"
#include "model/FSFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// Hand-made MP3 files for the tag tests: MPEG audio frames and ID3v2 tags of any
// version, byte by byte, so that each test shows exactly what the file holds.
namespace Id3Fixture {

// count MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz), each with a distinct byte
// pattern, so that a copy that shifts or drops bytes is seen.
QByteArray mpegAudio(int count = 8);

// A frame of a version 2.2 (three-letter id, three-byte size), 2.3 (plain size) or 2.4
// (synchsafe size) tag.
QByteArray frame(int version, const QByteArray &id, const QByteArray &content, quint16 flags = 0);
// Text frame contents: encoding 0 (ISO-8859-1), 1 (UTF-16 with BOM) or 3 (UTF-8).
QByteArray latin1(const QByteArray &text);
QByteArray utf16(const QString &text);
QByteArray utf8(const QString &text);
// Strings inside frames: UTF-16 with its byte-order mark, and UTF-8, each with or
// without its terminator.
QByteArray u16(const QString &text, bool terminated = true);
QByteArray u8(const QString &text, bool terminated = true);
// An APIC (2.3, 2.4) or PIC (2.2) content.
QByteArray picture(int version, int type, const QByteArray &data, const QByteArray &mime = "image/png");

// Bytes as written, zero bytes included: "a\0b"_b.
inline QByteArray operator""_b(const char *bytes, size_t size)
{
    return QByteArray(bytes, qsizetype(size));
}

// A whole tag: header with the given flags, the frames, padding zero bytes.
QByteArray tag(int version, const QByteArray &frames, quint8 flags = 0, int padding = 16);
QByteArray synchsafe(quint32 value);

// A small picture of one colour, in any format Qt writes ("BMP", ...).
QByteArray image(int width, int height, quint32 rgb, const char *format);
QByteArray png(int width, int height, quint32 rgb);
QByteArray jpeg(int width, int height, quint32 rgb);

// The frames of the ID3v2.3 tag at the start of a file's bytes, in order; each as
// "ID flags content", the last two in hex, so a difference shows in a comparison.
QList<QByteArray> framesOf(const QByteArray &fileBytes);
QByteArray describeFrame(const QByteArray &id, quint16 flags, const QByteArray &content);

bool write(const QString &path, const QByteArray &bytes);
QByteArray read(const QString &path);

// A temporary folder of MP3 files, each named anew ("f1", "f2", ...).
class Mp3Folder
{
public:
    FSFile add(const QByteArray &bytes);

private:
    TemporaryFolder m_dir;
    int m_count = 0;
};

} // namespace Id3Fixture
