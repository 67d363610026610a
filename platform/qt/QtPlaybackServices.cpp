#include "platform/qt/QtPlaybackServices.h"

#include "platform/qt/MprisService.h"
#include "platform/qt/QtAudioOutputList.h"
#include "platform/qt/QtAudioPlayerFactory.h"

namespace QtPlaybackServices {

PlaybackServices create()
{
    PlaybackServices services;
    services.players = std::make_shared<QtAudioPlayerFactory>();
    services.outputs = std::make_shared<QtAudioOutputList>();
    auto mpris = std::make_shared<MprisService>();
    if (mpris->registerOn(QDBusConnection::sessionBus())) {
        services.remoteCommands = mpris;
        services.nowPlaying = mpris;
    }
    return services.withDefaults();
}

} // namespace QtPlaybackServices
