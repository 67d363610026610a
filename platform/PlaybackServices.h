#pragma once

#include "platform/AudioOutputList.h"
#include "platform/AudioPlayer.h"
#include "platform/AudioSession.h"
#include "platform/InterruptionSource.h"
#include "platform/NowPlayingInfoCenter.h"
#include "platform/RemoteCommandCenter.h"

#include <memory>

// The platform services the playback manager works through. The defaults keep
// everything in memory and play with the fake player: what a manager made without
// a platform (in a test of some other part) gets.
struct PlaybackServices
{
    std::shared_ptr<AudioPlayerFactory> players;
    std::shared_ptr<RemoteCommandCenter> remoteCommands;
    std::shared_ptr<NowPlayingInfoCenter> nowPlaying;
    std::shared_ptr<InterruptionSource> interruptions;
    std::shared_ptr<AudioSession> audioSession;
    // The outputs the user can choose from; the choice itself is the players'.
    std::shared_ptr<AudioOutputList> outputs;

    // Fills every service not set with its in-memory default.
    PlaybackServices withDefaults() const;
};
