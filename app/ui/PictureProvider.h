#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QQuickAsyncImageProvider>
#include <QThreadPool>
#include <atomic>
#include <memory>

// Serves "image://sonvale/..." (platform/ImageSource.h): image files and the artwork of
// audio files, decoded on worker threads of its own at the size asked for. Small
// results (thumbnails, artwork tiles) are kept in a cache bounded by bytes, so a row
// scrolled away and back does not decode its picture again; large ones (a viewer's
// picture) are left to the Image item. A cached picture is served only while its file
// is the one it was decoded from (same inode, size and times, to the nanosecond),
// which costs one stat on the worker per request.
class PictureProvider : public QQuickAsyncImageProvider
{
public:
    PictureProvider();
    ~PictureProvider() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // Pictures up to this many bytes are cached; the cache holds at most cacheBytes().
    static constexpr qsizetype kCachedPictureBytes = 1024 * 1024;
    static constexpr qsizetype kCacheBytes = 64 * 1024 * 1024;

    // What a file was when its picture was decoded; equal while it is unchanged.
    struct FileState {
        int error = 0; // errno of the stat; the rest is 0 then
        quint64 device = 0, inode = 0, size = 0;
        qint64 modified = 0, changed = 0; // nanoseconds since the epoch
        bool operator==(const FileState &) const = default;
    };
    struct CachedPicture {
        QImage image;
        FileState file;
    };
    struct Cache {
        QMutex mutex;
        QCache<QString, CachedPicture> pictures{kCacheBytes};
        std::atomic<int> decodes{0};
    };

    // Pictures decoded so far (not served from the cache), for tests.
    int decodes() const { return m_cache->decodes.load(); }

private:
    std::shared_ptr<Cache> m_cache;
    QThreadPool m_pool;
};
