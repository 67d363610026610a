#pragma once

// The QML names of the core's types (module Sonvale 1.0). The core links QtCore only,
// so its classes cannot carry QML's macros: each is declared here by a small foreign
// struct, from which qmltyperegistrar writes the module's registration and its type
// file (what qmllint and editors read).

#include "app/ui/SonvaleApp.h"
#include "browser/Attributions.h"
#include "browser/Destinations.h"
#include "browser/FBContextMenuModel.h"
#include "browser/FBState.h"
#include "browser/FBSwipeActions.h"
#include "browser/FilesScreen.h"
#include "browser/FolderRows.h"
#include "browser/FolderScreen.h"
#include "browser/MoreScreen.h"
#include "browser/PlaylistEntries.h"
#include "browser/PlaylistScreen.h"
#include "managers/DocumentPickerCoordinator.h"
#include "managers/FilesystemManager.h"
#include "managers/MediaPlayerManager.h"
#include "managers/NavigationManager.h"
#include "managers/NavigationPath.h"
#include "managers/NowPlayingBarManager.h"
#include "managers/PickerFolderModel.h"
#include "managers/PlaylistManager.h"
#include "managers/ViewPathFactory.h"
#include "model/FileType.h"
#include "model/RepeatMode.h"
#include "model/StorageLocation.h"
#include "model/ViewPath.h"
#include "nowplaying/BarGesture.h"
#include "nowplaying/MarqueeState.h"
#include "nowplaying/NPQueueTip.h"
#include "nowplaying/NowPlayingArtwork.h"
#include "nowplaying/NowPlayingController.h"
#include "nowplaying/NowPlayingState.h"
#include "nowplaying/OutputDeviceModel.h"
#include "nowplaying/PlaybackNotice.h"
#include "nowplaying/SeekSliderState.h"
#include "platform/TipState.h"
#include "tageditor/AvailableTokens.h"
#include "tageditor/SaveState.h"
#include "tageditor/TETokensTip.h"
#include "tageditor/TagEditorModel.h"
#include "tageditor/TagEditorScreen.h"
#include "tageditor/TagFormRows.h"
#include "viewers/ImageViewerModel.h"
#include "viewers/LiveTextModels.h"
#include "viewers/LiveTextSelection.h"
#include "viewers/PdfViewerModel.h"
#include "viewers/TextChunksModel.h"
#include "viewers/TextSelection.h"
#include "viewers/TextViewerModel.h"
#include "viewers/ZoomModel.h"

#include <QQmlEngine>
#include <functional>

namespace QmlTypes {
// An object the application owns, handed to an engine: no engine may delete it.
template <typename T>
T *shared(T *instance)
{
    if (instance)
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

// What `member` of the registered application gives; null without one.
template <auto member>
auto *ofApp()
{
    SonvaleApp *app = SonvaleApp::qmlInstance();
    return app ? shared(std::invoke(member, app)) : nullptr;
}
} // namespace QmlTypes

// The application's own objects: every engine gets the same instance, that of the
// application that registered itself (SonvaleApp::registerQmlTypes()).
struct SonvaleAppForeign
{
    Q_GADGET
    QML_FOREIGN(SonvaleApp)
    QML_NAMED_ELEMENT(SonvaleApp)
    QML_SINGLETON
public:
    static SonvaleApp *create(QQmlEngine *, QJSEngine *) { return QmlTypes::shared(SonvaleApp::qmlInstance()); }
};

struct FilesystemManagerForeign
{
    Q_GADGET
    QML_FOREIGN(FilesystemManager)
    QML_NAMED_ELEMENT(FilesystemManager)
    QML_SINGLETON
public:
    static FilesystemManager *create(QQmlEngine *, QJSEngine *) { return QmlTypes::ofApp<&SonvaleApp::fileManager>(); }
};

struct PlaylistManagerForeign
{
    Q_GADGET
    QML_FOREIGN(PlaylistManager)
    QML_NAMED_ELEMENT(PlaylistManager)
    QML_SINGLETON
public:
    static PlaylistManager *create(QQmlEngine *, QJSEngine *) { return QmlTypes::ofApp<&SonvaleApp::playlistManager>(); }
};

struct MediaPlayerManagerForeign
{
    Q_GADGET
    QML_FOREIGN(MediaPlayerManager)
    QML_NAMED_ELEMENT(MediaPlayerManager)
    QML_SINGLETON
public:
    static MediaPlayerManager *create(QQmlEngine *, QJSEngine *) { return QmlTypes::ofApp<&SonvaleApp::mediaPlayerManager>(); }
};

struct NowPlayingBarManagerForeign
{
    Q_GADGET
    QML_FOREIGN(NowPlayingBarManager)
    QML_NAMED_ELEMENT(NowPlayingBarManager)
    QML_SINGLETON
public:
    static NowPlayingBarManager *create(QQmlEngine *, QJSEngine *) { return QmlTypes::ofApp<&SonvaleApp::nowPlayingBarManager>(); }
};

// Made when QML first asks for it.
struct NavigationManagerForeign
{
    Q_GADGET
    QML_FOREIGN(NavigationManager)
    QML_NAMED_ELEMENT(NavigationManager)
    QML_SINGLETON
public:
    static NavigationManager *create(QQmlEngine *, QJSEngine *) { return QmlTypes::ofApp<&SonvaleApp::navigationManager>(); }
};

// Stateless helpers: one of each per engine, the engine's own.
struct DestinationsForeign
{
    Q_GADGET
    QML_FOREIGN(Destinations)
    QML_NAMED_ELEMENT(Destinations)
    QML_SINGLETON
};

struct BarGestureForeign
{
    Q_GADGET
    QML_FOREIGN(BarGesture)
    QML_NAMED_ELEMENT(BarGesture)
    QML_SINGLETON
};

struct ViewPathFactoryForeign
{
    Q_GADGET
    QML_FOREIGN(ViewPathFactory)
    QML_NAMED_ELEMENT(ViewPaths)
    QML_SINGLETON
};

struct AttributionsForeign
{
    Q_GADGET
    QML_FOREIGN(Attributions)
    QML_NAMED_ELEMENT(Attributions)
    QML_SINGLETON
};

// A value the screens' models take: QML holds it without naming it.
struct ViewPathForeign
{
    Q_GADGET
    QML_FOREIGN(ViewPath)
    QML_ANONYMOUS
};

// Enumerations.
namespace FileTypeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(FileTypeNS)
QML_NAMED_ELEMENT(FileType)
QML_UNCREATABLE("Enumeration")
} // namespace FileTypeForeign

