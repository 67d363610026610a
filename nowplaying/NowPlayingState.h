#pragma once

#include "managers/MediaPlayerManager.h"
#include "nowplaying/NowPlayingArtwork.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// What the now-playing bar shows and does, read from the playback manager: its own
// copy of the artwork, the title (or the "not playing" placeholder), play or pause,
// and whether there is a later entry to skip to. The sheet's controller builds on it.
class NowPlayingState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(MediaPlayerManager *mediaPlayer READ mediaPlayer WRITE setMediaPlayer NOTIFY mediaPlayerChanged)
    Q_PROPERTY(NowPlayingArtwork *artwork READ artwork CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY linesChanged)
    // Play is offered while paused, Pause otherwise.
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY stateChanged)
    Q_PROPERTY(bool isPlaybackActive READ isPlaybackActive NOTIFY stateChanged)
    // The transport controls work only on a queue.
    Q_PROPERTY(bool hasQueue READ hasQueue NOTIFY stateChanged)
    // Playback is active and an entry follows the current one.
    Q_PROPERTY(bool canSkipToNext READ canSkipToNext NOTIFY stateChanged)
    // Playback is active and the current entry is not the first.
    Q_PROPERTY(bool canSkipToPrevious READ canSkipToPrevious NOTIFY stateChanged)

public:
    explicit NowPlayingState(QObject *parent = nullptr);

    MediaPlayerManager *mediaPlayer() const { return m_manager; }
    void setMediaPlayer(MediaPlayerManager *manager);
    NowPlayingArtwork *artwork() { return &m_artwork; }

    QString title() const { return m_title; }
    bool isPaused() const;
    bool isPlaybackActive() const;
    bool hasQueue() const;
    bool canSkipToNext() const;
    bool canSkipToPrevious() const;

    // The view appeared: loads the artwork unless it is the current entry's already,
    // and reads the lines.
    Q_INVOKABLE virtual void appear();
    Q_INVOKABLE void play();
    // Pauses the held player; nothing without one.
    Q_INVOKABLE void pause();
    Q_INVOKABLE void skipToNext();

    // Reads the lines again now (they follow the manager by themselves, a turn of the
    // event loop later).
    Q_INVOKABLE void refreshLines();

Q_SIGNALS:
    void mediaPlayerChanged();
    void linesChanged();
    void stateChanged();

protected:
    // Reads the texts shown; the bar shows the title only.
    virtual void readLines();
    void setLine(QString &line, const QString &text);
    // The title as shown: the file's, or the placeholder when nothing plays.
    QString titleLine() const;
    virtual void managerChanged() {}

    QPointer<MediaPlayerManager> m_manager;

private:
    void scheduleLines();

    NowPlayingArtwork m_artwork;
    QString m_title;
    // Several changes of one operation make one reading of the file's tag.
    QTimer m_linesTimer;
};
