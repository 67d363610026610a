#include "managers/AlbumArt.h"

#include "platform/AssetCatalog.h"

#include <QFile>

AlbumArt AlbumArt::generic()
{
    static const QByteArray bytes = [] {
        QFile file(AssetCatalog::resolve(QStringLiteral("Album.Generic")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return {bytes, QStringLiteral("Album.Generic")};
}
