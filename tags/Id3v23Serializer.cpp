#include "tags/Id3v23Serializer.h"

#include "platform/PosixFiles.h"
#include "tags/Id3v2Header.h"
#include "tags/Id3v2Text.h"

#include <QtEndian>
#include <algorithm>

namespace {

bool isLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Encoding 1: each value in UTF-16 with the byte-order mark FF FE (little-endian) and
// two zero bytes as terminator. An empty text keeps its mark.
QByteArray utf16Content(const QStringList &values)
{
    QByteArray out;
    out.append('\x01');
    for (const QString &value : values) {
        Id3v2Text::appendUtf16(out, value);
        out.append("\0\0", 2);
    }
    return out;
}
QByteArray utf16Content(const QString &text)
{
    return utf16Content(QStringList{text});
}

// Encoding 0: ISO-8859-1, each value with one zero byte as terminator. Values with
// characters outside ISO-8859-1 (a genre may hold letters of any script) are written
// as UTF-16 instead, so nothing of them is lost.
QByteArray latin1Content(const QStringList &values)
{
    if (!std::all_of(values.begin(), values.end(), isLatin1))
        return utf16Content(values);
    QByteArray out;
    out.append('\0');
    for (const QString &value : values)
        out.append(value.toLatin1()).append('\0');
    return out;
}
QByteArray latin1Content(const QString &text)
{
    return latin1Content(QStringList{text});
}

QString positionText(const TagPosition &position)
{
    QString text = QString::number(position.part);
    if (position.total)
        text += QLatin1Char('/') + QString::number(*position.total);
    return text;
}

// Everything of an APIC frame but the picture bytes, which are appended after it
// without an intermediate copy.
QByteArray pictureHead(const EncodedPicture &picture)
{
    QByteArray out;
    out.append('\0');
    out.append(picture.mimeType.toLatin1());
    out.append('\0');
    out.append(char(kFrontCoverPictureType));
    out.append('\0'); // empty description
    return out;
}

// A value never carries a NUL, which would split it in two. Nor a lone surrogate,
// which stands for a byte of a file name that is not UTF-8 (a token's value): it
// becomes U+FFFD, so the frame is valid UTF-16 for every reader.
QStringList withoutNul(const TextValues &text)
{
    QStringList values;
    values.reserve(text.values.size());
    for (const QString &value : text.values) {
        QString copy = PosixFiles::displayText(value);
        copy.remove(QChar(0));
        values.append(copy);
    }
    return values;
}

struct Frame
{
    const char *id;
    QByteArray content;
    const QByteArray *tail = nullptr; // the picture bytes of an APIC frame
    quint16 flags = 0;

    qint64 contentSize() const { return content.size() + (tail ? tail->size() : 0); }
};

void appendHeader(QByteArray &out, const char *id, qint64 size, quint16 flags)
{
    char bytes[4];
    qToBigEndian<quint32>(quint32(size), bytes);
    out.append(id, 4);
    out.append(bytes, 4);
    out.append(char(flags >> 8)).append(char(flags & 0xFF));
}

} // namespace

namespace Id3v23Serializer {

void appendFrame(QByteArray &out, const TagFrame &frame)
{
    appendHeader(out, frame.id.constData(), frame.size(), frame.flags);
    out.append(frame.content).append(frame.tail);
}

QString genreText(const TagGenre &genre)
{
    QString text;
    if (genre.identifier)
        text = QLatin1Char('(') + QString::number(*genre.identifier) + QLatin1Char(')');
    if (genre.description)
        text += *genre.description;
    return text;
}

Result render(const Id3v23Frames &frames)
{
    if (frames.isEmpty())
        return {{}, QStringLiteral("The tag holds no frame, so there is nothing to write.")};

    QList<Frame> list;
    const auto old = [&](const TagFrame &frame) {
        list.append({frame.id.constData(), frame.content, &frame.tail, frame.flags});
    };
    // A field's old frame where it is kept, else its value.
    const auto either = [&](const std::optional<TagFrame> &kept, auto &&fromValue) {
        if (kept)
            old(*kept);
        else
            fromValue();
    };
    const auto text = [&](const char *id, const std::optional<TextValues> &value, const std::optional<TagFrame> &kept) {
        either(kept, [&] {
            if (value)
                list.append({id, utf16Content(withoutNul(*value))});
        });
    };
    const auto position = [&](const char *id, const std::optional<TagPosition> &value, const std::optional<TagFrame> &kept) {
        either(kept, [&] {
            if (value)
                list.append({id, latin1Content(positionText(*value))});
        });
    };
    const TagFieldFrames &kept = frames.kept;
    text("TALB", frames.album, kept.album);
    text("TPE2", frames.albumArtist, kept.albumArtist);
    text("TPE1", frames.artist, kept.artist);
    text("TIT2", frames.title, kept.title);
    either(kept.genre, [&] {
        if (frames.genre)
            list.append({"TCON", latin1Content(withoutNul(*frames.genre))});
    });
    position("TRCK", frames.track, kept.track);
    if (frames.frontCover)
        list.append({"APIC", pictureHead(*frames.frontCover), &frames.frontCover->data});
    else if (frames.keptFrontCover)
        old(*frames.keptFrontCover);
    text("TCOM", frames.composer, kept.composer);
    position("TPOS", frames.disc, kept.disc);
    either(kept.year, [&] {
        if (frames.year)
            list.append({"TYER", latin1Content(QString::number(*frames.year))});
    });
    for (const TagFrame &other : frames.otherFrames)
        old(other);

    qint64 bodySize = kPaddingSize;
    for (const Frame &frame : list)
        bodySize += Id3v2Header::headerSize + frame.contentSize();
    const qint64 tagSize = Id3v2Header::headerSize + bodySize;
    if (tagSize >= kMaximumTagSize) {
        return {{}, QStringLiteral("The tag would take %1 bytes; an ID3v2 tag must stay below %2 bytes.")
                        .arg(tagSize)
                        .arg(kMaximumTagSize)};
    }

    QByteArray out;
    out.reserve(tagSize);
    out.append("ID3\x03\x00\x00", 6);
    out.append(*synchsafe(quint32(bodySize)));
    for (const Frame &frame : list) {
        appendHeader(out, frame.id, frame.contentSize(), frame.flags);
        out.append(frame.content);
        if (frame.tail)
            out.append(*frame.tail);
    }
    out.append(QByteArray(kPaddingSize, '\0'));
    return {out, {}};
}

} // namespace Id3v23Serializer
