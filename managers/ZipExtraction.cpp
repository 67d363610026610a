#include "managers/ZipExtraction.h"

#include "managers/FilesystemManager.h"
#include "managers/FolderListing.h"
#include "platform/Console.h"
#include "platform/DedicatedThreads.h"
#include "platform/PosixFiles.h"
#include "zip/ExtractionProgress.h"
#include "zip/ZipArchive.h"
#include "zip/ZipSource.h"

#include <sys/resource.h>

namespace {

const QString kErrorPrefix = QStringLiteral("Error occurred while extracting ZIP: ");
const QString kCancelled = QStringLiteral("ZIP extraction cancelled!");

// Background work yields to the interface: the nice value of this thread, which
// the reader's helper threads inherit.
void lowerPriority()
{
    setpriority(PRIO_PROCESS, 0, 10);
}

} // namespace

ExtractionWorkers::~ExtractionWorkers()
{
    for (Worker &worker : m_workers)
        if (const auto progress = worker.progress.lock())
            progress->cancel();
    for (Worker &worker : m_workers)
        worker.thread.join();
}

bool ExtractionWorkers::start(const std::shared_ptr<ExtractionProgress> &progress, std::function<void()> work,
                              int *error)
{
    std::erase_if(m_workers, [](Worker &worker) {
        if (!worker.done->load(std::memory_order_acquire))
            return false;
        worker.thread.join(); // it has only to return
        return true;
    });
    Worker worker{{}, progress, std::make_shared<std::atomic<bool>>(false)};
    const bool started = DedicatedThreads::start(
        &worker.thread,
        [work = std::move(work), done = worker.done] {
            work();
            done->store(true, std::memory_order_release);
        },
        error);
    if (started)
        m_workers.push_back(std::move(worker));
    return started;
}

ZipExtraction::ZipExtraction(FilesystemManager *manager, QString archivePath, QString destination, QObject *context,
                             ExtractionCallbacks callbacks)
    : m_manager(manager)
    , m_managerGuard(manager)
    , m_contextGuard(context)
    , m_archivePath(std::move(archivePath))
    , m_destination(std::move(destination))
    , m_callbacks(std::move(callbacks))
{
}

std::function<void()> ZipExtraction::start(FilesystemManager *manager, const QString &archivePath,
                                           TextEncoding encoding, QObject *context, ExtractionCallbacks callbacks)
{
    const QString name = PosixFiles::displayName(archivePath);
    std::shared_ptr<ZipExtraction> call(
        new ZipExtraction(manager, archivePath, destinationOf(archivePath), context, std::move(callbacks)));
    if (FolderListing::withoutExtension(name).isEmpty()) {
        // ".zip" would extract into the folder that holds it.
        const QString error = ZipErrors::extractionFailed(PosixFiles::escapedText(name),
                                                          QStringLiteral("its name gives no name for a folder"));
        Console::printLine(kErrorPrefix + error);
        call->deliverError(error);
        return [] {};
    }
    call->startAttempt(encoding);
    return [weak = std::weak_ptr<ZipExtraction>(call)] {
        if (const auto self = weak.lock())
            self->cancel();
    };
}

QString ZipExtraction::destinationOf(const QString &archivePath)
{
    const QString name = PosixFiles::displayName(archivePath);
    return archivePath.left(archivePath.size() - name.size()) + FolderListing::withoutExtension(name);
}

void ZipExtraction::cancel()
{
    m_cancelled = true;
    if (m_currentProgress)
        m_currentProgress->cancel();
}

void ZipExtraction::startAttempt(TextEncoding encoding)
{
    // A cancel that came after the last attempt failed, before this one started.
    if (m_cancelled || (m_previousProgress && m_previousProgress->isCancelled())) {
        Console::printLine(kCancelled);
        return;
    }
    Console::printLine(QStringLiteral("Attempting to create directory ") + m_destination + QStringLiteral("..."));
    m_manager->createDirectory(m_destination);
    Console::printLine(QStringLiteral("Attempting to extract ZIP to ") + m_destination + QStringLiteral("..."));

    std::shared_ptr<ExtractionProgress> progress(new ExtractionProgress, &MainThread::deleteLater);
    m_manager->publishExtractionProgress(progress);
    m_currentProgress = progress;
    int error = 0;
    const bool started = m_manager->extractionWorkers().start(
        progress,
        [self = shared_from_this(), progress, encoding]() mutable {
            self->work(progress, encoding);
            // The call, with the caller's callbacks, ends on the main thread.
            MainThread::post([self = std::move(self)] {});
        },
        &error);
    if (!started)
        finishAttempt(progress, encoding,
                      ZipErrors::extractionFailed(PosixFiles::escapedText(PosixFiles::displayName(m_archivePath)),
                                                  QStringLiteral("no thread could be started for it (%1)")
                                                      .arg(qt_error_string(error))));
}

void ZipExtraction::work(const std::shared_ptr<ExtractionProgress> &progress, TextEncoding encoding)
{
    lowerPriority();
    // Queued behind everything queued before, so progress comes before the end.
    progress->setObserver([self = shared_from_this()] {
        self->m_contextGuard.post([self] {
            if (self->m_callbacks.onProgressChange)
                self->m_callbacks.onProgressChange();
        });
    });
    const QString error = ZipArchive::extractAll(m_archivePath, m_destination, {encoding, progress.get()});
    progress->setObserver({});
    finishAttempt(progress, encoding, error);
}

void ZipExtraction::finishAttempt(const std::shared_ptr<ExtractionProgress> &progress, TextEncoding encoding,
                                  const QString &error)
{
    // What was listed while the attempt ran shows what it had written then, or what
    // a failed attempt has taken away since: not to be shown once it has ended.
    m_managerGuard.post([self = shared_from_this()] { self->m_manager->forgetRecent(); });
    if (error.isEmpty()) {
        m_contextGuard.post([self = shared_from_this()] {
            if (self->m_callbacks.onCompletion)
                self->m_callbacks.onCompletion();
        });
        return;
    }
    if (progress->isCancelled()) {
        Console::printLine(kCancelled);
        return;
    }
    Console::printLine(kErrorPrefix + error);
    if (encoding == TextEncoding::shiftJIS) {
        Console::printLine(QStringLiteral("Attempting extraction with UTF-8..."));
        // The second attempt belongs to the manager: it runs whether or not the
        // caller is still there to hear of it.
        m_managerGuard.post([self = shared_from_this(), progress] {
            self->m_previousProgress = progress;
            self->startAttempt(TextEncoding::utf8);
        });
        return;
    }
    deliverError(error);
}

void ZipExtraction::deliverError(const QString &error) const
{
    m_contextGuard.post([self = shared_from_this(), error] {
        if (self->m_callbacks.onError)
            self->m_callbacks.onError(error);
    });
}
