/*
 * Mirrors the playback manager into the bar's properties. The getters ask the manager live
 * whenever stateChanged fires. setMediaPlayer connects four manager signals both to stateChanged
 * and to a zero-interval single-shot timer, which turns a burst of them into one reading of the
 * lines. readLines is virtual, so the sheet's controller can add its own lines. Each line is
 * stored through setLine, which signals only on a real change.
 */
#include "nowplaying/NowPlayingState.h"

#include "managers/MediaPlayerManager.h"
#include "platform/Bundle.h"

// No manager is held yet here, so the title starts as the placeholder.
NowPlayingState::NowPlayingState(QObject *parent)
    : QObject(parent)
    , m_title(titleLine())
{
    // With a zero interval and a single shot, every manager signal in one turn of the event loop
    // restarts the same pending timeout. The tag is then read once, after all of them have
    // arrived.
    m_linesTimer.setSingleShot(true);
    m_linesTimer.setInterval(0);
    connect(&m_linesTimer, &QTimer::timeout, this, &NowPlayingState::refreshLines);
}

void NowPlayingState::setMediaPlayer(MediaPlayerManager *manager)
{
    if (m_manager == manager)
        return;
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    m_artwork.setMediaPlayer(manager);
    if (manager) {
        for (const auto signal : {&MediaPlayerManager::isPlaybackActiveChanged, &MediaPlayerManager::isPausedChanged,
                 &MediaPlayerManager::queueChanged, &MediaPlayerManager::currentlyPlayingIDChanged}) {
            connect(manager, signal, this, &NowPlayingState::stateChanged);
            connect(manager, signal, this, &NowPlayingState::scheduleLines);
        }
        connect(manager, &QObject::destroyed, this, [this] { setMediaPlayer(nullptr); });
    }
    // The subclass rewires itself to the new manager first, so the immediate read below already
    // sees that manager's state.
    managerChanged();
    refreshLines();
    Q_EMIT mediaPlayerChanged();
    Q_EMIT stateChanged();
}

bool NowPlayingState::isPaused() const
{
    // Without a manager the bar counts as paused, so it offers Play.
    return !m_manager || m_manager->isPaused();
}

bool NowPlayingState::isPlaybackActive() const
{
    return m_manager && m_manager->isPlaybackActive();
}

bool NowPlayingState::hasQueue() const
{
    return m_manager && !m_manager->queue().isEmpty();
}

bool NowPlayingState::canSkipToNext() const
{
    // For example, a queue of 3 with the current index 2 gives 2 < 2, which is false: there is no
    // next entry.
    return isPlaybackActive() && m_manager->currentQueueIndex() < m_manager->queue().size() - 1;
}

bool NowPlayingState::canSkipToPrevious() const
{
    return isPlaybackActive() && m_manager->currentQueueIndex() != 0;
}

void NowPlayingState::appear()
{
    m_artwork.appear();
    refreshLines();
}

void NowPlayingState::play()
{
    if (m_manager)
        m_manager->play();
}

void NowPlayingState::pause()
{
    if (m_manager)
        m_manager->pause();
}

void NowPlayingState::skipToNext()
{
    if (m_manager)
        m_manager->skipToNext();
}

void NowPlayingState::scheduleLines()
{
    m_linesTimer.start();
}

void NowPlayingState::refreshLines()
{
    // Cancels a read that is already scheduled, so it does not repeat this one.
    m_linesTimer.stop();
    readLines();
}

void NowPlayingState::readLines()
{
    setLine(m_title, titleLine());
}

QString NowPlayingState::titleLine() const
{
    const QVariant title = m_manager ? m_manager->currentlyPlayingTitle() : QVariant();
    // An invalid title, either from having no manager or from the manager itself, shows the
    // placeholder.
    return title.isValid() ? title.toString() : Bundle::main().localizedString(QStringLiteral("Shared.NoFilePlaying"));
}

void NowPlayingState::setLine(QString &line, const QString &text)
{
    // Unchanged texts stay quiet: a marquee starts its scroll afresh on every change.
    if (line == text)
        return;
    line = text;
    Q_EMIT linesChanged();
}
