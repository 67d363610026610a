#pragma once

#include "platform/AudioPlayer.h"

#include <QAudioDevice>
#include <QList>
#include <QPointer>
#include <memory>

class QMediaDevices;

class QtAudioPlayer;

// Opens QtAudioPlayers: probes the file first, so a missing, unreadable or
// undecodable one fails at once with a description, and keeps the chosen output
// device for every player it makes. When that device goes away (unplugged), the
// players move to the system's default output, and back when it returns.
class QtAudioPlayerFactory : public AudioPlayerFactory
{
public:
    // Makes Qt use its GStreamer media back end; call before anything touches Qt
    // Multimedia (constructing a factory does it).
    static void selectBackend();

    QtAudioPlayerFactory();
    ~QtAudioPlayerFactory() override;

    AudioPlayerOpenResult open(const QString &path) override;
    void setOutputDeviceId(const QByteArray &id) override;
    QByteArray outputDeviceId() const override { return m_deviceId; }

private:
    QAudioDevice outputDevice() const;
    void watchOutputs();
    void applyOutputDevice();

    QByteArray m_deviceId;
    QList<QPointer<QtAudioPlayer>> m_players; // alive ones, to move to a new device
    std::unique_ptr<QMediaDevices> m_devices; // tells when outputs come and go
};
