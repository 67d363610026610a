#pragma once

#include "platform/ImageAnalysis.h"
#include "platform/MainThread.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Live Text analysis, one job at a time: the recogniser is not safe for concurrent
// use, and one analysis already takes the cores it can use. Jobs run in the order
// they were asked for on one worker thread, which makes the analyzer on first use and
// keeps it while pictures keep coming; once it has gone unused for `keepUnused`, the
// worker lets it go (its models hold tens of megabytes) and the next job makes it
// again. The wait is the worker's own, so nothing of it needs the event loop or
// holds the program up as it ends.
//
// A result reaches its viewer on the main thread, and only while that viewer exists
// and still holds its ticket. A job whose ticket is gone before it starts is skipped;
// one that is running is asked to stop.
class LiveTextQueue
{
public:
    using AnalyzerFactory = std::function<std::unique_ptr<ImageAnalyzer>()>;
    using Done = std::function<void(ImageAnalysisOutcome)>;

    static constexpr std::chrono::milliseconds kKeepUnused{60'000};

    explicit LiveTextQueue(AnalyzerFactory factory, std::chrono::milliseconds keepUnused = kKeepUnused);
    // Stops the worker: queued jobs are dropped, a running one is asked to stop.
    ~LiveTextQueue();
    LiveTextQueue(const LiveTextQueue &) = delete;
    LiveTextQueue &operator=(const LiveTextQueue &) = delete;

    // The process's queue, with the analyzer installed at start-up; shut down when the
    // application object goes.
    static LiveTextQueue &shared();
    static void installAnalyzerFactory(AnalyzerFactory factory);

    // Held by the viewer that asked: letting go of it gives up the result.
    class Ticket
    {
    public:
        Ticket() = default;
        explicit Ticket(std::shared_ptr<std::atomic<bool>> cancelled) : m_cancelled(std::move(cancelled)) {}
        Ticket(Ticket &&) noexcept = default;
        Ticket &operator=(Ticket &&other) noexcept;
        ~Ticket() { cancel(); }
        void cancel();
        bool isValid() const { return m_cancelled != nullptr; }

    private:
        std::shared_ptr<std::atomic<bool>> m_cancelled;
    };

    // `done` runs on the main thread while `receiver` is alive and the ticket held.
    [[nodiscard]] Ticket enqueue(const QString &path, const MainThread::Guard &receiver, Done done);

    // How many jobs were skipped or stopped because their ticket went (for tests).
    int abandonedJobs() const { return m_abandoned.load(); }

private:
    struct Job {
        QString path;
        MainThread::Guard receiver;
        Done done;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    void run();

    AnalyzerFactory m_factory;
    const std::chrono::milliseconds m_keepUnused;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::atomic<bool> m_stopped{false};
    std::atomic<int> m_abandoned{0};
    std::thread m_worker;
};
