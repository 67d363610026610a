// MediaPlayerManager's face towards the system: the remote commands, the published
// now-playing information, interruptions, and the current file's metadata.
#include "managers/MediaPlayerManager.h"

#include "platform/AppInfo.h"
#include "platform/ArtworkFileCache.h"
#include "platform/Bundle.h"
#include "platform/Console.h"
#include "platform/WorkThreads.h"
#include "tags/EmbeddedArtwork.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// An unsigned integer as the notification carries it; none for a missing value or
// one of another type.
std::optional<quint64> unsignedValue(const QVariantMap &userInfo, const QString &key)
{
    const auto found = userInfo.constFind(key);
    if (found == userInfo.cend())
        return std::nullopt;
    switch (found->typeId()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return found->toULongLong();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        if (found->toLongLong() >= 0)
            return quint64(found->toLongLong());
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The first picture in the file's tag, or the generic one (its failure printed).
AlbumArt albumArtOf(const QString &path)
{
    QString error;
    const std::optional<QByteArray> image = EmbeddedArtwork::firstImage(path, &error);
    if (image)
        return AlbumArt{*image, {}};
    if (!error.isEmpty())
        Console::printLine(error);
    return AlbumArt::generic();
}

} // namespace

// --- Remote commands -----------------------------------------------------------

void MediaPlayerManager::registerRemoteCommands()
{
    RemoteCommandCenter &center = *m_services.remoteCommands;
    center.setHandler(RemoteCommand::play, [this](const RemoteCommandEvent &) { return playCommandHandler(); });
    center.setHandler(RemoteCommand::pause, [this](const RemoteCommandEvent &) { return pauseCommandHandler(); });
    center.setHandler(RemoteCommand::nextTrack, [this](const RemoteCommandEvent &) {
        skipToNext();
        return RemoteCommandStatus::success;
    });
    center.setHandler(RemoteCommand::previousTrack, [this](const RemoteCommandEvent &) {
        skipToPrevious();
        return RemoteCommandStatus::success;
    });
    center.setHandler(RemoteCommand::changePlaybackPosition,
        [this](const RemoteCommandEvent &event) { return changePlaybackPositionHandler(event); });
    m_interruptionObserver = m_services.interruptions->addObserver(
        [this](const InterruptionSource::Notification &notification) { handleInterruption(notification); });
}

RemoteCommandStatus MediaPlayerManager::playCommandHandler()
{
    if (!m_audioPlayer || m_audioPlayer->isPlaying())
        return RemoteCommandStatus::commandFailed;
    play();
    return RemoteCommandStatus::success;
}

RemoteCommandStatus MediaPlayerManager::pauseCommandHandler()
{
    if (!m_audioPlayer || !m_audioPlayer->isPlaying())
        return RemoteCommandStatus::commandFailed;
    m_audioPlayer->pause();
    setPaused(true);
    return RemoteCommandStatus::success;
}

RemoteCommandStatus MediaPlayerManager::changePlaybackPositionHandler(const RemoteCommandEvent &event)
{
    if (event.command != RemoteCommand::changePlaybackPosition || !event.positionTime)
        return RemoteCommandStatus::commandFailed;
    if (m_audioPlayer) {
        m_audioPlayer->setCurrentTime(*event.positionTime);
        startRefresh();
    }
    return RemoteCommandStatus::success;
}

void MediaPlayerManager::handleInterruption(const InterruptionSource::Notification &notification)
{
    if (!notification.userInfo)
        return;
    const auto type = unsignedValue(*notification.userInfo, InterruptionSource::typeKey);
    if (!type)
        return;
    // The flags follow the player, so that the screens and the desktop's media
    // controls never offer Pause over silence (or Play over sound).
    if (*type == InterruptionSource::began) {
        if (m_audioPlayer)
            m_audioPlayer->pause();
        setPaused(true);
    } else if (*type == InterruptionSource::ended) {
        const auto options = unsignedValue(*notification.userInfo, InterruptionSource::optionKey);
        // Resuming needs a player to resume; without one it stays paused.
        if (options && (*options & InterruptionSource::shouldResume) && holdsSoundPlayer())
            play();
    }
}

// --- Now-playing information ---------------------------------------------------

void MediaPlayerManager::startRefresh()
{
    updateNowPlayingInfo(m_audioPlayer);
}

void MediaPlayerManager::updateNowPlayingInfo()
{
    if (m_audioPlayer)
        startRefresh();
}

void MediaPlayerManager::updateNowPlayingInfo(const std::shared_ptr<AudioPlayer> &player)
{
    if (!player)
        return;
    const quint64 epoch = m_refreshEpoch;
    const int index = currentQueueIndex();
    const int count = int(m_queue.size());
    RemoteCommandCenter &center = *m_services.remoteCommands;
    center.setEnabled(RemoteCommand::play, count > 0);
    center.setEnabled(RemoteCommand::pause, player->isPlaying());
    center.setEnabled(RemoteCommand::nextTrack, index < count - 1);
    center.setEnabled(RemoteCommand::previousTrack, index != 0);
    center.setEnabled(RemoteCommand::changePlaybackPosition, player->isPlaying());

    // The watcher is the manager's child: its result arrives on this thread only while
    // the manager lives, and the player it holds is let go here, never on a worker.
    using Artwork = std::pair<AlbumArt, QString>;
    auto *watcher = new QFutureWatcher<Artwork>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, player, epoch] {
        watcher->deleteLater();
        if (epoch != m_refreshEpoch)
            return; // cleared or ended since: what was read is out of date
        const Artwork artwork = watcher->result();
        NowPlayingInfo info;
        info.title = currentlyPlayingTitle().toString();
        info.artist = AppInfo::displayName();
        info.artwork = artwork.first.data;
        info.artworkFile = artwork.second;
        info.elapsedPlaybackTime = player->currentTime();
        info.playbackDuration = player->duration();
        info.playbackRate = player->rate();
        info.trackID = m_currentlyPlayingID;
        info.isPlaying = player->isPlaying();
        info.player = player;
        m_services.nowPlaying->setNowPlayingInfo(info);
    });
    // One task, not a continuation: a continuation registered while its task ends
    // can be started twice by this Qt, the second time without its promise.
    const QString path = m_audioPlayer && !m_audioPlayer->path().isEmpty() ? m_audioPlayer->path() : QString();
    watcher->setFuture(QtConcurrent::run(WorkThreads::pool(), [path] {
        const AlbumArt art = path.isEmpty() ? AlbumArt::generic() : albumArtOf(path);
        return Artwork(art, ArtworkFileCache::store(art.data));
    }));
}

