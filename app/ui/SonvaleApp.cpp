#include "app/ui/SonvaleApp.h"

#include "platform/IdleInhibitor.h"

#include "app/ui/AccessibilityCover.h"
#include "app/ui/AccessibleItemStates.h"
#include "app/ui/AssetsBridge.h"
#include "app/ui/ImageSources.h"
#include "app/ui/LayerPicture.h"
#include "app/ui/MarqueeStrip.h"
#include "app/ui/ReadingOrder.h"
#include "app/ui/WindowPlacement.h"
#include "browser/Attributions.h"
#include "browser/Destinations.h"
#include "browser/FBContextMenuModel.h"
#include "browser/FBState.h"
#include "browser/FilesScreen.h"
#include "browser/FolderRows.h"
#include "browser/FolderScreen.h"
#include "browser/MoreScreen.h"
#include "browser/PlaylistScreen.h"
#include "nowplaying/BarGesture.h"
#include "nowplaying/MarqueeState.h"
#include "nowplaying/NowPlayingController.h"
#include "nowplaying/PlaybackNotice.h"
#include "nowplaying/SeekSliderState.h"
#include "managers/DocumentPickerCoordinator.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "managers/NowPlayingBarManager.h"
#include "managers/PickerFolderModel.h"
#include "managers/PlaylistManager.h"
#include "managers/ViewPathFactory.h"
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
#include "tageditor/TagEditorScreen.h"
#include "tags/TagJournal.h"
#include "viewers/ImageViewerModel.h"
#include "viewers/PdfViewerModel.h"
#include "viewers/TextViewerModel.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QScreen>
#include <QThreadPool>

