#pragma once

#include "platform/SystemFilePicker.h"

#include <QVariantMap>

class QDBusPendingCallWatcher;

// The desktop portal's file chooser (org.freedesktop.portal.FileChooser on the
// session bus): the picker that the desktop or phone shell draws and sizes for its
// own screen. A session without the portal, or whose portal cannot choose files,
// answers the call with an error: the pick is then unavailable and the caller shows
// its own picker.
class PortalFilePicker : public SystemFilePicker
{
public:
    std::unique_ptr<SystemFilePick> start(const FilePickerOptions &options) override;

    static void install();
};

// One OpenFile request; its answer comes by the Request object's Response signal.
class PortalFilePick : public SystemFilePick
{
    Q_OBJECT

public:
    explicit PortalFilePick(const FilePickerOptions &options);
    // Closes the portal's dialog when the pick is still open.
    ~PortalFilePick() override;

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    void called(QDBusPendingCallWatcher *watcher);
    void listen(const QString &handle);
    void stopListening();
    void finish();

    QString m_handle; // the Request object's path, once known or expected
    bool m_listening = false;
    bool m_done = false;
};
