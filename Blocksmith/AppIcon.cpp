#include "Blocksmith/AppIcon.h"

AppIcon::AppIcon(QString name, std::optional<QString> imageName)
    : m_name(std::move(name))
    , m_imageName(std::move(imageName))
{
}

QString AppIcon::previewImageName() const
{
    return m_imageName.value_or(QStringLiteral("AppIcon")) + QStringLiteral(".Preview");
}

size_t qHash(const AppIcon &icon, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, icon.name());
    if (const std::optional<QString> imageName = icon.imageName()) {
        seed = combine(seed, 1);
        seed = combine(seed, *imageName);
    } else {
        seed = combine(seed, 0);
    }
    return seed;
}
