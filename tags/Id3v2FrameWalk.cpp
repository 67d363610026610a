/*
 * Walks the frames of an ID3v2 frame area and decodes their content. `walk` runs `walkFrames` once
 * per size reading (twice for version 4: synchsafe and plain) and keeps the reading that stays
 * clean and finds more frames. `walkFrames` reads each header and stops at padding, at a malformed
 * id or at a frame running past the end. It records views into the body rather than copies, so
 * that buffer must outlive the Walk. `decode` then takes one RawFrame, strips the bytes its v2.3
 * or v2.4 flags put before the content, undoes v2.4 unsynchronisation and inflates compressed
 * content with zlib.
 */
#include "tags/Id3v2FrameWalk.h"

#include <algorithm>
#include <optional>

#include <zlib.h>

namespace {

using Id3v2FrameWalk::bigEndian;
using Id3v2FrameWalk::synchsafeValue;

bool isIdentifierByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// What follows the last frame: zero bytes, or one byte repeated by a writer that
// padded with something else.
bool isPadding(QByteArrayView rest)
{
    // Every byte is compared with the first, so a run of any single repeated byte counts as
    // padding; an empty rest counts too.
    return std::all_of(rest.begin(), rest.end(), [first = rest.isEmpty() ? '\0' : rest[0]](char c) { return c == first; });
}

std::optional<QByteArray> inflated(QByteArrayView data, quint32 expected)
{
    constexpr qsizetype kLimit = qsizetype(1) << 28;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    QByteArray out;
    // Output stops at 2^28 bytes. The buffer starts at the announced size clamped to that limit
    // and at least 64 bytes, so an unknown size (0) starts at 64.
    out.resize(std::clamp<qsizetype>(expected, 64, kLimit));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out == uLong(out.size())) {
            // A full buffer doubles (64, 128, 256 …) up to the limit. Once it is full at the
            // limit, the loop ends with status still Z_OK, so larger output yields nullopt.
            if (out.size() >= kLimit)
                break;
            out.resize(std::min(out.size() * 2, kLimit));
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + stream.total_out);
        stream.avail_out = uInt(out.size() - qsizetype(stream.total_out));
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const qsizetype produced = qsizetype(stream.total_out);
    inflateEnd(&stream);
    // Truncated input (inflate runs out of bytes) or corrupt data never reaches Z_STREAM_END and
    // is refused.
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.truncate(produced);
    return out;
}

enum class SizeKind { plain, synchsafe };

Id3v2FrameWalk::Walk walkFrames(QByteArrayView body, int version, SizeKind sizes,
                                bool (*isField)(QByteArrayView), bool everyFrame)
{
    Id3v2FrameWalk::Walk walk;
    // A v2.2 header is a 3-byte id and a 3-byte size with no flags, so 6 bytes; later versions use
    // 4 + 4 + 2 = 10.
    const qsizetype headerSize = version == 2 ? 6 : 10;
    const qsizetype idSize = version == 2 ? 3 : 4;
    const auto field = [isField](QByteArrayView id) { return isField && isField(id); };
    qsizetype pos = 0;
    while (pos < body.size()) {
        const QByteArrayView rest = body.sliced(pos);
        // A zero byte where an id would begin starts the padding; the walk stays clean and
        // complete.
        if (rest[0] == '\0')
            break; // padding
        if (rest.size() < headerSize) {
            walk.clean = walk.complete = isPadding(rest);
            break;
        }
        QByteArrayView id = rest.first(idSize);
        bool oldLayout = version == 2;
        const bool wellFormed = std::all_of(id.begin(), id.end(), isIdentifierByte);
        // Some writers put version 2.2 names, padded with a zero byte, into later tags.
        const bool oldName = !wellFormed && idSize == 4 && id[3] == '\0'
            && std::all_of(id.begin(), id.begin() + 3, isIdentifierByte);
        if (!wellFormed && !oldName) {
            walk.clean = walk.complete = isPadding(rest); // no telling what follows
            break;
        }
        if (oldName) {
            id = id.first(3);
            oldLayout = true;
        }
        // An old three-letter name inside a 10-byte header still has four size bytes after its
        // four id bytes.
        const QByteArrayView sizeBytes = rest.sliced(idSize, headerSize == 6 ? 3 : 4);
        const quint32 size = version == 2 ? bigEndian(sizeBytes, 3)
            : sizes == SizeKind::synchsafe ? synchsafeValue(sizeBytes)
                                           : bigEndian(sizeBytes, 4);
        // Widened to qint64 so a huge size cannot wrap the comparison.
        if (qint64(size) > rest.size() - headerSize) {
            // A frame runs past the end of the area: nothing can follow it. Lost is
            // only what it held, which matters for a field.
            walk.clean = false;
            walk.complete = !field(id);
            walk.cutOff = true;
            break;
        }
        ++walk.frameCount;
        pos += headerSize + size;
        // Size-0 frames count in frameCount and emptyFrames but are never added to frames.
        if (size == 0) {
            ++walk.emptyFrames; // holds nothing; the frames after it still count
            continue;
        }
        if (!everyFrame && !field(id))
            continue;
        // The two flag bytes are bytes 8 and 9 of a 10-byte header.
        const quint16 flags = version == 2 ? 0 : quint16(bigEndian(rest.sliced(8, 2), 2));
        walk.frames.append({id, oldLayout, flags, rest.sliced(headerSize, size)});
    }
    return walk;
}

} // namespace

