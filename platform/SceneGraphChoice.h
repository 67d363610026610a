#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <utility>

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

// The variables (name, value) to set before the application object exists so that the
// process goes with the choice. With the software scene graph nothing draws with
// OpenGL, so the window system's OpenGL integration stays unloaded: otherwise the
// first thing that asks what OpenGL can do (Qt's graphical effects do, as they are
// made) loads the driver, which on these machines is Mesa's software rasteriser with
// LLVM, some 50 MB resident and a dozen threads. A variable the user set stays.
QList<std::pair<QString, QString>> environmentFor(Backend backend, const QProcessEnvironment &environment);
// Sets them in the process's environment.
void prepareEnvironment(Backend backend, const QProcessEnvironment &environment);

} // namespace SceneGraphChoice
