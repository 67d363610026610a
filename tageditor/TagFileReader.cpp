#include "tageditor/TagFileReader.h"

#include "tageditor/DecimalNumber.h"
#include "platform/FileErrors.h"
#include "tageditor/Id3v2Header.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>

namespace {

using FileErrors::Action;

QString fromTagLib(const TagLib::String &text)
{
    const std::string utf8 = text.to8Bit(true);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Looked up without inserting: the map's index operator adds missing keys.
TagLib::ID3v2::FrameList framesOf(const TagLib::ID3v2::Tag &tag, const char *id)
{
    const TagLib::ID3v2::FrameListMap &map = tag.frameListMap();
    const auto it = map.find(id);
    return it == map.end() ? TagLib::ID3v2::FrameList() : it->second;
}

const TagLib::ID3v2::Frame *firstFrame(const TagLib::ID3v2::Tag &tag, const char *id)
{
    const TagLib::ID3v2::FrameList frames = framesOf(tag, id);
    return frames.isEmpty() ? nullptr : frames.front();
}

QStringList fields(const TagLib::ID3v2::Frame *frame)
{
    QStringList out;
    if (const auto *text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame *>(frame)) {
        const TagLib::StringList list = text->fieldList();
        for (const TagLib::String &field : list)
            out.append(fromTagLib(field));
    } else if (frame) {
        out.append(fromTagLib(frame->toString()));
    }
    return out;
}

// The values of a version 2.4 frame that holds several are joined as one text.
std::optional<QString> text(const TagLib::ID3v2::Tag &tag, const char *id)
{
    const TagLib::ID3v2::Frame *frame = firstFrame(tag, id);
    if (!frame)
        return std::nullopt;
    return fields(frame).join(QStringLiteral(" / "));
}

bool isGenreNumber(const QString &field, int *number)
{
    if (field.isEmpty() || field.size() > 3)
        return false;
    for (const QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    *number = field.toInt();
    return *number <= 255;
}

// TCON: the reader turns a version 2.2 or 2.3 "(9)Grunge" into the fields "9" and
// "Grunge" (and "(17)Rock" into "Rock" alone); a version 2.4 tag lists numbers and
// texts as fields of their own. The first number is the identifier, the texts are the
// description; a number alone is described by its ID3v1 genre name, so an untouched
// genre survives a save.
std::optional<TagGenre> genre(const TagLib::ID3v2::Tag &tag)
{
    const TagLib::ID3v2::Frame *frame = firstFrame(tag, "TCON");
    if (!frame)
        return std::nullopt;
    TagGenre genre;
    QStringList descriptions;
    for (const QString &field : fields(frame)) {
        int number = 0;
        if (isGenreNumber(field, &number)) {
            if (!genre.identifier)
                genre.identifier = number;
        } else if (!field.isEmpty()) {
            descriptions.append(field);
        }
    }
    if (!descriptions.isEmpty()) {
        genre.description = descriptions.join(QStringLiteral(" / "));
    } else if (genre.identifier) {
        const QString name = fromTagLib(TagLib::ID3v1::genre(*genre.identifier));
        if (!name.isEmpty())
            genre.description = name;
    }
    return genre;
}

// TDRC (which the reader makes of a version 2.3 TYER) holds a time stamp; its year is
// the part before the first "-", "T" or space.
std::optional<qint64> year(const TagLib::ID3v2::Tag &tag)
{
    const TagLib::ID3v2::Frame *frame = firstFrame(tag, "TDRC");
    if (!frame)
        frame = firstFrame(tag, "TYER");
    if (!frame)
        return std::nullopt;
    const QStringList values = fields(frame);
    if (values.isEmpty())
        return std::nullopt;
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
std::optional<TagPosition> position(const TagLib::ID3v2::Tag &tag, const char *id)
{
    const TagLib::ID3v2::Frame *frame = firstFrame(tag, id);
    if (!frame)
        return std::nullopt;
    const QStringList values = fields(frame);
    if (values.isEmpty())
        return std::nullopt;
    const QString value = values.first();
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    const auto part = DecimalNumber::parse(value.left(slash).trimmed());
    if (!part)
        return std::nullopt;
    TagPosition result{*part, std::nullopt};
    if (slash >= 0)
        result.total = DecimalNumber::parse(value.mid(slash + 1).trimmed());
    return result;
}

// The first picture of each type, in ascending order of the type.
QList<TagPicture> pictures(const TagLib::ID3v2::Tag &tag)
{
    QList<TagPicture> out;
    const TagLib::ID3v2::FrameList frames = framesOf(tag, "APIC");
    for (const TagLib::ID3v2::Frame *frame : frames) {
        const auto *picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (!picture)
            continue;
        const int type = int(picture->type());
        const bool seen = std::any_of(out.cbegin(), out.cend(), [type](const TagPicture &p) { return p.type == type; });
        if (seen)
            continue;
        const TagLib::ByteVector data = picture->picture();
        out.append({type, fromTagLib(picture->mimeType()), QByteArray(data.data(), qsizetype(data.size()))});
    }
    std::stable_sort(out.begin(), out.end(), [](const TagPicture &a, const TagPicture &b) { return a.type < b.type; });
    return out;
}

// The reader skips a version 2.3 extended header by its size field alone, which in
// 2.3 leaves out the field's own four bytes, and then finds no frame: the old values
// would be lost by the next save. Such a tag is handed over without the extended
// header (and, since that header is unsynchronised with the rest, resynchronised).
std::optional<QByteArray> withoutExtendedHeader(const QByteArray &tag)
{
    const quint8 flags = quint8(tag.at(5));
    QByteArray body = tag.mid(Id3v2Header::headerSize);
    if (flags & 0x80)
        body.replace(QByteArray("\xFF\x00", 2), QByteArray("\xFF", 1));
    if (body.size() < 4)
        return std::nullopt;
    const quint32 size = (quint32(quint8(body[0])) << 24) | (quint32(quint8(body[1])) << 16)
        | (quint32(quint8(body[2])) << 8) | quint32(quint8(body[3]));
    if (qint64(size) + 4 > body.size())
        return std::nullopt;
    body.remove(0, qsizetype(size) + 4);
    const auto bodySize = synchsafe(quint32(body.size()));
    if (!bodySize)
        return std::nullopt;
    QByteArray out("ID3\x03\x00", 5);
    out.append(char(flags & ~0xC0));
    out.append(*bodySize);
    return out + body;
}

TagSnapshot snapshot(const TagLib::ID3v2::Tag &tag)
{
    TagSnapshot s;
    s.title = text(tag, "TIT2");
    s.artist = text(tag, "TPE1");
    s.album = text(tag, "TALB");
    s.albumArtist = text(tag, "TPE2");
    s.composer = text(tag, "TCOM");
    s.genre = genre(tag);
    s.year = year(tag);
    s.track = position(tag, "TRCK");
    s.disc = position(tag, "TPOS");
    s.pictures = pictures(tag);
    return s;
}

// What the reader does not check: a readable regular file whose tag, if it has one,
// lies whole inside it. Gives the error's description, or "" with the header and,
// for a version 2.3 tag with an extended header, the whole tag.
QString inspect(const QString &path, Id3v2Header &header, QByteArray &wholeTag)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileErrors::describe(errno, path, Action::read);
    struct stat status {};
    QByteArray head(Id3v2Header::headerSize, '\0');
    int error = 0;
    ssize_t got = -1;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    else if ((got = ::pread(fd, head.data(), size_t(head.size()), 0)) < 0)
        error = errno;
    QString description;
    if (error) {
        description = FileErrors::describe(error, path, Action::read);
    } else {
        head.truncate(got);
        header = Id3v2Header::parse(head);
        if (header.kind == Id3v2Header::Kind::damaged || header.completeSize > status.st_size) {
            description = FileErrors::damagedTag(path);
        } else if (header.kind == Id3v2Header::Kind::tag && header.majorVersion == 3 && (quint8(head.at(5)) & 0x40)) {
            wholeTag.resize(header.completeSize);
            if (::pread(fd, wholeTag.data(), size_t(wholeTag.size()), 0) != wholeTag.size())
                description = FileErrors::damagedTag(path);
        }
    }
    ::close(fd);
    return description;
}

TagFileReader::Result readStream(TagLib::IOStream &stream, const Id3v2Header &header, const QString &path)
{
    TagFileReader::Result result;
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) {
        result.error = FileErrors::notMp3(path);
        return result;
    }
    // A tag the reader cannot make sense of (an unknown version) still counts as a
    // tag: the file is not changed just by being opened in the editor.
    if (file.hasID3v2Tag() || header.kind == Id3v2Header::Kind::tag) {
        result.kind = TagFileReader::Result::Kind::tagged;
        if (file.hasID3v2Tag())
            result.snapshot = snapshot(*file.ID3v2Tag());
        return result;
    }
    // Without a tag, only MPEG audio at the start makes it an MP3 file; anything else
    // would be changed by the empty tag written into it.
    if (!TagLib::MPEG::File::isSupported(&stream)) {
        result.error = FileErrors::notMp3(path);
        return result;
    }
    result.kind = TagFileReader::Result::Kind::untagged;
    return result;
}

} // namespace

namespace TagFileReader {

Result read(const QString &path)
{
    Id3v2Header header;
    QByteArray wholeTag;
    if (const QString error = inspect(path, header, wholeTag); !error.isEmpty())
        return {Result::Kind::failed, {}, error};
    if (!wholeTag.isEmpty()) {
        const std::optional<QByteArray> repaired = withoutExtendedHeader(wholeTag);
        if (!repaired)
            return {Result::Kind::failed, {}, FileErrors::damagedTag(path)};
        TagLib::ByteVectorStream stream(TagLib::ByteVector(repaired->constData(), uint(repaired->size())));
        return readStream(stream, header, path);
    }
    TagLib::FileStream stream(QFile::encodeName(path).constData(), true);
    if (!stream.isOpen())
        return {Result::Kind::failed, {}, FileErrors::describe(EIO, path, Action::read)};
    return readStream(stream, header, path);
}

} // namespace TagFileReader
