#include "browser/Destinations.h"

QVariantMap Destinations::emptyPage()
{
    return {{QStringLiteral("source"), QStringLiteral("app/EmptyPage.qml")},
            {QStringLiteral("properties"), QVariantMap{}}};
}

QVariantMap Destinations::filesDestination(const ViewPath &value)
{
    // Each destination's screen takes its place here as it is built; moreAttributions
    // stays an empty page on this stack.
    Q_UNUSED(value);
    return emptyPage();
}

QVariantMap Destinations::moreDestination(const ViewPath &value)
{
    Q_UNUSED(value);
    return emptyPage();
}
