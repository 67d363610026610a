#include "app/ui/SonvaleApp.h"

#include "platform/IdleInhibitor.h"

#include "app/ui/AccessibleItemStates.h"
#include "app/ui/WindowPlacement.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "managers/NowPlayingBarManager.h"
#include "managers/PlaylistManager.h"
#include "model/FSFile.h"
#include "model/ViewPath.h"
#include "platform/AppInfo.h"
#include "platform/Console.h"
#include "platform/ProcessMemory.h"
#include "platform/SceneGraphChoice.h"
#include "platform/TipStore.h"
#include "platform/WorkThreads.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtImageCodec.h"
#include "platform/qt/PortalFilePicker.h"
#include "platform/qt/QtPlaybackServices.h"
#include "platform/qt/ScreenSaverInhibitor.h"
#include "platform/qt/TextAndCodeAnalyzer.h"
#include "tags/TagJournal.h"
#include "viewers/LiveTextQueue.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QScreen>

namespace {
// The one whose managers QML's singletons hand out.
SonvaleApp *s_qmlInstance = nullptr;
}

void SonvaleApp::prepareProcess()
{
    ProcessMemory::configureAllocator();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const SceneGraphChoice::Backend backend = SceneGraphChoice::choose(environment);
    SceneGraphChoice::prepareEnvironment(backend, environment);
    if (backend == SceneGraphChoice::Backend::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

SonvaleApp::SonvaleApp()
{
    QCoreApplication::setApplicationName(QStringLiteral("Sonvale"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Sonvale"));
    AppInfo::setDisplayName(QStringLiteral("Sonvale"));
    QtImageCodec::install();
    QtDesktop::install();
    ScreenSaverInhibitor::install();
    PortalFilePicker::install();
    // Made by the Live Text worker on first use.
    LiveTextQueue::installAnalyzerFactory([]() -> std::unique_ptr<ImageAnalyzer> { return TextAndCodeAnalyzer::create(); });
    // A user's picture that does not decode shows the kind's icon; the decoders' own
    // complaints about it are not the user's concern.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*.warning=false"));
    // Text as the desktop's own apps draw it (hinted glyphs, no distance fields): no
    // text here is scaled or turned, and the first frame does not wait for the glyphs'
    // distance fields to be computed.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);

    // A tag save that a kill or a power cut stopped while it wrote a file in place
    // left a journal: the file is made whole again as the program starts.
    WorkThreads::pool()->start([] { TagJournal::recover(); });

    // Each one completely before the next.
    m_fileManager = new FilesystemManager(this);
    m_playlistManager = new PlaylistManager(this);
    m_mediaPlayerManager = new MediaPlayerManager(QtPlaybackServices::create(), this);
    m_nowPlayingBarManager = new NowPlayingBarManager(this);
}

SonvaleApp::~SonvaleApp()
{
    m_engine.reset();
    if (s_qmlInstance == this)
        s_qmlInstance = nullptr;
    // Extractions still running end with the file manager and let the device sleep
    // again while the session bus is still there.
    delete m_fileManager;
    m_fileManager = nullptr;
    IdleInhibitor::install(nullptr);
}

NavigationManager *SonvaleApp::navigationManager()
{
    if (!m_navigationManager) {
        m_navigationManager = new NavigationManager(this);
        // A screen that goes (a viewer with its picture, pages or text, a tag editor)
        // leaves what it held free in the allocator's heaps: handed back once it is gone.
        for (NavigationPath *path : {m_navigationManager->filesTabPath(), m_navigationManager->moreTabPath()}) {
            connect(path, &NavigationPath::changed, this, [path, shown = path->count()]() mutable {
                if (path->count() < shown)
                    ProcessMemory::trimSoon();
                shown = path->count();
            });
        }
    }
    return m_navigationManager;
}

void SonvaleApp::registerQmlTypes()
{
    if (m_registered)
        return;
    m_registered = true;
    // The types themselves are declared (app/ui/QmlTypes.h) and registered as the module
    // is first imported; their singletons give the instances of this application.
    s_qmlInstance = this;
    installAccessibleItemStates();
    qRegisterMetaType<ViewPath>();
    qRegisterMetaType<FSFile>();
}

SonvaleApp *SonvaleApp::qmlInstance()
{
    return s_qmlInstance;
}

bool SonvaleApp::load()
{
    registerQmlTypes();
    // While the QML loads and the graphics start, another core loads what the first
    // frame's pictures and texts will ask for: every image-format plugin (Qt Quick
    // lists them all on the first picture it reads) and the fonts.
    WorkThreads::pool()->start([] {
        (void)QImageReader::supportedImageFormats();
        (void)QFontMetricsF(QGuiApplication::font()).height();
    });
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The QML modules (Sonvale, Blocksmith) are in the resources: without this, an
    // import of either finds its C++ types only, not its QML files in other folders.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->load(QUrl(QStringLiteral("qrc:/Sonvale/app/Main.qml")));
    QQuickWindow *main = window();
    if (!main)
        return false;
    // Placed before it is first shown: it opens at its size, with no jump.
    const WindowPlacement placement = WindowPlacement::on(main->screen() ? main->screen()->availableGeometry() : QRect());
    main->setGeometry(placement.geometry);
    if (placement.fillsScreen)
        main->showMaximized();
    else
        main->show();
    return true;
}

int SonvaleApp::run()
{
    if (!load())
        return 1;
    return QCoreApplication::exec();
}

void SonvaleApp::runStartupTask()
{
    Console::printLine(QStringLiteral("Creating placeholder files"));
    m_fileManager->createPlaceholderFiles();
}

QQuickWindow *SonvaleApp::window() const
{
    return m_engine ? qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0)) : nullptr;
}

void SonvaleApp::watchFirstFrame(QQuickWindow *window)
{
    if (!window || m_firstFrameShown)
        return;
    // Swapped on the render thread; told here on the main thread, after the swap.
    connect(window, &QQuickWindow::frameSwapped, this, [this] {
        if (m_firstFrameShown)
            return;
        m_firstFrameShown = true;
        Q_EMIT firstFrameShownChanged();
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void SonvaleApp::configureTips()
{
    // A failure is ignored: nothing printed, nothing retried.
    (void)TipStore::configure(TipStore::DisplayFrequency::Immediate);
}
