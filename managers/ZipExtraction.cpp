#include "managers/ZipExtraction.h"

#include "managers/FilesystemManager.h"
#include "managers/FolderListing.h"
#include "platform/Console.h"
#include "platform/ExtractionProgress.h"
#include "platform/PosixFiles.h"
#include "platform/ZipArchive.h"

#include <QMetaObject>
#include <sys/resource.h>

namespace {

const QString kErrorPrefix = QStringLiteral("Error occurred while extracting ZIP: ");
const QString kCancelled = QStringLiteral("ZIP extraction cancelled!");

// Background work yields to the interface: the nice value of this (pool) thread,
// which the reader's helper threads inherit.
void lowerPriority()
{
    setpriority(PRIO_PROCESS, 0, 10);
}

} // namespace

ZipExtraction::ZipExtraction(FilesystemManager *manager, QString archivePath, QString destination,
                             ExtractionCallbacks callbacks)
    : m_manager(manager)
    , m_archivePath(std::move(archivePath))
    , m_destination(std::move(destination))
    , m_callbacks(std::move(callbacks))
{
}

template <typename F>
void ZipExtraction::post(F &&f)
{
    // Queued on the main thread behind everything queued before, progress included.
    QMetaObject::invokeMethod(m_manager, std::forward<F>(f), Qt::QueuedConnection);
}

void ZipExtraction::start(FilesystemManager *manager, const QString &archivePath, TextEncoding encoding,
                          ExtractionCallbacks callbacks)
{
    // The folder is the archive's path without its extension: "Live.zip" gives "Live".
    const QString name = PosixFiles::displayName(archivePath);
    const QString stem = FolderListing::withoutExtension(name);
    const QString destination = archivePath.left(archivePath.size() - name.size()) + stem;
    std::shared_ptr<ZipExtraction> call(new ZipExtraction(manager, archivePath, destination, std::move(callbacks)));
    if (stem.isEmpty()) {
        // ".zip" would extract into the folder that holds it.
        const QString error = QStringLiteral("“%1” couldn’t be extracted because its name gives no name for a folder.")
                                  .arg(name);
        Console::printLine(kErrorPrefix + error);
        call->post([onError = call->m_callbacks.onError, error] {
            if (onError)
                onError(error);
        });
        return;
    }
    call->startAttempt(encoding);
}

void ZipExtraction::startAttempt(TextEncoding encoding)
{
    // A cancel that came after the last attempt failed, before this one started.
    if (m_previousProgress && m_previousProgress->isCancelled()) {
        Console::printLine(kCancelled);
        return;
    }
    Console::printLine(QStringLiteral("Attempting to create directory ") + m_destination + QStringLiteral("..."));
    m_manager->createDirectory(m_destination);
    Console::printLine(QStringLiteral("Attempting to extract ZIP to ") + m_destination + QStringLiteral("..."));

    std::shared_ptr<ExtractionProgress> progress(new ExtractionProgress, [](ExtractionProgress *p) { p->deleteLater(); });
    m_manager->publishExtractionProgress(progress);
    m_manager->addRunningExtraction(progress);
    m_manager->extractionPool().start([self = shared_from_this(), progress, encoding] { self->work(progress, encoding); });
}

void ZipExtraction::work(const std::shared_ptr<ExtractionProgress> &progress, TextEncoding encoding)
{
    lowerPriority();
    progress->setObserver([this] {
        post([onProgressChange = m_callbacks.onProgressChange] {
            if (onProgressChange)
                onProgressChange();
        });
    });
    m_ledger.beginAttempt();
    const QString error = ZipArchive::extractAll(m_archivePath, m_destination, {encoding, progress.get(), &m_ledger});
    progress->setObserver({});
    m_manager->removeRunningExtraction(progress.get());

    if (error.isEmpty()) {
        post([onCompletion = m_callbacks.onCompletion] {
            if (onCompletion)
                onCompletion();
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
        post([self = shared_from_this(), progress] {
            self->m_previousProgress = progress;
            self->startAttempt(TextEncoding::utf8);
        });
        return;
    }
    post([onError = m_callbacks.onError, error] {
        if (onError)
            onError(error);
    });
}
