#include "managers/MediaPlayerManager.h"

#include "managers/QueueListModel.h"
#include "platform/Console.h"
#include "platform/PosixFiles.h"

#include <QUuid>
#include <algorithm>

namespace {

QString newQueueID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Distinct offsets inside 0...size-1, ascending.
QList<int> validOffsets(const QList<int> &offsets, qsizetype size)
{
    QList<int> valid;
    for (const int offset : offsets) {
        if (offset >= 0 && offset < size)
            valid.append(offset);
    }
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return valid;
}

} // namespace

MediaPlayerManager::MediaPlayerManager(QObject *parent)
    : MediaPlayerManager(PlaybackServices{}, parent)
{
}

MediaPlayerManager::MediaPlayerManager(const PlaybackServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services.withDefaults())
{
    m_queueModel = new QueueListModel(m_queue, m_currentlyPlayingID, this);
    registerRemoteCommands();
}

MediaPlayerManager::~MediaPlayerManager()
{
    // The player, the command centre and the interruption source may outlive the
    // manager (they are shared): none of them may call back into it.
    if (m_audioPlayer) {
        m_audioPlayer->setFinishedCallback({});
        m_audioPlayer->setErrorCallback({});
    }
    m_services.remoteCommands->setHandler(RemoteCommand::play, {});
    m_services.remoteCommands->setHandler(RemoteCommand::pause, {});
    m_services.remoteCommands->setHandler(RemoteCommand::nextTrack, {});
    m_services.remoteCommands->setHandler(RemoteCommand::previousTrack, {});
    m_services.remoteCommands->setHandler(RemoteCommand::changePlaybackPosition, {});
    m_services.interruptions->removeObserver(m_interruptionObserver);
}

int MediaPlayerManager::currentQueueIndex() const
{
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (m_queue[i].playbackQueueID == m_currentlyPlayingID)
            return int(i);
    }
    return 0;
}

// --- Playing -------------------------------------------------------------------

MediaPlayerManager::ActionScope::ActionScope(MediaPlayerManager &manager)
    : m_manager(manager)
{
    ++m_manager.m_actionDepth;
}

MediaPlayerManager::ActionScope::~ActionScope()
{
    if (--m_manager.m_actionDepth > 0 || m_manager.m_failedFiles.isEmpty())
        return;
    Q_EMIT m_manager.playbackFailed(std::exchange(m_manager.m_failedFiles, {}));
}

void MediaPlayerManager::noteFailure(const QString &path)
{
    m_failedFiles.append(PosixFiles::displayText(PosixFiles::displayName(path)));
}

void MediaPlayerManager::play(const FSFile &requested, bool addToQueue)
{
    const ActionScope action(*this);
    const FSFile file = requested; // callers often pass an entry of the queue itself
    if (m_audioPlayer)
        m_audioPlayer->stop();
    const int index = currentQueueIndex();
    if (addToQueue)
        addEntry(index, file);
    // A file passed without an identifier is the entry now at the index: the one
    // just inserted.
    FSFile entry = file;
    if (entry.playbackQueueID.isEmpty() && index < m_queue.size())
        entry.playbackQueueID = m_queue[index].playbackQueueID;
    if (openAndPlay(entry))
        return;
    continueAfterFailure({entry.playbackQueueID});
}

bool MediaPlayerManager::openAndPlay(const FSFile &entry)
{
    AudioPlayerOpenResult opened = m_services.players->open(entry.path);
    if (!opened.player) {
        Console::printLine(opened.error);
        noteFailure(entry.path);
        return false;
    }
    holdPlayer(std::move(opened.player));
    setCurrentlyPlayingID(entry.playbackQueueID);
    play();
    return true;
}

void MediaPlayerManager::continueAfterFailure(QSet<QString> failed)
{
    // The current entry stays what it was through failed opens, so every candidate
    // lies after it and each one tried moves the walk further along.
    for (;;) {
        const qsizetype count = m_queue.size();
        qsizetype candidate = currentQueueIndex() + 1;
        while (candidate < count && failed.contains(m_queue[candidate].playbackQueueID))
            ++candidate;
        if (candidate >= count) {
            // Nothing plays now, whatever was playing before the walk: the screens
            // offer Play, and Play starts from the current entry again.
            setPaused(true);
            if (m_audioPlayer)
                startRefresh();
            return;
        }
        const FSFile entry = m_queue[candidate];
        if (m_audioPlayer)
            m_audioPlayer->stop();
        if (openAndPlay(entry))
            return;
        failed.insert(entry.playbackQueueID);
    }
}