namespace StorageLocationForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(StorageLocationNS)
QML_NAMED_ELEMENT(StorageLocation)
QML_UNCREATABLE("Enumeration")
} // namespace StorageLocationForeign

namespace RepeatModeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(RepeatModeNS)
QML_NAMED_ELEMENT(RepeatMode)
QML_UNCREATABLE("Enumeration")
} // namespace RepeatModeForeign

namespace SaveStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(SaveStateNS)
QML_NAMED_ELEMENT(SaveState)
QML_UNCREATABLE("Enumeration")
} // namespace SaveStateForeign

// Types a QML file creates: the screens' models and their helpers.
struct DocumentPickerCoordinatorForeign
{
    Q_GADGET
    QML_FOREIGN(DocumentPickerCoordinator)
    QML_NAMED_ELEMENT(DocumentPickerCoordinator)
};

struct PickerFolderModelForeign
{
    Q_GADGET
    QML_FOREIGN(PickerFolderModel)
    QML_NAMED_ELEMENT(PickerFolderModel)
};

struct FilesScreenForeign
{
    Q_GADGET
    QML_FOREIGN(FilesScreen)
    QML_NAMED_ELEMENT(FilesScreen)
};

struct FolderScreenForeign
{
    Q_GADGET
    QML_FOREIGN(FolderScreen)
    QML_NAMED_ELEMENT(FolderScreen)
};

struct FBContextMenuModelForeign
{
    Q_GADGET
    QML_FOREIGN(FBContextMenuModel)
    QML_NAMED_ELEMENT(FBContextMenuModel)
};

struct MoreScreenForeign
{
    Q_GADGET
    QML_FOREIGN(MoreScreen)
    QML_NAMED_ELEMENT(MoreScreen)
};

struct PlaylistScreenForeign
{
    Q_GADGET
    QML_FOREIGN(PlaylistScreen)
    QML_NAMED_ELEMENT(PlaylistScreen)
};

struct TextViewerModelForeign
{
    Q_GADGET
    QML_FOREIGN(TextViewerModel)
    QML_NAMED_ELEMENT(TextViewerModel)
};

struct PdfViewerModelForeign
{
    Q_GADGET
    QML_FOREIGN(PdfViewerModel)
    QML_NAMED_ELEMENT(PdfViewerModel)
};

struct ImageViewerModelForeign
{
    Q_GADGET
    QML_FOREIGN(ImageViewerModel)
    QML_NAMED_ELEMENT(ImageViewerModel)
};

struct NowPlayingStateForeign
{
    Q_GADGET
    QML_FOREIGN(NowPlayingState)
    QML_NAMED_ELEMENT(NowPlayingState)
};

struct NowPlayingControllerForeign
{
    Q_GADGET
    QML_FOREIGN(NowPlayingController)
    QML_NAMED_ELEMENT(NowPlayingController)
};

struct PlaybackNoticeForeign
{
    Q_GADGET
    QML_FOREIGN(PlaybackNotice)
    QML_NAMED_ELEMENT(PlaybackNotice)
};

struct SeekSliderStateForeign
{
    Q_GADGET
    QML_FOREIGN(SeekSliderState)
    QML_NAMED_ELEMENT(SeekSliderState)
};

