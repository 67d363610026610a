#pragma once

#include <QObject>
#include <QQmlApplicationEngine>
#include <memory>

class FilesystemManager;
class MediaPlayerManager;
class NavigationManager;
class NowPlayingBarManager;
class PlaylistManager;
class QQuickWindow;

// The application: creates the long-lived managers in their fixed order, owns them
// for the life of the process, and shows the one window whose content is the root view.
class SonvaleApp : public QObject
{
    Q_OBJECT
    // True once a window watched with watchFirstFrame() has shown its first frame:
    // what that frame does not show is loaded after it.
    Q_PROPERTY(bool firstFrameShown READ firstFrameShown NOTIFY firstFrameShownChanged)

public:
    // Before the application object: the allocator's settings
    // (platform/ProcessMemory.h), and the software scene graph where OpenGL would be
    // drawn on the CPU, with OpenGL left unloaded then (platform/SceneGraphChoice.h);
    // the user's QT_QUICK_BACKEND wins.
    static void prepareProcess();

    // Names the application and creates the four eager managers, in order.
    SonvaleApp();
    ~SonvaleApp() override;

    FilesystemManager *fileManager() const { return m_fileManager; }
    PlaylistManager *playlistManager() const { return m_playlistManager; }
    MediaPlayerManager *mediaPlayerManager() const { return m_mediaPlayerManager; }
    NowPlayingBarManager *nowPlayingBarManager() const { return m_nowPlayingBarManager; }
    // Made on first demand, when the window's content is first built.
    NavigationManager *navigationManager();
    bool hasNavigationManager() const { return m_navigationManager != nullptr; }

    // Registers the managers with QML, loads the window and runs the event loop.
    int run();
    // The same without the event loop; returns false when the window could not be made.
    bool load();
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    // The window load() made, or null before it or when it could not be made.
    QQuickWindow *window() const;

    // The start-up task the root view runs when it appears.
    Q_INVOKABLE void runStartupTask();
    // Configures the tips facility; a failure is ignored.
    Q_INVOKABLE void configureTips();

    bool firstFrameShown() const { return m_firstFrameShown; }
    // Sets firstFrameShown when the window's first frame is on screen.
    Q_INVOKABLE void watchFirstFrame(QQuickWindow *window);

Q_SIGNALS:
    void firstFrameShownChanged();

public:
    // Makes this application's managers the QML singletons (app/ui/QmlTypes.h) of every
    // engine; once per application.
    void registerQmlTypes();
    // The application that registered itself last; null before, and once it is gone.
    static SonvaleApp *qmlInstance();

private:
    FilesystemManager *m_fileManager = nullptr;
    PlaylistManager *m_playlistManager = nullptr;
    MediaPlayerManager *m_mediaPlayerManager = nullptr;
    NowPlayingBarManager *m_nowPlayingBarManager = nullptr;
    NavigationManager *m_navigationManager = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    bool m_registered = false;
    bool m_firstFrameShown = false;
};