void MediaPlayerManager::play()
{
    const ActionScope action(*this);
    AudioSession &session = *m_services.audioSession;
    session.beginReceivingRemoteControlEvents();
    const QString categoryError = session.setCategoryPlayback();
    if (!categoryError.isEmpty()) {
        Console::printLine(categoryError);
    } else {
        const QString activationError = session.activate();
        if (!activationError.isEmpty())
            Console::printLine(activationError);
    }

    if (holdsSoundPlayer()) {
        // Becoming the player's delegate.
        m_audioPlayer->setFinishedCallback(
            [this](AudioPlayer *player, bool successfully) { audioPlayerDidFinishPlaying(player, successfully); });
        m_audioPlayer->setErrorCallback(
            [this](AudioPlayer *player, const QString &description) { audioPlayerDidFail(player, description); });
        m_audioPlayer->play();
        setPlaybackActive(true);
        setPaused(false);
        startRefresh();
        return;
    }
    // Without a player, or with one a decode error broke: the current entry opens
    // afresh.
    if (m_queue.isEmpty())
        return;
    const FSFile entry = m_queue[currentQueueIndex()];
    if (!openAndPlay(entry))
        skipToNext();
}

void MediaPlayerManager::audioPlayerDidFail(AudioPlayer *player, const QString &description)
{
    if (player != m_audioPlayer.get())
        return;
    const ActionScope action(*this);
    // A file that opened but cannot be decoded: like a failed open, except that
    // the held player is the broken one, so it stops and the flags say so.
    Console::printLine(description);
    noteFailure(m_audioPlayer->path());
    m_heldPlayerFailed = true;
    m_audioPlayer->stop();
    setPaused(true);
    continueAfterFailure({m_currentlyPlayingID});
}

void MediaPlayerManager::audioPlayerDidFinishPlaying(AudioPlayer *player, bool successfully)
{
    Q_UNUSED(successfully);
    if (player != m_audioPlayer.get())
        return; // a player already replaced
    const ActionScope action(*this);
    Console::printLine(QStringLiteral("AVAudioPlayer finished playing!"));
    const int count = int(m_queue.size());
    const int index = currentQueueIndex();
    const bool isLast = index == count - 1;
    if (count == 0 || (m_repeatMode == RepeatMode::none && isLast)) {
        Console::printLine(QStringLiteral("Killing AVAudioPlayer instance..."));
        endPlayback();
        return;
    }
    switch (m_repeatMode) {
    case RepeatMode::single:
        Console::printLine(QStringLiteral("Repeating current file..."));
        play(m_queue[index], false);
        return;
    case RepeatMode::all:
        if (isLast) {
            Console::printLine(QStringLiteral("Repeating queue..."));
            play(m_queue[0], false);
            return;
        }
        break;
    case RepeatMode::none:
        break;
    }
    Console::printLine(QStringLiteral("Playing next file..."));
    play(m_queue[index + 1], false);
}

void MediaPlayerManager::endPlayback()
{
    dropPlayer();
    ++m_refreshEpoch;
    m_services.nowPlaying->setNowPlayingInfo(std::nullopt);
    setPlaybackActive(false);
    setPaused(true);
}

void MediaPlayerManager::holdPlayer(std::shared_ptr<AudioPlayer> player)
{
    dropPlayer();
    m_audioPlayer = std::move(player);
}

void MediaPlayerManager::dropPlayer()
{
    m_heldPlayerFailed = false;
    if (!m_audioPlayer)
        return;
    // A released player may still be held by a refresh; it must not call back.
    m_audioPlayer->setFinishedCallback({});
    m_audioPlayer->setErrorCallback({});
    m_audioPlayer.reset();
}

// --- Queue ---------------------------------------------------------------------

void MediaPlayerManager::playNext(const FSFile &file)
{
    const int count = int(m_queue.size());
    addEntry(std::min(currentQueueIndex() + 1, count), file);
    if (m_audioPlayer)
        startRefresh();
}

void MediaPlayerManager::playLast(const FSFile &file)
{
    addEntry(int(m_queue.size()), file);
    if (m_audioPlayer)
        startRefresh();
}

void MediaPlayerManager::assignQueueIDs()
{
    const qsizetype count = m_queue.size();
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (!m_queue[i].playbackQueueID.isEmpty())
            continue;
        m_queue[i].playbackQueueID = newQueueID();
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0)
        return;
    m_queueModel->identifiersChanged(int(first), int(last));
    Q_EMIT queueChanged();
}

void MediaPlayerManager::stopAndClearQueue()
{
    if (m_audioPlayer)
        m_audioPlayer->stop();
    if (!m_queue.isEmpty()) {
        m_queueModel->aboutToReset();
        m_queue.clear();
        m_queueModel->reset();
        Q_EMIT queueChanged();
    }
    dropPlayer();
    setCurrentlyPlayingID(QString());
    ++m_refreshEpoch;
    m_services.nowPlaying->setNowPlayingInfo(std::nullopt);
    setPlaybackActive(false);
    setPaused(true);
}

