#include "platform/qt/QtAudioPlayerFactory.h"

#include "platform/AudioFileProbe.h"
#include "platform/MainThread.h"
#include "platform/qt/QtAudioPlayer.h"

#include <QMediaDevices>

void QtAudioPlayerFactory::selectBackend()
{
    // Qt 6.4 also ships an FFmpeg back end; we play through GStreamer only.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

QtAudioPlayerFactory::QtAudioPlayerFactory()
{
    selectBackend();
}

void QtAudioPlayerFactory::watchOutputs()
{
    // Made with the first player or device choice, not at creation: reaching the
    // sound server is not worth the start-up's time before anything plays.
    if (m_devices)
        return;
    m_devices = std::make_unique<QMediaDevices>();
    QObject::connect(m_devices.get(), &QMediaDevices::audioOutputsChanged, m_devices.get(),
        [this] { applyOutputDevice(); });
}

QtAudioPlayerFactory::~QtAudioPlayerFactory() = default;

AudioPlayerOpenResult QtAudioPlayerFactory::open(const QString &path)
{
    AudioFileProbe::Result probe = AudioFileProbe::probe(path);
    if (!probe.error.isEmpty())
        return {nullptr, probe.error};
    watchOutputs();

    // Released players go with deleteLater: a player is often let go from inside
    // one of its own signals (the end of its file).
    std::shared_ptr<QtAudioPlayer> player(
        new QtAudioPlayer(path, std::move(probe.file), probe.duration, outputDevice()), [](QtAudioPlayer *p) { MainThread::deleteLater(p); });
    QString error;
    if (!player->load(&error))
        return {nullptr, error};

    m_players.removeAll(nullptr);
    m_players.append(player.get());
    return {player, {}};
}

void QtAudioPlayerFactory::setOutputDeviceId(const QByteArray &id)
{
    m_deviceId = id;
    watchOutputs();
    applyOutputDevice();
}

void QtAudioPlayerFactory::applyOutputDevice()
{
    const QAudioDevice device = outputDevice();
    m_players.removeAll(nullptr);
    for (const QPointer<QtAudioPlayer> &player : std::as_const(m_players))
        player->setOutputDevice(device);
}

QAudioDevice QtAudioPlayerFactory::outputDevice() const
{
    if (m_deviceId.isEmpty())
        return {}; // the system's default
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    for (const QAudioDevice &device : outputs) {
        if (device.id() == m_deviceId)
            return device;
    }
    return {}; // gone: the default until it comes back
}
