#include "platform/qt/QtAudioPlayer.h"

#include "platform/PosixFiles.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {
QString shownName(const QString &path)
{
    return PosixFiles::escapedText(PosixFiles::displayName(path));
}
} // namespace

QtAudioPlayer::QtAudioPlayer(const QString &path, FileHandle file, std::optional<double> probedDuration,
                             const QAudioDevice &device)
    : m_path(path)
    , m_file(std::move(file))
    , m_probedDuration(probedDuration)
{
    if (!device.isNull())
        m_output.setDevice(device);
    m_player.setAudioOutput(&m_output);
}

bool QtAudioPlayer::load(QString *error)
{
    // "/proc/self/fd/N" names the open file: no name of the user's is parsed or
    // re-encoded on the way to the back end.
    m_player.setSource(QUrl::fromLocalFile(m_file.procPath()));
    if (m_player.error() != QMediaPlayer::NoError) {
        *error = m_player.errorString().isEmpty()
            ? QStringLiteral("The file “%1” couldn’t be opened.").arg(shownName(m_path))
            : m_player.errorString();
        return false;
    }
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::onMediaStatusChanged);
    connect(&m_player, &QMediaPlayer::errorOccurred, this, &QtAudioPlayer::onError);
    connect(&m_player, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
        if (seekable)
            applyPendingPosition();
    });
    return true;
}

void QtAudioPlayer::setOutputDevice(const QAudioDevice &device)
{
    m_output.setDevice(device);
}

void QtAudioPlayer::play()
{
    m_player.play();
}

void QtAudioPlayer::pause()
{
    m_player.pause();
}

void QtAudioPlayer::stop()
{
    // QMediaPlayer::stop() would rewind; a stopped player here keeps its place.
    m_player.pause();
}

bool QtAudioPlayer::isPlaying() const
{
    return m_player.playbackState() == QMediaPlayer::PlayingState;
}

double QtAudioPlayer::currentTime() const
{
    return double(m_pendingPosition.value_or(m_player.position())) / 1000.0;
}

void QtAudioPlayer::setCurrentTime(double seconds)
{
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, duration()) : 0.0;
    const qint64 position = std::llround(clamped * 1000.0);
    if (m_player.isSeekable()) {
        m_pendingPosition.reset();
        m_player.setPosition(position);
    } else {
        m_pendingPosition = position;
    }
}

double QtAudioPlayer::duration() const
{
    const qint64 reported = m_player.duration();
    return reported > 0 ? double(reported) / 1000.0 : m_probedDuration.value_or(0.0);
}

float QtAudioPlayer::rate() const
{
    return float(m_player.playbackRate());
}

void QtAudioPlayer::applyPendingPosition()
{
    if (const auto position = std::exchange(m_pendingPosition, std::nullopt))
        m_player.setPosition(*position);
}

void QtAudioPlayer::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        if (m_player.isSeekable())
            applyPendingPosition();
        break;
    case QMediaPlayer::EndOfMedia:
        if (!m_failed)
            notifyFinished(true);
        break;
    case QMediaPlayer::InvalidMedia:
        onError(QMediaPlayer::FormatError, m_player.errorString());
        break;
    default:
        break;
    }
}

void QtAudioPlayer::onError(QMediaPlayer::Error error, const QString &description)
{
    if (error == QMediaPlayer::NoError || m_failed)
        return;
    m_failed = true; // one report per player: the back end may repeat itself
    notifyError(description.isEmpty()
            ? QStringLiteral("The file “%1” couldn’t be played.").arg(shownName(m_path))
            : description);
}
