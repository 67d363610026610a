#pragma once

#include "platform/AudioPlayer.h"
#include "platform/FileHandle.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <optional>

// An audio player on QMediaPlayer + QAudioOutput (GStreamer back end). Made only by
// QtAudioPlayerFactory, which checks the file before handing it over. The back end
// reads the file through the handle, kept open for the player's life: it gets the
// very file that was checked, whatever the bytes of its name.
class QtAudioPlayer : public QObject, public AudioPlayer
{
    Q_OBJECT

public:
    QtAudioPlayer(const QString &path, FileHandle file, std::optional<double> probedDuration,
                  const QAudioDevice &device);

    // Hands the file to the back end; false (with the back end's description) when it
    // refuses it at once.
    bool load(QString *error);
    void setOutputDevice(const QAudioDevice &device);

    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    double duration() const override;
    float rate() const override;
    QString path() const override { return m_path; }

private:
    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString &description);
    void applyPendingPosition();

    QString m_path;
    FileHandle m_file; // before m_player: closed only after the back end is gone
    std::optional<double> m_probedDuration;
    QMediaPlayer m_player;
    QAudioOutput m_output;
    // A position set before the back end can seek; applied once it can.
    std::optional<qint64> m_pendingPosition;
    bool m_failed = false;
};