struct MarqueeStateForeign
{
    Q_GADGET
    QML_FOREIGN(MarqueeState)
    QML_NAMED_ELEMENT(MarqueeState)
};

struct TagEditorScreenForeign
{
    Q_GADGET
    QML_FOREIGN(TagEditorScreen)
    QML_NAMED_ELEMENT(TagEditorScreen)
};

// Parts of a screen's model, reached through its properties.
struct NavigationPathForeign
{
    Q_GADGET
    QML_FOREIGN(NavigationPath)
    QML_NAMED_ELEMENT(NavigationPath)
    QML_UNCREATABLE("Owned by NavigationManager")
};

struct FBStateForeign
{
    Q_GADGET
    QML_FOREIGN(FBState)
    QML_NAMED_ELEMENT(FBState)
    QML_UNCREATABLE("Owned by its folder screen")
};

struct FBSwipeActionsForeign
{
    Q_GADGET
    QML_FOREIGN(FBSwipeActions)
    QML_NAMED_ELEMENT(FBSwipeActions)
    QML_UNCREATABLE("Owned by its folder screen")
};

struct TipStateForeign
{
    Q_GADGET
    QML_FOREIGN(TipState)
    QML_NAMED_ELEMENT(TipState)
    QML_UNCREATABLE("Owned by the screen it explains")
};

struct FolderRowsForeign
{
    Q_GADGET
    QML_FOREIGN(FolderRows)
    QML_NAMED_ELEMENT(FolderRows)
    QML_UNCREATABLE("Owned by its folder screen")
};

struct PlaylistEntriesForeign
{
    Q_GADGET
    QML_FOREIGN(PlaylistEntries)
    QML_NAMED_ELEMENT(PlaylistEntries)
    QML_UNCREATABLE("Owned by PlaylistScreen")
};

struct ZoomModelForeign
{
    Q_GADGET
    QML_FOREIGN(ZoomModel)
    QML_NAMED_ELEMENT(ZoomModel)
    QML_UNCREATABLE("Owned by ImageViewerModel")
};

struct RecognizedTextModelForeign
{
    Q_GADGET
    QML_FOREIGN(RecognizedTextModel)
    QML_NAMED_ELEMENT(RecognizedTextModel)
    QML_UNCREATABLE("Owned by ImageViewerModel")
};

struct CodeActionsModelForeign
{
    Q_GADGET
    QML_FOREIGN(CodeActionsModel)
    QML_NAMED_ELEMENT(CodeActionsModel)
    QML_UNCREATABLE("Owned by ImageViewerModel")
};

struct LiveTextSelectionForeign
{
    Q_GADGET
    QML_FOREIGN(LiveTextSelection)
    QML_NAMED_ELEMENT(LiveTextSelection)
    QML_UNCREATABLE("Owned by ImageViewerModel")
};

struct TextChunksModelForeign
{
    Q_GADGET
    QML_FOREIGN(TextChunksModel)
    QML_NAMED_ELEMENT(TextChunksModel)
    QML_UNCREATABLE("Owned by TextViewerModel")
};

struct TextSelectionForeign
{
    Q_GADGET
    QML_FOREIGN(TextSelection)
    QML_NAMED_ELEMENT(TextSelection)
    QML_UNCREATABLE("Owned by TextViewerModel")
};

struct NowPlayingArtworkForeign
{
    Q_GADGET
    QML_FOREIGN(NowPlayingArtwork)
    QML_NAMED_ELEMENT(NowPlayingArtwork)
    QML_UNCREATABLE("Owned by a now-playing view")
};

struct OutputDeviceModelForeign
{
    Q_GADGET
    QML_FOREIGN(OutputDeviceModel)
    QML_NAMED_ELEMENT(OutputDeviceModel)
    QML_UNCREATABLE("Owned by the sheet")
};

struct NPQueueTipForeign
{
    Q_GADGET
    QML_FOREIGN(NPQueueTip)
    QML_NAMED_ELEMENT(QueueTip)
    QML_UNCREATABLE("Owned by the sheet")
};

struct TagEditorModelForeign
{
    Q_GADGET
    QML_FOREIGN(TagEditorModel)
    QML_NAMED_ELEMENT(TagEditorModel)
    QML_UNCREATABLE("Owned by TagEditorScreen")
};

struct TagFormRowsForeign
{
    Q_GADGET
    QML_FOREIGN(TagFormRows)
    QML_NAMED_ELEMENT(TagFormRows)
    QML_UNCREATABLE("Owned by TagEditorScreen")
};

struct AvailableTokensForeign
{
    Q_GADGET
    QML_FOREIGN(AvailableTokens)
    QML_NAMED_ELEMENT(AvailableTokens)
    QML_UNCREATABLE("Owned by TagEditorScreen")
};

struct TETokensTipForeign
{
    Q_GADGET
    QML_FOREIGN(TETokensTip)
    QML_NAMED_ELEMENT(TokensTip)
    QML_UNCREATABLE("Owned by TagEditorScreen")
};
