#include "platform/PlaybackServices.h"

#include "platform/FakeAudioOutputList.h"
#include "platform/FakeAudioPlayer.h"

PlaybackServices PlaybackServices::withDefaults() const
{
    PlaybackServices services = *this;
    if (!services.players)
        services.players = std::make_shared<FakeAudioPlayerFactory>();
    if (!services.remoteCommands)
        services.remoteCommands = std::make_shared<RemoteCommandCenter>();
    if (!services.nowPlaying)
        services.nowPlaying = std::make_shared<NowPlayingInfoCenter>();
    if (!services.interruptions)
        services.interruptions = std::make_shared<InterruptionSource>();
    if (!services.audioSession)
        services.audioSession = std::make_shared<AudioSession>();
    if (!services.outputs)
        services.outputs = std::make_shared<FakeAudioOutputList>();
    return services;
}
