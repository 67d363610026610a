#include "managers/KeyboardFlag.h"

#include "managers/NowPlayingBarManager.h"

bool KeyboardFlag::setManager(NowPlayingBarManager *manager, QObject *receiver, std::function<void()> changed)
{
    if (m_manager == manager)
        return false;
    if (m_manager)
        QObject::disconnect(m_manager, nullptr, receiver, nullptr);
    m_manager = manager;
    if (manager)
        QObject::connect(manager, &NowPlayingBarManager::isKeyboardShowingChanged, receiver, std::move(changed));
    return true;
}

bool KeyboardFlag::isShowing() const
{
    return m_manager && m_manager->isKeyboardShowing();
}

void KeyboardFlag::set(bool showing)
{
    m_set = showing;
    if (m_manager)
        m_manager->setKeyboardShowing(showing);
}

void KeyboardFlag::release()
{
    if (m_set)
        set(false);
}
