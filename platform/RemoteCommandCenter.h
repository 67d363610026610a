#pragma once

#include <array>
#include <functional>
#include <optional>

// The system's transport controls (media keys, desktop and lock-screen controls):
// five commands, each with an enabled flag and one handler. This base keeps the
// flags and handlers in memory; a platform implementation publishes the flags and
// delivers the system's requests through send().
enum class RemoteCommand { play, pause, nextTrack, previousTrack, changePlaybackPosition };
inline constexpr int kRemoteCommandCount = 5;

enum class RemoteCommandStatus { success = 0, commandFailed = 200 };

struct RemoteCommandEvent
{
    RemoteCommand command = RemoteCommand::play;
    // Set only for a change-position event: the new position in seconds.
    std::optional<double> positionTime;
};

class RemoteCommandCenter
{
public:
    using Handler = std::function<RemoteCommandStatus(const RemoteCommandEvent &event)>;

    virtual ~RemoteCommandCenter() = default;

    void setHandler(RemoteCommand command, Handler handler);
    // Runs the command's handler; a command without one fails.
    RemoteCommandStatus send(const RemoteCommandEvent &event);

    // Until first set, every command is enabled.
    void setEnabled(RemoteCommand command, bool enabled);
    bool isEnabled(RemoteCommand command) const { return m_enabled[index(command)]; }

protected:
    // A flag changed value.
    virtual void enabledChanged(RemoteCommand command) { (void)command; }

private:
    static int index(RemoteCommand command) { return static_cast<int>(command); }
    std::array<Handler, kRemoteCommandCount> m_handlers;
    std::array<bool, kRemoteCommandCount> m_enabled{true, true, true, true, true};
};
