#include "browser/Destinations.h"

#include <QFile>
#include <utility>

namespace {

using Kind = ViewPath::Kind;

// Which QML file (relative to the module's root) each destination is; a screen takes
// its place here as it is built. Every screen takes the value as its `viewPath`.
constexpr std::pair<Kind, const char *> kFilesScreens[] = {
    {Kind::fileBrowser, "browser/FolderView.qml"},
    {Kind::imageViewer, "viewers/ImageViewerView.qml"},
    {Kind::textViewer, "viewers/TextViewerView.qml"},
    {Kind::pdfViewer, "viewers/PDFViewerView.qml"},
    {Kind::tagEditorSingle, "tageditor/TagEditorView.qml"},
    {Kind::tagEditorMultiple, "tageditor/TagEditorView.qml"},
    {Kind::playlist, "browser/PlaylistView.qml"},
    {Kind::moreAttributions, nullptr}, // shown by the More sheet, never on this stack
};

constexpr std::pair<Kind, const char *> kMoreScreens[] = {
    {Kind::moreAttributions, "browser/AttributionsView.qml"},
};

template <size_t N>
QVariantMap destination(const std::pair<Kind, const char *> (&table)[N], const ViewPath &value)
{
    for (const auto &[kind, source] : table) {
        if (kind == value.kind() && source)
            return {{QStringLiteral("source"), QString::fromLatin1(source)},
                    {QStringLiteral("properties"), QVariantMap{{QStringLiteral("viewPath"), QVariant::fromValue(value)}}}};
    }
    return Destinations::emptyPage();
}

} // namespace

QVariantMap Destinations::emptyPage()
{
    return {{QStringLiteral("source"), QStringLiteral("app/EmptyPage.qml")},
            {QStringLiteral("properties"), QVariantMap{}}};
}

bool Destinations::hasScreen(const QString &source)
{
    return QFile::exists(QStringLiteral(":/Sonvale/") + source);
}

QVariantMap Destinations::filesDestination(const ViewPath &value)
{
    return destination(kFilesScreens, value);
}

QVariantMap Destinations::moreDestination(const ViewPath &value)
{
    return destination(kMoreScreens, value);
}
