#include "platform/AppInfo.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex g_mutex;
QString g_displayName;
} // namespace

namespace AppInfo {

QString displayName()
{
    QMutexLocker lock(&g_mutex);
    return g_displayName;
}

void setDisplayName(const QString &name)
{
    QMutexLocker lock(&g_mutex);
    g_displayName = name;
}

std::optional<QString> documentsDirectory(QString *error)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("The application data folder couldn’t be found.");
        return std::nullopt;
    }
    const QString path = QDir::cleanPath(base + QStringLiteral("/Documents"));
    if (!QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("The folder “Documents” couldn’t be created in “%1”.").arg(base);
        return std::nullopt;
    }
    return path;
}

} // namespace AppInfo
