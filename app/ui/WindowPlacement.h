#pragma once

#include <QRect>

// Where the main window opens, given the free area of its screen. A phone's or a
// tablet's screen (upright, or too small for a window beside others) is filled; a
// desktop's (wide or square) gets a window of a phone's proportions in its middle,
// which the user may resize.
struct WindowPlacement
{
    QRect geometry;
    bool fillsScreen = false;

    static WindowPlacement on(const QRect &available);
};
