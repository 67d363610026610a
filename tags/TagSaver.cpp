#include "tags/TagSaver.h"

#include "model/Text.h"
#include "platform/Console.h"
#include "platform/FileErrors.h"
#include "platform/ImageCodec.h"
#include "platform/PosixFiles.h"
#include "tags/DecimalNumber.h"
#include "tags/Id3v23Serializer.h"
#include "tags/TagFileReader.h"
#include "tags/TagFileWriter.h"
#include "tags/TagMerge.h"
#include "tags/Tokens.h"

#include <algorithm>

namespace {

const QString kSaveError = QStringLiteral("Error occurred while saving tag: \n");
const QString kInitializeError = QStringLiteral("Error occurred while initializing tag: \n");

// The empty tag of an untagged file, into the file as it was read.
QString writeEmptyTag(const FSFile &file, const std::optional<FileStamp> &read)
{
    Id3v23Frames frames;
    frames.title = QString();
    const Id3v23Serializer::Result rendered = Id3v23Serializer::render(frames);
    return TagFileWriter::replaceTag(file.path, rendered.bytes, read);
}

// Whether an edit leaves a field as this file shows it: none (each file keeps its
// own), or the text this file's own read showed, though the batch's files differed
// in how they held it ("3", "03", "3/12").
bool leftAsShown(const std::optional<QString> &edited, const std::optional<QString> &shown)
{
    return !edited || (shown && Text::equal(*edited, *shown));
}

struct TextField
{
    std::optional<QString> Tag::*edited;
    std::optional<QString> TagSnapshot::*old;
    QStringList TagTextValues::*values;
    std::optional<TagFrame> TagFieldFrames::*frame;
    std::optional<TextValues> Id3v23Frames::*written;
};

constexpr TextField kTextFields[] = {
    {&Tag::title, &TagSnapshot::title, &TagTextValues::title, &TagFieldFrames::title, &Id3v23Frames::title},
    {&Tag::artist, &TagSnapshot::artist, &TagTextValues::artist, &TagFieldFrames::artist, &Id3v23Frames::artist},
    {&Tag::album, &TagSnapshot::album, &TagTextValues::album, &TagFieldFrames::album, &Id3v23Frames::album},
    {&Tag::albumArtist, &TagSnapshot::albumArtist, &TagTextValues::albumArtist, &TagFieldFrames::albumArtist,
     &Id3v23Frames::albumArtist},
    {&Tag::composer, &TagSnapshot::composer, &TagTextValues::composer, &TagFieldFrames::composer, &Id3v23Frames::composer},
};

// One of the five token fields. Left as shown, its old frame is written back as it
// was, unless a value holds a token: then every value is written anew with the token
// replaced. An edited text is one value, tokens replaced.
void setText(Id3v23Frames &frames, const TextField &field, const Tag &edited, const Tag &shown, const TagSnapshot &old,
             const FSFile &file)
{
    const std::optional<QString> &typed = edited.*field.edited;
    const std::optional<QString> &was = old.*field.old;
    if (leftAsShown(typed, shown.*field.edited) && was) {
        QStringList values = old.values.*field.values;
        if (values.isEmpty())
            values = {*was};
        QStringList replaced;
        for (const QString &value : std::as_const(values))
            replaced.append(Tokens::replaceTokens(value, file));
        const std::optional<TagFrame> &frame = old.fieldFrames.*field.frame;
        if (frame && replaced == values)
            frames.kept.*field.frame = frame;
        else
            frames.*field.written = TextValues(replaced);
        return;
    }
    if (typed)
        frames.*field.written = Tokens::replaceTokens(*typed, file);
}

bool startsWith(const QByteArray &bytes, const char *magic, qsizetype size)
{
    return bytes.startsWith(QByteArrayView(magic, size));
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
    // JPEG and PNG go in as the file's own bytes, whatever their size: re-encoding
    // would only grow them or lose detail. Other formats become PNG.
    if (startsWith(*bytes, "\x89PNG\r\n\x1A\n", 8))
        return EncodedPicture{QStringLiteral("image/png"), *bytes};
    if (startsWith(*bytes, "\xFF\xD8\xFF", 3))
        return EncodedPicture{QStringLiteral("image/jpeg"), *bytes};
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
    const Tag shown = Tag::from(TagMerge::fieldValues(old));
    const TagFieldFrames &oldFrames = old.fieldFrames;
    Id3v23Frames frames;
    for (const TextField &field : kTextFields)
        setText(frames, field, e, shown, old, file);

    // The other fields, left as shown, keep their old frames too; where a snapshot has
    // none, the old value is written. An edit is written by the field's own rule.
    if (!leftAsShown(e.year, shown.year))
        frames.year = yearFrame(e.year)->value; // a text that is no number removes the year
    else if (oldFrames.year)
        frames.kept.year = oldFrames.year;
    else
        frames.year = old.year;

    // An edited track or disc is its part alone; a cleared or unreadable one removes
    // the value.
    if (!leftAsShown(e.track, shown.track))
        frames.track = position(partOfTotalFrame(Tokens::replaceTokens(*e.track, file)));
    else if (oldFrames.track)
        frames.kept.track = oldFrames.track;
    else
        frames.track = old.track;
    if (!leftAsShown(e.discNumber, shown.discNumber))
        frames.disc = position(partOfTotalFrame(e.discNumber));
    else if (oldFrames.disc)
        frames.kept.disc = oldFrames.disc;
    else
        frames.disc = old.disc;

    // Every genre of the frame, numbers included, when left as shown.
    const bool genreLeft = leftAsShown(e.genre, shown.genre);
    if (genreLeft && oldFrames.genre)
        frames.kept.genre = oldFrames.genre;
    else if (genreLeft && old.genre && old.genre->description)
        frames.genre = Id3v23Serializer::genreText(*old.genre);
    else if (e.genre)
        frames.genre = *e.genre;

    // The picture this file's read showed counts as no choice (a batch whose files
    // agree shows theirs): the old front cover stays as it was, bytes, type and
    // description, and so does a file without one.
    const TagPicture *own = old.albumArt();
    const bool chosen = edited.frontCover && !(own && edited.tag.albumArt == own->data);
    frames.otherFrames = old.otherFrames;
    const auto oldFront = std::find_if(frames.otherFrames.begin(), frames.otherFrames.end(), [](const TagFrame &f) {
        return f.id == "APIC" && f.pictureType == kFrontCoverPictureType;
    });
    if (oldFront != frames.otherFrames.end()) {
        if (!chosen)
            frames.keptFrontCover = *oldFront;
        frames.otherFrames.erase(oldFront);
    } else if (!chosen && old.picture(kFrontCoverPictureType)) {
        const TagPicture *front = old.picture(kFrontCoverPictureType);
        frames.frontCover = EncodedPicture{front->mimeType, front->data}; // read without its frame
    }
    if (chosen)
        frames.frontCover = edited.frontCover;
    return frames;
}

namespace {

// The end of a job that failed: the lines of an earlier attempt first.
void failedFinally(Job &job, const QString &line)
{
    for (const QString &earlier : std::as_const(job.untold))
        Console::printLine(earlier);
    job.untold.clear();
    Console::printLine(line);
    job.written = false;
}

void failed(Job &job, const TagFileWriter::Outcome &outcome)
{
    job.failure = outcome.failure;
    // A write in place that failed put the old bytes back, which moved the file's
    // times: the second attempt checks against the file as that left it.
    if (outcome.leftAs)
        job.old.stamp = *outcome.leftAs;
    using TagFileWriter::Failure;
    // A file torn by a write of ours that could not be undone is the recovery's: a
    // second attempt would only find it changed.
    if (job.retry && !outcome.leftForRecovery && (outcome.failure == Failure::noRoom || outcome.failure == Failure::write)) {
        job.retry = false;
        job.again = true;
        job.untold.append(kSaveError + outcome.text);
        return;
    }
    failedFinally(job, kSaveError + outcome.text);
}

// Once the file holds its new tag: what the old one held that it does not, named by
// file, since the lines of a batch's files come in any order.
void markWritten(Job &job)
{
    job.written = true;
    job.untold.clear(); // an earlier attempt's failure is not the outcome
    if (job.old.droppedFrames > 0) {
        Console::printLine(QStringLiteral("Frames an ID3v2.3 tag cannot hold are left out: %1 (“%2”)")
                               .arg(job.old.droppedFrames)
                               .arg(PosixFiles::escapedText(PosixFiles::displayName(job.file.path))));
    }
}

} // namespace

void begin(Job &job, const PreparedTag &edited, TagFileWriter::Durability durability)
{
    Console::printLine(QStringLiteral("Attempting to save tag data..."));
    if (!job.old.complete) {
        failedFinally(job, kSaveError + FileErrors::unreadableTag(job.file.path));
        return;
    }
    const Id3v23Serializer::Result rendered = Id3v23Serializer::render(buildFrames(job.file, edited, job.old));
    if (!rendered.error.isEmpty()) {
        failedFinally(job, kSaveError + rendered.error);
        return;
    }
    job.write = TagFileWriter::PreparedWrite::prepare(job.file.path, rendered.bytes, durability, job.old.stamp);
    if (!job.write.isValid())
        failed(job, job.write.outcome());
}

void finish(const std::vector<Job *> &jobs, const PreparedTag &edited, const std::function<void(const Job &)> &ended)
{
    std::vector<Job *> open;
    std::vector<TagFileWriter::PreparedWrite *> writes;
    for (Job *job : jobs) {
        if (!job->written && !job->again) {
            open.push_back(job);
            writes.push_back(&job->write);
        }
    }
    const std::vector<TagFileWriter::Outcome> outcomes = TagFileWriter::commit(writes);
    for (size_t i = 0; i < open.size(); ++i) {
        if (outcomes[i].failed())
            failed(*open[i], outcomes[i]);
        else
            markWritten(*open[i]);
    }
    for (Job *job : jobs) {
        if (!job->again)
            continue;
        job->again = false;
        Job alone{job->file, job->old, job->retry, std::nullopt, {}};
        alone.untold = std::exchange(job->untold, {});
        begin(alone, edited, TagFileWriter::Durability::perFile);
        if (!alone.written)
            finish({&alone}, edited);
        job->written = alone.written;
        job->failure = alone.failure;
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

std::optional<TagSnapshot> createNewTag(const FSFile &file, const std::optional<FileStamp> &read)
{
    Console::printLine(QStringLiteral("Attempting to create new tag..."));
    const QString error = writeEmptyTag(file, read);
    if (!error.isEmpty()) {
        Console::printLine(kInitializeError + error);
        return std::nullopt;
    }
    TagSnapshot written;
    written.title = QString();
    // The file as this write left it: a later save checks against it.
    written.stamp = TagFileReader::stamp(file.path);
    if (!written.stamp)
        return std::nullopt;
    return written;
}

} // namespace TagSaver
