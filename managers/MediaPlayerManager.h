#pragma once

#include "model/FSFile.h"
#include "model/RepeatMode.h"

#include <QList>
#include <QObject>

// Playback: the play queue, the one audio player and the system media controls.
class MediaPlayerManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaybackActive READ isPlaybackActive NOTIFY isPlaybackActiveChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(RepeatModeNS::RepeatMode repeatMode READ repeatMode NOTIFY repeatModeChanged)
    Q_PROPERTY(QString currentlyPlayingID READ currentlyPlayingID NOTIFY currentlyPlayingIDChanged)

public:
    explicit MediaPlayerManager(QObject *parent = nullptr);

    bool isPlaybackActive() const { return m_isPlaybackActive; }
    bool isPaused() const { return m_isPaused; }
    RepeatMode repeatMode() const { return m_repeatMode; }
    const QList<FSFile> &queue() const { return m_queue; }
    QString currentlyPlayingID() const { return m_currentlyPlayingID; }

Q_SIGNALS:
    void isPlaybackActiveChanged();
    void isPausedChanged();
    void repeatModeChanged();
    void queueChanged();
    void currentlyPlayingIDChanged();

private:
    bool m_isPlaybackActive = false;
    bool m_isPaused = true;
    RepeatMode m_repeatMode = RepeatMode::none;
    QList<FSFile> m_queue;
    QString m_currentlyPlayingID;
};
