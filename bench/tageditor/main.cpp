// The tag editor in the application's window, on the given MP3 files:
//   sonvale-tageditor-bench ALBUM FILE...
// opens the editor (the "tap"), waits for the loaded form, changes the album to ALBUM
// and saves. Prints two lines, "load <ms> ms, longest frame interval <ms> ms" (tap to
// the first frame of the loaded form) and "save <ms> ms, longest frame interval <ms> ms"
// (press to the first frame showing the save done), and "first frame <ms> ms" (tap to the
// screen's first frame); frames are watched while reading (from the screen's first
// frame on) and while saving.
#include "app/ui/SonvaleApp.h"
#include "managers/NavigationManager.h"
#include "model/ViewPath.h"
#include "tageditor/TagEditorScreen.h"

#include "common/FrameWatch.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

int main(int argc, char *argv[])
{
    SonvaleApp::prepareProcess();
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: sonvale-tageditor-bench ALBUM FILE...\n");
        return 2;
    }
    const QString album = args.first();
    QList<FSFile> files;
    for (const QString &path : args.mid(1)) {
        const QFileInfo info(path);
        files << FSFile{info.completeBaseName(), info.suffix().toLower(), info.absoluteFilePath(), FileType::audio, {}};
    }

    SonvaleApp app;
    if (!app.load())
        return 1;
    auto *window = app.window();
    if (!window)
        return 1;
    auto *watch = new FrameWatch(window);
    QElapsedTimer clock;
    TagEditorScreen *screen = nullptr;
    double firstFrame = 0;
    auto report = [&](const char *what) {
        std::printf("%s %.1f ms, longest frame interval %.1f ms\n", what, clock.nsecsElapsed() / 1e6, watch->longestMs());
        std::fflush(stdout);
    };

    QTimer::singleShot(1500, [&] {
        clock.start();
        watch->startMeasuring();
        app.navigationManager()->filesTabPath()->append(ViewPath::tagEditorMultiple(files));
        // The screen is built for its first frame; frames are watched while reading from then on.
        watch->afterNextFrame([&] {
            firstFrame = clock.nsecsElapsed() / 1e6;
            watch->startMeasuring();
        });
        whenReady(watch, [&] {
            QQuickItem *view = findItem(window->contentItem(), "tagEditorView");
            screen = view ? view->property("screen").value<TagEditorScreen *>() : nullptr;
            return screen && !screen->showsReadingCard();
        }, [&] {
            std::printf("first frame %.1f ms\n", firstFrame);
            report("load");
            screen->editField(rawValue(FocusedField::album), album);
            clock.start();
            watch->startMeasuring();
            screen->save();
            whenReady(watch, [&] { return screen->saveLabel() == QLatin1String("saved") || screen->saveLabel() == QLatin1String("failed"); },
                      [&] {
                          report("save");
                          QCoreApplication::exit(0);
                      });
        });
    });
    return QGuiApplication::exec();
}
