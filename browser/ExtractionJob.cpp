#include "browser/ExtractionJob.h"

#include "browser/FolderScreen.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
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

ExtractionJob *ExtractionJob::start(FilesystemManager *manager, const FSFile &archive, FolderScreen *screen)
{
    if (!manager || isRunningFor(archive.path))
        return nullptr;
    auto *job = new ExtractionJob(manager, ZipExtraction::destinationOf(archive.path), screen);
    // The file manager drops the callbacks, and this with them, when it is done with
    // the extraction (also after a cancel, when it calls none of them).
    const std::shared_ptr<void> done(nullptr, [guard = QPointer<ExtractionJob>(job)](void *) {
        if (guard)
            guard->managerDone();
    });
    job->m_cancel = manager->extractZIP(
        archive, TextEncoding::shiftJIS, job, [job, done] { job->progressChanged(); },
        [job, done](const QString &message) { job->failed(message); }, [job, done] { job->completed(); });
    return job;
}

ExtractionJob::ExtractionJob(FilesystemManager *manager, QString destination, FolderScreen *screen)
    : QObject(manager)
    , m_screen(screen)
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

void ExtractionJob::showOn(FolderScreen *screen)
{
    if (m_screen == screen)
        return;
    if (m_screen)
        m_screen->releaseExtraction(this);
    m_screen = screen;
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

void ExtractionJob::progressChanged()
{
    // A report queued before a cancel is no news: the card is gone, and the next
    // extraction starts from 0.
    if (!m_ended && m_screen)
        m_screen->updateExtractionPercentage();
}

void ExtractionJob::failed(const QString &message)
{
    if (m_ended)
        return;
    end();
    if (m_screen)
        m_screen->onExtractionError(message);
}

void ExtractionJob::completed()
{
    if (m_ended) {
        // Finished before the cancel took: what it wrote shows.
        if (m_cancelled && m_screen)
            m_screen->refreshFiles();
        return;
    }
    end();
    if (m_screen)
        m_screen->onExtractionCompleted();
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
    if (m_screen)
        m_screen->releaseExtraction(this);
    MainThread::deleteLater(this);
}
