#pragma once

#include "platform/MainThread.h"
#include "platform/TextEncoding.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class ExtractionProgress;
class FilesystemManager;

struct ExtractionCallbacks {
    std::function<void()> onProgressChange;
    std::function<void(const QString &)> onError;
    std::function<void()> onCompletion;
};

// The threads that run extraction attempts, one each (main thread only). Finished
// ones are joined at the next start; the rest are cancelled and joined when this
// goes.
class ExtractionWorkers
{
public:
    ExtractionWorkers() = default;
    ~ExtractionWorkers();
    ExtractionWorkers(const ExtractionWorkers &) = delete;
    ExtractionWorkers &operator=(const ExtractionWorkers &) = delete;

    // Runs `work` on a new thread for the attempt with this progress. False, with
    // the errno value in *error, when the system gives no thread.
    bool start(const std::shared_ptr<ExtractionProgress> &progress, std::function<void()> work, int *error);

private:
    struct Worker {
        std::thread thread;
        std::weak_ptr<ExtractionProgress> progress;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> m_workers;
};

// One call of FilesystemManager::extractZIP: an attempt in the caller's encoding
// and, after a Shift JIS attempt that failed, one more with UTF-8. The callbacks
// reach the caller's context object only while it exists; the attempts go on
// without it.
class ZipExtraction : public std::enable_shared_from_this<ZipExtraction>
{
public:
    // On the main thread. The returned function cancels this call alone, whichever
    // attempt runs, also between the two; it does nothing once the call has ended.
    static std::function<void()> start(FilesystemManager *manager, const QString &archivePath,
                                       TextEncoding encoding, QObject *context, ExtractionCallbacks callbacks);
    // The folder the archive extracts into: its path without the extension, "Live.zip"
    // giving "Live". For a name that is all extension it is the folder holding the
    // archive, which start() refuses.
    static QString destinationOf(const QString &archivePath);

private:
    ZipExtraction(FilesystemManager *manager, QString archivePath, QString destination, QObject *context,
                  ExtractionCallbacks callbacks);
    void startAttempt(TextEncoding encoding);
    void work(const std::shared_ptr<ExtractionProgress> &progress, TextEncoding encoding);
    // Any thread: what follows an attempt that ended with `error` (empty: success).
    void finishAttempt(const std::shared_ptr<ExtractionProgress> &progress, TextEncoding encoding,
                       const QString &error);
    void deliverError(const QString &error) const;
    void cancel();

    FilesystemManager *m_manager;             // main thread only
    const MainThread::Guard m_managerGuard;   // the UTF-8 attempt needs the manager
    const MainThread::Guard m_contextGuard;   // every callback needs the caller
    const QString m_archivePath;
    const QString m_destination;
    const ExtractionCallbacks m_callbacks;    // run and destroyed on the main thread only
    std::shared_ptr<ExtractionProgress> m_previousProgress; // main thread only
    std::shared_ptr<ExtractionProgress> m_currentProgress;  // main thread only
    bool m_cancelled = false;                               // main thread only
};
