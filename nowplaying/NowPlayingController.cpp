#include "nowplaying/NowPlayingController.h"

#include "managers/MediaPlayerManager.h"
#include "platform/Bundle.h"

#include <cmath>

namespace {

// A player's time as the slider may take it: a number of seconds, never negative.
double seconds(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

QString orDash(const QVariant &text)
{
    return text.isValid() ? text.toString() : QStringLiteral("-");
}

} // namespace

NowPlayingController::NowPlayingController(QObject *parent)
    : NowPlayingState(parent)
{
    m_refresh.setInterval(kRefreshInterval);
    connect(&m_refresh, &QTimer::timeout, this, &NowPlayingController::onTimerTick);
}

void NowPlayingController::managerChanged()
{
    if (!m_manager) {
        m_outputs.setSources(nullptr, nullptr);
        return;
    }
    const PlaybackServices &services = m_manager->services();
    m_outputs.setSources(services.outputs, services.players);
    connect(m_manager, &MediaPlayerManager::repeatModeChanged, this, &NowPlayingController::repeatChanged);
    Q_EMIT repeatChanged();
}

QueueListModel *NowPlayingController::queue() const
{
    return m_manager ? m_manager->queueModel() : nullptr;
}

void NowPlayingController::appear()
{
    setClearQueueButtonConfirming(false);
    NowPlayingState::appear();
}

void NowPlayingController::readLines()
{
    NowPlayingState::readLines();
    m_linesPlayer = m_manager ? m_manager->audioPlayer() : nullptr;
    m_linesHadPlayer = !m_linesPlayer.expired();
    setLine(m_album, orDash(m_manager ? m_manager->currentlyPlayingAlbum() : QVariant()));
    setLine(m_artist, orDash(m_manager ? m_manager->currentlyPlayingArtist() : QVariant()));
}

// --- Times ---------------------------------------------------------------------

void NowPlayingController::setShown(bool shown)
{
    if (m_isShown == shown)
        return;
    m_isShown = shown;
    if (shown)
        m_refresh.start();
    else
        m_refresh.stop();
    Q_EMIT shownChanged();
}

void NowPlayingController::onTimerTick()
{
    if (m_isSeekbarSeeking)
        return; // the drag is not overwritten
    const std::shared_ptr<AudioPlayer> player = m_manager ? m_manager->audioPlayer() : nullptr;
    if (player)
        setTimes(seconds(player->currentTime()), seconds(player->duration()));
    else
        setTimes(0, 0);
    if (!linesAreFor(player))
        refreshLines();
}

bool NowPlayingController::linesAreFor(const std::shared_ptr<AudioPlayer> &player) const
{
    return player ? m_linesPlayer.lock() == player : !m_linesHadPlayer;
}

void NowPlayingController::setTimes(double current, double total)
{
    if (m_currentDuration == current && m_totalDuration == total)
        return;
    m_currentDuration = current;
    m_totalDuration = total;
    Q_EMIT timesChanged();
}

void NowPlayingController::setCurrentDuration(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    setTimes(seconds, m_totalDuration);
}

void NowPlayingController::onSeekEditingChanged(bool editing)
{
    if (m_isSeekbarSeeking != editing) {
        m_isSeekbarSeeking = editing;
        Q_EMIT seekingChanged();
    }
    if (editing || !m_manager || !m_manager->audioPlayer())
        return;
    // Before the first refresh (or right after Back) the range is empty: there is
    // nothing to seek within, and seeking to its one value would restart the file.
    if (!(m_totalDuration > 0))
        return;
    m_manager->seek(m_currentDuration);
}

// --- Controls ------------------------------------------------------------------

void NowPlayingController::backButtonAction()
{
    if (m_manager)
        m_manager->skipToPrevious();
    setTimes(0, 0);
}

void NowPlayingController::repeatButtonAction()
{
    if (m_manager)
        m_manager->cycleRepeatMode();
}

QString NowPlayingController::repeatSymbol() const
{
    const bool single = m_manager && m_manager->repeatMode() == RepeatMode::single;
    return single ? QStringLiteral("repeat.1") : QStringLiteral("repeat");
}

double NowPlayingController::repeatOpacity() const
{
    return !m_manager || m_manager->repeatMode() == RepeatMode::none ? 0.5 : 1.0;
}

QString NowPlayingController::repeatLabel() const
{
    const RepeatMode mode = m_manager ? m_manager->repeatMode() : RepeatMode::none;
    switch (mode) {
    case RepeatMode::single: return Bundle::main().localizedString(QStringLiteral("NowPlaying.Repeat.Single"));
    case RepeatMode::all: return Bundle::main().localizedString(QStringLiteral("NowPlaying.Repeat.All"));
    case RepeatMode::none: break;
    }
    return Bundle::main().localizedString(QStringLiteral("NowPlaying.Repeat.None"));
}

// --- Clear queue ---------------------------------------------------------------

void NowPlayingController::clearQueueAction()
{
    if (m_isClearQueueButtonConfirming && m_manager)
        m_manager->stopAndClearQueue();
    setClearQueueButtonConfirming(!m_isClearQueueButtonConfirming);
}

QString NowPlayingController::clearQueueTextKey() const
{
    return m_isClearQueueButtonConfirming ? QStringLiteral("Shared.AreYouSure") : QStringLiteral("NowPlaying.ClearQueue");
}

void NowPlayingController::setClearQueueButtonConfirming(bool confirming)
{
    if (m_isClearQueueButtonConfirming == confirming)
        return;
    m_isClearQueueButtonConfirming = confirming;
    Q_EMIT clearQueueChanged();
}

// --- Queue ---------------------------------------------------------------------

void NowPlayingController::playQueueEntry(int row)
{
    if (!m_manager || row < 0 || row >= m_manager->queue().size())
        return;
    m_manager->play(m_manager->queue().at(row), false);
}

void NowPlayingController::moveQueueEntry(int from, int to)
{
    if (!m_manager || from == to)
        return;
    // The manager's destination counts the rows before the move.
    m_manager->moveQueueEntries({from}, to > from ? to + 1 : to);
}

bool NowPlayingController::canDeleteQueueEntry(int row) const
{
    if (!m_manager || row < 0 || row >= m_manager->queue().size())
        return false;
    const QString &id = m_manager->queue().at(row).playbackQueueID;
    return id.isEmpty() || id != m_manager->currentlyPlayingID();
}

void NowPlayingController::deleteQueueEntry(int row)
{
    if (canDeleteQueueEntry(row))
        m_manager->deleteQueueEntries({row});
}
