#include "platform/TipState.h"

#include "platform/Bundle.h"
#include "platform/TipStore.h"

TipState::TipState(const char *id, const char *titleKey, const char *messageKey, const char *image, QObject *parent)
    : QObject(parent), m_id(id), m_titleKey(titleKey), m_messageKey(messageKey), m_image(image)
{
}

QString TipState::title() const
{
    return Bundle::main().localizedString(QLatin1String(m_titleKey));
}

QString TipState::message() const
{
    return Bundle::main().localizedString(QLatin1String(m_messageKey));
}

bool TipState::shouldDisplay() const
{
    return TipStore::isConfigured() && !TipStore::isInvalidated(id());
}

void TipState::invalidate()
{
    if (TipStore::isInvalidated(id()))
        return;
    TipStore::invalidate(id());
    Q_EMIT shouldDisplayChanged();
}
