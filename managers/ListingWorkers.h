#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The threads that make listings too big for the main thread, one each (started and
// destroyed on the main thread). Finished ones are joined at the next start; the
// rest are cancelled and joined when this goes, without the event loop.
class ListingWorkers
{
public:
    ListingWorkers() = default;
    ~ListingWorkers();
    ListingWorkers(const ListingWorkers &) = delete;
    ListingWorkers &operator=(const ListingWorkers &) = delete;

    // Runs `work` on a new thread; `cancelled` is set when this goes first. False when
    // the system gives no thread (`work` is then dropped without running).
    bool start(std::shared_ptr<std::atomic<bool>> cancelled, std::function<void()> work);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> m_workers;
};
