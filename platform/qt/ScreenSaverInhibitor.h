#pragma once

#include "platform/IdleInhibitor.h"

#include <QHash>
#include <QObject>

class QDBusPendingCallWatcher;

// The idle inhibition of the desktop session: org.freedesktop.ScreenSaver Inhibit and
// UnInhibit on the session bus. Calls never wait: a release that comes before the
// cookie is handed back is done when it arrives. A session without the service
// simply inhibits nothing.
class ScreenSaverInhibitor : public QObject, public IdleInhibitor
{
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(QObject *parent = nullptr);
    // Releases whatever is still held.
    ~ScreenSaverInhibitor() override;

    quint64 inhibit(const QString &reason) override;
    void release(quint64 handle) override;

    static void install();

private:
    struct Request {
        bool released = false;
        bool hasCookie = false;
        uint cookie = 0;
    };
    void answered(quint64 handle, QDBusPendingCallWatcher *watcher);
    void unInhibit(uint cookie);

    quint64 m_last = 0;
    QHash<quint64, Request> m_requests;
};
