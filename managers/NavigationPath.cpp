#include "managers/NavigationPath.h"

NavigationPath::NavigationPath(QObject *parent)
    : QObject(parent)
{
}

QVariantList NavigationPath::variantValues() const
{
    QVariantList list;
    list.reserve(m_values.size());
    for (const ViewPath &v : m_values)
        list.append(QVariant::fromValue(v));
    return list;
}

void NavigationPath::append(const ViewPath &value)
{
    Q_EMIT aboutToChange();
    m_values.append(value);
    Q_EMIT changed();
}

void NavigationPath::truncate(int length)
{
    if (length < 0 || length >= m_values.size())
        return;
    Q_EMIT aboutToChange();
    m_values.resize(length);
    Q_EMIT changed();
}

void NavigationPath::removeLast()
{
    truncate(count() - 1);
}

int NavigationPath::commonPrefixLength(const QVariantList &shown) const
{
    const qsizetype n = qMin(shown.size(), m_values.size());
    int i = 0;
    while (i < n && shown.at(i).value<ViewPath>() == m_values.at(i))
        ++i;
    return i;
}
