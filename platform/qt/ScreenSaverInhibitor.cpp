#include "platform/qt/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent)
    : QObject(parent)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    if (!QCoreApplication::instance())
        return; // the session ends the inhibitions of a program that is gone
    for (const Request &request : std::as_const(m_requests))
        if (request.hasCookie && !request.released)
            unInhibit(request.cookie);
}

quint64 ScreenSaverInhibitor::inhibit(const QString &reason)
{
    const quint64 handle = ++m_last;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return handle;
    m_requests.insert(handle, {});
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reason;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle](QDBusPendingCallWatcher *w) { answered(handle, w); });
    return handle;
}

void ScreenSaverInhibitor::answered(quint64 handle, QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    auto it = m_requests.find(handle);
    if (it == m_requests.end())
        return;
    if (reply.isError()) {
        m_requests.erase(it);
        return;
    }
    if (it->released) {
        unInhibit(reply.value());
        m_requests.erase(it);
        return;
    }
    it->hasCookie = true;
    it->cookie = reply.value();
}

void ScreenSaverInhibitor::release(quint64 handle)
{
    auto it = m_requests.find(handle);
    if (it == m_requests.end() || it->released)
        return;
    if (it->hasCookie) {
        unInhibit(it->cookie);
        m_requests.erase(it);
        return;
    }
    // The cookie is still on its way, or the call failed and its answer will say so.
    it->released = true;
}

void ScreenSaverInhibitor::unInhibit(uint cookie)
{
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().send(call);
}

void ScreenSaverInhibitor::install()
{
    // Lives as long as the last inhibition that uses it, on the main thread.
    IdleInhibitor::install(std::shared_ptr<IdleInhibitor>(new ScreenSaverInhibitor, [](IdleInhibitor *inhibitor) {
        delete static_cast<ScreenSaverInhibitor *>(inhibitor);
    }));
}
