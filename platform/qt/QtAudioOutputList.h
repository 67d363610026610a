#pragma once

#include "platform/AudioOutputList.h"

#include <QMediaDevices>

// The system's audio outputs as Qt Multimedia sees them (through the sound server).
class QtAudioOutputList : public AudioOutputList
{
    Q_OBJECT

public:
    explicit QtAudioOutputList(QObject *parent = nullptr);

    QList<AudioOutputDevice> outputs() const override;

private:
    QMediaDevices m_devices;
};
