#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>
#include <deque>
#include <mutex>

namespace MainThread {

namespace {

// The functions posted and not yet run, in order. Qt's queue carries only a call
// without captures for each: when the application object goes it destroys the
// events it still holds under its own lock, and a captured owner whose destructor
// posts an event (deleteLater) would wait on that lock for ever. Ours are dropped
// before that, while posting is still safe.
struct Pending {
    std::mutex mutex;
    std::deque<std::function<void()>> functions;
    bool accepting = false; // from the application object's start to its end
};

Pending &pending()
{
    // Never destroyed: a worker may still post while the program ends.
    static Pending *const instance = new Pending;
    return *instance;
}

thread_local bool t_dropping = false;

void runNext()
{
    std::function<void()> fn;
    {
        const std::lock_guard lock(pending().mutex);
        if (pending().functions.empty())
            return;
        fn = std::move(pending().functions.front());
        pending().functions.pop_front();
    }
    fn();
}

// At the start of the application object's destructor, before Qt drops its events.
void dropPending()
{
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(pending().mutex);
        pending().accepting = false;
        dropped.swap(pending().functions);
    }
    t_dropping = true;
    dropped.clear();
    t_dropping = false;
}

void accept()
{
    {
        const std::lock_guard lock(pending().mutex);
        pending().accepting = true;
    }
    qAddPostRoutine(dropPending);
}

} // namespace

Guard::Guard(QObject *receiver) : m_receiver(std::make_shared<const QPointer<QObject>>(receiver)) {}

void Guard::post(std::function<void()> fn) const
{
    MainThread::post([receiver = m_receiver, fn = std::move(fn)] {
        if (receiver && !receiver->isNull())
            fn();
    });
}

void post(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    {
        const std::lock_guard lock(pending().mutex);
        if (!pending().accepting)
            return; // the application is going: fn goes here, after the lock
        pending().functions.push_back(std::move(fn));
    }
    QMetaObject::invokeMethod(app, &runNext, Qt::QueuedConnection);
}

void deleteLater(QObject *object)
{
    if (t_dropping && object->thread() == QThread::currentThread())
        delete object; // no event loop turns again
    else
        object->deleteLater();
}

// Each application object, also a second one in the same process, starts accepting.
Q_COREAPP_STARTUP_FUNCTION(accept)

} // namespace MainThread
