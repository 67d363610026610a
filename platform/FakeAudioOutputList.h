#pragma once

#include "platform/AudioOutputList.h"

// Outputs set by hand: tests plug and unplug devices. None at first, as on a machine
// without a sound server.
class FakeAudioOutputList : public AudioOutputList
{
    Q_OBJECT

public:
    using AudioOutputList::AudioOutputList;

    QList<AudioOutputDevice> outputs() const override { return m_outputs; }
    void setOutputs(const QList<AudioOutputDevice> &outputs);

private:
    QList<AudioOutputDevice> m_outputs;
};
