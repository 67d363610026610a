#include "tageditor/TagSaver.h"

#include "platform/Console.h"
#include "platform/ImageCodec.h"
#include "tageditor/DecimalNumber.h"
#include "tageditor/Id3v23Serializer.h"
#include "tageditor/TagFileWriter.h"
#include "tageditor/Tokens.h"

namespace {

const QString kSaveError = QStringLiteral("Error occurred while saving tag: \n");
const QString kInitializeError = QStringLiteral("Error occurred while initializing tag: \n");

// The empty tag of an untagged file and of the retry.
QString writeEmptyTag(const FSFile &file)
{
    Id3v23Frames frames;
    frames.title = QString();
    const Id3v23Serializer::Result rendered = Id3v23Serializer::render(frames);
    return TagFileWriter::replaceTag(file.path, rendered.bytes);
}

std::optional<QString> editedOrOld(const std::optional<QString> &edited, const std::optional<QString> &old,
                                   const FSFile &file)
{
    const std::optional<QString> &value = edited ? edited : old;
    if (!value)
        return std::nullopt;
    return Tokens::replaceTokens(*value, file);
}

std::optional<TagPosition> position(const std::optional<TagSaver::PartOfTotalFrame> &frame)
{
    if (!frame || !frame->part)
        return std::nullopt;
    return TagPosition{*frame->part, std::nullopt};
}

} // namespace

namespace TagSaver {

std::optional<YearFrame> yearFrame(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return YearFrame{DecimalNumber::parse(*text)};
}

std::optional<PartOfTotalFrame> partOfTotalFrame(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return PartOfTotalFrame{DecimalNumber::parse(*text)};
}

std::optional<EncodedPicture> attachedPictureFrame(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty() || !ImageCodec::canDecode(*bytes))
        return std::nullopt;
    if (auto png = ImageCodec::toPng(*bytes))
        return EncodedPicture{QStringLiteral("image/png"), *png};
    if (auto jpeg = ImageCodec::toJpeg(*bytes, 100))
        return EncodedPicture{QStringLiteral("image/jpeg"), *jpeg};
    return std::nullopt;
}

PreparedTag prepare(const Tag &tag)
{
    return {tag, attachedPictureFrame(tag.albumArt)};
}

Id3v23Frames buildFrames(const FSFile &file, const PreparedTag &edited, const TagSnapshot &old)
{
    const Tag &e = edited.tag;
    Id3v23Frames frames;
    frames.title = editedOrOld(e.title, old.title, file);
    frames.artist = editedOrOld(e.artist, old.artist, file);
    frames.album = editedOrOld(e.album, old.album, file);
    frames.albumArtist = editedOrOld(e.albumArtist, old.albumArtist, file);
    frames.composer = editedOrOld(e.composer, old.composer, file);

    if (!e.year)
        frames.year = old.year;
    else
        frames.year = yearFrame(e.year)->value;

    // A cleared or unreadable track or disc removes the value; the old one is not kept.
    if (!e.track)
        frames.track = old.track;
    else
        frames.track = position(partOfTotalFrame(Tokens::replaceTokens(*e.track, file)));
    if (!e.discNumber)
        frames.disc = old.disc;
    else
        frames.disc = position(partOfTotalFrame(e.discNumber));

    if (e.genre)
        frames.genre = TagGenre{std::nullopt, *e.genre};
    else if (old.genre && old.genre->description)
        frames.genre = old.genre;

    if (edited.frontCover) {
        frames.frontCover = edited.frontCover;
    } else if (const TagPicture *cover = old.picture(kFrontCoverPictureType)) {
        frames.frontCover = attachedPictureFrame(cover->data);
    }
    return frames;
}

bool saveTag(const FSFile &file, const PreparedTag &edited, bool retry, const TagSnapshot &old)
{
    Console::printLine(QStringLiteral("Attempting to save tag data..."));
    const Id3v23Serializer::Result rendered = Id3v23Serializer::render(buildFrames(file, edited, old));
    if (!rendered.error.isEmpty()) {
        Console::printLine(kSaveError + rendered.error);
        return false;
    }
    const QString error = TagFileWriter::replaceTag(file.path, rendered.bytes);
    if (error.isEmpty())
        return true;
    Console::printLine(kSaveError + error);
    if (!retry)
        return false;
    initializeTag(file);
    return saveTag(file, edited, false, old);
}

void initializeTag(const FSFile &file)
{
    Console::printLine(QStringLiteral("Attempting to initialize tag..."));
    const QString error = writeEmptyTag(file);
    if (!error.isEmpty())
        Console::printLine(kInitializeError + error);
}

std::optional<TagSnapshot> createNewTag(const FSFile &file)
{
    Console::printLine(QStringLiteral("Attempting to create new tag..."));
    const QString error = writeEmptyTag(file);
    if (!error.isEmpty()) {
        Console::printLine(kInitializeError + error);
        return std::nullopt;
    }
    TagSnapshot written;
    written.title = QString();
    return written;
}

} // namespace TagSaver
