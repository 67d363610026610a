#include "Blocksmith/BundleObject.h"

BundleObject::BundleObject(std::function<const ResourceBundle &()> bundle, QObject *parent)
    : QObject(parent)
    , m_resolve(std::move(bundle))
{
}

const ResourceBundle &BundleObject::bundle() const
{
    if (!m_bundle)
        m_bundle = &m_resolve();
    return *m_bundle;
}

QString BundleObject::localizedString(const QString &key) const
{
    return bundle().localizedString(key);
}

bool BundleObject::hasImage(const QString &name) const
{
    return bundle().hasImage(name);
}

QString BundleObject::imageSource(const QString &name) const
{
    return bundle().imageUrl(name);
}
