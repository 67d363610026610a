#include "nowplaying/NowPlayingArtwork.h"

#include "managers/MediaPlayerManager.h"
#include "platform/ImageSource.h"
#include "platform/MainThread.h"
#include "platform/PictureVersions.h"

NowPlayingArtwork::NowPlayingArtwork(QObject *parent)
    : QObject(parent)
{
    connect(&PictureVersions::instance(), &PictureVersions::changed, this, &NowPlayingArtwork::picturesChanged);
}

void NowPlayingArtwork::picturesChanged(const QStringList &paths)
{
    // A save rewrote the file shown or the one playing: its picture may have come,
    // gone or changed, so it is looked up again.
    if (m_manager && (paths.contains(m_path) || paths.contains(currentPath())))
        reload();
}

void NowPlayingArtwork::setMediaPlayer(MediaPlayerManager *manager)
{
    if (m_manager == manager)
        return;
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (!manager)
        return;
    // Every change of the current entry reloads, the change to none included.
    connect(manager, &MediaPlayerManager::currentlyPlayingIDChanged, this, &NowPlayingArtwork::reload);
    // The same entry can start again without its identifier changing (Play after
    // the last file ended): its player's picture is then looked up as well.
    connect(manager, &MediaPlayerManager::isPlaybackActiveChanged, this, [this] {
        if (m_manager && m_manager->isPlaybackActive() && currentPath() != m_requestedPath)
            reload();
    });
}

void NowPlayingArtwork::appear()
{
    if (m_manager && m_manager->currentlyPlayingID() != m_previousQueueID)
        reload();
}

QString NowPlayingArtwork::currentPath() const
{
    const auto &player = m_manager ? m_manager->audioPlayer() : nullptr;
    return player ? player->path() : QString();
}

void NowPlayingArtwork::reload()
{
    if (!m_manager)
        return;
    const QString requestedID = m_manager->currentlyPlayingID();
    const QString requestedPath = currentPath();
    m_requestedPath = requestedPath;
    ++m_pending;
    QFuture<AlbumArt> lookup = m_lookup ? m_lookup() : m_manager->currentAlbumArt();
    const MainThread::Guard guard(this);
    lookup
        .then([guard, this, requestedID, requestedPath](const AlbumArt &art) {
            guard.post([this, requestedID, requestedPath, art] { finish(requestedID, requestedPath, art); });
        })
        .onCanceled([guard, this] {
            guard.post([this] { --m_pending; });
        });
}

void NowPlayingArtwork::finish(const QString &requestedID, const QString &requestedPath, const AlbumArt &art)
{
    --m_pending;
    // Shown only for the entry that is current now, and only when no later lookup for
    // it was made with another player's file (the same entry started again).
    if (m_manager && m_manager->currentlyPlayingID() == requestedID && requestedPath == m_requestedPath) {
        setPath(art.isGeneric() ? QString() : requestedPath);
        m_previousQueueID = m_manager->currentlyPlayingID();
    }
}

void NowPlayingArtwork::setPath(const QString &path)
{
    if (m_path != path) {
        m_path = path;
        Q_EMIT pathChanged();
    }
    const QString source = path.isEmpty() ? QString() : ImageSource::artwork(path);
    if (m_source != source) {
        m_source = source;
        Q_EMIT sourceChanged();
    }
}