void MediaPlayerManager::skipToNext()
{
    const ActionScope action(*this);
    const int index = currentQueueIndex();
    if (index < m_queue.size() - 1)
        play(m_queue[index + 1], false);
    else if (m_audioPlayer)
        startRefresh();
}

void MediaPlayerManager::skipToPrevious()
{
    const ActionScope action(*this);
    qsizetype position = -1;
    for (qsizetype i = 0; i < m_queue.size() && position < 0; ++i) {
        if (m_queue[i].playbackQueueID == m_currentlyPlayingID)
            position = i;
    }
    if (position > 0)
        play(m_queue[position - 1], false);
    else if (m_audioPlayer)
        startRefresh();
}

void MediaPlayerManager::pause()
{
    if (!m_audioPlayer)
        return;
    m_audioPlayer->pause();
    setPaused(true);
}

void MediaPlayerManager::seek(double seconds)
{
    if (!m_audioPlayer)
        return;
    m_audioPlayer->setCurrentTime(seconds);
    startRefresh();
}

void MediaPlayerManager::cycleRepeatMode()
{
    switch (m_repeatMode) {
    case RepeatMode::none: m_repeatMode = RepeatMode::single; break;
    case RepeatMode::single: m_repeatMode = RepeatMode::all; break;
    case RepeatMode::all: m_repeatMode = RepeatMode::none; break;
    }
    Q_EMIT repeatModeChanged();
}

void MediaPlayerManager::moveQueueEntries(const QList<int> &offsets, int destination)
{
    const QList<int> moving = validOffsets(offsets, m_queue.size());
    if (moving.isEmpty() || destination < 0 || destination > m_queue.size())
        return;
    const bool contiguous = moving.last() - moving.first() + 1 == moving.size();
    if (contiguous) {
        if (!m_queueModel->aboutToMove(moving.first(), moving.last(), destination))
            return; // the block already stands there
    } else {
        m_queueModel->aboutToReset();
    }

    QList<FSFile> block;
    QList<FSFile> rest;
    int before = 0; // moved entries that stood before the destination
    for (qsizetype i = 0, next = 0; i < m_queue.size(); ++i) {
        if (next < moving.size() && moving[next] == i) {
            block.append(m_queue[i]);
            ++next;
            if (i < destination)
                ++before;
        } else {
            rest.append(m_queue[i]);
        }
    }
    const int at = destination - before;
    rest.insert(at, block.size(), FSFile{});
    std::move(block.begin(), block.end(), rest.begin() + at);
    m_queue = std::move(rest);

    if (contiguous)
        m_queueModel->moved();
    else
        m_queueModel->reset();
    Q_EMIT queueChanged();
}

void MediaPlayerManager::deleteQueueEntries(const QList<int> &offsets)
{
    const QList<int> removing = validOffsets(offsets, m_queue.size());
    if (removing.isEmpty())
        return;
    // From the end, one run of neighbours at a time.
    qsizetype i = removing.size() - 1;
    while (i >= 0) {
        qsizetype first = i;
        while (first > 0 && removing[first - 1] == removing[first] - 1)
            --first;
        m_queueModel->aboutToRemove(removing[first], removing[i]);
        m_queue.remove(removing[first], removing[i] - removing[first] + 1);
        m_queueModel->removed();
        i = first - 1;
    }
    Q_EMIT queueChanged();
}

void MediaPlayerManager::addEntry(int row, const FSFile &file)
{
    m_queueModel->aboutToInsert(row, 1);
    m_queue.insert(row, file);
    m_queueModel->inserted();
    Q_EMIT queueChanged();
    // What assignQueueIDs() would do: entries only come in through here, and each
    // leaves with an identifier, so the new one is the only entry that may lack one.
    // (A scan of the whole queue per entry would make Play All quadratic.)
    if (m_queue[row].playbackQueueID.isEmpty()) {
        m_queue[row].playbackQueueID = newQueueID();
        m_queueModel->identifiersChanged(row, row);
        Q_EMIT queueChanged();
    }
}

// --- Observed state ------------------------------------------------------------

void MediaPlayerManager::setPlaybackActive(bool active)
{
    if (m_isPlaybackActive == active)
        return;
    m_isPlaybackActive = active;
    Q_EMIT isPlaybackActiveChanged();
}

void MediaPlayerManager::setPaused(bool paused)
{
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    Q_EMIT isPausedChanged();
}

void MediaPlayerManager::setCurrentlyPlayingID(const QString &id)
{
    if (m_currentlyPlayingID == id)
        return;
    const QString previous = std::exchange(m_currentlyPlayingID, id);
    m_queueModel->currentChanged(previous);
    Q_EMIT currentlyPlayingIDChanged();
}
