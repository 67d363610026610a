#include "platform/EmbeddedArtwork.h"

#include "platform/AudioFileProbe.h"
#include "platform/ImageCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

namespace {

QByteArray bytes(const TagLib::ByteVector &data)
{
    return QByteArray(data.data(), int(data.size()));
}

// The pictures of an ID3v2 tag, in frame order ("PIC" of version 2.2 included).
QList<QByteArray> id3Pictures(TagLib::ID3v2::Tag *tag)
{
    QList<QByteArray> pictures;
    if (!tag)
        return pictures;
    for (TagLib::ID3v2::Frame *frame : tag->frameList("APIC")) {
        if (auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame))
            pictures.append(bytes(picture->picture()));
    }
    return pictures;
}

QList<QByteArray> mp4Pictures(TagLib::MP4::Tag *tag)
{
    QList<QByteArray> pictures;
    if (!tag || !tag->contains("covr"))
        return pictures;
    for (const TagLib::MP4::CoverArt &cover : tag->item("covr").toCoverArtList())
        pictures.append(bytes(cover.data()));
    return pictures;
}

QList<QByteArray> pictures(const QString &path, const QByteArray &name)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("mp3")) {
        TagLib::MPEG::File file(name.constData(), false);
        return file.hasID3v2Tag() ? id3Pictures(file.ID3v2Tag()) : QList<QByteArray>{};
    }
    if (extension == QLatin1String("m4a") || extension == QLatin1String("m4b") || extension == QLatin1String("mp4")) {
        TagLib::MP4::File file(name.constData(), false);
        return file.isValid() ? mp4Pictures(file.tag()) : QList<QByteArray>{};
    }
    if (extension == QLatin1String("wav")) {
        TagLib::RIFF::WAV::File file(name.constData(), false);
        return file.hasID3v2Tag() ? id3Pictures(file.ID3v2Tag()) : QList<QByteArray>{};
    }
    if (extension == QLatin1String("aif") || extension == QLatin1String("aiff")) {
        TagLib::RIFF::AIFF::File file(name.constData(), false);
        return file.hasID3v2Tag() ? id3Pictures(file.tag()) : QList<QByteArray>{};
    }
    return {};
}

} // namespace

namespace EmbeddedArtwork {

std::optional<QByteArray> firstImage(const QString &path, QString *error)
{
    if (const auto readError = AudioFileProbe::readError(path)) {
        if (error)
            *error = *readError;
        return std::nullopt;
    }
    for (const QByteArray &picture : pictures(path, QFile::encodeName(path))) {
        if (ImageCodec::canDecode(picture))
            return picture;
    }
    return std::nullopt;
}

} // namespace EmbeddedArtwork
