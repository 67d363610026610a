#pragma once

#include "platform/ExtractionLedger.h"
#include "platform/TextEncoding.h"

#include <QString>
#include <functional>
#include <memory>

class ExtractionProgress;
class FilesystemManager;

struct ExtractionCallbacks {
    std::function<void()> onProgressChange;
    std::function<void(const QString &)> onError;
    std::function<void()> onCompletion;
};

// One call of FilesystemManager::extractZIP: an attempt in the caller's encoding
// and, after a Shift JIS attempt that failed, one more with UTF-8. The attempts
// share the callbacks and the record of what they wrote.
class ZipExtraction : public std::enable_shared_from_this<ZipExtraction>
{
public:
    // On the main thread.
    static void start(FilesystemManager *manager, const QString &archivePath, TextEncoding encoding,
                      ExtractionCallbacks callbacks);

private:
    ZipExtraction(FilesystemManager *manager, QString archivePath, QString destination, ExtractionCallbacks callbacks);
    void startAttempt(TextEncoding encoding);
    void work(const std::shared_ptr<ExtractionProgress> &progress, TextEncoding encoding);
    template <typename F>
    void post(F &&f);

    FilesystemManager *m_manager;
    const QString m_archivePath;
    const QString m_destination;
    const ExtractionCallbacks m_callbacks;
    ExtractionLedger m_ledger;
    std::shared_ptr<ExtractionProgress> m_previousProgress; // main thread only
};
