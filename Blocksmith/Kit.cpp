#include "Blocksmith/Kit.h"

#include "Blocksmith/KitBundle.h"
#include "Blocksmith/MatchedGeometry.h"
#include "Blocksmith/SymbolImageProvider.h"
#include "platform/AssetCatalog.h"

#include <QFontDatabase>
#include <QQmlEngine>

Kit::Kit(QQmlEngine *)
    : QObject(nullptr)
    , m_main([]() -> const ResourceBundle & { return ResourceBundle::main(); })
    , m_module([]() -> const ResourceBundle & { return KitBundle::module(); })
{
}

Kit *Kit::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    if (qmlEngine && !qmlEngine->imageProvider(QLatin1String(SymbolImageProvider::providerId)))
        qmlEngine->addImageProvider(QLatin1String(SymbolImageProvider::providerId), new SymbolImageProvider);
    return new Kit(qmlEngine);
}

QColor Kit::accentColor() const
{
    const QColor color(AssetCatalog::color(QStringLiteral("AccentColor")));
    return color.isValid() ? color : QColor(QLatin1String(fallbackAccentColor));
}

QString Kit::fixedFontFamily() const
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString Kit::localizedString(const QString &key, const QVariantList &arguments) const
{
    const QString format = m_main.localizedString(key);
    if (arguments.isEmpty())
        return format;
    // One pass, so a replaced value is never read as a placeholder itself.
    QString text;
    text.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        qsizetype end = i + 1;
        while (c == QLatin1Char('%') && end < format.size() && format.at(end).isDigit())
            ++end;
        const int number = end > i + 1 ? format.mid(i + 1, end - i - 1).toInt() : 0;
        if (number >= 1 && number <= arguments.size()) {
            text += arguments.at(number - 1).toString();
            i = end - 1;
        } else {
            text += c;
        }
    }
    return text;
}

QString Kit::iconSource(const QString &name, const QColor &tint) const
{
    return SymbolImageProvider::iconSource(name, tint);
}

QString Kit::symbolSource(const QString &name, const QColor &tint) const
{
    return SymbolImageProvider::symbolSource(name, tint);
}

AppIcon Kit::appIcon(const QString &name, const QVariant &imageName) const
{
    if (!imageName.isValid() || imageName.isNull())
        return AppIcon(name, std::nullopt);
    return AppIcon(name, imageName.toString());
}

License Kit::license(const QString &libraryName, const QString &text) const
{
    return License{libraryName, text};
}

bool Kit::isTabletScreen(qreal width, qreal height)
{
    return qMin(width, height) >= tabletShortSide;
}

QMatrix4x4 Kit::morphTransform(const QRectF &from, const QRectF &to, qreal progress, bool uniformScale)
{
    return MatchedGeometry::transform(from, to, progress, uniformScale);
}
