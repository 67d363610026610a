#pragma once

#include "platform/AudioPlayer.h"

#include <QAudioDevice>
#include <QList>
#include <QPointer>

class QtAudioPlayer;

// Opens QtAudioPlayers: probes the file first, so a missing, unreadable or
// undecodable one fails at once with a description, and keeps the chosen output
// device for every player it makes.
class QtAudioPlayerFactory : public AudioPlayerFactory
{
public:
    // Makes Qt use its GStreamer media back end; call before anything touches Qt
    // Multimedia (constructing a factory does it).
    static void selectBackend();

    QtAudioPlayerFactory();

    AudioPlayerOpenResult open(const QString &path) override;
    void setOutputDeviceId(const QByteArray &id) override;
    QByteArray outputDeviceId() const override { return m_deviceId; }

private:
    QAudioDevice outputDevice() const;

    QByteArray m_deviceId;
    QList<QPointer<QtAudioPlayer>> m_players; // alive ones, to move to a new device
};
