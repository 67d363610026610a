#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// Results of work done on other threads reach the main thread through here, for an
// object that may be gone by then. The guard is made on the main thread for the
// receiving object and copied into the work; post() may be called from any thread
// and runs the function on the main thread only while the object still exists.
//
// The function is posted to the application object, never to the receiver itself:
// posting to an object that another thread is destroying is already a use of freed
// memory, and checking it on the worker first does not help.
namespace MainThread {

class Guard
{
public:
    Guard() = default;
    explicit Guard(QObject *receiver);

    // Runs `fn` on the main thread, later, if the receiver is still alive then. The
    // function is destroyed on the main thread whether it runs or not, unless it is
    // posted after the application object has begun to go (then on the caller's).
    void post(std::function<void()> fn) const;
    // Main thread only.
    bool isAlive() const { return m_receiver && !m_receiver->isNull(); }

private:
    std::shared_ptr<const QPointer<QObject>> m_receiver;
};

// Runs `fn` on the main thread, later (no receiver to outlive). What has not run when
// the application object goes is destroyed at the start of its destructor, on the
// main thread, where a destructor may still post.
void post(std::function<void()> fn);

// For the deleters of objects that posted functions may own: deleteLater(), or at
// once while those functions are dropped at the end (no event loop turns again).
void deleteLater(QObject *object);

} // namespace MainThread
