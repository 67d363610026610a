#pragma once

#include "Blocksmith/ResourceBundle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

// A resource bundle as the kit's views see it: the `bundle` of ListRow and
// ListSectionHeader, Kit.mainBundle and Kit.moduleBundle.
class BundleObject : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    // The bundle is asked for on first use, so the kit bundle is only looked up when a
    // view needs it.
    BundleObject(std::function<const ResourceBundle &()> bundle, QObject *parent = nullptr);

    Q_INVOKABLE QString localizedString(const QString &key) const;
    Q_INVOKABLE bool hasImage(const QString &name) const;
    // URL of the named image for an Image's source; "" when the bundle has none.
    Q_INVOKABLE QString imageSource(const QString &name) const;

    const ResourceBundle &bundle() const;

private:
    std::function<const ResourceBundle &()> m_resolve;
    mutable const ResourceBundle *m_bundle = nullptr;
};
