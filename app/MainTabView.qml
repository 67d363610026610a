import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The window's content: the Files stack with the now-playing bar and its translucent
// strip along the bottom, and the now-playing sheet the bar opens.
Item {
    id: root

    property bool isNowPlayingSheetPresented: false
    readonly property int barHeight: 62
    readonly property bool barShown: !NowPlayingBarManager.isKeyboardShowing
    property alias filesStack: filesStack
    property alias nowPlayingBar: barPlace
    property alias nowPlayingSheet: sheet
    property alias screens: screens
    property alias playbackNotice: playbackNotice
    // The Files screen's More sheet is shown (it stands over the whole window too).
    property bool moreSheetShown: false

    // Everything a sheet or an alert stands in front of: while one is shown, a screen
    // reader cannot reach these screens.
    AccessibilityCover {
        id: screens
        objectName: "screensBehindSheets"
        anchors.fill: parent
        covered: sheet.visible || root.moreSheetShown || ModalAlerts.shownCount > 0
        Accessible.role: Accessible.Pane

        NavigationStack {
            id: filesStack
            objectName: "filesStack"
            anchors.fill: parent
            navigationPath: NavigationManager.filesTabPath
            destination: function (value) { return Destinations.filesDestination(value) }
            rootComponent: Component {
                FilesView {
                    onShowsSheetChanged: root.moreSheetShown = showsSheet
                }
            }
            warmSources: ["browser/FolderView.qml"]
        }

        // The strip: the screen beneath, blurred and lightened, exactly under the bar.
        Item {
            id: strip
            objectName: "backdropStrip"
            visible: root.barShown
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: root.barHeight
            clip: true

            // Loaded after the first frame: the blur's module and shaders stay off the
            // start-up path, and the strip is plain translucent until they are ready.
            Loader {
                objectName: "backdropBlur"
                anchors.fill: parent
                active: SonvaleApp.firstFrameShown
                asynchronous: true
                source: Qt.resolvedUrl("StripBackdrop.qml")
                onLoaded: {
                    item.sourceItem = filesStack
                    item.sourceRect = Qt.binding(() => Qt.rect(0, filesStack.height - strip.height, strip.width, strip.height))
                }
            }
            Rectangle {
                anchors.fill: parent
                color: palette.window
                opacity: 0.72
            }
        }

        // The bar's place: a touch on it anywhere outside its own buttons toggles the sheet.
        Item {
            id: barPlace
            objectName: "nowPlayingBar"
            visible: root.barShown
            enabled: root.barShown
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: root.barHeight

            // For a screen reader the bar is the button that opens the sheet.
            Accessible.role: Accessible.Button
            Accessible.name: Kit.localizedString("NowPlaying.OpenSheet")
            Accessible.onPressAction: root.isNowPlayingSheetPresented = !root.isNowPlayingSheetPresented

            TapHandler {
                onTapped: root.isNowPlayingSheetPresented = !root.isNowPlayingSheetPresented
            }
            DragHandler {
                id: drag
                target: null
                dragThreshold: BarGesture.dragThreshold
                onActiveChanged: {
                    if (!active && BarGesture.dragEndTogglesSheet(drag.translation.y))
                        root.isNowPlayingSheetPresented = !root.isNowPlayingSheetPresented
                }
            }
            // Made afresh each time the bar is shown again. Hidden while the open sheet
            // covers it, so its scrolling title draws no frames nobody sees. Made after the
            // window's first frame: at launch nothing plays, and its effects' module and
            // shaders would hold that frame back.
            Loader {
                id: barLoader
                objectName: "nowPlayingBarLoader"
                anchors.fill: parent
                active: root.barShown && SonvaleApp.firstFrameShown
                visible: !sheet.opened
                source: Qt.resolvedUrl("../nowplaying/NowPlayingBar.qml")
            }
        }
    }

    Drawer {
        id: sheet
        objectName: "nowPlayingSheet"
        edge: Qt.BottomEdge
        width: root.width
        height: root.height * 0.94
        dragMargin: 0
        interactive: opened
        // Escape closes it.
        focus: true
        onClosed: root.isNowPlayingSheetPresented = false
        onOpened: sheetLoader.forceActiveFocus()

        // The popup's own item is the dialog a screen reader meets; it is named after
        // the sheet (a popup takes no accessible name of its own in this Qt).
        readonly property string title: Kit.localizedString("ViewTitle.NowPlaying")
        Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => sheet.title)

        // The content scrolls below the sheet's top, which holds the drag indicator
        // and the Close button; nothing of it is drawn outside the sheet.
        Loader {
            id: sheetLoader
            anchors.fill: parent
            active: sheet.visible
            source: Qt.resolvedUrl("../nowplaying/NowPlayingView.qml")
            onLoaded: item.topInset = Qt.binding(() => sheetTop.height)
        }
        Item {
            id: sheetTop
            objectName: "nowPlayingSheetTop"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 48
            z: 1

            // The drag indicator; for a screen reader, a button that closes the sheet
            // (it has one height only).
            AbstractButton {
                id: grabber
                objectName: "nowPlayingGrabber"
                anchors { top: parent.top; horizontalCenter: parent.horizontalCenter }
                width: 64
                height: KitStyle.minimumTouchSize
                Accessible.name: Kit.localizedString("Shared.SheetGrabber")
                // This Qt does not click a button on a screen reader's press by itself.
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: sheet.close()
                contentItem: Item {
                    Rectangle {
                        anchors { top: parent.top; topMargin: 6; horizontalCenter: parent.horizontalCenter }
                        width: 36
                        height: 5
                        radius: 2.5
                        color: palette.mid
                    }
                }
            }
            CloseButton {
                id: sheetClose
                objectName: "nowPlayingCloseButton"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                action: function () { sheet.close() }
            }
        }
        Connections {
            target: sheetLoader.item
            function onDismissRequested() { sheet.close() }
        }
    }

    onIsNowPlayingSheetPresentedChanged: isNowPlayingSheetPresented ? sheet.open() : sheet.close()

    // Names a file that could not be played, above the bar, over the sheet too.
    PlaybackNoticeView {
        id: playbackNotice
        objectName: "playbackNotice"
        barInset: root.barShown ? root.barHeight : 0
        sheetContentTop: sheet.opened ? sheet.y + sheetTop.height : -1
    }

    // The view appears with its window's first frame: the start-up task and the tips
    // then run after that frame, not before it.
    property bool appearancePending: false
    function appear() {
        SonvaleApp.runStartupTask()
        SonvaleApp.configureTips()
    }
    Connections {
        target: SonvaleApp
        enabled: root.appearancePending
        function onFirstFrameShownChanged() {
            root.appearancePending = false
            root.appear()
        }
    }
    Component.onCompleted: {
        if (!SonvaleApp.firstFrameShown && root.Window.window) {
            root.appearancePending = true
            SonvaleApp.watchFirstFrame(root.Window.window)
        } else {
            Qt.callLater(root.appear)
        }
    }
}
