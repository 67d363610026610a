#include "platform/qt/MprisService.h"

#include "mprisplayeradaptor.h"
#include "mprisrootadaptor.h"
#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

qlonglong microseconds(double seconds)
{
    return std::isfinite(seconds) ? std::llround(seconds * 1e6) : 0;
}

QString propertyOf(RemoteCommand command)
{
    switch (command) {
    case RemoteCommand::play: return QStringLiteral("CanPlay");
    case RemoteCommand::pause: return QStringLiteral("CanPause");
    case RemoteCommand::nextTrack: return QStringLiteral("CanGoNext");
    case RemoteCommand::previousTrack: return QStringLiteral("CanGoPrevious");
    case RemoteCommand::changePlaybackPosition: return QStringLiteral("CanSeek");
    }
    return {};
}

} // namespace

MprisService::MprisService(QObject *parent)
    : QObject(parent)
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    m_sincePublished.start();
    m_statusPoll.setInterval(1000);
    connect(&m_statusPoll, &QTimer::timeout, this, &MprisService::checkStatus);
}

MprisService::~MprisService()
{
    if (!m_serviceName.isEmpty()) {
        m_connection.unregisterObject(objectPath);
        m_connection.unregisterService(m_serviceName);
    }
}

bool MprisService::registerOn(const QDBusConnection &connection)
{
    if (!connection.isConnected())
        return false;
    m_connection = connection;
    if (!m_connection.registerObject(objectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    QString name = baseServiceName;
    if (!m_connection.registerService(name)) {
        name += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!m_connection.registerService(name)) {
            m_connection.unregisterObject(objectPath);
            return false;
        }
    }
    m_serviceName = name;
    return true;
}

QDBusObjectPath MprisService::trackPath(const QString &queueID)
{
    if (queueID.isEmpty())
        return QDBusObjectPath(noTrack);
    QString element;
    for (const QChar c : queueID)
        element += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    return QDBusObjectPath(QStringLiteral("/org/sonvale/track/") + element);
}

QString MprisService::identity() const
{
    const QString name = AppInfo::displayName();
    return name.isEmpty() ? QStringLiteral("Sonvale") : name;
}

QStringList MprisService::supportedMimeTypes() const
{
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/mp4"), QStringLiteral("audio/x-m4a"),
        QStringLiteral("audio/wav"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/aiff")};
}

std::shared_ptr<AudioPlayer> MprisService::livePlayer() const
{
    const auto &info = nowPlayingInfo();
    return info ? info->player.lock() : nullptr;
}

QString MprisService::playbackStatus() const
{
    const auto &info = nowPlayingInfo();
    if (!info)
        return QStringLiteral("Stopped");
    const auto player = livePlayer();
    return (player ? player->isPlaying() : info->isPlaying) ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

double MprisService::rate() const
{
    const auto &info = nowPlayingInfo();
    return info && info->playbackRate > 0 ? info->playbackRate : 1.0;
}

QVariantMap MprisService::metadata() const
{
    const auto &info = nowPlayingInfo();
    if (!info)
        return {};
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath(info->trackID)));
    map.insert(QStringLiteral("xesam:title"), info->title);
    map.insert(QStringLiteral("xesam:artist"), QStringList{info->artist});
    map.insert(QStringLiteral("mpris:length"), microseconds(info->playbackDuration));
    if (!info->artworkFile.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), QUrl::fromLocalFile(info->artworkFile).toString());
    return map;
}

double MprisService::positionSeconds() const
{
    const auto &info = nowPlayingInfo();
    if (!info)
        return 0;
    if (const auto player = livePlayer())
        return std::max(player->currentTime(), 0.0);
    // The player is gone: reckon from what was published.
    double seconds = info->elapsedPlaybackTime;
    if (info->isPlaying)
        seconds += double(m_sincePublished.elapsed()) / 1000.0 * info->playbackRate;
    if (info->playbackDuration > 0)
        seconds = std::min(seconds, info->playbackDuration);
    return std::max(seconds, 0.0);
}

