#include "platform/NowPlayingInfoCenter.h"

void NowPlayingInfoCenter::setNowPlayingInfo(const std::optional<NowPlayingInfo> &info)
{
    const std::optional<NowPlayingInfo> previous = std::exchange(m_info, info);
    ++m_updates;
    nowPlayingInfoChanged(previous);
}
