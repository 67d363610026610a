#include "tags/Id3v2Parser.h"

#include "tags/DecimalNumber.h"
#include "tags/Id3v23Conversion.h"
#include "tags/Id3v2Header.h"
#include "tags/Id3v2Text.h"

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
    QByteArrayView id;
    Field field = Field::none;
    bool oldLayout = false; // a version 2.2 frame (PIC has a three-letter format)
    quint16 flags = 0;
    QByteArrayView content; // into the frame area, as stored
};

struct Walk
{
    QList<RawFrame> frames; // in tag order: those of the fields we know, or all of them
    int frameCount = 0;     // frames with a well-formed header
    bool clean = true;      // walked to the padding or the end, every frame whole
    bool complete = true;   // nothing of the fields we know was missed
};

enum class SizeKind { plain, synchsafe };

Walk walkFrames(QByteArrayView body, int version, SizeKind sizes, bool everyFrame)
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
        if (field == Field::none && !everyFrame)
            continue;
        const quint16 flags = version == 2 ? 0 : quint16(bigEndian(rest.sliced(8, 2), 2));
        walk.frames.append({id, field, oldLayout, flags, rest.sliced(headerSize, size)});
    }
    return walk;
}

// Version 2.4 frame sizes are synchsafe, but some writers stored plain integers: the
// reading that walks the tag to its end, finding more frames, is taken.
Walk walkVersion4(QByteArrayView body, bool everyFrame)
{
    Walk synchsafe = walkFrames(body, 4, SizeKind::synchsafe, everyFrame);
    Walk plain = walkFrames(body, 4, SizeKind::plain, everyFrame);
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

using Id3v2Text::terminatorAt;
using Id3v2Text::terminatorSize;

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
        values.append(Id3v2Text::decode(encoding, content.sliced(pos, stop - pos)));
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
        genre.description = descriptions.join(kTagValueSeparator);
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

// `dataAt`: where the picture bytes start in the content.
std::optional<TagPicture> pictureOf(QByteArrayView content, bool oldLayout, qsizetype *dataAt)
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
    *dataAt = descriptionEnd + terminatorSize(encoding);
    picture.data = content.sliced(*dataAt).toByteArray();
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

void take(std::optional<QString> &field, QStringList &kept, const QStringList &values)
{
    if (field)
        return;
    field = values.join(kTagValueSeparator);
    kept = values;
}

// A genre's strings as a v2.3 TCON holds them: v2.4 gives numbers and the codes RX
// and CR as values of their own, v2.3 puts them in brackets.
QStringList genreStrings(const QStringList &values, int version)
{
    if (version != 4)
        return values;
    QStringList out;
    for (const QString &value : values) {
        int number = 0;
        const bool code = value == QLatin1String("RX") || value == QLatin1String("CR");
        out.append(code || isGenreNumber(value, &number) ? QLatin1Char('(') + value + QLatin1Char(')') : value);
    }
    return out;
}

// The frames other than the ten fields', as a save carries them over.
class OtherFrames
{
public:
    OtherFrames(TagSnapshot &snapshot, int version) : m_snapshot(snapshot), m_version(version) {}

    void add(std::optional<TagFrame> frame)
    {
        if (!frame) {
            ++m_snapshot.droppedFrames;
            return;
        }
        QList<TagFrame> &frames = m_snapshot.otherFrames;
        if (frame->id == "IPLS") {
            // One people list in v2.3: TIPL and TMCL go into one.
            for (TagFrame &existing : frames) {
                if (existing.id == "IPLS" && !(existing.flags & 0x00E0)) {
                    existing = Id3v23Conversion::textFrame("IPLS", textValues(existing.content).value_or(QStringList())
                                                                       + textValues(frame->content).value_or(QStringList()));
                    return;
                }
            }
        }
        frames.append(std::move(*frame));
    }

    // A frame as it was walked, its content decoded as far as its version asks.
    void add(const RawFrame &raw, QByteArrayView decoded)
    {
        add(Id3v23Conversion::convert(m_version, raw.id, raw.flags, m_version == 3 ? raw.content : decoded));
    }

    void addPicture(const RawFrame &raw, QByteArrayView decoded, qsizetype dataAt, const TagPicture &picture)
    {
        const bool asStored = m_version == 3 && (raw.flags & 0x00E0);
        std::optional<TagFrame> frame =
            Id3v23Conversion::convert(m_version, raw.id, raw.flags, asStored ? raw.content : decoded.first(dataAt));
        if (frame) {
            frame->pictureType = picture.type;
            if (!asStored)
                frame->tail = picture.data; // shared, not copied
        }
        add(std::move(frame));
    }

    // The date and time of a v2.4 recording time, where the tag has none of its own.
    void addDateAndTime(const QString &stamp)
    {
        m_dateAt = m_snapshot.otherFrames.size();
        m_dateAndTime = Id3v23Conversion::dateAndTime(stamp);
    }

    void finish()
    {
        QList<TagFrame> &frames = m_snapshot.otherFrames;
        for (qsizetype i = m_dateAndTime.size() - 1; i >= 0; --i) {
            const QByteArray &id = m_dateAndTime[i].id;
            if (std::none_of(frames.cbegin(), frames.cend(), [&](const TagFrame &f) { return f.id == id; }))
                frames.insert(std::min(m_dateAt, frames.size()), m_dateAndTime[i]);
        }
    }

private:
    TagSnapshot &m_snapshot;
    int m_version;
    qsizetype m_dateAt = 0;
    QList<TagFrame> m_dateAndTime;
};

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
    // Without pictures the snapshot is not for saving, so the other frames are not kept.
    const bool everyFrame = withPictures;
    Walk walk = version == 4 ? walkVersion4(*body, everyFrame) : walkFrames(*body, version, SizeKind::plain, everyFrame);
    snapshot.complete = walk.complete;
    OtherFrames others(snapshot, version);

    std::optional<QStringList> yearValues;
    std::optional<QStringList> recordingValues;
    QByteArray content;
    for (const RawFrame &frame : std::as_const(walk.frames)) {
        if (frame.field == Field::picture && !withPictures)
            continue;
        if (frame.field == Field::none) {
            // v2.4 frames with flags v2.3 cannot honour are dropped unread.
            if (version == 4 && (frame.flags & 0x004C)) {
                others.add(std::nullopt);
                continue;
            }
            if (version == 3 || decodeFrame(frame, version, flags & 0x80, content) == Decoded::ok)
                others.add(frame, content);
            else
                others.add(std::nullopt);
            continue;
        }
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
            qsizetype dataAt = 0;
            std::optional<TagPicture> picture = pictureOf(content, frame.oldLayout, &dataAt);
            if (!picture) {
                others.add(frame, content);
                continue;
            }
            others.addPicture(frame, content, dataAt, *picture);
            const auto sameType = [&](const TagPicture &p) { return p.type == picture->type; };
            if (std::none_of(snapshot.pictures.cbegin(), snapshot.pictures.cend(), sameType))
                snapshot.pictures.append(std::move(*picture));
            else
                snapshot.morePictures.append(std::move(*picture));
            continue;
        }
        const std::optional<QStringList> values = textValues(content);
        if (!values)
            continue;
        TagTextValues &kept = snapshot.values;
        switch (frame.field) {
        case Field::title: take(snapshot.title, kept.title, *values); break;
        case Field::artist: take(snapshot.artist, kept.artist, *values); break;
        case Field::album: take(snapshot.album, kept.album, *values); break;
        case Field::albumArtist: take(snapshot.albumArtist, kept.albumArtist, *values); break;
        case Field::composer: take(snapshot.composer, kept.composer, *values); break;
        case Field::genre:
            if (!snapshot.genre) {
                snapshot.genre = genreOf(*values);
                kept.genre = genreStrings(*values, version);
            }
            break;
        case Field::year:
            if (!yearValues)
                yearValues = values;
            break;
        case Field::recordingTime:
            if (!recordingValues) {
                recordingValues = values;
                if (everyFrame)
                    others.addDateAndTime(values->first().trimmed());
            }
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
    others.finish();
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
