#include "tags/TagSaver.h"

#include "platform/Console.h"
#include "platform/FileErrors.h"
#include "platform/ImageCodec.h"
#include "tags/DecimalNumber.h"
#include "tags/Id3v23Serializer.h"
#include "tags/TagFileWriter.h"
#include "tags/Tokens.h"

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

    // A batch whose files hold different pictures has none: each file keeps the one
    // its own read shows, whatever its type.
    if (edited.frontCover) {
        frames.frontCover = edited.frontCover;
    } else if (const TagPicture *own = old.albumArt()) {
        frames.frontCover = attachedPictureFrame(own->data);
    }
    return frames;
}

namespace {

void failed(Job &job, const QString &error, TagFileWriter::Failure failure)
{
    Console::printLine(kSaveError + error);
    job.failure = failure;
    using TagFileWriter::Failure;
    if (job.retry && (failure == Failure::noRoom || failure == Failure::write)) {
        job.retry = false;
        job.again = true;
        return;
    }
    job.written = false;
}

} // namespace

void begin(Job &job, const PreparedTag &edited, TagFileWriter::Durability durability)
{
    Console::printLine(QStringLiteral("Attempting to save tag data..."));
    if (!job.old.complete) {
        Console::printLine(kSaveError + FileErrors::unreadableTag(job.file.path));
        job.written = false;
        return;
    }
    const Id3v23Serializer::Result rendered = Id3v23Serializer::render(buildFrames(job.file, edited, job.old));
    if (!rendered.error.isEmpty()) {
        Console::printLine(kSaveError + rendered.error);
        job.written = false;
        return;
    }
    QString error;
    job.replacement = TagFileWriter::Replacement::prepare(job.file.path, rendered.bytes, durability, &error);
    if (!job.replacement.isValid())
        failed(job, error, job.replacement.failure());
}

void finish(const std::vector<Job *> &jobs, const PreparedTag &edited, const std::function<void(const Job &)> &ended)
{
    std::vector<Job *> open;
    std::vector<TagFileWriter::Replacement *> replacements;
    for (Job *job : jobs) {
        if (!job->written && !job->again) {
            open.push_back(job);
            replacements.push_back(&job->replacement);
        }
    }
    const std::vector<QString> errors = TagFileWriter::commit(replacements);
    for (size_t i = 0; i < open.size(); ++i) {
        if (errors[i].isEmpty())
            open[i]->written = true;
        else
            failed(*open[i], errors[i], open[i]->replacement.failure());
    }
    for (Job *job : jobs) {
        if (!job->again)
            continue;
        job->again = false;
        job->written = saveTag(job->file, edited, job->retry, job->old);
        if (ended)
            ended(*job);
    }
}

bool saveTag(const FSFile &file, const PreparedTag &edited, bool retry, const TagSnapshot &old)
{
    Job job{file, old, retry, std::nullopt, {}};
    begin(job, edited, TagFileWriter::Durability::perFile);
    if (!job.written)
        finish({&job}, edited);
    return *job.written;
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
