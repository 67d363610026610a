#include "platform/WorkThreads.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <mutex>

namespace WorkThreads {

namespace {

std::mutex &poolMutex()
{
    static std::mutex *const mutex = new std::mutex; // a worker may still ask as the program ends
    return *mutex;
}

QThreadPool *g_pool = nullptr;

// At the start of the application object's destructor. What is queued still runs:
// each job's results go through MainThread, which drops what arrives too late.
void finish()
{
    QThreadPool *pool = nullptr;
    {
        const std::lock_guard lock(poolMutex());
        pool = g_pool;
    }
    if (!pool)
        return;
    pool->waitForDone();
    {
        const std::lock_guard lock(poolMutex());
        g_pool = nullptr;
    }
    delete pool;
}

} // namespace

QThreadPool *pool()
{
    const std::lock_guard lock(poolMutex());
    if (!g_pool) {
        g_pool = new QThreadPool;
        qAddPostRoutine(finish);
    }
    return g_pool;
}

} // namespace WorkThreads
