#include "tags/Id3v23Conversion.h"

#include "tags/Id3v2Text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::pair<const char *, const char *> kVersion2Ids[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
    {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"}, {"POP", "POPM"},
    {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"},
    {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"},
    {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"},
    {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"},
    {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"},
    {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"}, {"TT2", "TIT2"},
    {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"},
    {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"},
    {"WXX", "WXXX"},
};

// The frames version 2.3 defines.
constexpr const char *kVersion3Ids[] = {
    "AENC", "APIC", "COMM", "COMR", "ENCR", "EQUA", "ETCO", "GEOB", "GRID", "IPLS", "LINK", "MCDI", "MLLT",
    "OWNE", "PRIV", "PCNT", "POPM", "POSS", "RBUF", "RVAD", "RVRB", "SYLT", "SYTC", "TALB", "TBPM", "TCOM",
    "TCON", "TCOP", "TDAT", "TDLY", "TENC", "TEXT", "TFLT", "TIME", "TIT1", "TIT2", "TIT3", "TKEY", "TLAN",
    "TLEN", "TMED", "TOAL", "TOFN", "TOLY", "TOPE", "TORY", "TOWN", "TPE1", "TPE2", "TPE3", "TPE4", "TPOS",
    "TPUB", "TRCK", "TRDA", "TRSN", "TRSO", "TSIZ", "TSRC", "TSSE", "TYER", "TXXX", "UFID", "USER", "USLT",
    "WCOM", "WCOP", "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB", "WXXX",
};

// Version 2.4 frames that version 2.3 has no place for.
constexpr const char *kVersion4Only[] = {
    "ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDEN", "TDRL", "TDTG", "TMOO", "TPRO", "TSOA", "TSOP", "TSOT", "TSST",
};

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
        return "l1L"; // without the picture bytes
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

std::optional<TagFrame> convert(int version, QByteArrayView id, quint16 flags, QByteArrayView content)
{
    TagFrame frame;
    // Some writers put v2.2 names into later tags.
    frame.id = idIn23(id.size() == 3 ? 2 : version, id);
    if (version == 4) {
        if (listed(kVersion4Only, id) || (flags & 0x004C)) // grouping, compression, encryption
            return std::nullopt;
        if (id == "TDOR")
            frame.id = "TORY";
        else if (id == "TIPL" || id == "TMCL")
            frame.id = "IPLS";
        // Tag and file alter preservation and read-only, one bit higher in v2.3.
        flags = quint16((flags & 0x7000) << 1);
    }
    if (!isValidId(frame.id))
        return std::nullopt;
    // A frame we do not know that asks to be discarded when the tag changes.
    if (!listed(kVersion3Ids, frame.id) && (flags & 0x8000))
        return std::nullopt;
    frame.flags = flags;
    if (version == 3 && (flags & 0x00E0)) {
        frame.content = content.toByteArray(); // its extra bytes and data as they are
        return frame;
    }
    if (version == 4 && id == "TDOR") {
        const QStringList values = valuesOf(content);
        const QString year = values.isEmpty() ? QString() : values.first().left(4);
        if (!allDigits(year) || year.size() != 4)
            return std::nullopt;
        TagFrame tory = textFrame("TORY", {year});
        tory.flags = frame.flags;
        return tory;
    }
    if (id == "PIC") {
        if (content.size() < 5)
            return std::nullopt;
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
            return frame;
        }
        if (version != 3)
            return std::nullopt; // not what its id says, and not in a form v2.3 knows
    }
    if (frame.content.isEmpty() || content.data() != frame.content.constData())
        frame.content = content.toByteArray();
    return frame;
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
    // yyyy-MM-ddTHH:mm(:ss)
    QList<TagFrame> frames;
    const QString month = stamp.mid(5, 2), day = stamp.mid(8, 2);
    if (stamp.size() >= 10 && stamp.at(4) == u'-' && stamp.at(7) == u'-' && allDigits(month) && allDigits(day))
        frames.append(textFrame("TDAT", {day + month}));
    const QString hour = stamp.mid(11, 2), minute = stamp.mid(14, 2);
    if (!frames.isEmpty() && stamp.size() >= 16 && stamp.at(10) == u'T' && stamp.at(13) == u':' && allDigits(hour)
        && allDigits(minute))
        frames.append(textFrame("TIME", {hour + minute}));
    return frames;
}

} // namespace Id3v23Conversion
