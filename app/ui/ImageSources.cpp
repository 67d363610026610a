#include "app/ui/ImageSources.h"

#include "app/ui/PictureProvider.h"
#include "platform/ImageSource.h"

#include <QQmlEngine>

#include <algorithm>

ImageSources *ImageSources::create(QQmlEngine *engine, QJSEngine *)
{
    const QString id = QLatin1String(ImageSource::providerId);
    if (engine && !engine->imageProvider(id))
        engine->addImageProvider(id, new PictureProvider);
    return new ImageSources;
}

QString ImageSources::file(const QString &path)
{
    return ImageSource::file(path);
}

QString ImageSources::artwork(const QString &path)
{
    return ImageSource::artwork(path);
}

QString ImageSources::roundedArtwork(const QString &path, int radius)
{
    return ImageSource::roundedArtwork(path, radius);
}

QString ImageSources::roundedFit(const QString &url, int radius)
{
    return url.isEmpty() ? ImageSource::roundedArtwork(QString(), radius)
                         : ImageSource::rounded(url, std::max(radius, 1), false);
}

QString ImageSources::roundedCrop(const QString &url, int radius)
{
    return ImageSource::rounded(url, radius, true);
}

QString ImageSources::backdrop(const QString &path, int radius)
{
    return ImageSource::backdrop(path, radius);
}

QString ImageSources::backdropOf(const QString &artworkUrl, int radius)
{
    const QString prefix = QStringLiteral("image://") + QLatin1String(ImageSource::providerId) + QLatin1Char('/');
    const auto request = artworkUrl.startsWith(prefix) ? ImageSource::parse(artworkUrl.mid(prefix.size())) : std::nullopt;
    return ImageSource::backdrop(request && request->kind == ImageSource::Kind::artwork ? request->path : QString(), radius);
}

QString ImageSources::memory(const QString &key)
{
    return ImageSource::memory(key);
}
