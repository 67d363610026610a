#pragma once

#include <QProcessEnvironment>
#include <QString>

// Which of Qt Quick's scene graphs suits the machine. Where OpenGL would be drawn by
// a software rasteriser (Mesa's llvmpipe and the like), the OpenGL scene graph redraws
// every pixel of the window for each step of a scrolling line, while the software
// scene graph redraws only what changed; so such machines get the software one.
// Decided before the first window from what costs nothing to find out: the environment
// and the render nodes, never a graphics context.
namespace SceneGraphChoice {

enum class Backend {
    platformDefault, // Qt's own choice (or the user's QT_QUICK_BACKEND)
    software,
};

inline constexpr char kRenderNodeDirectory[] = "/dev/dri";

Backend choose(const QProcessEnvironment &environment,
               const QString &renderNodeDirectory = QLatin1String(kRenderNodeDirectory));

} // namespace SceneGraphChoice
