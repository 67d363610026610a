#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <functional>

// What the screen benchmarks share: a watch on the window's frames and ways to wait
// for a state of the scene.
namespace {

// Keeps the window drawing and notes the longest gap between two frames.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QQuickWindow *window) : m_window(window)
    {
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0 && m_measuring)
                m_longest = qMax(m_longest, now - m_last);
            m_last = now;
            if (m_next) {
                auto next = std::move(m_next);
                m_next = nullptr;
                next();
            }
            m_window->update();
        }, Qt::QueuedConnection);
        m_clock.start();
        window->update();
    }
    void startMeasuring()
    {
        m_measuring = true;
        m_longest = 0;
    }
    double longestMs() const { return m_longest / 1e6; }
    // Runs `fn` after the next frame is on screen.
    void afterNextFrame(std::function<void()> fn)
    {
        m_next = std::move(fn);
        m_window->update();
    }

private:
    QQuickWindow *m_window;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    bool m_measuring = false;
    std::function<void()> m_next;
};

QQuickItem *findItem(QQuickItem *root, const char *name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == QLatin1String(name))
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// Polls until `ready` holds, then reports after the next frame.
void whenReady(FrameWatch *watch, std::function<bool()> ready, std::function<void()> done)
{
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, watch, ready = std::move(ready), done = std::move(done)] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        watch->afterNextFrame(done);
    });
    timer->start();
}

} // namespace
