#include "nowplaying/NPQueueTip.h"

#include "platform/Bundle.h"
#include "platform/TipStore.h"

QString NPQueueTip::title() const
{
    return Bundle::main().localizedString(QStringLiteral("NowPlaying.Tip.Queue.Title"));
}

QString NPQueueTip::message() const
{
    return Bundle::main().localizedString(QStringLiteral("NowPlaying.Tip.Queue.Text"));
}

bool NPQueueTip::shouldDisplay() const
{
    return TipStore::isConfigured() && !TipStore::isInvalidated(QLatin1String(kId));
}

void NPQueueTip::invalidate()
{
    if (TipStore::isInvalidated(QLatin1String(kId)))
        return;
    TipStore::invalidate(QLatin1String(kId));
    Q_EMIT shouldDisplayChanged();
}
