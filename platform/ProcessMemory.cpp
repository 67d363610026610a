#include "platform/ProcessMemory.h"

#include "platform/DelayedCall.h"
#include "platform/WorkThreads.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

namespace {

// Blocks from this size on are mapped on their own: a decoded thumbnail stays below
// it, a picture at the screen's size or a page of a document is above.
constexpr int kOwnMappingBytes = 1024 * 1024;
// Enough for the interface thread, the render and loader threads and a couple of
// workers to allocate side by side.
constexpr int kHeaps = 4;

std::atomic<bool> g_trimPending{false};

} // namespace

void configureAllocator()
{
#if defined(__GLIBC__)
    // The user's own tuning stands.
    if (!qEnvironmentVariableIsEmpty("GLIBC_TUNABLES"))
        return;
    if (qEnvironmentVariableIsEmpty("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, kHeaps);
#endif
}

void trim()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void trimSoon()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || g_trimPending.exchange(true))
        return;
    DelayedCall::after(kTrimDelayMs, application, [] {
        g_trimPending = false;
        WorkThreads::pool()->start([] { trim(); });
    });
}

} // namespace ProcessMemory
