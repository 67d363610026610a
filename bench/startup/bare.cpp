// The reference for the start-up bench: a bare Qt Quick window in a program that links
// Qt Quick only, on the scene graph the application would choose here, exiting as soon
// as its first frame is swapped.
#include "platform/SceneGraphChoice.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const SceneGraphChoice::Backend backend = SceneGraphChoice::choose(environment);
    SceneGraphChoice::prepareEnvironment(backend, environment);
    if (backend == SceneGraphChoice::Backend::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { width: 430; height: 860; visible: true }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &application, [&] {
        std::printf("bare first frame after %lld ms\n", clock.elapsed());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }, Qt::SingleShotConnection);
    return QCoreApplication::exec();
}
