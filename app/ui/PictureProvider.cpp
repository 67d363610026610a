#include "app/ui/PictureProvider.h"

#include "platform/AssetCatalog.h"
#include "platform/Console.h"
#include "tags/EmbeddedArtwork.h"
#include "platform/ImageSource.h"
#include "platform/PictureMemory.h"
#include "platform/PosixFiles.h"
#include "platform/qt/ImageDecoder.h"
#include "platform/qt/ImageBlur.h"

#include <QImageReader>
#include <QPainter>
#include <QRunnable>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <sys/stat.h>

namespace {

QImage genericAlbum(const QSize &requested)
{
    QImageReader reader(AssetCatalog::resolve(QStringLiteral("Album.Generic")));
    QSize size = reader.size();
    if (!requested.isEmpty())
        size = size.isValid() ? size.scaled(requested, Qt::KeepAspectRatio) : requested;
    if (size.isValid())
        reader.setScaledSize(size);
    return reader.read();
}

constexpr double kBackdropOpacity = 0.3;

// The first embedded picture that decodes, else "Album.Generic".
QImage loadArtwork(const QString &path, const QSize &requested, ImageDecoder::Fit fit)
{
    if (path.isEmpty())
        return genericAlbum(requested);
    QString error;
    if (const auto picture = EmbeddedArtwork::firstImage(path, &error)) {
        QImage image = ImageDecoder::decodeData(*picture, requested, fit);
        if (!image.isNull())
            return image;
    } else if (!error.isEmpty()) {
        Console::printLine(error);
    }
    return genericAlbum(requested);
}

// The part of `image` (decoded to cover `box`) that is shown, its corners rounded by
// `radius` pixels of the box.
QImage roundCorners(const QImage &image, const QSize &box, int radius, bool crop)
{
    if (radius <= 0 || image.isNull() || box.isEmpty())
        return image;
    const double sx = double(box.width()) / image.width();
    const double sy = double(box.height()) / image.height();
    // Box pixels per picture pixel as the picture is shown.
    const double scale = crop ? std::max(sx, sy) : std::min(sx, sy);
    QRect shown = image.rect();
    if (crop) {
        const QSize cut(std::min(image.width(), int(std::lround(box.width() / scale))),
                        std::min(image.height(), int(std::lround(box.height() / scale))));
        shown = QRect(QPoint((image.width() - cut.width()) / 2, (image.height() - cut.height()) / 2), cut);
    }
    QImage result(shown.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(crop ? image.copy(shown) : image));
    const double r = radius / scale;
    painter.drawRoundedRect(QRectF(result.rect()), r, r);
    return result;
}

// Aspect fill: every caller shows these pictures cropped to their frame or fitted in
// it; covering the box serves both without decoding more than the box.
QImage load(const ImageSource::Request &request, const QSize &requested)
{
    const auto fit = ImageDecoder::Fit::cover;
    switch (request.kind) {
    case ImageSource::Kind::file:
        return roundCorners(ImageDecoder::decodeFile(request.path, requested, fit), requested, request.radius,
                            request.cropToBox);
    case ImageSource::Kind::memory: {
        const auto bytes = PictureMemory::find(request.path);
        return bytes ? roundCorners(ImageDecoder::decodeData(*bytes, requested, fit), requested, request.radius,
                                    request.cropToBox)
                     : QImage();
    }
    case ImageSource::Kind::artwork:
        return roundCorners(loadArtwork(request.path, requested, fit), requested, request.radius, request.cropToBox);
    case ImageSource::Kind::backdrop: {
        // The whole picture, no larger than the box, blurred onto a border of its own.
        const QImage image = loadArtwork(request.path, requested, ImageDecoder::Fit::inside);
        return ImageBlur::blurred(image, request.radius, kBackdropOpacity);
    }
    }
    return {};
}

PictureProvider::FileState fileState(const ImageSource::Request &request)
{
    PictureProvider::FileState state;
    if (request.kind == ImageSource::Kind::memory)
        return state; // each hold has a key of its own
    const QByteArray native = PosixFiles::nativePath(request.path);
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0) {
        state.error = native.isEmpty() ? ENOENT : errno;
        return state;
    }
    const auto nanoseconds = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    state.device = quint64(st.st_dev);
    state.inode = quint64(st.st_ino);
    state.size = quint64(st.st_size);
    state.modified = nanoseconds(st.st_mtim);
    state.changed = nanoseconds(st.st_ctim);
    return state;
}

class PictureResponse : public QQuickImageResponse, public QRunnable
{
public:
    PictureResponse(QString id, QSize requested, std::shared_ptr<PictureProvider::Cache> cache)
        : m_id(std::move(id)), m_requested(requested), m_cache(std::move(cache))
    {
        setAutoDelete(false); // the engine deletes the response after finished()
    }

    void run() override
    {
        if (!m_cancelled.load()) {
            const QString key = m_id + QLatin1Char('@') + QString::number(m_requested.width()) + QLatin1Char('x')
                + QString::number(m_requested.height());
            const auto request = ImageSource::parse(m_id);
            // Taken before the decode: a file that changes during it is decoded again
            // next time, never kept as current.
            const PictureProvider::FileState file = request ? fileState(*request) : PictureProvider::FileState{ENOENT};
            bool cached = false;
            {
                QMutexLocker lock(&m_cache->mutex);
                if (const PictureProvider::CachedPicture *hit = m_cache->pictures.object(key); hit && hit->file == file) {
                    m_image = hit->image;
                    cached = true;
                }
            }
            if (!cached) {
                if (request) {
                    m_image = load(*request, m_requested);
                    ++m_cache->decodes;
                }
                const qsizetype bytes = m_image.sizeInBytes();
                QMutexLocker lock(&m_cache->mutex);
                if (bytes <= PictureProvider::kCachedPictureBytes)
                    m_cache->pictures.insert(key, new PictureProvider::CachedPicture{m_image, file}, qMax<qsizetype>(bytes, 64));
                else
                    m_cache->pictures.remove(key); // an older, smaller decode must not stay current
            }
        }
        // Emitted from the thread the response belongs to, so that whoever asked has
        // connected to it by then; last: the response may be deleted from here on.
        QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        // No factory for a null picture: the item shows nothing, and says nothing.
        return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    void cancel() override { m_cancelled.store(true); }

private:
    const QString m_id;
    const QSize m_requested;
    const std::shared_ptr<PictureProvider::Cache> m_cache;
    QImage m_image;
    std::atomic<bool> m_cancelled{false};
};

} // namespace

PictureProvider::PictureProvider() : m_cache(std::make_shared<Cache>())
{
    // Decoding is mostly waiting for the disk and the decoder; a few threads keep up
    // with a flick without taking every core.
    m_pool.setMaxThreadCount(qBound(2, QThread::idealThreadCount() / 2, 4));
}

PictureProvider::~PictureProvider()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QQuickImageResponse *PictureProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new PictureResponse(id, requestedSize, m_cache);
    m_pool.start(response);
    return response;
}
