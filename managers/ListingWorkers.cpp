#include "managers/ListingWorkers.h"

#include "platform/DedicatedThreads.h"

ListingWorkers::~ListingWorkers()
{
    for (Worker &worker : m_workers)
        worker.cancelled->store(true, std::memory_order_relaxed);
    for (Worker &worker : m_workers)
        worker.thread.join();
}

bool ListingWorkers::start(std::shared_ptr<std::atomic<bool>> cancelled, std::function<void()> work)
{
    std::erase_if(m_workers, [](Worker &worker) {
        if (!worker.done->load(std::memory_order_acquire))
            return false;
        worker.thread.join(); // it has only to return
        return true;
    });
    Worker worker{{}, std::move(cancelled), std::make_shared<std::atomic<bool>>(false)};
    const bool started = DedicatedThreads::start(&worker.thread, [work = std::move(work), done = worker.done] {
        work();
        done->store(true, std::memory_order_release);
    });
    if (started)
        m_workers.push_back(std::move(worker));
    return started;
}
