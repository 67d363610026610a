// A window with one part of the program in it, to look at and to drive by hand or
// through the accessibility tools while the screens around it are not built yet.
//   sonvale-harness more                 the More sheet, open
//   sonvale-harness playlist FILE...     the playlist screen of a playlist holding FILEs
//   sonvale-harness tageditor FILE...    the tag editor on FILEs (one: the single-file editor)
#include "app/ui/SonvaleApp.h"
#include "managers/PlaylistManager.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QtPlugin>
#include <QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(SonvalePlugin)
Q_IMPORT_QML_PLUGIN(BlocksmithPlugin)

int main(int argc, char *argv[])
{
    SonvaleApp::prepareProcess();
    QGuiApplication application(argc, argv);
    SonvaleApp app;
    app.registerQmlTypes();

    QStringList arguments = application.arguments().mid(1);
    const QString mode = arguments.isEmpty() ? QStringLiteral("more") : arguments.takeFirst();
    QString playlistId;
    if (mode == QLatin1String("playlist")) {
        app.playlistManager()->createPlaylist(QStringLiteral("Harness"));
        playlistId = app.playlistManager()->playlists().last().id;
        for (const QString &path : std::as_const(arguments))
            app.playlistManager()->addItem(path, playlistId);
    }

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("mode"), mode},
                                 {QStringLiteral("playlistId"), playlistId},
                                 {QStringLiteral("files"), arguments}});
    engine.load(QUrl::fromLocalFile(QStringLiteral(SONVALE_HARNESS_QML)));
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
