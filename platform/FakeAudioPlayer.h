#pragma once

#include "platform/AudioPlayer.h"

#include <QHash>
#include <QList>
#include <memory>

// A player that plays nothing: tests and benchmarks decide when its file ends or
// fails. Time stands still unless set.
class FakeAudioPlayer : public AudioPlayer
{
public:
    FakeAudioPlayer(const QString &path, double duration) : m_path(path), m_duration(duration) {}

    // A player broken by a decode error stays silent.
    void play() override { m_playing = !m_failed; }
    void pause() override { m_playing = false; }
    void stop() override { m_playing = false; }
    bool isPlaying() const override { return m_playing; }
    double currentTime() const override { return m_time; }
    void setCurrentTime(double seconds) override;
    double duration() const override { return m_duration; }
    float rate() const override { return 1.0f; }
    QString path() const override { return m_path; }

    // The file plays to its end: the player stops and tells its listener.
    void finish();
    // A decode error found while playing.
    void fail(const QString &description);

private:
    QString m_path;
    double m_duration = 0;
    double m_time = 0;
    bool m_playing = false;
    bool m_failed = false;
};

// Opens any path, except those marked as failing, which fail with their description.
class FakeAudioPlayerFactory : public AudioPlayerFactory
{
public:
    AudioPlayerOpenResult open(const QString &path) override;
    void setOutputDeviceId(const QByteArray &id) override { m_deviceId = id; }
    QByteArray outputDeviceId() const override { return m_deviceId; }

    // Opening this path fails; an empty description gives a standard one.
    void setFailing(const QString &path, const QString &description = {});
    // Opening this path succeeds again (the file came back).
    void setOpening(const QString &path) { m_failing.remove(path); }
    void setDuration(double seconds) { m_duration = seconds; }

    // Every player opened so far, in order, and every path asked for (also failed ones).
    const QList<std::weak_ptr<FakeAudioPlayer>> &opened() const { return m_opened; }
    const QStringList &attempts() const { return m_attempts; }
    // The last player opened, while it is alive.
    std::shared_ptr<FakeAudioPlayer> last() const;
    void forgetHistory();

private:
    QHash<QString, QString> m_failing;
    QList<std::weak_ptr<FakeAudioPlayer>> m_opened;
    QStringList m_attempts;
    QByteArray m_deviceId;
    double m_duration = 180;
};