// --- The current file's metadata -----------------------------------------------

QVariant MediaPlayerManager::currentTextField(std::optional<QString> TagSnapshot::*field,
    const std::function<QString(const FSFile &)> &fallback) const
{
    if (!m_audioPlayer || m_queue.isEmpty())
        return {};
    const auto entry = std::find_if(m_queue.cbegin(), m_queue.cend(),
        [this](const FSFile &file) { return file.playbackQueueID == m_currentlyPlayingID; });
    if (entry == m_queue.cend())
        return {};
    if (entry->extension != QLatin1String("mp3"))
        return fallback(*entry);
    const TagFileReader::Result &tag = m_currentTags.read(entry->playbackQueueID, entry->path);
    if (tag.kind == TagFileReader::Result::Kind::failed) {
        Console::printLine(tag.error);
        return fallback(*entry);
    }
    const std::optional<QString> &text = tag.snapshot.*field;
    return tag.kind == TagFileReader::Result::Kind::tagged && text ? *text : fallback(*entry);
}

QVariant MediaPlayerManager::currentlyPlayingTitle() const
{
    return currentTextField(&TagSnapshot::title, [](const FSFile &file) { return file.name; });
}

QVariant MediaPlayerManager::currentlyPlayingArtist() const
{
    return currentTextField(&TagSnapshot::artist,
        [](const FSFile &) { return Bundle::main().localizedString(QStringLiteral("Shared.UnknownArtist")); });
}

QVariant MediaPlayerManager::currentlyPlayingAlbum() const
{
    return currentTextField(&TagSnapshot::album, [](const FSFile &file) { return file.containingFolderName(); });
}

QFuture<AlbumArt> MediaPlayerManager::currentAlbumArt() const
{
    if (!m_audioPlayer || m_audioPlayer->path().isEmpty())
        return QtFuture::makeReadyFuture(AlbumArt::generic());
    return QtConcurrent::run(WorkThreads::pool(), [path = m_audioPlayer->path()] { return albumArtOf(path); });
}
