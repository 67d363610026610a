#include "managers/NowPlayingBarManager.h"

NowPlayingBarManager::NowPlayingBarManager(QObject *parent)
    : QObject(parent)
{
}

void NowPlayingBarManager::setKeyboardShowing(bool showing)
{
    if (m_isKeyboardShowing == showing)
        return;
    m_isKeyboardShowing = showing;
    Q_EMIT isKeyboardShowingChanged();
}
