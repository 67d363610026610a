#include "app/ui/WindowPlacement.h"

#include <algorithm>

namespace {
constexpr int kDesktopWidth = 430;
constexpr int kDesktopHeight = 860;
// A screen whose shorter side is below this holds one window at a time.
constexpr int kHandheldShortSide = 600;
constexpr int kFrameAllowance = 40;
} // namespace

WindowPlacement WindowPlacement::on(const QRect &available)
{
    if (available.isEmpty())
        return {QRect(0, 0, kDesktopWidth, kDesktopHeight), false};
    if (available.height() > available.width() || std::min(available.width(), available.height()) < kHandheldShortSide)
        return {available, true};
    // The window manager adds its title bar above the window's own area.
    QRect geometry(0, 0, std::min(kDesktopWidth, available.width()),
                   std::min(kDesktopHeight, available.height() - kFrameAllowance));
    geometry.moveCenter(available.center());
    return {geometry, false};
}
