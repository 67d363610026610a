#include "viewers/LiveTextQueue.h"

#include "platform/ProcessMemory.h"

#include <QCoreApplication>

namespace {

std::mutex g_sharedMutex;
LiveTextQueue::AnalyzerFactory g_factory;
LiveTextQueue *g_shared = nullptr;

void shutDownShared()
{
    std::lock_guard lock(g_sharedMutex);
    delete g_shared;
    g_shared = nullptr;
}

QString unavailable()
{
    return QStringLiteral("Live Text isn’t available: the text recognition couldn’t be started.");
}

} // namespace

LiveTextQueue::Ticket &LiveTextQueue::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_cancelled = std::move(other.m_cancelled);
    }
    return *this;
}

void LiveTextQueue::Ticket::cancel()
{
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
}

LiveTextQueue::LiveTextQueue(AnalyzerFactory factory, std::chrono::milliseconds keepUnused)
    : m_factory(std::move(factory)), m_keepUnused(keepUnused)
{
}

LiveTextQueue::~LiveTextQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_stopped.store(true);
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

LiveTextQueue &LiveTextQueue::shared()
{
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) {
        g_shared = new LiveTextQueue([] { return g_factory ? g_factory() : nullptr; });
        // Before the application object goes: nothing can be delivered after that.
        qAddPostRoutine(shutDownShared);
    }
    return *g_shared;
}

void LiveTextQueue::installAnalyzerFactory(AnalyzerFactory factory)
{
    std::lock_guard lock(g_sharedMutex);
    g_factory = std::move(factory);
}

LiveTextQueue::Ticket LiveTextQueue::enqueue(const QString &path, const MainThread::Guard &receiver, Done done)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return Ticket(cancelled);
        m_jobs.push_back({path, receiver, std::move(done), cancelled});
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
    }
    m_wake.notify_one();
    return Ticket(cancelled);
}

void LiveTextQueue::run()
{
    std::unique_ptr<ImageAnalyzer> analyzer;
    bool made = false;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            const auto woken = [this] { return m_stopping || !m_jobs.empty(); };
            if (!analyzer) {
                m_wake.wait(lock, woken);
            } else if (!m_wake.wait_for(lock, m_keepUnused, woken)) {
                lock.unlock();
                analyzer.reset();
                made = false;
                // What the models held goes back to the system, not to this thread's heap.
                ProcessMemory::trim();
                continue;
            }
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        if (job.cancelled->load()) {
            ++m_abandoned;
            continue;
        }
        if (!made) {
            analyzer = m_factory ? m_factory() : nullptr;
            made = true;
        }
        ImageAnalysisOutcome outcome;
        if (analyzer) {
            const auto cancelled = job.cancelled;
            outcome = analyzer->analyze(job.path, [this, cancelled] { return cancelled->load() || m_stopped.load(); });
        } else {
            outcome.failure = unavailable();
        }
        if (job.cancelled->load()) {
            ++m_abandoned;
            continue;
        }
        job.receiver.post([done = std::move(job.done), cancelled = job.cancelled, outcome = std::move(outcome)]() mutable {
            if (!cancelled->load())
                done(std::move(outcome));
        });
    }
}