namespace Id3v2FrameWalk {

quint32 bigEndian(QByteArrayView bytes, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

quint32 synchsafeValue(QByteArrayView bytes)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 7) | (quint8(bytes[i]) & 0x7F);
    return value;
}

QByteArray resynchronised(QByteArrayView data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        // Only the zero directly after FF is dropped: FF 00 00 becomes FF 00.
        if (quint8(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == '\0')
            ++i;
    }
    return out;
}

Walk walk(QByteArrayView body, int version, bool (*isField)(QByteArrayView id), bool everyFrame)
{
    if (version != 4)
        return walkFrames(body, version, SizeKind::plain, isField, everyFrame);
    Walk synchsafe = walkFrames(body, 4, SizeKind::synchsafe, isField, everyFrame);
    Walk plain = walkFrames(body, 4, SizeKind::plain, isField, everyFrame);
    // Plain wins only when it is clean and synchsafe is not, or when it found more frames; on a
    // tie, synchsafe is kept.
    if (plain.clean && (!synchsafe.clean || plain.frameCount > synchsafe.frameCount))
        return plain;
    return synchsafe;
}

Decoded decode(const RawFrame &frame, int version, bool tagUnsynchronised, QByteArray &data)
{
    data = frame.content.toByteArray();
    bool compressed = false;
    bool encrypted = false;
    quint32 expected = 0; // the size once decompressed, when given
    if (version == 3) {
        compressed = frame.flags & 0x0080;
        encrypted = frame.flags & 0x0040;
        const bool grouped = frame.flags & 0x0020;
        // In v2.3 the decompressed size (4 bytes), the encryption method (1) and the group (1)
        // precede the content in that order. For example, compressed and grouped removes 5 bytes,
        // and the first 4 give the size.
        const qsizetype extra = (compressed ? 4 : 0) + (encrypted ? 1 : 0) + (grouped ? 1 : 0);
        if (data.size() < extra)
            return Decoded::junk;
        if (compressed)
            expected = bigEndian(data, 4);
        data.remove(0, extra);
    } else if (version == 4) {
        const bool grouped = frame.flags & 0x0040;
        compressed = frame.flags & 0x0008;
        encrypted = frame.flags & 0x0004;
        const bool unsynchronised = frame.flags & 0x0002;
        const bool dataLength = frame.flags & 0x0001;
        const qsizetype lengthAt = (grouped ? 1 : 0) + (encrypted ? 1 : 0);
        // In v2.4 the group and encryption bytes come first, then the 4-byte length. Compression
        // removes those 4 bytes even without the data-length flag.
        const qsizetype extra = lengthAt + (dataLength || compressed ? 4 : 0);
        if (data.size() < extra)
            return Decoded::junk;
        if (dataLength)
            expected = synchsafeValue(QByteArrayView(data).sliced(lengthAt, 4));
        data.remove(0, extra);
        if (unsynchronised || tagUnsynchronised)
            data = resynchronised(data);
    }
    // Checked before compression, since encrypted bytes cannot be inflated.
    if (encrypted)
        return Decoded::unreadable;
    if (compressed) {
        std::optional<QByteArray> plain = inflated(data, expected);
        if (!plain)
            return Decoded::unreadable;
        data = std::move(*plain);
    }
    return Decoded::ok;
}

} // namespace Id3v2FrameWalk
