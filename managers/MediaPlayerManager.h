#pragma once

#include "managers/AlbumArt.h"
#include "managers/CurrentFileTags.h"
#include "platform/PlaybackServices.h"
#include "managers/QueueListModel.h"
#include "model/FSFile.h"
#include "model/RepeatMode.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <memory>

// Playback: the play queue, the one audio player (a new one for every file), the
// repeat mode, and the program's face towards the system's media controls (what is
// playing, the remote commands, audio interruptions). Lives on the interface thread;
// every operation runs there and returns at once: the lock-screen refresh and the
// artwork lookup finish later, off that thread.
class MediaPlayerManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaybackActive READ isPlaybackActive NOTIFY isPlaybackActiveChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(RepeatModeNS::RepeatMode repeatMode READ repeatMode NOTIFY repeatModeChanged)
    Q_PROPERTY(QList<FSFile> queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(QString currentlyPlayingID READ currentlyPlayingID NOTIFY currentlyPlayingIDChanged)
    // The queue for list views: changes arrive as row insertions, moves and removals.
    Q_PROPERTY(QueueListModel *queueModel READ queueModel CONSTANT)

public:
    // With the in-memory services and the fake player (see PlaybackServices).
    explicit MediaPlayerManager(QObject *parent = nullptr);
    explicit MediaPlayerManager(const PlaybackServices &services, QObject *parent = nullptr);
    ~MediaPlayerManager() override;

    bool isPlaybackActive() const { return m_isPlaybackActive; }
    bool isPaused() const { return m_isPaused; }
    RepeatMode repeatMode() const { return m_repeatMode; }
    const QList<FSFile> &queue() const { return m_queue; }
    QString currentlyPlayingID() const { return m_currentlyPlayingID; }
    QueueListModel *queueModel() const { return m_queueModel; }

    // The player held, or none. Screens read its time and duration.
    const std::shared_ptr<AudioPlayer> &audioPlayer() const { return m_audioPlayer; }
    const PlaybackServices &services() const { return m_services; }

    // The position of the first entry whose identifier is currentlyPlayingID; 0 when
    // none has it or the queue is empty. Computed afresh on every call.
    int currentQueueIndex() const;

    // Play the file now; with addToQueue it is first inserted before the current entry.
    Q_INVOKABLE void play(const FSFile &file, bool addToQueue);
    // Resume the held player, or open the current entry when none is held.
    Q_INVOKABLE void play();
    Q_INVOKABLE void playNext(const FSFile &file);
    Q_INVOKABLE void playLast(const FSFile &file);
    Q_INVOKABLE void stopAndClearQueue();
    Q_INVOKABLE void skipToNext();
    Q_INVOKABLE void skipToPrevious();
    // Gives every entry without an identifier a new one (upper-case UUID text).
    Q_INVOKABLE void assignQueueIDs();

    Q_INVOKABLE void pause();
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void cycleRepeatMode();
    // The entries at the offsets, in their order, go as one block before the entry
    // at destination (counted before the move; the queue's size for the end).
    Q_INVOKABLE void moveQueueEntries(const QList<int> &offsets, int destination);
    // The player plays on even when its entry goes.
    Q_INVOKABLE void deleteQueueEntries(const QList<int> &offsets);

    // Title, artist and album of the current entry: none (an invalid QVariant) while
    // no player is held or no entry is current, else a text (possibly empty), read
    // through the tag editor's reader. Each call sees the file as it is now.
    Q_INVOKABLE QVariant currentlyPlayingTitle() const;
    Q_INVOKABLE QVariant currentlyPlayingArtist() const;
    Q_INVOKABLE QVariant currentlyPlayingAlbum() const;
    // The held player's file's embedded artwork, looked up off the interface thread;
    // always an image (the "Album.Generic" asset when there is none).
    Q_INVOKABLE QFuture<AlbumArt> currentAlbumArt() const;

    // Publishes the remote commands' enabled states (at once) and what is playing
    // (when the artwork has been looked up), as read from the manager and the given
    // player. Finishes without publishing when the queue was cleared or playback
    // ended meanwhile, and when the manager is gone.
    void updateNowPlayingInfo(const std::shared_ptr<AudioPlayer> &player);
    // The same for the held player; nothing without one.
    Q_INVOKABLE void updateNowPlayingInfo();

    void handleInterruption(const InterruptionSource::Notification &notification);
    // The player's end-of-file callback.
    void audioPlayerDidFinishPlaying(AudioPlayer *player, bool successfully);

Q_SIGNALS:
    void isPlaybackActiveChanged();
    void isPausedChanged();
    // Files that could not be played, in the order they were tried: told once per
    // action (a tap, a command, a file's end), however many entries it passed over.
    void playbackFailed(const QStringList &fileNames);
    void repeatModeChanged();
    void queueChanged();
    void currentlyPlayingIDChanged();

private:
    // Collects the failures met while an action runs and tells them when the
    // outermost action returns.
    class ActionScope
    {
    public:
        explicit ActionScope(MediaPlayerManager &manager);
        ~ActionScope();
        ActionScope(const ActionScope &) = delete;
        ActionScope &operator=(const ActionScope &) = delete;

    private:
        MediaPlayerManager &m_manager;
    };

    void registerRemoteCommands();
    RemoteCommandStatus playCommandHandler();
    RemoteCommandStatus pauseCommandHandler();
    RemoteCommandStatus changePlaybackPositionHandler(const RemoteCommandEvent &event);

    // Opens the entry; on success holds the player, makes the entry current and plays.
    // On failure prints the error and returns false.
    bool openAndPlay(const FSFile &entry);
    // Goes on along the queue after failed opens; each entry is tried once, forward only.
    void continueAfterFailure(QSet<QString> failed);
    void audioPlayerDidFail(AudioPlayer *player, const QString &description);
    void noteFailure(const QString &path);
    // A held player that can still play (not one broken by a decode error).
    bool holdsSoundPlayer() const { return m_audioPlayer && !m_heldPlayerFailed; }
    void holdPlayer(std::shared_ptr<AudioPlayer> player);
    void dropPlayer();
    void endPlayback();
    void startRefresh();
    QVariant currentTextField(std::optional<QString> TagSnapshot::*field,
        const std::function<QString(const FSFile &)> &fallback) const;

    // Inserts the file and gives it an identifier when it has none.
    void addEntry(int row, const FSFile &file);
    void setPlaybackActive(bool active);
    void setPaused(bool paused);
    void setCurrentlyPlayingID(const QString &id);

    PlaybackServices m_services;
    std::shared_ptr<AudioPlayer> m_audioPlayer;
    bool m_isPlaybackActive = false;
    bool m_isPaused = true;
    RepeatMode m_repeatMode = RepeatMode::none;
    QList<FSFile> m_queue;
    QString m_currentlyPlayingID;
    QueueListModel *m_queueModel = nullptr;
    // Bumped when the queue is cleared or playback ends; a refresh started before
    // then publishes nothing.
    quint64 m_refreshEpoch = 0;
    int m_interruptionObserver = 0;
    // The held player reported a decode error: it cannot be resumed, only replaced.
    bool m_heldPlayerFailed = false;
    int m_actionDepth = 0;
    QStringList m_failedFiles;
    // The three text lines of one entry share one read of its tag.
    mutable CurrentFileTags m_currentTags;
};
