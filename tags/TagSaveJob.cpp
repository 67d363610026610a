#include "tags/TagSaveJob.h"

#include "platform/Console.h"
#include "platform/FileErrors.h"
#include "platform/PosixFiles.h"
#include "tags/Id3v23Serializer.h"
#include "tags/TagFileReader.h"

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

} // namespace

namespace TagSaveJob {

using TagSaver::PreparedTag;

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
    const Id3v23Serializer::Result rendered = Id3v23Serializer::render(TagSaver::buildFrames(job.file, edited, job.old));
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

} // namespace TagSaveJob
