#include "tags/EmbeddedArtwork.h"

#include "platform/FileErrors.h"
#include "platform/FileHandle.h"
#include "platform/ImageCodec.h"
#include "platform/PosixFiles.h"
#include "tags/Id3v2Parser.h"
#include "tags/TagFileReader.h"

#include <QList>
#include <QtEndian>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/mp4file.h>
#include <taglib/tfilestream.h>

namespace {

using FileErrors::Action;

// The editor's album art first (the front cover, else the first picture), then the
// others in the reader's order, then further pictures of the same types.
QList<QByteArray> id3Pictures(const TagSnapshot &tag)
{
    QList<QByteArray> out;
    const TagPicture *first = tag.albumArt();
    if (first)
        out.append(first->data);
    for (const TagPicture &picture : tag.pictures) {
        if (&picture != first)
            out.append(picture.data);
    }
    for (const TagPicture &picture : tag.morePictures)
        out.append(picture.data);
    return out;
}

QList<QByteArray> mp4Pictures(const FileHandle &file)
{
    QList<QByteArray> out;
    TagLib::FileStream stream(file.procPath().toLatin1().constData(), true);
    if (!stream.isOpen())
        return out;
    TagLib::MP4::File mp4(&stream, false);
    TagLib::MP4::Tag *tag = mp4.isValid() ? mp4.tag() : nullptr;
    if (!tag || !tag->contains("covr"))
        return out;
    for (const TagLib::MP4::CoverArt &cover : tag->item("covr").toCoverArtList())
        out.append(QByteArray(cover.data().data(), qsizetype(cover.data().size())));
    return out;
}

// The ID3 chunk of a RIFF (WAV: little-endian sizes) or IFF (AIFF: big-endian) file.
std::optional<QByteArray> id3Chunk(const FileHandle &file, bool bigEndian)
{
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0)
        return std::nullopt;
    const qint64 end = status.st_size;
    qint64 pos = 12; // "RIFF"/"FORM", the size, "WAVE"/"AIFF"
    char header[8];
    while (pos + 8 <= end && ::pread(file.fd(), header, 8, pos) == 8) {
        const quint32 size = bigEndian ? qFromBigEndian<quint32>(header + 4) : qFromLittleEndian<quint32>(header + 4);
        const QByteArray id(header, 4);
        pos += 8;
        if (id == "id3 " || id == "ID3 ") {
            if (pos + qint64(size) > end)
                return std::nullopt;
            QByteArray chunk(qsizetype(size), Qt::Uninitialized);
            if (::pread(file.fd(), chunk.data(), size, pos) != qint64(size))
                return std::nullopt;
            return chunk;
        }
        pos += qint64(size) + (size & 1); // chunks are padded to an even size
    }
    return std::nullopt;
}

QList<QByteArray> chunkPictures(const FileHandle &file, bool bigEndian)
{
    const std::optional<QByteArray> chunk = id3Chunk(file, bigEndian);
    return chunk && chunk->startsWith("ID3") ? id3Pictures(Id3v2Parser::parse(*chunk)) : QList<QByteArray>{};
}

QString extensionOf(const QString &path)
{
    const QString name = PosixFiles::displayName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace

namespace EmbeddedArtwork {

std::optional<QByteArray> firstImage(const QString &path, QString *error)
{
    const QString extension = extensionOf(path);
    QList<QByteArray> pictures;
    if (extension == QLatin1String("mp3")) {
        const TagFileReader::Result read = TagFileReader::read(path);
        if (read.kind == TagFileReader::Result::Kind::failed) {
            if (error)
                *error = read.error;
            return std::nullopt;
        }
        pictures = id3Pictures(read.snapshot);
    } else {
        int openError = 0;
        const FileHandle file = FileHandle::openRegularFile(path, &openError);
        if (!file.isValid()) {
            if (error)
                *error = FileErrors::describe(openError, path, Action::read);
            return std::nullopt;
        }
        if (extension == QLatin1String("m4a") || extension == QLatin1String("alac") || extension == QLatin1String("m4b")
            || extension == QLatin1String("mp4")) {
            pictures = mp4Pictures(file);
        } else if (extension == QLatin1String("wav")) {
            pictures = chunkPictures(file, false);
        } else if (extension == QLatin1String("aif") || extension == QLatin1String("aiff")
                   || extension == QLatin1String("aifc")) {
            pictures = chunkPictures(file, true);
        }
    }
    for (const QByteArray &picture : std::as_const(pictures)) {
        if (ImageCodec::canDecode(picture))
            return picture;
    }
    return std::nullopt;
}

} // namespace EmbeddedArtwork