qlonglong MprisService::position() const
{
    return microseconds(positionSeconds());
}

// --- Commands ------------------------------------------------------------------

void MprisService::run(const RemoteCommandEvent &event)
{
    const RemoteCommandStatus status = send(event);
    checkStatus();
    if (status == RemoteCommandStatus::success || !calledFromDBus())
        return;
    sendErrorReply(QDBusError::Failed, QStringLiteral("The command could not be carried out now."));
}

void MprisService::Next()
{
    run({RemoteCommand::nextTrack, std::nullopt});
}

void MprisService::Previous()
{
    run({RemoteCommand::previousTrack, std::nullopt});
}

void MprisService::Pause()
{
    run({RemoteCommand::pause, std::nullopt});
}

void MprisService::Play()
{
    run({RemoteCommand::play, std::nullopt});
}

void MprisService::PlayPause()
{
    // The pause command succeeds exactly while something plays; otherwise it is a play.
    if (send({RemoteCommand::pause, std::nullopt}) == RemoteCommandStatus::success) {
        checkStatus();
        return;
    }
    run({RemoteCommand::play, std::nullopt});
}

void MprisService::Seek(qlonglong offset)
{
    const auto &info = nowPlayingInfo();
    double target = positionSeconds() + double(offset) / 1e6;
    if (info && info->playbackDuration > 0 && target > info->playbackDuration) {
        run({RemoteCommand::nextTrack, std::nullopt}); // past the end: as the protocol says, the next track
        return;
    }
    run({RemoteCommand::changePlaybackPosition, std::max(target, 0.0)});
}

void MprisService::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    // A request for another track is stale, and one outside the track is ignored.
    const auto &info = nowPlayingInfo();
    if (!info || trackId != trackPath(info->trackID))
        return;
    if (position < 0 || (info->playbackDuration > 0 && position > microseconds(info->playbackDuration)))
        return;
    run({RemoteCommand::changePlaybackPosition, double(position) / 1e6});
}

// --- Announcing changes --------------------------------------------------------

void MprisService::enabledChanged(RemoteCommand command)
{
    changed(propertyOf(command));
}

void MprisService::nowPlayingInfoChanged(const std::optional<NowPlayingInfo> &previous)
{
    const auto &info = nowPlayingInfo();
    // Where a client would reckon the position from what it was told before.
    double expected = 0;
    if (previous) {
        expected = previous->elapsedPlaybackTime;
        if (previous->isPlaying)
            expected += double(m_sincePublished.elapsed()) / 1000.0 * previous->playbackRate;
    }
    m_sincePublished.restart();

    if (!previous || !info || previous->title != info->title || previous->artist != info->artist
        || previous->artworkFile != info->artworkFile || previous->trackID != info->trackID
        || previous->playbackDuration != info->playbackDuration) {
        changed(QStringLiteral("Metadata"));
    }
    checkStatus();
    if (info)
        m_statusPoll.start();
    else
        m_statusPoll.stop();
    if (!previous || !info || previous->playbackRate != info->playbackRate)
        changed(QStringLiteral("Rate"));
    if (previous && info && previous->trackID == info->trackID
        && std::abs(info->elapsedPlaybackTime - expected) > 0.5) {
        Q_EMIT Seeked(position());
    }
}

void MprisService::checkStatus()
{
    const QString status = playbackStatus();
    if (status == m_announcedStatus)
        return;
    m_announcedStatus = status;
    changed(QStringLiteral("PlaybackStatus"));
}

void MprisService::changed(const QString &property)
{
    if (m_changed.isEmpty())
        QTimer::singleShot(0, this, &MprisService::flushChanges);
    m_changed.insert(property);
}

void MprisService::flushChanges()
{
    const QSet<QString> properties = std::exchange(m_changed, {});
    if (m_serviceName.isEmpty() || properties.isEmpty())
        return;
    QVariantMap values;
    for (const QString &property : properties)
        values.insert(property, this->property(property.toLatin1().constData()));
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << values << QStringList();
    m_connection.send(signal);
}
