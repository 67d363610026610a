#pragma once

#include "platform/AudioOutputList.h"

#include <QMediaDevices>
#include <memory>

// The system's audio outputs as Qt Multimedia sees them (through the sound server).
// The sound server is reached on the first reading of the list, not at creation, so
// that a start-up that shows no outputs does not wait for it; changes are told from
// then on (whoever follows them reads the list first).
class QtAudioOutputList : public AudioOutputList
{
    Q_OBJECT

public:
    explicit QtAudioOutputList(QObject *parent = nullptr);

    QList<AudioOutputDevice> outputs() const override;

private:
    mutable std::unique_ptr<QMediaDevices> m_devices;
};
