#include "picture_helpers.h"

#include "app/ui/PictureProvider.h"
#include "common/SolidPictures.h"

#include <QBuffer>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <memory>

QImage fetchPicture(PictureProvider &provider, const QString &url, const QSize &size)
{
    const QString prefix = QStringLiteral("image://sonvale/");
    if (!url.startsWith(prefix))
        return {};
    QQuickImageResponse *response = provider.requestImageResponse(url.mid(prefix.size()), size);
    QSignalSpy finished(response, &QQuickImageResponse::finished);
    // Waits up to ten seconds for the response to finish, and returns a null image on timeout.
    if (!finished.wait(10000))
        return {};
    // The caller owns the returned texture factory, so the unique_ptr frees it after the image is
    // read.
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    delete response;
    return factory ? factory->image() : QImage();
}

QByteArray solidPicture(int width, int height, const QColor &colour, const char *format)
{
    return solidPictureBytes(width, height, colour, format);
}
