#include "browser/ExtractionJob.h"

#include "managers/FilesystemManager.h"
#include "managers/ZipExtraction.h"
#include "platform/MainThread.h"

#include <QHash>

namespace {

// The folders being extracted into, with the extraction (main thread only).
QHash<QString, ExtractionJob *> &destinations()
{
    static QHash<QString, ExtractionJob *> running;
    return running;
}

} // namespace

bool ExtractionJob::isRunningFor(const QString &archivePath)
{
    return runningFor(archivePath) != nullptr;
}

ExtractionJob *ExtractionJob::runningFor(const QString &archivePath)
{
    return destinations().value(ZipExtraction::destinationOf(archivePath));
}

ExtractionJob *ExtractionJob::start(FilesystemManager *manager, const FSFile &archive)
{
    if (!manager || isRunningFor(archive.path))
        return nullptr;
    auto *job = new ExtractionJob(manager, ZipExtraction::destinationOf(archive.path));
    // The file manager drops the callbacks, and this with them, when it is done with
    // the extraction (also after a cancel, when it calls none of them).
    const std::shared_ptr<void> done(nullptr, [guard = QPointer<ExtractionJob>(job)](void *) {
        if (guard)
            guard->managerDone();
    });
    job->m_cancel = manager->extractZIP(
        archive, TextEncoding::shiftJIS, job, [job, done] { job->reportProgress(); },
        [job, done](const QString &message) { job->reportFailure(message); }, [job, done] { job->reportCompletion(); });
    return job;
}

ExtractionJob::ExtractionJob(FilesystemManager *manager, QString destination)
    : QObject(manager)
    , m_destination(std::move(destination))
    , m_inhibition(QStringLiteral("Extracting an archive"))
{
    destinations().insert(m_destination, this);
}

ExtractionJob::~ExtractionJob()
{
    forget();
}

void ExtractionJob::forget()
{
    if (destinations().value(m_destination) == this)
        destinations().remove(m_destination);
}

void ExtractionJob::showOn(QObject *viewer)
{
    if (m_viewer == viewer)
        return;
    if (QObject *previous = m_viewer) {
        // Only the viewer before is connected yet: the new one connects after this.
        Q_EMIT released();
        disconnect(this, nullptr, previous, nullptr);
    }
    m_viewer = viewer;
}

void ExtractionJob::cancel()
{
    if (m_ended)
        return;
    m_cancelled = true;
    if (m_cancel)
        m_cancel();
    end();
}

void ExtractionJob::reportProgress()
{
    // A report queued before a cancel is no news: the card is gone, and the next
    // extraction starts from 0.
    if (!m_ended)
        Q_EMIT progressChanged();
}

void ExtractionJob::reportFailure(const QString &message)
{
    if (m_ended)
        return;
    end();
    Q_EMIT failed(message);
}

void ExtractionJob::reportCompletion()
{
    if (m_ended) {
        if (m_cancelled)
            Q_EMIT completedAfterCancel();
        return;
    }
    end();
    Q_EMIT completed();
}

void ExtractionJob::end()
{
    m_ended = true;
    m_inhibition.release();
}

void ExtractionJob::managerDone()
{
    end();
    forget();
    // A card shown again after a cancel goes once the work has stopped.
    Q_EMIT released();
    MainThread::deleteLater(this);
}
