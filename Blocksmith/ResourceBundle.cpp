#include "Blocksmith/ResourceBundle.h"

#include "platform/AssetCatalog.h"
#include "platform/Bundle.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

const ResourceBundle &ResourceBundle::main()
{
    static const ResourceBundle bundle = [] {
        ResourceBundle b;
        b.m_path = QStringLiteral(":");
        b.m_isMain = true;
        // The application's table lives for the process; this only refers to it.
        b.m_texts = std::shared_ptr<const Bundle>(&Bundle::main(), [](const Bundle *) {});
        return b;
    }();
    return bundle;
}

std::optional<ResourceBundle> ResourceBundle::open(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    ResourceBundle b;
    b.m_path = QDir::cleanPath(path);
    b.m_texts = std::make_shared<const Bundle>(QStringList{b.m_path + QStringLiteral("/l10n")});
    return b;
}

QString ResourceBundle::localizedString(const QString &key) const
{
    return m_texts ? m_texts->localizedString(key) : key;
}

QString ResourceBundle::imagePath(const QString &name) const
{
    // Names are plain asset names; anything that could leave the folder is no image.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    for (const char *ext : {".svg", ".png"}) {
        const QString candidate = m_path + QStringLiteral("/images/") + name + QLatin1String(ext);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

bool ResourceBundle::hasImage(const QString &name) const
{
    if (m_isMain)
        return AssetCatalog::hasImage(name);
    return !imagePath(name).isEmpty();
}

QString ResourceBundle::imageUrl(const QString &name) const
{
    if (m_isMain)
        return AssetCatalog::hasImage(name) ? AssetCatalog::url(name) : QString();
    const QString file = imagePath(name);
    if (file.isEmpty())
        return {};
    if (file.startsWith(QLatin1Char(':')))
        return QStringLiteral("qrc") + file;
    return QUrl::fromLocalFile(file).toString();
}
