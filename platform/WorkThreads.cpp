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

// A pool kept for the life of the process, its idle threads ending after two seconds.
QThreadPool *lastingPool(int threads)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    pool->setExpiryTimeout(2000);
    return pool;
}

} // namespace

QThreadPool *pool(Pool which)
{
    switch (which) {
    case Pool::nested: {
        static QThreadPool *const nested = lastingPool(8);
        return nested;
    }
    case Pool::readAhead: {
        static QThreadPool *const readAhead = lastingPool(4);
        return readAhead;
    }
    case Pool::work:
        break;
    }
    const std::lock_guard lock(poolMutex());
    if (!g_pool) {
        g_pool = new QThreadPool;
        qAddPostRoutine(finish);
    }
    return g_pool;
}

} // namespace WorkThreads
