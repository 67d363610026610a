#include "platform/MainThread.h"

#include <QCoreApplication>

namespace MainThread {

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
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace MainThread
