#include "platform/qt/QtAudioOutputList.h"

#include <QAudioDevice>

QtAudioOutputList::QtAudioOutputList(QObject *parent)
    : AudioOutputList(parent)
{
}

QList<AudioOutputDevice> QtAudioOutputList::outputs() const
{
    if (!m_devices) {
        m_devices = std::make_unique<QMediaDevices>();
        connect(m_devices.get(), &QMediaDevices::audioOutputsChanged, this, &AudioOutputList::outputsChanged);
    }
    QList<AudioOutputDevice> list;
    const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
    for (const QAudioDevice &device : devices)
        list.append({device.id(), device.description(), device.isDefault()});
    return list;
}
