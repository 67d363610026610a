#include "platform/AssetCatalog.h"

#include <QFile>

namespace {

QString existing(const QString &folder, const QString &name)
{
    for (const char *ext : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/") + folder + QLatin1Char('/') + name + QLatin1String(ext);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

} // namespace

namespace AssetCatalog {

bool hasImage(const QString &name)
{
    return !name.isEmpty() && !existing(QStringLiteral("images"), name).isEmpty();
}

QString resolve(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString image = existing(QStringLiteral("images"), name);
    return image.isEmpty() ? existing(QStringLiteral("symbols"), name) : image;
}

QString url(const QString &name)
{
    const QString path = resolve(name);
    return path.isEmpty() ? QString() : QStringLiteral("qrc") + path;
}

QString color(const QString &name)
{
    if (name == QLatin1String("AccentColor"))
        return QStringLiteral("#e0475b");
    return {};
}

} // namespace AssetCatalog