namespace {
const char *const kUri = "Sonvale";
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

template <typename T>
static void registerInstance(const char *name, T *instance)
{
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance<T>(kUri, 1, 0, name, instance);
}

void SonvaleApp::registerQmlTypes()
{
    if (m_registered)
        return;
    m_registered = true;
    s_qmlInstance = this;
    installAccessibleItemStates();
    registerInstance("FilesystemManager", m_fileManager);
    registerInstance("PlaylistManager", m_playlistManager);
    registerInstance("MediaPlayerManager", m_mediaPlayerManager);
    registerInstance("NowPlayingBarManager", m_nowPlayingBarManager);
    // The navigation manager is made when QML first asks for it.
    qmlRegisterSingletonType<NavigationManager>(kUri, 1, 0, "NavigationManager",
        [this](QQmlEngine *, QJSEngine *) -> QObject * {
            NavigationManager *manager = navigationManager();
            QQmlEngine::setObjectOwnership(manager, QQmlEngine::CppOwnership);
            return manager;
        });
    registerInstance("SonvaleApp", this);
    AssetsBridge::registerType(kUri);
    qmlRegisterSingletonType<ImageSources>(kUri, 1, 0, "ImageSources", &ImageSources::create);
    qmlRegisterSingletonType<Destinations>(kUri, 1, 0, "Destinations",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new Destinations; });
    qmlRegisterSingletonType<BarGesture>(kUri, 1, 0, "BarGesture",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new BarGesture; });
    qmlRegisterSingletonType<ViewPathFactory>(kUri, 1, 0, "ViewPaths",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new ViewPathFactory; });
    qmlRegisterUncreatableType<NavigationPath>(kUri, 1, 0, "NavigationPath", QStringLiteral("Owned by NavigationManager"));
    qmlRegisterUncreatableMetaObject(FileTypeNS::staticMetaObject, kUri, 1, 0, "FileType", QStringLiteral("Enumeration"));
    qmlRegisterUncreatableMetaObject(StorageLocationNS::staticMetaObject, kUri, 1, 0, "StorageLocation", QStringLiteral("Enumeration"));
    qmlRegisterUncreatableMetaObject(RepeatModeNS::staticMetaObject, kUri, 1, 0, "RepeatMode", QStringLiteral("Enumeration"));
    qmlRegisterType<DocumentPickerCoordinator>(kUri, 1, 0, "DocumentPickerCoordinator");
    qmlRegisterType<PickerFolderModel>(kUri, 1, 0, "PickerFolderModel");
    qmlRegisterType<FilesScreen>(kUri, 1, 0, "FilesScreen");
    qmlRegisterType<FolderScreen>(kUri, 1, 0, "FolderScreen");
    qmlRegisterUncreatableType<FBState>(kUri, 1, 0, "FBState", QStringLiteral("Owned by its folder screen"));
    qmlRegisterUncreatableType<FBSwipeActions>(kUri, 1, 0, "FBSwipeActions", QStringLiteral("Owned by its folder screen"));
    qmlRegisterUncreatableType<TipState>(kUri, 1, 0, "TipState", QStringLiteral("Owned by the screen it explains"));
    qmlRegisterType<FBContextMenuModel>(kUri, 1, 0, "FBContextMenuModel");
    qmlRegisterUncreatableType<FolderRows>(kUri, 1, 0, "FolderRows", QStringLiteral("Owned by its folder screen"));
    qmlRegisterSingletonType<Attributions>(kUri, 1, 0, "Attributions",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new Attributions; });
    qmlRegisterType<MoreScreen>(kUri, 1, 0, "MoreScreen");
    qmlRegisterType<PlaylistScreen>(kUri, 1, 0, "PlaylistScreen");
    qmlRegisterUncreatableType<PlaylistEntries>(kUri, 1, 0, "PlaylistEntries", QStringLiteral("Owned by PlaylistScreen"));
    qmlRegisterType<TextViewerModel>(kUri, 1, 0, "TextViewerModel");
    qmlRegisterType<PdfViewerModel>(kUri, 1, 0, "PdfViewerModel");
    qmlRegisterType<ImageViewerModel>(kUri, 1, 0, "ImageViewerModel");
    qmlRegisterUncreatableType<ZoomModel>(kUri, 1, 0, "ZoomModel", QStringLiteral("Owned by ImageViewerModel"));
    qmlRegisterUncreatableType<RecognizedTextModel>(kUri, 1, 0, "RecognizedTextModel", QStringLiteral("Owned by ImageViewerModel"));
    qmlRegisterUncreatableType<CodeActionsModel>(kUri, 1, 0, "CodeActionsModel", QStringLiteral("Owned by ImageViewerModel"));
    qmlRegisterUncreatableType<LiveTextSelection>(kUri, 1, 0, "LiveTextSelection", QStringLiteral("Owned by ImageViewerModel"));
    qmlRegisterUncreatableType<TextChunksModel>(kUri, 1, 0, "TextChunksModel", QStringLiteral("Owned by TextViewerModel"));
    qmlRegisterUncreatableType<TextSelection>(kUri, 1, 0, "TextSelection", QStringLiteral("Owned by TextViewerModel"));
    qmlRegisterType<NowPlayingState>(kUri, 1, 0, "NowPlayingState");
    qmlRegisterType<NowPlayingController>(kUri, 1, 0, "NowPlayingController");
    qmlRegisterType<PlaybackNotice>(kUri, 1, 0, "PlaybackNotice");
    qmlRegisterType<SeekSliderState>(kUri, 1, 0, "SeekSliderState");
    qmlRegisterType<MarqueeState>(kUri, 1, 0, "MarqueeState");
    qmlRegisterType<MarqueeStrip>(kUri, 1, 0, "MarqueeStrip");
    qmlRegisterType<LayerPicture>(kUri, 1, 0, "LayerPicture");
    qmlRegisterType<AccessibilityCover>(kUri, 1, 0, "AccessibilityCover");
    qmlRegisterType<ReadingOrder>(kUri, 1, 0, "ReadingOrder");
    qmlRegisterUncreatableType<NowPlayingArtwork>(kUri, 1, 0, "NowPlayingArtwork", QStringLiteral("Owned by a now-playing view"));
    qmlRegisterUncreatableType<OutputDeviceModel>(kUri, 1, 0, "OutputDeviceModel", QStringLiteral("Owned by the sheet"));
    qmlRegisterUncreatableType<NPQueueTip>(kUri, 1, 0, "QueueTip", QStringLiteral("Owned by the sheet"));
    qmlRegisterType<TagEditorScreen>(kUri, 1, 0, "TagEditorScreen");
    qmlRegisterUncreatableType<TagEditorModel>(kUri, 1, 0, "TagEditorModel", QStringLiteral("Owned by TagEditorScreen"));
    qmlRegisterUncreatableType<TagFormRows>(kUri, 1, 0, "TagFormRows", QStringLiteral("Owned by TagEditorScreen"));
    qmlRegisterUncreatableType<AvailableTokens>(kUri, 1, 0, "AvailableTokens", QStringLiteral("Owned by TagEditorScreen"));
    qmlRegisterUncreatableType<TETokensTip>(kUri, 1, 0, "TokensTip", QStringLiteral("Owned by TagEditorScreen"));
    qmlRegisterUncreatableMetaObject(SaveStateNS::staticMetaObject, kUri, 1, 0, "SaveState", QStringLiteral("Enumeration"));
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
