#pragma once

#include "platform/NowPlayingInfoCenter.h"
#include "platform/RemoteCommandCenter.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

// The remote commands and the now-playing information as an MPRIS 2 player on the
// session bus (desktop media controls, media keys). The D-Bus adaptors, generated
// from the interface XML in dbus/, read the properties and call the slots below by
// their D-Bus names.
class MprisService : public QObject, protected QDBusContext, public RemoteCommandCenter, public NowPlayingInfoCenter
{
    Q_OBJECT
    // org.mpris.MediaPlayer2
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
    // org.mpris.MediaPlayer2.Player
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ fixedRate)
    Q_PROPERTY(double MaximumRate READ fixedRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString baseServiceName = QStringLiteral("org.mpris.MediaPlayer2.sonvale");
    static inline const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

    explicit MprisService(QObject *parent = nullptr);
    ~MprisService() override;

    // Exports the player and takes the bus name, or ".instance<pid>" after it when
    // another process has it. False when there is no bus or nothing could be taken.
    bool registerOn(const QDBusConnection &connection);
    QString serviceName() const { return m_serviceName; }

    // The D-Bus track identifier of a queue entry's identifier.
    static QDBusObjectPath trackPath(const QString &queueID);

    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const;
    QString playbackStatus() const;
    double rate() const;
    void setRate(double) {}
    double fixedRate() const { return 1.0; }
    QVariantMap metadata() const;
    double volume() const { return 1.0; }
    void setVolume(double) {}
    qlonglong position() const; // microseconds, moving on while playing
    bool canGoNext() const { return isEnabled(RemoteCommand::nextTrack); }
    bool canGoPrevious() const { return isEnabled(RemoteCommand::previousTrack); }
    bool canPlay() const { return isEnabled(RemoteCommand::play); }
    bool canPause() const { return isEnabled(RemoteCommand::pause); }
    bool canSeek() const { return isEnabled(RemoteCommand::changePlaybackPosition); }
    bool canControl() const { return true; }

public Q_SLOTS:
    void Raise() {}
    void Quit() {}
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop() {}
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);
    void OpenUri(const QString &) {}

Q_SIGNALS:
    void Seeked(qlonglong position);

protected:
    void enabledChanged(RemoteCommand command) override;
    void nowPlayingInfoChanged(const std::optional<NowPlayingInfo> &previous) override;

private:
    // Runs a command; a failed one answers the D-Bus call with an error.
    void run(const RemoteCommandEvent &event);
    double positionSeconds() const;
    // The described player while it is alive.
    std::shared_ptr<AudioPlayer> livePlayer() const;
    // Announces PlaybackStatus when the player's state moved since last told: it
    // also pauses and resumes without a new publication (the program's own buttons).
    void checkStatus();
    void changed(const QString &property);
    void flushChanges();

    QDBusConnection m_connection{QString()};
    QString m_serviceName;
    QElapsedTimer m_sincePublished; // how long the published position has been moving
    QSet<QString> m_changed;        // properties to announce with the next flush
    QString m_announcedStatus = QStringLiteral("Stopped");
    QTimer m_statusPoll;
};
