#include "tags/Id3v2Parser.h"

#include "tags/DecimalNumber.h"
#include "tags/Id3v23Conversion.h"
#include "tags/Id3v2FrameWalk.h"
#include "tags/Id3v2Header.h"
#include "tags/Id3v2Text.h"

#include <QSet>
#include <QStringList>
#include <QtEndian>
#include <algorithm>

#include <taglib/id3v1genres.h>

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

bool isField(QByteArrayView id)
{
    return fieldOf(id) != Field::none;
}

bool looksLikeFrameId(QByteArrayView bytes)
{
    return bytes.size() >= 4
        && std::all_of(bytes.begin(), bytes.begin() + 4, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

using Id3v2FrameWalk::bigEndian;
using Id3v2FrameWalk::Decoded;
using Id3v2FrameWalk::RawFrame;
using Id3v2FrameWalk::resynchronised;
using Id3v2FrameWalk::synchsafeValue;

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
QString yearText(const QStringList &values)
{
    QString stamp = values.first().trimmed();
    for (qsizetype i = 1; i < stamp.size(); ++i) {
        const QChar c = stamp.at(i);
        if (c == QLatin1Char('-') || c == QLatin1Char('T') || c.isSpace()) {
            stamp.truncate(i);
            break;
        }
    }
    return stamp;
}

std::optional<qint64> yearOf(const QStringList &values)
{
    return DecimalNumber::parse(yearText(values));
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

// A field's frame in the form a v2.3 tag stores it; none where it cannot be converted
// (the save then writes the field from its value).
std::optional<TagFrame> fieldFrameIn23(const RawFrame &raw, int version, QByteArrayView decoded)
{
    Id3v23Conversion::Converted converted =
        Id3v23Conversion::convert({version, raw.id, raw.flags, version == 3 ? raw.content : decoded});
    if (converted.frames.size() != 1 || converted.leftOut != 0)
        return std::nullopt;
    return std::move(converted.frames.first());
}

// A genre frame in v2.3 form: v2.4 numbers and codes go into brackets, as v2.3 writes
// them.
std::optional<TagFrame> genreIn23(const RawFrame &raw, int version, QByteArrayView decoded, const QStringList &values)
{
    const QStringList strings = genreStrings(values, version);
    if (strings == values)
        return fieldFrameIn23(raw, version, decoded);
    TagFrame frame = Id3v23Conversion::textFrame("TCON", strings);
    frame.flags = Id3v23Conversion::plainFlagsIn23(version, raw.flags);
    return frame;
}

// The v2.3 year frame of a recording time, which v2.3 does not have: TYER with the
// stamp's year as written ("0999" stays so), or with the whole text when it holds no
// year ("unknown", "1990s"), which keeps the value where every v2.3 reader looks
// for it; the date and time go into frames of their own (addDateAndTime).
TagFrame recordingYearIn23(const QStringList &values, int version, quint16 flags)
{
    const QString year = yearText(values);
    TagFrame frame = Id3v23Conversion::textFrame("TYER", {DecimalNumber::parse(year) ? year : values.first()});
    frame.flags = Id3v23Conversion::plainFlagsIn23(version, flags);
    return frame;
}

// The frames other than the ten fields', as a save carries them over, and the count
// of the frames of the old tag a save leaves out.
class OtherFrames
{
public:
    OtherFrames(TagSnapshot &snapshot, int version) : m_snapshot(snapshot), m_version(version) {}

    void leaveOut(int count = 1) { m_snapshot.droppedFrames += count; }

    // A frame as it was walked, its content decoded as far as its version asks.
    void add(const RawFrame &raw, QByteArrayView decoded)
    {
        add(Id3v23Conversion::convert({m_version, raw.id, raw.flags, m_version == 3 ? raw.content : decoded}));
    }

    // `front`: the picture the save writes as the front cover, from this frame when it
    // converts, else from the picture's bytes; either way it is not left out.
    void addPicture(const RawFrame &raw, QByteArrayView decoded, qsizetype dataAt, const TagPicture &picture, bool front)
    {
        const bool asStored = m_version == 3 && (raw.flags & 0x00E0);
        Id3v23Conversion::Converted converted =
            Id3v23Conversion::convert({m_version, raw.id, raw.flags, asStored ? raw.content : decoded.first(dataAt)});
        if (converted.frames.isEmpty()) {
            if (!front)
                leaveOut(converted.leftOut);
            return;
        }
        TagFrame &frame = converted.frames.first();
        frame.pictureType = picture.type;
        if (!asStored)
            frame.tail = picture.data; // shared, not copied
        add(std::move(converted));
    }

    // The date and time of a recording time, where the tag has none of its own.
    void addDateAndTime(const QString &stamp)
    {
        m_dateAt = m_snapshot.otherFrames.size();
        m_dateAndTime = Id3v23Conversion::dateAndTime(stamp);
    }

    // How many frames of the date and time were put in.
    int finish()
    {
        QList<TagFrame> &frames = m_snapshot.otherFrames;
        int added = 0;
        for (qsizetype i = m_dateAndTime.size() - 1; i >= 0; --i) {
            if (!m_textIds.contains(m_dateAndTime[i].id)) {
                frames.insert(std::min(m_dateAt, frames.size()), m_dateAndTime[i]);
                ++added;
            }
        }
        return added;
    }

private:
    void add(Id3v23Conversion::Converted converted)
    {
        leaveOut(converted.leftOut);
        for (TagFrame &frame : converted.frames)
            append(std::move(frame));
    }

    void append(TagFrame frame)
    {
        QList<TagFrame> &frames = m_snapshot.otherFrames;
        if (frame.id == "IPLS") {
            // One people list in v2.3: TIPL and TMCL go into one.
            for (TagFrame &existing : frames) {
                if (existing.id == "IPLS" && !(existing.flags & 0x00E0)) {
                    existing = Id3v23Conversion::textFrame("IPLS", textValues(existing.content).value_or(QStringList())
                                                                       + textValues(frame.content).value_or(QStringList()));
                    return;
                }
            }
        }
        // v2.3 holds one text frame of each kind (TXXX aside, one per description):
        // a second one is left out.
        if (frame.id.startsWith('T') && frame.id != "TXXX") {
            if (m_textIds.contains(frame.id)) {
                leaveOut();
                return;
            }
            m_textIds.insert(frame.id);
        }
        frames.append(std::move(frame));
    }

    TagSnapshot &m_snapshot;
    int m_version;
    QSet<QByteArray> m_textIds; // of the text frames kept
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
    const Id3v2FrameWalk::Walk walk = Id3v2FrameWalk::walk(*body, version, isField, everyFrame);
    snapshot.complete = walk.complete;
    OtherFrames others(snapshot, version);
    // Frames of size 0 hold nothing v2.3 can store; a frame cut off by the end of the
    // tag is lost with it.
    others.leaveOut(walk.emptyFrames + (walk.cutOff ? 1 : 0));

    std::optional<QStringList> yearValues;
    std::optional<QStringList> recordingValues;
    std::optional<TagFrame> fieldFrames[int(Field::picture) + 1];
    bool seen[int(Field::picture) + 1] = {};
    QByteArray content;
    for (const RawFrame &frame : std::as_const(walk.frames)) {
        const Field field = fieldOf(frame.id);
        if (field == Field::picture && !withPictures)
            continue;
        if (field == Field::none) {
            if (version == 3 || Id3v2FrameWalk::decode(frame, version, flags & 0x80, content) == Decoded::ok)
                others.add(frame, content);
            else
                others.leaveOut(); // encrypted or damaged
            continue;
        }
        switch (Id3v2FrameWalk::decode(frame, version, flags & 0x80, content)) {
        case Decoded::junk:
            others.leaveOut();
            continue;
        case Decoded::unreadable:
            snapshot.complete = false; // a value of ours may be in it
            continue;
        case Decoded::ok:
            break;
        }
        if (field == Field::picture) {
            qsizetype dataAt = 0;
            std::optional<TagPicture> picture = pictureOf(content, frame.oldLayout, &dataAt);
            if (!picture) {
                others.add(frame, content);
                continue;
            }
            const auto sameType = [&](const TagPicture &p) { return p.type == picture->type; };
            const bool first = std::none_of(snapshot.pictures.cbegin(), snapshot.pictures.cend(), sameType);
            others.addPicture(frame, content, dataAt, *picture, first && picture->type == kFrontCoverPictureType);
            if (first)
                snapshot.pictures.append(std::move(*picture));
            else
                snapshot.morePictures.append(std::move(*picture));
            continue;
        }
        const std::optional<QStringList> values = textValues(content);
        // v2.3 holds one frame of each field; a value without a known encoding is none.
        if (!values || seen[int(field)]) {
            others.leaveOut();
            continue;
        }
        seen[int(field)] = true;
        // Without pictures the snapshot is not for saving: the frames are not kept.
        if (everyFrame)
            fieldFrames[int(field)] = field == Field::recordingTime ? recordingYearIn23(*values, version, frame.flags)
                : field == Field::genre                            ? genreIn23(frame, version, content, *values)
                                                                   : fieldFrameIn23(frame, version, content);
        TagTextValues &kept = snapshot.values;
        switch (field) {
        case Field::title: take(snapshot.title, kept.title, *values); break;
        case Field::artist: take(snapshot.artist, kept.artist, *values); break;
        case Field::album: take(snapshot.album, kept.album, *values); break;
        case Field::albumArtist: take(snapshot.albumArtist, kept.albumArtist, *values); break;
        case Field::composer: take(snapshot.composer, kept.composer, *values); break;
        case Field::genre: snapshot.genre = genreOf(*values); break;
        case Field::year: yearValues = values; break;
        case Field::recordingTime:
            recordingValues = values;
            if (everyFrame)
                others.addDateAndTime(values->first().trimmed());
            break;
        case Field::track: snapshot.track = positionOf(*values); break;
        case Field::disc: snapshot.disc = positionOf(*values); break;
        case Field::picture:
        case Field::none:
            break;
        }
    }
    TagFieldFrames &frames = snapshot.fieldFrames;
    frames.title = std::move(fieldFrames[int(Field::title)]);
    frames.artist = std::move(fieldFrames[int(Field::artist)]);
    frames.album = std::move(fieldFrames[int(Field::album)]);
    frames.albumArtist = std::move(fieldFrames[int(Field::albumArtist)]);
    frames.composer = std::move(fieldFrames[int(Field::composer)]);
    frames.genre = std::move(fieldFrames[int(Field::genre)]);
    frames.track = std::move(fieldFrames[int(Field::track)]);
    frames.disc = std::move(fieldFrames[int(Field::disc)]);
    const int dateFrames = others.finish();
    // Each version's own year frame first; the other one when only it is there. Beside
    // it, the other is left out, unless it is a recording time that gave a date.
    const bool version4 = version == 4;
    const std::optional<QStringList> &first = version4 ? recordingValues : yearValues;
    const std::optional<QStringList> &second = version4 ? yearValues : recordingValues;
    if (first) {
        snapshot.year = yearOf(*first);
        frames.year = std::move(fieldFrames[int(version4 ? Field::recordingTime : Field::year)]);
        if (second && (version4 || dateFrames == 0))
            others.leaveOut();
    } else if (second) {
        snapshot.year = yearOf(*second);
        frames.year = std::move(fieldFrames[int(version4 ? Field::year : Field::recordingTime)]);
    }
    std::stable_sort(snapshot.pictures.begin(), snapshot.pictures.end(),
        [](const TagPicture &a, const TagPicture &b) { return a.type < b.type; });
    return snapshot;
}

} // namespace Id3v2Parser
