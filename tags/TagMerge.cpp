#include "tags/TagMerge.h"

#include "model/Text.h"
#include "platform/Console.h"
#include "tags/EmbeddedArtwork.h"

namespace {

template <typename T, typename Equal>
void keepIfEqual(std::optional<T> &accumulated, const std::optional<T> &value, Equal equal)
{
    if (!accumulated)
        return;
    if (!value || !equal(*accumulated, *value))
        accumulated.reset();
}

void keepIfEqual(std::optional<QString> &accumulated, const std::optional<QString> &value)
{
    keepIfEqual(accumulated, value, [](const QString &a, const QString &b) { return Text::equal(a, b); });
}

void keepIfEqual(std::optional<qint64> &accumulated, const std::optional<qint64> &value)
{
    keepIfEqual(accumulated, value, [](qint64 a, qint64 b) { return a == b; });
}

} // namespace

namespace TagMerge {

TagTyped loadTagTyped(const TagSnapshot &snapshot, const FSFile &file)
{
    TagTyped typed = fieldValues(snapshot);
    typed.albumArt = albumArt(snapshot, file);
    return typed;
}

TagTyped fieldValues(const TagSnapshot &snapshot)
{
    TagTyped typed;
    typed.title = snapshot.title.value_or(QString());
    typed.artist = snapshot.artist.value_or(QString());
    typed.album = snapshot.album.value_or(QString());
    typed.albumArtist = snapshot.albumArtist.value_or(QString());
    typed.composer = snapshot.composer.value_or(QString());
    typed.genre = snapshot.genre ? snapshot.genre->description.value_or(QString()) : QString();
    typed.year = snapshot.year;
    if (snapshot.track)
        typed.track = snapshot.track->part;
    if (snapshot.disc)
        typed.discNumber = snapshot.disc->part;
    return typed;
}

void mergeTagValues(TagTyped &accumulator, const TagTyped &fileValues)
{
    keepIfEqual(accumulator.albumArt, fileValues.albumArt,
                [](const QByteArray &a, const QByteArray &b) { return a == b; });
    keepIfEqual(accumulator.title, fileValues.title);
    keepIfEqual(accumulator.artist, fileValues.artist);
    keepIfEqual(accumulator.album, fileValues.album);
    keepIfEqual(accumulator.albumArtist, fileValues.albumArtist);
    keepIfEqual(accumulator.genre, fileValues.genre);
    keepIfEqual(accumulator.composer, fileValues.composer);
    keepIfEqual(accumulator.year, fileValues.year);
    keepIfEqual(accumulator.track, fileValues.track);
    keepIfEqual(accumulator.discNumber, fileValues.discNumber);
}

std::optional<QByteArray> albumArt(const TagSnapshot &snapshot, const FSFile &file)
{
    if (const TagPicture *own = snapshot.albumArt())
        return own->data;
    // An MP3 file's own metadata is the tag just read, by the same reader: looking
    // again would find no picture either.
    if (file.extension == QLatin1String("mp3"))
        return std::nullopt;
    return albumArt(file);
}

std::optional<QByteArray> albumArt(const FSFile &file)
{
    QString error;
    std::optional<QByteArray> artwork = EmbeddedArtwork::firstImage(file.path, &error);
    if (!artwork && !error.isEmpty())
        Console::printLine(error);
    return artwork;
}

} // namespace TagMerge
