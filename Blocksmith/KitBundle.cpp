#include "Blocksmith/KitBundle.h"

#include <QCoreApplication>
#include <QtGlobal>

QString BundleFinder::resourceFolder()
{
    return QStringLiteral(":/Blocksmith");
}

namespace KitBundle {

QList<std::optional<QString>> candidateFolders()
{
    std::optional<QString> programFolder;
    if (QCoreApplication::instance())
        programFolder = QCoreApplication::applicationDirPath();
    return {QStringLiteral(":"), BundleFinder::resourceFolder(), programFolder};
}

std::optional<ResourceBundle> findResourceBundle(const QList<std::optional<QString>> &candidates)
{
    for (const std::optional<QString> &folder : candidates) {
        if (!folder || folder->isEmpty())
            continue;
        if (auto bundle = ResourceBundle::open(*folder + QLatin1Char('/') + QLatin1String(bundleName)))
            return bundle;
    }
    return std::nullopt;
}

ResourceBundle findResourceBundleOrStop(const QList<std::optional<QString>> &candidates)
{
    std::optional<ResourceBundle> bundle = findResourceBundle(candidates);
    if (!bundle)
        qFatal("%s", missingBundleMessage);
    return *bundle;
}

const ResourceBundle &module()
{
    // A function-local static: one lookup, and concurrent first uses wait for it.
    static const ResourceBundle bundle = findResourceBundleOrStop(candidateFolders());
    return bundle;
}

} // namespace KitBundle
