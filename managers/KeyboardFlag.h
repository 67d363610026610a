#pragma once

#include "managers/NowPlayingBarManager.h"

#include <QPointer>
#include <functional>

// A screen's hold on the now-playing bar's keyboard flag: set while the keyboard is up
// over the screen, and cleared when the screen goes with the keyboard still up, but
// only when this screen was the one that set it.
class KeyboardFlag
{
public:
    NowPlayingBarManager *manager() const { return m_manager; }
    // Follows `manager`; `changed` runs (on `receiver`) whenever its flag changes.
    // False when it already followed that manager.
    bool setManager(NowPlayingBarManager *manager, QObject *receiver, std::function<void()> changed);
    bool isShowing() const;
    void set(bool showing);
    void release();

private:
    QPointer<NowPlayingBarManager> m_manager;
    bool m_set = false;
};
