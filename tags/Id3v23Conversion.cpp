#include "tags/Id3v23Conversion.h"

#include "tags/Id3v23Serializer.h"
#include "tags/Id3v2FrameWalk.h"
#include "tags/Id3v2Text.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using Id3v23Conversion::Converted;
using Id3v23Conversion::SourceFrame;

constexpr std::pair<const char *, const char *> kVersion2Ids[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
    {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"},
    {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"},
    {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"},
    {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"},
    {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"},
    {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"},
    {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"},
    {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"},
    {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"},
    {"WPB", "WPUB"}, {"WXX", "WXXX"},
    // iTunes' own: compilation, sort orders, grouping, movement name and number.
    {"TCP", "TCMP"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSP", "TSOP"}, {"TST", "TSOT"},
    {"GP1", "GRP1"}, {"MVN", "MVNM"}, {"MVI", "MVIN"},
};

// The frames version 2.3 defines, with the chapter frames of its addendum.
constexpr const char *kVersion3Ids[] = {
    "AENC", "APIC", "CHAP", "COMM", "COMR", "CTOC", "ENCR", "EQUA", "ETCO", "GEOB", "GRID", "IPLS", "LINK",
    "MCDI", "MLLT", "OWNE", "PRIV", "PCNT", "POPM", "POSS", "RBUF", "RVAD", "RVRB", "SYLT", "SYTC", "TALB",
    "TBPM", "TCOM", "TCON", "TCOP", "TDAT", "TDLY", "TENC", "TEXT", "TFLT", "TIME", "TIT1", "TIT2", "TIT3",
    "TKEY", "TLAN", "TLEN", "TMED", "TOAL", "TOFN", "TOLY", "TOPE", "TORY", "TOWN", "TPE1", "TPE2", "TPE3",
    "TPE4", "TPOS", "TPUB", "TRCK", "TRDA", "TRSN", "TRSO", "TSIZ", "TSRC", "TSSE", "TYER", "TXXX", "UFID",
    "USER", "USLT", "WCOM", "WCOP", "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB", "WXXX",
};

// Version 2.4 frames that mean nothing in version 2.3. (Its sort orders TSOA, TSOP and
// TSOT are not among them: taggers write them into v2.3 tags, and readers take them.)
constexpr const char *kVersion4Only[] = {
    "ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDEN", "TDRL", "TDTG", "TMOO", "TPRO", "TSST",
};

// Frames in frames go no deeper than this; real chapters hold one level.
constexpr int kMaximumDepth = 4;

template <typename List>
bool listed(const List &list, QByteArrayView id)
{
    return std::any_of(std::begin(list), std::end(list), [id](const char *known) { return id == QByteArrayView(known); });
}

bool isValidId(QByteArrayView id)
{
    return id.size() == 4
        && std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The layout of a frame's content after its encoding byte, for re-encoding its
// strings: a digit is that many bytes as they are, 'l' an ISO-8859-1 string with its
// terminator, 't' one string in the frame's encoding, 'L' such strings to the end,
// 's' (text, four-byte time stamp) pairs to the end, 'r' the rest as it is.
const char *layoutOf(QByteArrayView id)
{
    if (id.startsWith("T") || id == "IPLS")
        return "L";
    if (id == "WXXX")
        return "tr";
    if (id == "COMM" || id == "USLT" || id == "USER")
        return "3L";
    if (id == "APIC")
        return "l1tr"; // the picture bytes, where they come with it, as they are
    if (id == "GEOB")
        return "lttr";
    if (id == "SYLT")
        return "311ts";
    if (id == "OWNE")
        return "l8L";
    if (id == "COMR")
        return "l8l1ttlr";
    return nullptr;
}

// The content with its strings in UTF-16 with a byte-order mark; none when it does
// not hold what its layout says.
std::optional<QByteArray> inUtf16(QByteArrayView in, const char *layout)
{
    const quint8 encoding = quint8(in[0]);
    QByteArray out;
    out.reserve(in.size() * 2 + 8);
    out.append('\x01');
    qsizetype pos = 1;
    const auto text = [&] {
        const qsizetype end = Id3v2Text::terminatorAt(in, pos, encoding);
        const qsizetype stop = end < 0 ? in.size() : end;
        Id3v2Text::appendUtf16(out, Id3v2Text::decode(encoding, in.sliced(pos, stop - pos)));
        if (end >= 0)
            out.append("\0\0", 2);
        pos = end < 0 ? in.size() : end + Id3v2Text::terminatorSize(encoding);
    };
    for (const char *c = layout; *c; ++c) {
        if (*c >= '1' && *c <= '9') {
            const qsizetype count = *c - '0';
            if (pos + count > in.size())
                return std::nullopt;
            out.append(in.sliced(pos, count));
            pos += count;
        } else if (*c == 'l') {
            const qsizetype end = in.indexOf('\0', pos);
            if (end < 0)
                return std::nullopt;
            out.append(in.sliced(pos, end + 1 - pos));
            pos = end + 1;
        } else if (*c == 't') {
            text();
        } else if (*c == 'L') {
            while (pos < in.size())
                text();
        } else if (*c == 's') {
            while (pos < in.size()) {
                text();
                if (pos + 4 > in.size())
                    return std::nullopt;
                out.append(in.sliced(pos, 4));
                pos += 4;
            }
        } else if (*c == 'r') {
            out.append(in.sliced(pos));
            pos = in.size();
        }
    }
    return out;
}

QString mimeOfFormat(QByteArrayView format)
{
    const QString lower = QString::fromLatin1(format).toLower();
    return lower == QLatin1String("jpg") ? QStringLiteral("image/jpeg") : QStringLiteral("image/") + lower;
}

bool allDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QStringList valuesOf(QByteArrayView content)
{
    QStringList values;
    if (content.isEmpty())
        return values;
    const quint8 encoding = quint8(content[0]);
    qsizetype pos = 1;
    while (pos < content.size()) {
        const qsizetype end = Id3v2Text::terminatorAt(content, pos, encoding);
        const qsizetype stop = end < 0 ? content.size() : end;
        values.append(Id3v2Text::decode(encoding, content.sliced(pos, stop - pos)));
        pos = end < 0 ? content.size() : end + Id3v2Text::terminatorSize(encoding);
    }
    return values;
}

// A time stamp's year: its first four characters, when they are digits.
QString yearOfStamp(const QString &stamp)
{
    const QString year = stamp.left(4);
    return year.size() == 4 && allDigits(year) ? year : QString();
}

Converted leftOut()
{
    return {{}, 1};
}

Converted one(TagFrame frame)
{
    return {{std::move(frame)}, 0};
}

// The v2.3 id of a v2.4 frame that has one under another name.
QByteArrayView renamedIn23(QByteArrayView id)
{
    if (id == "TDOR")
        return "TORY";
    if (id == "TDRC")
        return "TYER";
    if (id == "TIPL" || id == "TMCL")
        return "IPLS";
    return id;
}

// The frame a v2.4 LINK names, as a v2.3 LINK gives it: in three bytes, the frame's
// v2.2 name. None when that frame has no such name.
QByteArray linkedIdIn23(QByteArrayView id)
{
    const QByteArrayView now = renamedIn23(id);
    for (const auto &[old, v23] : kVersion2Ids) {
        if (now == QByteArrayView(v23))
            return old;
    }
    return {};
}

Converted convertAt(const SourceFrame &source, int depth);

// A CHAP or CTOC of a v2.4 tag: its own fields as they are, then the frames it holds,
// each converted like a frame of the tag and written with a v2.3 header. A frame
// that cannot be converted is left out of it, and counted.
Converted withFramesIn23(const SourceFrame &source, TagFrame frame, int depth)
{
    const QByteArrayView content = source.content;
    const qsizetype idEnd = content.indexOf('\0');
    if (idEnd < 0)
        return leftOut();
    qsizetype framesAt = idEnd + 1;
    if (source.id == "CHAP") {
        framesAt += 16; // start and end times, start and end offsets
    } else {
        framesAt += 2; // flags, entry count
        if (framesAt > content.size())
            return leftOut();
        for (int entries = quint8(content[framesAt - 1]); entries > 0; --entries) {
            const qsizetype end = content.indexOf('\0', framesAt);
            if (end < 0)
                return leftOut();
            framesAt = end + 1;
        }
    }
    if (framesAt > content.size())
        return leftOut();

    Converted out;
    frame.content = content.first(framesAt).toByteArray();
    const Id3v2FrameWalk::Walk walk = Id3v2FrameWalk::walk(content.sliced(framesAt), 4, nullptr, true);
    out.leftOut += walk.emptyFrames + (walk.clean ? 0 : 1);
    QByteArray decoded;
    for (const Id3v2FrameWalk::RawFrame &raw : walk.frames) {
        // The chapter frame's content was resynchronised as a whole already.
        if (Id3v2FrameWalk::decode(raw, 4, false, decoded) != Id3v2FrameWalk::Decoded::ok) {
            ++out.leftOut;
            continue;
        }
        const Converted inner = depth + 1 < kMaximumDepth
            ? convertAt({4, raw.id, raw.flags, decoded}, depth + 1)
            : leftOut();
        out.leftOut += inner.leftOut;
        for (const TagFrame &f : inner.frames)
            Id3v23Serializer::appendFrame(frame.content, f);
    }
    out.frames.append(std::move(frame));
    return out;
}

// A v2.4 time stamp. TDOR becomes TORY, which holds a year only, so a date that says
// more is kept whole beside it in a TXXX "ORIGINALDATE", the name taggers read an
// original date by. A TDRC inside a frame (the tag's own is one of the editor's
// fields) becomes TYER with its date and time.
Converted fromTimeStamp(const SourceFrame &source, quint16 flags)
{
    const QStringList values = valuesOf(source.content);
    const QString stamp = values.isEmpty() ? QString() : values.first().trimmed();
    const QString year = yearOfStamp(stamp);
    if (year.isEmpty())
        return leftOut();
    const bool original = source.id == "TDOR";
    Converted out = one(Id3v23Conversion::textFrame(original ? "TORY" : "TYER", {year}));
    if (!original)
        out.frames += Id3v23Conversion::dateAndTime(stamp);
    else if (stamp != year)
        out.frames.append(Id3v23Conversion::textFrame("TXXX", {QStringLiteral("ORIGINALDATE"), stamp}));
    for (TagFrame &f : out.frames)
        f.flags = flags;
    return out;
}

Converted convertAt(const SourceFrame &source, int depth)
{
    const QByteArrayView id = source.id;
    QByteArrayView content = source.content;
    quint16 flags = source.flags;
    TagFrame frame;
    // Some writers put v2.2 names into later tags.
    frame.id = Id3v23Conversion::idIn23(id.size() == 3 ? 2 : source.version, id);
    if (source.version == 4) {
        if (listed(kVersion4Only, id) || (flags & 0x0004)) // encrypted: no telling what it holds
            return leftOut();
        frame.id = renamedIn23(frame.id).toByteArray();
        // Tag and file alter preservation and read-only, one bit higher in v2.3. A
        // compressed or grouped frame comes decoded and is written plain: v2.3 readers
        // widely misread a group byte, and a group means something only beside a
        // signature (SIGN), which v2.3 has no frame for.
        flags = Id3v23Conversion::plainFlagsIn23(4, flags);
    }
    if (!isValidId(frame.id))
        return leftOut();
    // A frame we do not know that asks to be discarded when the tag changes.
    if (!listed(kVersion3Ids, frame.id) && (flags & 0x8000))
        return leftOut();
    frame.flags = flags;
    if (source.version == 3 && (flags & 0x00E0)) {
        frame.content = content.toByteArray(); // its extra bytes and data as they are
        return one(std::move(frame));
    }
    if (source.version == 4) {
        if (id == "TDOR" || id == "TDRC")
            return fromTimeStamp(source, flags);
        if (id == "CHAP" || id == "CTOC")
            return withFramesIn23(source, std::move(frame), depth);
        if (id == "LINK") {
            const QByteArray linked = content.size() > 4 ? linkedIdIn23(content.first(4)) : QByteArray();
            if (linked.isEmpty())
                return leftOut();
            frame.content = linked + content.sliced(4).toByteArray();
            return one(std::move(frame));
        }
    }
    if (id == "PIC") {
        if (content.size() < 5)
            return leftOut();
        frame.content.append(content[0]);
        frame.content.append(mimeOfFormat(content.sliced(1, 3)).toLatin1());
        frame.content.append('\0');
        frame.content.append(content.sliced(4));
        content = frame.content;
    }
    const char *layout = layoutOf(frame.id);
    if (layout && !content.isEmpty() && (content[0] == '\x02' || content[0] == '\x03')) {
        if (std::optional<QByteArray> recoded = inUtf16(content, layout)) {
            frame.content = std::move(*recoded);
            return one(std::move(frame));
        }
        if (source.version != 3)
            return leftOut(); // not what its id says, and not in a form v2.3 knows
    }
    if (frame.content.isEmpty() || content.data() != frame.content.constData())
        frame.content = content.toByteArray();
    return one(std::move(frame));
}

} // namespace

namespace Id3v23Conversion {

QByteArray idIn23(int version, QByteArrayView id)
{
    if (version != 2)
        return id.toByteArray();
    for (const auto &[old, now] : kVersion2Ids) {
        if (id == QByteArrayView(old))
            return now;
    }
    return {};
}

Converted convert(const SourceFrame &frame)
{
    return convertAt(frame, 0);
}

quint16 plainFlagsIn23(int version, quint16 flags)
{
    if (version == 4)
        return quint16((flags & 0x7000) << 1); // tag and file alter preservation, read-only
    return version == 3 ? quint16(flags & 0xE000) : 0;
}

TagFrame textFrame(const QByteArray &id, const QStringList &values)
{
    const bool latin1 = std::all_of(values.begin(), values.end(), [](const QString &value) {
        return std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    });
    TagFrame frame;
    frame.id = id;
    frame.content.append(latin1 ? '\0' : '\x01');
    for (const QString &value : values) {
        if (latin1) {
            frame.content.append(value.toLatin1()).append('\0');
        } else {
            Id3v2Text::appendUtf16(frame.content, value);
            frame.content.append("\0\0", 2);
        }
    }
    return frame;
}

QList<TagFrame> dateAndTime(const QString &stamp)
{
    // yyyy-MM-ddTHH:mm(:ss). TIME has no seconds: a stamp that gives them, or any
    // other stamp TDAT and TIME cannot say all of, is kept whole in TRDA, v2.3's
    // frame for recording dates as text.
    QList<TagFrame> frames;
    const QString month = stamp.mid(5, 2), day = stamp.mid(8, 2);
    if (stamp.size() >= 10 && stamp.at(4) == u'-' && stamp.at(7) == u'-' && allDigits(month) && allDigits(day))
        frames.append(textFrame("TDAT", {day + month}));
    const QString hour = stamp.mid(11, 2), minute = stamp.mid(14, 2);
    if (!frames.isEmpty() && stamp.size() >= 16 && stamp.at(10) == u'T' && stamp.at(13) == u':' && allDigits(hour)
        && allDigits(minute))
        frames.append(textFrame("TIME", {hour + minute}));
    // What TYER, TDAT and TIME give back: 4, 10 or 16 characters of the stamp.
    const qsizetype said = frames.size() == 2 ? 16 : frames.size() == 1 ? 10 : 4;
    if (!yearOfStamp(stamp).isEmpty() && stamp.size() > said)
        frames.append(textFrame("TRDA", {stamp}));
    return frames;
}

} // namespace Id3v23Conversion
