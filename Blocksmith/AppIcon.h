#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// An application icon as ListAppIconRow previews it: the localisation key of its
// display name and the base name of its preview image (none for the primary icon).
class AppIcon
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString name READ name)
    // Undefined in QML when there is none.
    Q_PROPERTY(QVariant imageName READ imageNameVariant)
    Q_PROPERTY(QString previewImageName READ previewImageName)

public:
    AppIcon() = default;
    AppIcon(QString name, std::optional<QString> imageName);

    QString name() const { return m_name; }
    std::optional<QString> imageName() const { return m_imageName; }
    QVariant imageNameVariant() const { return m_imageName ? QVariant(*m_imageName) : QVariant(); }
    // The preview image's name in the main bundle: the image name followed by
    // ".Preview", or "AppIcon.Preview" for an icon without an image name.
    QString previewImageName() const;

    // Equal names and image names that are both absent or both present and equal.
    bool operator==(const AppIcon &other) const = default;

private:
    QString m_name;
    std::optional<QString> m_imageName;
};
Q_DECLARE_METATYPE(AppIcon)

// The name first, then 0 for no image name or 1 followed by the image name.
size_t qHash(const AppIcon &icon, size_t seed = 0);
