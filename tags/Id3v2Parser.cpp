#include "tags/Id3v2Parser.h"

#include "tags/DecimalNumber.h"
#include "tags/Id3v2Header.h"

#include <QStringList>
#include <QtEndian>
#include <algorithm>

#include <taglib/id3v1genres.h>
#include <zlib.h>

namespace {

enum class Field { none, title, artist, album, albumArtist, composer, genre, year, recordingTime, track, disc, picture };

struct KnownFrame
{
    const char *id;    // versions 2.3 and 2.4
    const char *oldId; // version 2.2
    Field field;
};

constexpr KnownFrame kKnownFrames[] = {
    {"TIT2", "TT2", Field::title},       {"TPE1", "TP1", Field::artist},   {"TALB", "TAL", Field::album},
    {"TPE2", "TP2", Field::albumArtist}, {"TCOM", "TCM", Field::composer}, {"TCON", "TCO", Field::genre},
    {"TYER", "TYE", Field::year},        {"TDRC", nullptr, Field::recordingTime},
    {"TRCK", "TRK", Field::track},       {"TPOS", "TPA", Field::disc},     {"APIC", "PIC", Field::picture},
};

Field fieldOf(QByteArrayView id)
{
    for (const KnownFrame &known : kKnownFrames) {
        const char *name = id.size() == 3 ? known.oldId : known.id;
        if (name && id == QByteArrayView(name))
            return known.field;
    }
    return Field::none;
}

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

bool isIdentifierByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool looksLikeFrameId(QByteArrayView bytes)
{
    return bytes.size() >= 4
        && std::all_of(bytes.begin(), bytes.begin() + 4, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// What follows the last frame: zero bytes, or one byte repeated by a writer that
// padded with something else.
bool isPadding(QByteArrayView rest)
{
    return std::all_of(rest.begin(), rest.end(), [first = rest.isEmpty() ? '\0' : rest[0]](char c) { return c == first; });
}

// Undoes unsynchronisation: every FF 00 was FF.
QByteArray resynchronised(QByteArrayView data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        if (quint8(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == '\0')
            ++i;
    }
    return out;
}

std::optional<QByteArray> inflated(QByteArrayView data, quint32 expected)
{
    constexpr qsizetype kLimit = qsizetype(1) << 28;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    QByteArray out;
    out.resize(std::clamp<qsizetype>(expected, 64, kLimit));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out == uLong(out.size())) {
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
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.truncate(produced);
    return out;
}

// --- Frames --------------------------------------------------------------------

struct RawFrame
{
    Field field = Field::none;
    bool oldLayout = false; // a version 2.2 frame (PIC has a three-letter format)
    quint16 flags = 0;
    QByteArrayView content; // into the frame area, as stored
};

struct Walk
{
    QList<RawFrame> frames; // those of the fields we know, in tag order
    int frameCount = 0;     // frames with a well-formed header
    bool clean = true;      // walked to the padding or the end, every frame whole
    bool complete = true;   // nothing of the fields we know was missed
};

enum class SizeKind { plain, synchsafe };

Walk walkFrames(QByteArrayView body, int version, SizeKind sizes)
{
    Walk walk;
    const qsizetype headerSize = version == 2 ? 6 : 10;
    const qsizetype idSize = version == 2 ? 3 : 4;
    qsizetype pos = 0;
    while (pos < body.size()) {
        const QByteArrayView rest = body.sliced(pos);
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
        const QByteArrayView sizeBytes = rest.sliced(idSize, headerSize == 6 ? 3 : 4);
        const quint32 size = version == 2 ? bigEndian(sizeBytes, 3)
            : sizes == SizeKind::synchsafe ? synchsafeValue(sizeBytes)
                                           : bigEndian(sizeBytes, 4);
        if (qint64(size) > rest.size() - headerSize) {
            // A frame runs past the end of the tag: nothing can follow it. Lost is only
            // what it held, which matters for a field we know.
            walk.clean = false;
            walk.complete = fieldOf(id) == Field::none;
            break;
        }
        ++walk.frameCount;
        pos += headerSize + size;
        if (size == 0)
            continue; // holds nothing; the frames after it still count
        const Field field = fieldOf(id);
        if (field == Field::none)
            continue;
        const quint16 flags = version == 2 ? 0 : quint16(bigEndian(rest.sliced(8, 2), 2));
        walk.frames.append({field, oldLayout, flags, rest.sliced(headerSize, size)});
    }
    return walk;
}

// Version 2.4 frame sizes are synchsafe, but some writers stored plain integers: the
// reading that walks the tag to its end, finding more frames, is taken.
Walk walkVersion4(QByteArrayView body)
{
    Walk synchsafe = walkFrames(body, 4, SizeKind::synchsafe);
    Walk plain = walkFrames(body, 4, SizeKind::plain);
    if (plain.clean && (!synchsafe.clean || plain.frameCount > synchsafe.frameCount))
        return plain;
    return synchsafe;
}

enum class Decoded { ok, junk, unreadable };

// The frame's content as its fields are stored, in `data`: the header's additions
// removed, unsynchronisation and compression undone. `junk`: a frame too short for
// what its flags announce, which holds nothing; `unreadable`: encrypted or damaged.
Decoded decodeFrame(const RawFrame &frame, int version, bool tagUnsynchronised, QByteArray &data)
{
    data = frame.content.toByteArray();
    bool compressed = false;
    bool encrypted = false;
    quint32 expected = 0; // the size once decompressed, when given
    if (version == 3) {
        compressed = frame.flags & 0x0080;
        encrypted = frame.flags & 0x0040;
        const bool grouped = frame.flags & 0x0020;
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
        const qsizetype extra = lengthAt + (dataLength || compressed ? 4 : 0);
        if (data.size() < extra)
            return Decoded::junk;
        if (dataLength)
            expected = synchsafeValue(QByteArrayView(data).sliced(lengthAt, 4));
        data.remove(0, extra);
        if (unsynchronised || tagUnsynchronised)
            data = resynchronised(data);
    }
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

// --- Text ----------------------------------------------------------------------

QString utf16(QByteArrayView bytes, bool bigEndianOrder)
{
    QString out;
    out.resize(bytes.size() / 2);
    char16_t *units = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        units[i / 2] = bigEndianOrder ? qFromBigEndian<quint16>(bytes.data() + i)
                                      : qFromLittleEndian<quint16>(bytes.data() + i);
    }
    return out;
}

QString decodeText(quint8 encoding, QByteArrayView bytes)
{
    switch (encoding) {
    case 0:
        return QString::fromLatin1(bytes);
    case 1:
        // The byte-order mark decides; without one the text is little-endian, as the
        // writers that leave it out make it.
        if (bytes.startsWith("\xFE\xFF"))
            return utf16(bytes.sliced(2), true);
        if (bytes.startsWith("\xFF\xFE"))
            return utf16(bytes.sliced(2), false);
        return utf16(bytes, false);
    case 2:
        return utf16(bytes.startsWith("\xFE\xFF") ? bytes.sliced(2) : bytes, true);
    default:
        return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    }
}

// Where the string that starts at `from` ends: the offset of its terminator (one zero
// byte, or two at an even distance for UTF-16), or -1.
qsizetype terminatorAt(QByteArrayView data, qsizetype from, quint8 encoding)
{
    if (encoding == 0 || encoding == 3)
        return data.indexOf('\0', from);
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

// The strings of a text frame (version 2.4 keeps several, separated by terminators);
// none for a frame without an encoding byte or with an unknown encoding.
std::optional<QStringList> textValues(QByteArrayView content)
{
    if (content.isEmpty() || quint8(content[0]) > 3)
        return std::nullopt;
    const quint8 encoding = quint8(content[0]);
    QStringList values;
    qsizetype pos = 1;
    while (pos < content.size()) {
        const qsizetype end = terminatorAt(content, pos, encoding);
        const qsizetype stop = end < 0 ? content.size() : end;
        values.append(decodeText(encoding, content.sliced(pos, stop - pos)));
        pos = end < 0 ? content.size() : end + terminatorSize(encoding);
    }
    while (values.size() > 1 && values.last().isEmpty())
        values.removeLast();
    if (values.isEmpty())
        values.append(QString());
    return values;
}

bool isGenreNumber(const QString &text, int *number)
{
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    *number = text.toInt();
    return *number <= 255;
}

// "(17)Rock", "(17)", "Rock" (version 2.3), or "17" and "Rock" as values of their
// own (version 2.4). The first number is the identifier; the texts are the
// description, kept as written ("(RX)" and "((" escapes included). A number alone is
// described by its ID3v1 genre name, so an untouched genre survives a save.
TagGenre genreOf(const QStringList &values)
{
    TagGenre genre;
    QStringList descriptions;
    int number = 0;
    for (const QString &value : values) {
        QString rest = value;
        while (rest.startsWith(QLatin1Char('(')) && !rest.startsWith(QLatin1String("(("))) {
            const qsizetype close = rest.indexOf(QLatin1Char(')'));
            if (close < 0 || !isGenreNumber(rest.mid(1, close - 1), &number))
                break;
            if (!genre.identifier)
                genre.identifier = number;
            rest.remove(0, close + 1);
        }
        if (isGenreNumber(rest, &number)) {
            if (!genre.identifier)
                genre.identifier = number;
        } else if (!rest.isEmpty()) {
            descriptions.append(rest);
        }
    }
    if (!descriptions.isEmpty()) {
        genre.description = descriptions.join(QStringLiteral(" / "));
    } else if (genre.identifier) {
        const std::string name = TagLib::ID3v1::genre(*genre.identifier).to8Bit(true);
        if (!name.empty())
            genre.description = QString::fromStdString(name);
    }
    return genre;
}

// A time stamp ("2024", "2024-05-01T10:00"): its year is the part before the first
// "-", "T" or space.
std::optional<qint64> yearOf(const QStringList &values)
{
    QString stamp = values.first().trimmed();
    for (qsizetype i = 1; i < stamp.size(); ++i) {
        const QChar c = stamp.at(i);
        if (c == QLatin1Char('-') || c == QLatin1Char('T') || c.isSpace()) {
            stamp.truncate(i);
            break;
        }
    }
    return DecimalNumber::parse(stamp);
}

// "3", "3/12": the part and the optional total.
std::optional<TagPosition> positionOf(const QStringList &values)
{
    const QString &value = values.first();
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    const auto part = DecimalNumber::parse(value.left(slash).trimmed());
    if (!part)
        return std::nullopt;
    TagPosition position{*part, std::nullopt};
    if (slash >= 0)
        position.total = DecimalNumber::parse(value.mid(slash + 1).trimmed());
    return position;
}

std::optional<TagPicture> pictureOf(QByteArrayView content, bool oldLayout)
{
    if (content.isEmpty() || quint8(content[0]) > 3)
        return std::nullopt;
    const quint8 encoding = quint8(content[0]);
    TagPicture picture;
    qsizetype pos = 1;
    if (oldLayout) {
        if (content.size() < 5)
            return std::nullopt;
        const QString format = QString::fromLatin1(content.sliced(1, 3)).toLower();
        picture.mimeType = format == QLatin1String("jpg") ? QStringLiteral("image/jpeg") : QStringLiteral("image/") + format;
        pos = 4;
    } else {
        const qsizetype end = content.indexOf('\0', 1);
        if (end < 0)
            return std::nullopt;
        picture.mimeType = QString::fromLatin1(content.sliced(1, end - 1));
        pos = end + 1;
    }
    if (pos >= content.size())
        return std::nullopt;
    picture.type = quint8(content[pos++]);
    const qsizetype descriptionEnd = terminatorAt(content, pos, encoding);
    if (descriptionEnd < 0)
        return std::nullopt;
    picture.data = content.sliced(descriptionEnd + terminatorSize(encoding)).toByteArray();
    return picture;
}

// --- The tag ---------------------------------------------------------------------

// The frame area of the tag, after the extended header; none when the tag cannot be
// read at all.
std::optional<QByteArray> frameArea(const QByteArray &tag, int version, quint8 flags)
{
    const qsizetype size = qsizetype(synchsafeValue(QByteArrayView(tag).sliced(6, 4)));
    QByteArray body = tag.mid(Id3v2Header::headerSize, size);
    if (body.size() < size)
        return std::nullopt;
    if (version == 2 && (flags & 0x40))
        return std::nullopt; // a compressed version 2.2 tag: no scheme was ever defined
    // Versions 2.2 and 2.3 unsynchronise the whole tag, extended header included.
    if (version < 4 && (flags & 0x80))
        body = resynchronised(body);
    // A writer that sets the extended-header flag without writing the header is
    // recognised by the frame that follows at once.
    if (version >= 3 && (flags & 0x40) && !looksLikeFrameId(body)) {
        if (body.size() < 4)
            return std::nullopt;
        // 2.3: the size leaves out its own four bytes; 2.4: synchsafe, whole header.
        const qint64 extended = version == 3 ? qint64(bigEndian(body, 4)) + 4 : qint64(synchsafeValue(body));
        if (extended < 4 || extended > body.size())
            return std::nullopt;
        body.remove(0, qsizetype(extended));
    }
    return body;
}

void take(std::optional<QString> &field, const QStringList &values)
{
    if (!field)
        field = values.join(QStringLiteral(" / "));
}

} // namespace

namespace Id3v2Parser {

TagSnapshot parse(const QByteArray &tag, bool withPictures)
{
    TagSnapshot snapshot;
    if (tag.size() < Id3v2Header::headerSize || !tag.startsWith("ID3")) {
        snapshot.complete = false;
        return snapshot;
    }
    const int version = quint8(tag[3]);
    const quint8 flags = quint8(tag[5]);
    const std::optional<QByteArray> body = version >= 2 && version <= 4 ? frameArea(tag, version, flags) : std::nullopt;
    if (!body) {
        snapshot.complete = false;
        return snapshot;
    }
    Walk walk = version == 4 ? walkVersion4(*body) : walkFrames(*body, version, SizeKind::plain);
    snapshot.complete = walk.complete;

    std::optional<QStringList> yearValues;
    std::optional<QStringList> recordingValues;
    QByteArray content;
    for (const RawFrame &frame : std::as_const(walk.frames)) {
        if (frame.field == Field::picture && !withPictures)
            continue;
        switch (decodeFrame(frame, version, flags & 0x80, content)) {
        case Decoded::junk:
            continue;
        case Decoded::unreadable:
            snapshot.complete = false; // a value of ours may be in it
            continue;
        case Decoded::ok:
            break;
        }
        if (frame.field == Field::picture) {
            std::optional<TagPicture> picture = pictureOf(content, frame.oldLayout);
            const auto sameType = [&](const TagPicture &p) { return p.type == picture->type; };
            if (!picture)
                continue;
            if (std::none_of(snapshot.pictures.cbegin(), snapshot.pictures.cend(), sameType))
                snapshot.pictures.append(std::move(*picture));
            else
                snapshot.morePictures.append(std::move(*picture));
            continue;
        }
        const std::optional<QStringList> values = textValues(content);
        if (!values)
            continue;
        switch (frame.field) {
        case Field::title: take(snapshot.title, *values); break;
        case Field::artist: take(snapshot.artist, *values); break;
        case Field::album: take(snapshot.album, *values); break;
        case Field::albumArtist: take(snapshot.albumArtist, *values); break;
        case Field::composer: take(snapshot.composer, *values); break;
        case Field::genre:
            if (!snapshot.genre)
                snapshot.genre = genreOf(*values);
            break;
        case Field::year:
            if (!yearValues)
                yearValues = values;
            break;
        case Field::recordingTime:
            if (!recordingValues)
                recordingValues = values;
            break;
        case Field::track:
            if (!snapshot.track)
                snapshot.track = positionOf(*values);
            break;
        case Field::disc:
            if (!snapshot.disc)
                snapshot.disc = positionOf(*values);
            break;
        case Field::picture:
        case Field::none:
            break;
        }
    }
    // Each version's own year frame first; the other one when only it is there.
    const std::optional<QStringList> &first = version == 4 ? recordingValues : yearValues;
    const std::optional<QStringList> &second = version == 4 ? yearValues : recordingValues;
    if (first)
        snapshot.year = yearOf(*first);
    else if (second)
        snapshot.year = yearOf(*second);
    std::stable_sort(snapshot.pictures.begin(), snapshot.pictures.end(),
        [](const TagPicture &a, const TagPicture &b) { return a.type < b.type; });
    return snapshot;
}

} // namespace Id3v2Parser
