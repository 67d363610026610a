#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QQuickAsyncImageProvider>
#include <QThreadPool>
#include <memory>

// Serves "image://sonvale/..." (platform/ImageSource.h): image files and the artwork of
// audio files, decoded on worker threads of its own at the size asked for. Small
// results (thumbnails, artwork tiles) are kept in a cache bounded by bytes, so a row
// scrolled away and back does not decode its picture again; large ones (a viewer's
// picture) are left to the Image item.
class PictureProvider : public QQuickAsyncImageProvider
{
public:
    PictureProvider();
    ~PictureProvider() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // Pictures up to this many bytes are cached; the cache holds at most cacheBytes().
    static constexpr qsizetype kCachedPictureBytes = 1024 * 1024;
    static constexpr qsizetype kCacheBytes = 64 * 1024 * 1024;

    struct Cache {
        QMutex mutex;
        QCache<QString, QImage> pictures{kCacheBytes};
    };

private:
    std::shared_ptr<Cache> m_cache;
    QThreadPool m_pool;
};
