#include "browser/MoreScreen.h"

#include "platform/UserDefaults.h"

namespace {
QString storeFilesKey()
{
    return QString::fromLatin1(MoreScreen::kStoreFilesInCloudKey);
}
} // namespace

MoreScreen::MoreScreen(QObject *parent)
    : QObject(parent)
{
    UserDefaults &defaults = UserDefaults::standard();
    // The key may be set from outside the program, which is the only way it turns on.
    defaults.observeExternalChanges();
    m_storeFilesInCloud = defaults.boolValue(storeFilesKey());
    connect(&defaults, &UserDefaults::valueChanged, this, &MoreScreen::storedValueChanged);
}

void MoreScreen::storedValueChanged(const QString &key)
{
    if (key != storeFilesKey())
        return;
    const bool old = m_storeFilesInCloud;
    const bool now = UserDefaults::standard().boolValue(key);
    if (old == now)
        return;
    m_storeFilesInCloud = now;
    Q_EMIT storeFilesInCloudChanged();
    // Only a change from off to on opens the prompt; any other change does nothing.
    if (!old && now)
        setPendingPrompt(true);
}

void MoreScreen::setPendingPrompt(bool pending)
{
    if (pending == m_isPendingMoveToiCloudPrompt)
        return;
    m_isPendingMoveToiCloudPrompt = pending;
    Q_EMIT isPendingMoveToiCloudPromptChanged();
}

void MoreScreen::close()
{
    Q_EMIT closeRequested();
}

void MoreScreen::closeAndTurnOffFileSync()
{
    UserDefaults::standard().setValue(storeFilesKey(), false);
    setPendingPrompt(false);
}

void MoreScreen::moveFilesManually()
{
    setPendingPrompt(false);
}
