#include "platform/qt/QtAudioOutputList.h"

#include <QAudioDevice>

QtAudioOutputList::QtAudioOutputList(QObject *parent)
    : AudioOutputList(parent)
{
    connect(&m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioOutputList::outputsChanged);
}

QList<AudioOutputDevice> QtAudioOutputList::outputs() const
{
    QList<AudioOutputDevice> list;
    const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    for (const QAudioDevice &device : devices)
        list.append({device.id(), device.description(), device.isDefault()});
    return list;
}
