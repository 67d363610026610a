#pragma once

#include <QObject>
#include <QMutex>
#include <atomic>
#include <functional>

// The progress of one extraction attempt: a completed fraction, a cancelled flag and
// a cancel operation, all safe to use from any thread. The reader advances it from
// its worker threads; the observer hears every change on the advancing thread, and
// the notify signals reach QML on the object's own (main) thread.
class ExtractionProgress : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double fractionCompleted READ fractionCompleted NOTIFY fractionCompletedChanged)
    Q_PROPERTY(int percentage READ percentage NOTIFY fractionCompletedChanged)
    Q_PROPERTY(bool cancelled READ isCancelled NOTIFY cancelledChanged)

public:
    explicit ExtractionProgress(QObject *parent = nullptr);

    // 0.0 until work is counted, 1.0 when every unit is done.
    double fractionCompleted() const;
    // The whole part of the fraction times 100 (0.999 gives 99).
    int percentage() const;
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    Q_INVOKABLE void cancel();

    // The reader's side.
    void setTotalUnitCount(qint64 total);
    qint64 totalUnitCount() const { return m_total.load(std::memory_order_relaxed); }
    qint64 completedUnitCount() const { return m_completed.load(std::memory_order_relaxed); }
    void advance(qint64 units);

    // Called on the advancing thread after each change of the fraction, until it
    // is replaced or cleared; setObserver returns only when no call is running.
    using Observer = std::function<void()>;
    void setObserver(Observer observer);

    // A test's hold on the reader: when installed, called on the working thread as
    // an attempt starts and after each advance, so the test sets the work's pace.
    // Returns the one it replaces.
    using Pacer = std::function<void(const ExtractionProgress &)>;
    static Pacer installPacer(Pacer pacer);
    // The reader's side: where the work may be held.
    void checkpoint() const;

Q_SIGNALS:
    void fractionCompletedChanged();
    void cancelledChanged();

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_completed{0};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_notifyPending{false};
    QMutex m_observerMutex;
    Observer m_observer;
};
