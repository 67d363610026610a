/*
 * Turns ID3v2 string bytes into text for the four encodings, finds string terminators, and writes
 * text back as UTF-16 with a little-endian mark; callers pair terminatorAt with terminatorSize to
 * step between strings.
 */
#include "tags/Id3v2Text.h"

#include <QtEndian>

namespace {

QString utf16(QByteArrayView bytes, bool bigEndianOrder)
{
    QString out;
    // An odd trailing byte is dropped: five bytes give two units.
    out.resize(bytes.size() / 2);
    char16_t *units = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        units[i / 2] = bigEndianOrder ? qFromBigEndian<quint16>(bytes.data() + i)
                                      : qFromLittleEndian<quint16>(bytes.data() + i);
    }
    return out;
}

} // namespace

namespace Id3v2Text {

QString decode(quint8 encoding, QByteArrayView bytes)
{
    switch (encoding) {
    case 0:
        return QString::fromLatin1(bytes);
    case 1:
        if (bytes.startsWith("\xFE\xFF"))
            return utf16(bytes.sliced(2), true);
        if (bytes.startsWith("\xFF\xFE"))
            return utf16(bytes.sliced(2), false);
        return utf16(bytes, false);
    case 2:
        return utf16(bytes.startsWith("\xFE\xFF") ? bytes.sliced(2) : bytes, true);
    default:
        // Every encoding above 2 is read as UTF-8, with a leading byte-order mark removed.
        return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    }
}

qsizetype terminatorAt(QByteArrayView data, qsizetype from, quint8 encoding)
{
    if (encoding == 0 || encoding == 3)
        return data.indexOf('\0', from);
    // Stepping by two from `from` means a zero pair that straddles two units, such as 41 00 00 42,
    // is not taken as a terminator.
    for (qsizetype i = from; i + 1 < data.size(); i += 2) {
        if (data[i] == '\0' && data[i + 1] == '\0')
            return i;
    }
    return -1;
}

qsizetype terminatorSize(quint8 encoding)
{
    return encoding == 1 || encoding == 2 ? 2 : 1;
}

void appendUtf16(QByteArray &out, const QString &text)
{
    const qsizetype at = out.size();
    // Two bytes for the mark plus two per UTF-16 unit; a surrogate pair counts as two units.
    out.resize(at + 2 + text.size() * 2);
    char *p = out.data() + at;
    *p++ = '\xFF';
    *p++ = '\xFE';
    for (const QChar c : text) {
        qToLittleEndian<quint16>(c.unicode(), p);
        p += 2;
    }
}

} // namespace Id3v2Text
