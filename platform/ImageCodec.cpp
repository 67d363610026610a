#include "platform/ImageCodec.h"

#include <QMutex>

namespace {
QMutex g_mutex;
ImageCodec::Implementation g_impl;

ImageCodec::Implementation current()
{
    QMutexLocker lock(&g_mutex);
    return g_impl;
}
} // namespace

namespace ImageCodec {

void install(Implementation implementation)
{
    QMutexLocker lock(&g_mutex);
    g_impl = std::move(implementation);
}

bool canDecode(const QByteArray &data)
{
    const auto impl = current();
    return impl.canDecode && impl.canDecode(data);
}

std::optional<QByteArray> toPng(const QByteArray &data)
{
    const auto impl = current();
    return impl.toPng ? impl.toPng(data) : std::nullopt;
}

std::optional<QByteArray> toJpeg(const QByteArray &data, int quality)
{
    const auto impl = current();
    return impl.toJpeg ? impl.toJpeg(data, quality) : std::nullopt;
}

QSize imageSize(const QString &path)
{
    const auto impl = current();
    return impl.imageSize ? impl.imageSize(path) : QSize();
}

QList<QSizeF> documentPageSizes(const QString &path)
{
    const auto impl = current();
    return impl.documentPageSizes ? impl.documentPageSizes(path) : QList<QSizeF>();
}

QStringList documentPageTexts(const QString &path, const QList<int> &pages)
{
    const auto impl = current();
    return impl.documentPageTexts ? impl.documentPageTexts(path, pages) : QStringList();
}

} // namespace ImageCodec
