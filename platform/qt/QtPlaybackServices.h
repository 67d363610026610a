#pragma once

#include "platform/PlaybackServices.h"

// The playback services of the running application: the GStreamer-backed player
// and, when a session bus is reachable, the MPRIS 2 player for the desktop's media
// controls (the in-memory centres otherwise).
namespace QtPlaybackServices {
PlaybackServices create();
}
