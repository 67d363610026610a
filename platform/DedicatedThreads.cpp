#include "platform/DedicatedThreads.h"

#include <atomic>
#include <cerrno>
#include <system_error>

namespace DedicatedThreads {

namespace {
std::atomic<int> refusals{0};
}

bool start(std::thread *thread, std::function<void()> fn, int *error)
{
    const auto refuse = [error](int cause) {
        if (error)
            *error = cause;
        return false;
    };
    for (int left = refusals.load(); left > 0;) {
        if (refusals.compare_exchange_weak(left, left - 1))
            return refuse(EAGAIN);
    }
    try {
        *thread = std::thread(std::move(fn));
    } catch (const std::system_error &e) {
        return refuse(e.code().value() ? e.code().value() : EAGAIN);
    } catch (const std::bad_alloc &) {
        return refuse(ENOMEM);
    }
    return true;
}

void refuseNextStarts(int count)
{
    refusals.store(count);
}

} // namespace DedicatedThreads
