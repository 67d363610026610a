#include "tageditor/TagEditorModel.h"

#include "platform/Console.h"
#include "platform/MainThread.h"
#include "platform/PictureVersions.h"
#include "platform/WorkThreads.h"
#include "tags/TagFileReader.h"
#include "tags/TagMerge.h"
#include "tageditor/TagReadStep.h"
#include "tags/TagSaveBatch.h"

#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <memory>

namespace {

// done of total as a percentage, rounded down: the last file always ends at 100.
int percentage(qsizetype done, qsizetype total)
{
    return total > 0 ? int(done * 100 / total) : 100;
}

constexpr int kSavedStateDuration = 1000; // ms

} // namespace

TagEditorModel::TagEditorModel(QObject *parent) : QObject(parent) {}

TagEditorModel::TagEditorModel(QList<FSFile> files, QObject *parent) : QObject(parent), m_files(std::move(files)) {}

TagEditorModel::~TagEditorModel()
{
    m_alive->store(false);
}

void TagEditorModel::setFiles(QList<FSFile> files)
{
    if (m_loadStarted)
        return;
    m_files = std::move(files);
    Q_EMIT filesChanged();
}

void TagEditorModel::setTagData(const Tag &tag)
{
    m_tagData = tag;
    Q_EMIT tagDataChanged();
}

QVariant TagEditorModel::text(TextField field) const
{
    const std::optional<QString> &value = m_tagData.*field;
    return value ? QVariant(*value) : QVariant();
}

void TagEditorModel::setText(TextField field, const QVariant &value)
{
    std::optional<QString> next;
    if (value.isValid() && !value.isNull())
        next = value.toString();
    else if (value.isValid() && value.typeId() == QMetaType::QString)
        next = QString(); // a null QString is still text
    if (m_tagData.*field == next)
        return;
    m_tagData.*field = next;
    Q_EMIT tagDataChanged();
}

QVariant TagEditorModel::albumArt() const
{
    return m_tagData.albumArt ? QVariant(*m_tagData.albumArt) : QVariant();
}

void TagEditorModel::setAlbumArt(const QVariant &value)
{
    std::optional<QByteArray> next;
    if (value.isValid() && !value.isNull())
        next = value.toByteArray();
    if (m_tagData.albumArt == next)
        return;
    m_tagData.albumArt = next;
    Q_EMIT tagDataChanged();
}

QVariantList TagEditorModel::filesVariant() const
{
    QVariantList out;
    for (const FSFile &file : m_files)
        out.append(QVariant::fromValue(file));
    return out;
}

void TagEditorModel::setFilesVariant(const QVariantList &files)
{
    QList<FSFile> list;
    for (const QVariant &file : files)
        list.append(file.value<FSFile>());
    setFiles(std::move(list));
}

QVariantList TagEditorModel::failedFilesVariant() const
{
    QVariantList out;
    for (const FSFile &file : m_failedFiles)
        out.append(QVariant::fromValue(file));
    return out;
}

void TagEditorModel::initialLoad()
{
    if (m_isInitialLoadCompleted || m_loadStarted)
        return;
    m_loadStarted = true;
    readAllTags([this] {
        m_isInitialLoadCompleted = true;
        Q_EMIT isInitialLoadCompletedChanged();
    });
}

void TagEditorModel::readAllTags(std::function<void()> done)
{
    m_reading = true;
    Console::printLine(QStringLiteral("Attempting to read tag data for %1 files...").arg(m_files.size()));
    m_accumulator.reset();
    setInitialLoadPercentage(0);
    QStringList paths;
    for (const FSFile &file : std::as_const(m_files))
        paths.append(file.path);
    TagFileReader::prefetch(paths);

    // One file after another on one worker: each file's outcome is recorded here, on
    // the interface thread, in the order read, so the accumulator is only ever
    // touched here; the worker goes on with the next file meanwhile. The outcomes
    // reach only a model that lives, and a model that is gone reads no further file.
    const MainThread::Guard guard(this);
    WorkThreads::pool()->start([this, guard, files = m_files, alive = m_alive, done = std::move(done)] {
        for (qsizetype index = 0; index < files.size(); ++index) {
            if (!alive->load())
                return;
            TagReadStep::Outcome outcome = TagReadStep::run(files[index]);
            guard.post([this, index, path = files[index].path, outcome = std::move(outcome)] {
                record(index, path, outcome);
            });
        }
        guard.post([this, done] { finishRead(done); });
    });
}

