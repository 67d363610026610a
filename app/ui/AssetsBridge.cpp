#include "app/ui/AssetsBridge.h"

#include "platform/AssetCatalog.h"

QString AssetsBridge::url(const QString &name) const
{
    return AssetCatalog::url(name);
}

bool AssetsBridge::hasImage(const QString &name) const
{
    return AssetCatalog::hasImage(name);
}

QColor AssetsBridge::color(const QString &name) const
{
    return QColor(AssetCatalog::color(name));
}
