#include "zip/ExtractionProgress.h"

#include <QMetaObject>
#include <algorithm>
#include <memory>
#include <mutex>

namespace {

std::mutex g_pacerMutex;
std::shared_ptr<const ExtractionProgress::Pacer> g_pacer; // empty in the program

} // namespace

ExtractionProgress::ExtractionProgress(QObject *parent)
    : QObject(parent)
{
}

double ExtractionProgress::fractionCompleted() const
{
    const qint64 total = m_total.load(std::memory_order_relaxed);
    if (total <= 0)
        return 0.0;
    const qint64 done = m_completed.load(std::memory_order_relaxed);
    return std::clamp(double(done) / double(total), 0.0, 1.0);
}

int ExtractionProgress::percentage() const
{
    return int(fractionCompleted() * 100.0);
}

void ExtractionProgress::cancel()
{
    if (m_cancelled.exchange(true, std::memory_order_acq_rel))
        return;
    QMetaObject::invokeMethod(this, [this] { Q_EMIT cancelledChanged(); }, Qt::QueuedConnection);
}

void ExtractionProgress::setTotalUnitCount(qint64 total)
{
    m_total.store(total, std::memory_order_relaxed);
}

void ExtractionProgress::advance(qint64 units)
{
    if (units <= 0)
        return;
    m_completed.fetch_add(units, std::memory_order_relaxed);
    {
        QMutexLocker lock(&m_observerMutex);
        if (m_observer)
            m_observer();
    }
    // QML hears about it on the main thread, at most one pending notice at a time.
    if (!m_notifyPending.exchange(true, std::memory_order_acq_rel)) {
        QMetaObject::invokeMethod(this, [this] {
            m_notifyPending.store(false, std::memory_order_release);
            Q_EMIT fractionCompletedChanged();
        }, Qt::QueuedConnection);
    }
    checkpoint();
}

ExtractionProgress::Pacer ExtractionProgress::installPacer(Pacer pacer)
{
    auto next = pacer ? std::make_shared<const Pacer>(std::move(pacer)) : nullptr;
    const std::lock_guard lock(g_pacerMutex);
    const auto previous = std::exchange(g_pacer, std::move(next));
    return previous ? *previous : Pacer();
}

void ExtractionProgress::checkpoint() const
{
    std::shared_ptr<const Pacer> pacer;
    {
        const std::lock_guard lock(g_pacerMutex);
        pacer = g_pacer;
    }
    if (pacer)
        (*pacer)(*this);
}

void ExtractionProgress::setObserver(Observer observer)
{
    QMutexLocker lock(&m_observerMutex);
    m_observer = std::move(observer);
}
