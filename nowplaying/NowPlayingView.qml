import QtQuick
import QtQuick.Layouts
import Blocksmith
import Sonvale

// The now-playing sheet: the controls section, the editable queue and, while the
// queue has entries, the two-step Clear Queue button, over a plain white or black
// backdrop with the current artwork blurred and faded on it. Pulling the list down
// past its top asks the root view to close the sheet.
Item {
    id: root

    property string title: ""
    // Room at the top for the sheet's own controls; the content scrolls below it.
    property real topInset: 0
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
    // The artwork at its own size (no larger than the sheet), blurred and faded once on
    // a worker thread when it changes: the same in every scene graph, and no effect
    // runs in the frames of a scrolling line.
    Rectangle {
        anchors.fill: parent
        color: root.isDark ? "black" : "white"
    }
    Image {
        id: backdropArt
        objectName: "sheetBackdrop"
        readonly property int blurRadius: Math.round(64 * Screen.devicePixelRatio)
        anchors.centerIn: parent
        width: implicitWidth / Screen.devicePixelRatio
        height: implicitHeight / Screen.devicePixelRatio
        asynchronous: true
        cache: false
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio), Math.ceil(root.height * Screen.devicePixelRatio))
        source: ImageSources.backdropOf(sheetController.artwork.source, blurRadius)
    }

    // Nothing of the content is drawn outside the sheet, nor over its top.
    Item {
        id: content
        anchors { fill: parent; topMargin: root.topInset }
        clip: true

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
                // Where the queue's header ends in this column, for the tip below it.
                readonly property real queueHeaderBottom: queueHeader.y + queueHeader.height

                NPControllerSection {
                    controller: sheetController
                    contentWidth: list.width - 40
                    // No more than about half the sheet's height: the controls and the
                    // queue's header stay in sight on a tablet's screen.
                    artworkSide: Math.min(contentWidth, Math.max(240, Math.round(list.height * 0.5)))
                    Layout.topMargin: 28
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.fillWidth: true
                }
                NPQueueHeader {
                    id: queueHeader
                    objectName: "queueHeader"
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
                // A row dragged to the list's edge scrolls it: the list stays where it goes.
                onDraggingChanged: if (dragging) list.scrolledByUser = true
            }

            // Rows made after a move, an insert or a scroll back are read where they are drawn.
            ReadingOrder { target: list.contentItem }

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

        // The queue tip points up at the queue's header from over the queue's first rows,
        // and moves with it: above the header it would cover the playback controls. It
        // shows only while it has room there inside the sheet: where the controls fill
        // a small screen, it waits until the list is scrolled up to the queue.
        NPQueueTip {
            id: queueTip
            objectName: "queueTip"
            readonly property real headerBottom: list.headerItem ? list.headerItem.y + list.headerItem.queueHeaderBottom - list.contentY : 0
            readonly property bool hasRoom: list.headerItem !== null && headerBottom >= 0 && headerBottom + height <= content.height
            visible: shown && hasRoom
            tip: sheetController.queueTip
            x: 12
            width: root.width - 24
            arrowEdge: Qt.TopEdge
            y: headerBottom
            z: 2
        }
        // A touch anywhere else puts the tip away for now, and goes on to what it touched.
        MouseArea {
            anchors.fill: parent
            z: 1
            enabled: queueTip.visible
            onPressed: mouse => {
                queueTip.dismissed = true
                mouse.accepted = false
            }
        }
    }

    Keys.onEscapePressed: root.dismissRequested()
}