void TagEditorModel::record(qsizetype index, const QString &path, const TagReadStep::Outcome &outcome)
{
    // A file that cannot be read now is not saved from what it held before (a save of
    // ours or another program's since then): that would undo the change.
    if (outcome.recorded)
        m_tags.insert(path, *outcome.recorded);
    else
        m_tags.remove(path);
    if (outcome.values) {
        if (!m_accumulator)
            m_accumulator = outcome.values;
        else
            TagMerge::mergeTagValues(*m_accumulator, *outcome.values);
    }
    setInitialLoadPercentage(percentage(index + 1, m_files.size()));
}

void TagEditorModel::finishRead(const std::function<void()> &done)
{
    if (m_accumulator) {
        Console::printLine(QStringLiteral("Saving tag data"));
        setTagData(Tag::from(*m_accumulator));
    }
    m_reading = false;
    done();
}

void TagEditorModel::save()
{
    if (m_saveState != SaveState::notSaved || m_reading || !m_isInitialLoadCompleted)
        return;
    setSaveState(SaveState::saving);
    saveTags([this] {
        readAllTags([this] { setSaveState(SaveState::saved); });
    });
}

void TagEditorModel::saveTags(std::function<void()> done)
{
    setSavePercentage(0);

    // Every file with a tag once, in the order of the edited files. Files are told
    // apart by their exact path: two names that only look alike are two files.
    QList<std::pair<FSFile, TagSnapshot>> entries;
    QList<FSFile> neverRead;
    QSet<QString> seen;
    for (const FSFile &file : std::as_const(m_files)) {
        if (seen.contains(file.path))
            continue;
        seen.insert(file.path);
        const auto tag = m_tags.constFind(file.path);
        if (tag == m_tags.constEnd())
            neverRead.append(file); // never read, so never written
        else
            entries.append({file, *tag});
    }

    // The batch holds copies of what it needs and runs to its end without this
    // model; what it reports comes back only while the model lives.
    const MainThread::Guard guard(this);
    auto finished = std::make_shared<qsizetype>(0); // touched on this thread only
    const qsizetype total = entries.size();
    TagSaveBatch::Callbacks callbacks;
    callbacks.fileDone = [this, guard, finished, total] {
        guard.post([this, finished, total] { setSavePercentage(percentage(++*finished, total)); });
    };
    QStringList saving;
    for (const auto &entry : std::as_const(entries))
        saving.append(entry.first.path);
    callbacks.finished = [this, guard, neverRead, saving, done = std::move(done)](QList<FSFile> notWritten) {
        // The pictures of what was written are out of date wherever they are shown,
        // also when this editor has gone meanwhile.
        QSet<QString> failed;
        for (const FSFile &file : std::as_const(notWritten))
            failed.insert(file.path);
        QStringList written;
        for (const QString &path : saving)
            if (!failed.contains(path))
                written.append(path);
        PictureVersions::bump(written);
        guard.post([this, failed = neverRead + notWritten, done] {
            m_failedFiles = failed;
            Q_EMIT failedFilesChanged();
            done();
        });
    };
    TagSaveBatch::start(std::move(entries), m_tagData, std::move(callbacks));
}

void TagEditorModel::setSaveState(SaveState state)
{
    if (m_saveState == state)
        return;
    m_saveState = state;
    Q_EMIT saveStateChanged();
    if (state == SaveState::saved) {
        QTimer::singleShot(kSavedStateDuration, this, [this] {
            if (m_saveState == SaveState::saved)
                setSaveState(SaveState::notSaved);
        });
    }
}

void TagEditorModel::setSavePercentage(int percentage)
{
    if (m_savePercentage == percentage)
        return;
    m_savePercentage = percentage;
    Q_EMIT savePercentageChanged();
}

void TagEditorModel::setInitialLoadPercentage(int percentage)
{
    if (m_initialLoadPercentage == percentage)
        return;
    m_initialLoadPercentage = percentage;
    Q_EMIT initialLoadPercentageChanged();
}
