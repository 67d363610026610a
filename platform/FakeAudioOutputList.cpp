#include "platform/FakeAudioOutputList.h"

void FakeAudioOutputList::setOutputs(const QList<AudioOutputDevice> &outputs)
{
    if (m_outputs == outputs)
        return;
    m_outputs = outputs;
    Q_EMIT outputsChanged();
}
