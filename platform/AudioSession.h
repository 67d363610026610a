#pragma once

#include <QString>

// The program's audio session and its claim on the system's remote-control events.
// This platform has neither, so the base does nothing and never fails; each call
// returns the error's description, or "" on success.
class AudioSession
{
public:
    virtual ~AudioSession() = default;

    virtual void beginReceivingRemoteControlEvents() {}
    virtual QString setCategoryPlayback() { return {}; }
    virtual QString activate() { return {}; }
};
