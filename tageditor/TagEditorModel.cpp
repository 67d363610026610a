#include "tageditor/TagEditorModel.h"

#include "platform/Console.h"
#include "tageditor/TagMerge.h"
#include "tageditor/TagReadStep.h"
#include "tageditor/TagSaver.h"

#include <QFuture>
#include <QSet>
#include <QTimer>
#include <QtConcurrent>
#include <memory>
#include <mutex>

namespace {

// done of total as a percentage, rounded down: the last file always ends at 100.
int percentage(qsizetype done, qsizetype total)
{
    return total > 0 ? int(done * 100 / total) : 100;
}

// The edited values shared by the saves of one batch; the chosen picture is encoded
// once, by the first save that needs it, instead of once per file.
class SharedEdit
{
public:
    explicit SharedEdit(Tag tag) : m_tag(std::move(tag)) {}
    const TagSaver::PreparedTag &prepared()
    {
        std::call_once(m_once, [this] { m_prepared = TagSaver::prepare(m_tag); });
        return m_prepared;
    }

private:
    Tag m_tag;
    std::once_flag m_once;
    TagSaver::PreparedTag m_prepared;
};

constexpr int kSavedStateDuration = 1000; // ms

} // namespace

TagEditorModel::TagEditorModel(QObject *parent) : QObject(parent) {}

TagEditorModel::TagEditorModel(QList<FSFile> files, QObject *parent) : QObject(parent), m_files(std::move(files)) {}

TagEditorModel::~TagEditorModel() = default;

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
    readFile(0, std::move(done));
}

// One file after another: the next read starts when the previous one has been
// recorded, so the accumulator is only ever touched here, on the interface thread.
void TagEditorModel::readFile(qsizetype index, std::function<void()> done)
{
    if (index == m_files.size()) {
        if (m_accumulator) {
            Console::printLine(QStringLiteral("Saving tag data"));
            setTagData(Tag::from(*m_accumulator));
        }
        m_reading = false;
        Q_EMIT readFinished();
        done();
        return;
    }
    const FSFile file = m_files.at(index);
    QtConcurrent::run(&TagReadStep::run, file)
        .then(this, [this, index, file, done = std::move(done)](TagReadStep::Outcome outcome) mutable {
            if (outcome.recorded)
                m_tags.insert(file, std::move(*outcome.recorded));
            if (outcome.values) {
                if (!m_accumulator)
                    m_accumulator = std::move(outcome.values);
                else
                    TagMerge::mergeTagValues(*m_accumulator, *outcome.values);
            }
            setInitialLoadPercentage(percentage(index + 1, m_files.size()));
            readFile(index + 1, std::move(done));
        });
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

    // Every file with a tag once, in the order of the edited files.
    QList<std::pair<FSFile, TagSnapshot>> entries;
    auto notWritten = std::make_shared<QList<FSFile>>();
    QSet<FSFile> seen;
    for (const FSFile &file : std::as_const(m_files)) {
        if (seen.contains(file))
            continue;
        seen.insert(file);
        const auto tag = m_tags.constFind(file);
        if (tag == m_tags.constEnd())
            notWritten->append(file); // never read, so never written
        else
            entries.append({file, *tag});
    }

    const auto finish = [this, notWritten, done = std::move(done)] {
        m_failedFiles = *notWritten;
        Q_EMIT failedFilesChanged();
        done();
    };
    if (entries.isEmpty()) {
        finish();
        return;
    }

    // All saves start now, before any result is taken; each holds copies of what it
    // needs and none refers to this object.
    auto edit = std::make_shared<SharedEdit>(m_tagData);
    auto finished = std::make_shared<qsizetype>(0);
    const qsizetype total = entries.size();
    for (const auto &[file, old] : std::as_const(entries)) {
        QtConcurrent::run([file = file, old = old, edit] { return TagSaver::saveTag(file, edit->prepared(), true, old); })
            .then(this, [this, file = file, notWritten, finished, total, finish](bool written) {
                if (!written)
                    notWritten->append(file);
                ++*finished;
                setSavePercentage(percentage(*finished, total));
                if (*finished == total)
                    finish();
            });
    }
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
