#include "tags/TagSaveBatch.h"

#include "tags/TagSaver.h"

#include <QThreadPool>
#include <atomic>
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
    std::vector<std::unique_ptr<TagSaver::Job>> jobs;
    std::atomic<size_t> remaining{0};
    TagFileWriter::Durability durability = TagFileWriter::Durability::perFile;
    TagSaveBatch::Callbacks callbacks;
};

// The last file's worker puts every new file in place and reports.
void finishBatch(Batch &batch)
{
    std::vector<TagSaver::Job *> jobs;
    for (const auto &job : batch.jobs)
        jobs.push_back(job.get());
    TagSaver::finish(jobs, batch.prepared());
    QList<FSFile> notWritten;
    for (const TagSaver::Job *job : jobs) {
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
        batch->jobs.push_back(std::make_unique<TagSaver::Job>(TagSaver::Job{file, std::move(old), true, std::nullopt, {}}));
    batch->remaining = batch->jobs.size();
    for (size_t i = 0; i < batch->jobs.size(); ++i) {
        QThreadPool::globalInstance()->start([batch, i] {
            TagSaver::begin(*batch->jobs[i], batch->prepared(), batch->durability);
            batch->callbacks.fileDone();
            if (--batch->remaining == 0)
                finishBatch(*batch);
        });
    }
}

} // namespace TagSaveBatch
