#pragma once

#include "platform/AudioPlayer.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

// What the system shows as playing (lock screen, desktop media controls).
struct NowPlayingInfo
{
    QString title;
    QString artist;
    QByteArray artwork;     // encoded image
    QString artworkFile;    // the same image as a local file, "" when it could not be stored
    double elapsedPlaybackTime = 0; // seconds
    double playbackDuration = 0;    // seconds
    float playbackRate = 1;
    // For the system's own bookkeeping: the queue entry described, and whether its
    // player was playing when this was read.
    QString trackID;
    bool isPlaying = false;
    // The player described, as the system would know the program's audio: a centre
    // may ask it for its live state and position (on the interface thread).
    std::weak_ptr<AudioPlayer> player;
};

// Holds the published information, always replaced whole or cleared. This base
// keeps it in memory; a platform implementation also publishes it.
class NowPlayingInfoCenter
{
public:
    virtual ~NowPlayingInfoCenter() = default;

    // none clears.
    void setNowPlayingInfo(const std::optional<NowPlayingInfo> &info);
    const std::optional<NowPlayingInfo> &nowPlayingInfo() const { return m_info; }
    // How many times information was set or cleared.
    int updateCount() const { return m_updates; }

protected:
    virtual void nowPlayingInfoChanged(const std::optional<NowPlayingInfo> &previous) { (void)previous; }

private:
    std::optional<NowPlayingInfo> m_info;
    int m_updates = 0;
};
