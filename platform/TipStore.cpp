#include "platform/TipStore.h"

#include "platform/UserDefaults.h"

bool TipStore::s_configured = false;

bool TipStore::configure(DisplayFrequency)
{
    s_configured = true;
    return true;
}

bool TipStore::isConfigured()
{
    return s_configured;
}

bool TipStore::isInvalidated(const QString &tipId)
{
    return UserDefaults::standard().boolValue(QStringLiteral("Tips/") + tipId + QStringLiteral("/invalidated"));
}

void TipStore::invalidate(const QString &tipId)
{
    UserDefaults::standard().setValue(QStringLiteral("Tips/") + tipId + QStringLiteral("/invalidated"), true);
}
