/*
 * Reads a tag's extent from its first ten bytes, and provides the inverse encoding: a 28-bit value
 * as four seven-bit bytes.
 */
#include "tags/Id3v2Header.h"

Id3v2Header Id3v2Header::parse(const QByteArray &firstBytes)
{
    Id3v2Header header;
    if (!firstBytes.startsWith("ID3"))
        return header;
    // From here on, any early return reports a damaged tag, since the "ID3" prefix was found.
    header.kind = Kind::damaged;
    if (firstBytes.size() < headerSize)
        return header;
    const auto byte = [&](int i) { return static_cast<quint8>(firstBytes.at(i)); };
    // Version and revision are never 0xFF; the size bytes carry seven bits each.
    if (byte(3) == 0xFF || byte(4) == 0xFF)
        return header;
    quint32 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (byte(i) & 0x80)
            return header;
        // Each byte adds seven bits: size bytes 00 00 02 01 give 2*128+1 = 257.
        size = (size << 7) | byte(i);
    }
    header.kind = Kind::tag;
    header.majorVersion = byte(3);
    const bool footer = header.majorVersion >= 4 && (byte(5) & 0x10);
    // A 257-byte body with a v2.4 footer gives 10+257+10 = 277 bytes.
    header.completeSize = headerSize + qint64(size) + (footer ? headerSize : 0);
    return header;
}

std::optional<QByteArray> synchsafe(quint32 value)
{
    if (value >= (1u << 28))
        return std::nullopt;
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[i] = char(value & 0x7F);
        value >>= 7;
    }
    return out;
}
