#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// One opened audio file. A player is made for each file played and never reopened;
// opening happens in AudioPlayerFactory::open, which fails at once for a file that
// cannot be played. All calls happen on the thread that opened the player.
class AudioPlayer
{
public:
    // The file reached its end. Names the player, so a listener can tell a stale
    // player from the one it holds.
    using FinishedCallback = std::function<void(AudioPlayer *player, bool successfully)>;
    // Playing failed after a successful open (a decode error found while playing).
    using ErrorCallback = std::function<void(AudioPlayer *player, const QString &description)>;

    virtual ~AudioPlayer() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Stops playing; the position is kept, so a later play() resumes there.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    // Seconds. Setting clamps into 0...duration().
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual double duration() const = 0;
    virtual float rate() const = 0;

    // The plain file-system path the player was opened on.
    virtual QString path() const = 0;

    // One listener each (the manager, as the player's delegate); an empty function
    // detaches it.
    void setFinishedCallback(FinishedCallback callback) { m_finished = std::move(callback); }
    void setErrorCallback(ErrorCallback callback) { m_error = std::move(callback); }

protected:
    void notifyFinished(bool successfully)
    {
        if (auto callback = m_finished) // a copy: the listener may drop this player
            callback(this, successfully);
    }
    void notifyError(const QString &description)
    {
        if (auto callback = m_error)
            callback(this, description);
    }

private:
    FinishedCallback m_finished;
    ErrorCallback m_error;
};

// Opens players. Either player or error is set.
struct AudioPlayerOpenResult
{
    std::shared_ptr<AudioPlayer> player;
    QString error; // the error's description when opening failed
};

class AudioPlayerFactory
{
public:
    virtual ~AudioPlayerFactory() = default;

    // Synchronous: a missing, unreadable or undecodable file fails here, with a description.
    virtual AudioPlayerOpenResult open(const QString &path) = 0;

    // The output device for playback, by its identifier ("" = the system default).
    // It applies to the player in use and to every player opened after it.
    virtual void setOutputDeviceId(const QByteArray &id) = 0;
    virtual QByteArray outputDeviceId() const = 0;
};
