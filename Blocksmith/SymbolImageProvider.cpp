#include "Blocksmith/SymbolImageProvider.h"

#include "platform/AssetCatalog.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {
constexpr int defaultSide = 64;
}

SymbolImageProvider::SymbolImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QString SymbolImageProvider::symbolPath(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    for (const char *folder : {":/symbols/", ":/Blocksmith/symbols/"}) {
        for (const char *ext : {".svg", ".png"}) {
            const QString path = QLatin1String(folder) + name + QLatin1String(ext);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}

QString SymbolImageProvider::iconPath(const QString &name)
{
    if (name.contains(QLatin1Char('/')))
        return {};
    if (AssetCatalog::hasImage(name))
        return AssetCatalog::resolve(name);
    return symbolPath(name);
}

namespace {

QString source(const char *kind, const QString &name, const QColor &tint)
{
    const QString tintText = tint.isValid() ? tint.name(QColor::HexArgb).mid(1) : QStringLiteral("none");
    return QStringLiteral("image://%1/%2/%3/%4")
        .arg(QLatin1String(SymbolImageProvider::providerId), QLatin1String(kind), tintText, name);
}

} // namespace

QString SymbolImageProvider::symbolSource(const QString &name, const QColor &tint)
{
    return symbolPath(name).isEmpty() ? QString() : source("symbol", name, tint);
}

QString SymbolImageProvider::iconSource(const QString &name, const QColor &tint)
{
    return iconPath(name).isEmpty() ? QString() : source("icon", name, tint);
}

QImage SymbolImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // Names hold no "/", so the id splits into exactly three parts.
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    const QString &tintText = parts.at(1);
    const QString path = parts.at(0) == QLatin1String("icon") ? iconPath(parts.at(2)) : symbolPath(parts.at(2));
    if (path.isEmpty())
        return {};

    QImageReader reader(path);
    QSize natural = reader.size();
    if (!natural.isValid())
        natural = QSize(defaultSide, defaultSide);
    QSize target = natural;
    if (requestedSize.width() > 0 || requestedSize.height() > 0) {
        const QSize bounds(requestedSize.width() > 0 ? requestedSize.width() : INT_MAX,
                           requestedSize.height() > 0 ? requestedSize.height() : INT_MAX);
        target = natural.scaled(bounds, Qt::KeepAspectRatio);
    }
    reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    if (tintText != QLatin1String("none")) {
        const QColor tint(QLatin1Char('#') + tintText);
        if (tint.isValid()) {
            // Keeps the symbol's own alpha, so layered symbols keep their graded shades.
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), tint);
        }
    }
    if (size)
        *size = image.size();
    return image;
}
