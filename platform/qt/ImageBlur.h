#pragma once

#include <QImage>

// A Gaussian-looking blur done once on the CPU, for backdrops that are drawn again in
// every frame but change only with their picture: nothing of it runs per frame, and
// it looks the same in every scene graph. Safe on any thread.
namespace ImageBlur {

// `image` blurred with a standard deviation of radius / 2 pixels on a transparent
// border `radius` pixels wide all round (so the blur spills past the picture's
// edges, as the picture fades into what lies beneath), every pixel's alpha then
// multiplied by `opacity`. The result is `radius` pixels larger on each side.
QImage blurred(const QImage &image, int radius, double opacity = 1.0);

} // namespace ImageBlur
