#include "platform/qt/ImageDecoder.h"

#include "platform/FileHandle.h"
#include "platform/qt/HeifImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>

namespace ImageDecoder {

namespace {

// A picture larger than the bound in either direction is scaled, never enlarged.
QSize bounded(const QSize &original, const QSize &bounding, Fit fit)
{
    if (bounding.isEmpty() || original.isEmpty())
        return original;
    if (original.width() <= bounding.width() && original.height() <= bounding.height())
        return original;
    QSize scaled = original.scaled(bounding, fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    if (scaled.width() > original.width() || scaled.height() > original.height())
        return original;
    return scaled.expandedTo(QSize(1, 1));
}

QImage scaledTo(QImage image, const QSize &bounding, Fit fit)
{
    if (image.isNull())
        return image;
    const QSize target = bounded(image.size(), bounding, fit);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage decodeHeif(QIODevice *device, const QSize &bounding, Fit fit)
{
    const QByteArray data = device->readAll();
    // The embedded thumbnail serves when it covers what is asked for.
    return scaledTo(HeifImage::decode(data, bounding, maximumBytes()), bounding, fit);
}

QImage decodeWithReader(QIODevice *device, const QSize &bounding, Fit fit)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(int(maximumBytes() / (1024 * 1024)));
    const QSize original = reader.size();
    if (!original.isValid()) // a format whose header does not say: read, then scale
        return scaledTo(reader.read(), bounding, fit);
    QSize target = bounded(original, bounding, fit);
    // Pictures shown turned (EXIF orientation) are bounded in their shown direction.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        target = bounded(original, bounding.transposed(), fit);
    // A reader that cannot decode smaller decodes the whole picture first; that must
    // fit within the limit (the allocation limit refuses it otherwise).
    if (target != original && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    return scaledTo(std::move(image), bounding, fit);
}

} // namespace

qint64 maximumBytes()
{
    return qint64(256) * 1024 * 1024;
}

QSize targetSize(const QSize &original, const QSize &bounding, Fit fit)
{
    return bounded(original, bounding, fit);
}

QImage decode(QIODevice *device, const QSize &bounding, Fit fit)
{
    if (!device || !device->isReadable())
        return {};
    if (HeifImage::isHeif(device->peek(64)))
        return decodeHeif(device, bounding, fit);
    return decodeWithReader(device, bounding, fit);
}

QImage decodeData(const QByteArray &data, const QSize &bounding, Fit fit)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, bounding, fit);
}

QImage decodeFile(const QString &path, const QSize &bounding, Fit fit, int *error)
{
    if (error)
        *error = 0;
    FileHandle handle = FileHandle::openRegularFile(path, error);
    if (!handle.isValid())
        return {};
    QFile file;
    if (!file.open(handle.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    return decode(&file, bounding, fit);
}

QSize imageSize(const QString &path)
{
    FileHandle handle = FileHandle::openRegularFile(path);
    QFile file;
    if (!handle.isValid() || !file.open(handle.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    if (HeifImage::isHeif(file.peek(64)))
        return HeifImage::size(file.readAll());
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

} // namespace ImageDecoder
