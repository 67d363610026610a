#include "platform/CloudContainer.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace CloudContainer {

std::optional<QString> containerPath()
{
    QString configured = UserDefaults::standard().value(QStringLiteral("CloudContainerPath")).toString();
    if (configured.isEmpty())
        configured = qEnvironmentVariable("SONVALE_CLOUD_CONTAINER");
    if (configured.isEmpty())
        return std::nullopt;
    const QFileInfo info(configured);
    if (!info.isDir())
        return std::nullopt;
    return QDir::cleanPath(info.absoluteFilePath());
}

bool hasIdentityToken()
{
    return containerPath().has_value();
}

std::optional<QString> documentsPath()
{
    const auto container = containerPath();
    if (!container)
        return std::nullopt;
    return *container + QStringLiteral("/Documents");
}

} // namespace CloudContainer
