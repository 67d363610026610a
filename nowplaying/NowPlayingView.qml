import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Blocksmith
import Sonvale

// The now-playing sheet: the controls section, the editable queue and, while the
// queue has entries, the two-step Clear Queue button, over a plain white or black
// backdrop with the current artwork blurred and faded on it. Pulling the list down
// past its top asks the root view to close the sheet.
Item {
    id: root

    property string title: ""
    readonly property alias controller: sheetController
    readonly property alias list: list
    property bool editing: false
    // The image layer serves the artwork; using it installs it in this engine.
    readonly property QtObject imageLayer: ImageSources

    signal dismissRequested()

    NowPlayingController {
        id: sheetController
        objectName: "nowPlayingController"
        mediaPlayer: MediaPlayerManager
        isShown: root.visible
    }
    Component.onCompleted: {
        sheetController.appear()
        // The header is made, the list stands at its top: now the rows, only as many as show.
        list.positionViewAtBeginning()
        list.model = Qt.binding(() => sheetController.queue)
    }

    // Leaving edit mode when nothing is left to edit.
    Connections {
        target: sheetController
        function onStateChanged() {
            if (!sheetController.hasQueue)
                root.editing = false
        }
    }

    readonly property bool isDark: KitStyle.palette.window.hslLightness < 0.5
    // Without shader effects (the software renderer) the backdrop is drawn as it is.
    readonly property bool hasShaders: GraphicsInfo.api !== GraphicsInfo.Software

    // The backdrop is rendered into one picture again only when the artwork changes, and
    // shown opaque: every frame of a scrolling line redraws the whole window, so it
    // costs one fill, not a fill and a blended blur on top.
    Item {
        id: backdrop
        anchors.fill: parent
        visible: !root.hasShaders
        Rectangle {
            anchors.fill: parent
            color: root.isDark ? "black" : "white"
        }
        // The artwork at its own size (no larger than the sheet), blurred and faded.
        Image {
            id: backdropArt
            anchors.centerIn: parent
            width: implicitWidth / Screen.devicePixelRatio
            height: implicitHeight / Screen.devicePixelRatio
            asynchronous: true
            cache: false // the image layer checks that the file is unchanged
            visible: false
            sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio), Math.ceil(root.height * Screen.devicePixelRatio))
            source: sheetController.artwork.source !== "" ? sheetController.artwork.source : Assets.url("Album.Generic")
        }
        FastBlur {
            anchors.fill: backdropArt
            source: backdropArt
            radius: 64
            transparentBorder: true
            opacity: 0.3
        }
    }
    ShaderEffectSource {
        id: backdropPicture
        visible: false
        // Shown at its own size: the nearest texel is the exact one, and cheaper to fetch.
        smooth: false
        sourceItem: root.hasShaders ? backdrop : null
    }
    ShaderEffect {
        objectName: "sheetBackdrop"
        visible: root.hasShaders
        anchors.fill: parent
        readonly property var source: backdropPicture
        blending: false
    }

    ListView {
        id: list
        objectName: "nowPlayingList"
        anchors.fill: parent
        // Given its rows once the header stands (Component.onCompleted below).
        model: null
        boundsBehavior: Flickable.DragOverBounds
        // Opens at the top, not scrolled to a current row; the header settles its
        // height after the first layout, which would leave the top scrolled away.
        currentIndex: -1
        property bool scrolledByUser: false
        onMovementStarted: scrolledByUser = true
        onOriginYChanged: if (!scrolledByUser) positionViewAtBeginning()
        cacheBuffer: 0
        onDragEnded: if (verticalOvershoot < -80) root.dismissRequested()

        // A layout, not a positioner: its height is known as soon as it is made, so the
        // list starts at the top and makes only the rows that show.
        header: ColumnLayout {
            width: list.width
            spacing: 0
            // Where the queue's header stands in this column, for the tip above it.
            readonly property real queueHeaderY: queueHeader.y

            NPControllerSection {
                controller: sheetController
                contentWidth: list.width - 40
                Layout.topMargin: 28
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.fillWidth: true
            }
            NPQueueHeader {
                id: queueHeader
                Layout.topMargin: 24
                Layout.fillWidth: true
                controller: sheetController
                editing: root.editing
                onEditingToggled: root.editing = !root.editing
            }
            // An empty queue is one blank row.
            Item {
                objectName: "emptyQueueRow"
                visible: !sheetController.hasQueue
                Layout.fillWidth: true
                Layout.preferredHeight: 48
            }
        }

        delegate: NPQueueRow {
            controller: sheetController
            editing: root.editing
        }

        footer: Item {
            width: list.width
            height: clear.visible ? clear.height + 56 : 24
            ActionButton {
                id: clear
                objectName: "clearQueueButton"
                visible: sheetController.hasQueue
                enabled: sheetController.hasQueue
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20; topMargin: 24 }
                text: sheetController.clearQueueTextKey
                icon: "Clear"
                isPrimary: false
                tint: "#ff3b30"
                action: () => sheetController.clearQueueAction()
            }
        }
    }

    // The queue tip points at the queue's header and moves with it.
    NPQueueTip {
        id: queueTip
        objectName: "queueTip"
        tip: sheetController.queueTip
        x: 12
        width: root.width - 24
        y: (list.headerItem ? list.headerItem.y + list.headerItem.queueHeaderY - list.contentY : 0) - height
        z: 2
    }
    // A touch anywhere else puts the tip away for now, and goes on to what it touched.
    MouseArea {
        anchors.fill: parent
        z: 1
        enabled: queueTip.shown
        onPressed: mouse => {
            queueTip.dismissed = true
            mouse.accepted = false
        }
    }

    Keys.onEscapePressed: root.dismissRequested()
}
