#include "tags/TagSaveBatch.h"

#include "platform/WorkThreads.h"
#include "tags/TagJournal.h"
#include "tags/TagSaveJob.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Batch
{
    explicit Batch(const Tag &tag) : edited(tag) {}

    // The chosen picture is encoded once, by the first file that needs it.
    const TagSaver::PreparedTag &prepared()
    {
        std::call_once(preparedOnce, [this] { preparedTag = TagSaver::prepare(edited); });
        return preparedTag;
    }

    Tag edited;
    std::once_flag preparedOnce;
    TagSaver::PreparedTag preparedTag;
    std::vector<std::unique_ptr<TagSaveJob::Job>> jobs;
    std::vector<char> heldBack; // by index, each written by its own job's worker
    std::atomic<size_t> remaining{0};
    // Once a new file has found no room, the files not yet begun wait for the saves
    // one at a time instead of filling the disk further.
    std::atomic<bool> noRoom{false};
    TagFileWriter::Durability durability = TagFileWriter::Durability::perFile;
    TagSaveBatch::Callbacks callbacks;
};

// The last file's worker puts every new file in place and reports.
void finishBatch(Batch &batch)
{
    std::vector<TagSaveJob::Job *> jobs;
    for (const auto &job : batch.jobs)
        jobs.push_back(job.get());
    // A file held back has not been counted yet; one tried again was, after its first attempt.
    TagSaveJob::finish(jobs, batch.prepared(), [&](const TagSaveJob::Job &job) {
        const size_t i = size_t(std::find(jobs.begin(), jobs.end(), &job) - jobs.begin());
        if (batch.heldBack[i])
            batch.callbacks.fileDone();
    });
    QList<FSFile> notWritten;
    for (const TagSaveJob::Job *job : jobs) {
        if (!job->written.value_or(false))
            notWritten.append(job->file);
    }
    batch.callbacks.finished(std::move(notWritten));
}

} // namespace

namespace TagSaveBatch {

void start(QList<std::pair<FSFile, TagSnapshot>> entries, const Tag &edited, Callbacks callbacks)
{
    if (entries.isEmpty()) {
        callbacks.finished({});
        return;
    }
    auto batch = std::make_shared<Batch>(edited);
    batch->callbacks = std::move(callbacks);
    // One file alone is flushed by itself; a flush of its whole file system would
    // only wait for other programs' writes.
    batch->durability = entries.size() > 1 ? TagFileWriter::batchDurability() : TagFileWriter::Durability::perFile;
    for (auto &[file, old] : entries)
        batch->jobs.push_back(std::make_unique<TagSaveJob::Job>(TagSaveJob::Job{file, std::move(old), true, std::nullopt, {}}));
    batch->heldBack.assign(batch->jobs.size(), 0);
    batch->remaining = batch->jobs.size();
    timespec began {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &began); // the clock the file system stamps files with
    WorkThreads::pool()->start([batch, began] {
        // What a killed save left goes before this save writes anything beside it, so
        // that only files older than this save are taken; a file it left torn gets
        // its old bytes back first.
        TagJournal::recover();
        QList<QString> paths;
        for (const auto &job : batch->jobs)
            paths.append(job->file.path);
        TagFileWriter::removeLeftovers(paths, began);
        for (size_t i = 0; i < batch->jobs.size(); ++i) {
            WorkThreads::pool()->start([batch, i] {
                TagSaveJob::Job &job = *batch->jobs[i];
                if (batch->noRoom) {
                    job.again = true;
                    batch->heldBack[i] = 1;
                } else {
                    TagSaveJob::begin(job, batch->prepared(), batch->durability);
                    if (job.failure == TagFileWriter::Failure::noRoom)
                        batch->noRoom = true;
                    batch->callbacks.fileDone();
                }
                if (--batch->remaining == 0)
                    finishBatch(*batch);
            });
        }
    });
}

} // namespace TagSaveBatch
