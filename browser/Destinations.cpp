#include "browser/Destinations.h"

QVariantMap Destinations::emptyPage()
{
    return {{QStringLiteral("source"), QStringLiteral("app/EmptyPage.qml")},
            {QStringLiteral("properties"), QVariantMap{}}};
}

QVariantMap Destinations::filesDestination(const ViewPath &value)
{
    switch (value.kind()) {
    case ViewPath::Kind::fileBrowser:
    case ViewPath::Kind::imageViewer:
    case ViewPath::Kind::textViewer:
    case ViewPath::Kind::pdfViewer:
    case ViewPath::Kind::tagEditorSingle:
    case ViewPath::Kind::tagEditorMultiple:
    case ViewPath::Kind::playlist:
        // The screens of these destinations are added as they are built.
        return emptyPage();
    case ViewPath::Kind::moreAttributions:
        return emptyPage();
    }
    return emptyPage();
}

QVariantMap Destinations::moreDestination(const ViewPath &value)
{
    Q_UNUSED(value);
    return emptyPage();
}
