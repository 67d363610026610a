import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Blocksmith
import Sonvale

// One queue entry: a tap plays it where it stands; a full swipe to the left removes
// it (by mouse drag too). In edit mode a minus button removes it and the handle drags
// it to another place. The entry being played shows the Play image and cannot be
// removed.
T.SwipeDelegate {
    id: row

    required property int index
    required property string name
    required property bool isCurrent
    required property NowPlayingController controller
    property bool editing: false

    // While the handle drags the row: how far it has moved, and the row it would land on.
    property real dragOffset: 0
    property bool dragging: false
    readonly property int targetRow: {
        const view = ListView.view
        const count = view ? view.count : 1
        return Math.max(0, Math.min(count - 1, index + Math.round(dragOffset / height)))
    }

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: 48
    z: dragging ? 2 : 0
    // The list keeps the dragged row while it scrolls the row's own place far out of
    // sight: the drag, its handle and its scrolling live in the row.
    ListView.delayRemove: dragging
    leftPadding: 20
    rightPadding: 20
    text: name
    focusPolicy: Qt.TabFocus
    transform: Translate { y: row.dragging ? row.dragOffset : 0 }

    swipe.enabled: !editing && !isCurrent
    // Removed only by a swipe let go past half the row: a quick short flick, which
    // the delegate would complete as well, only springs back.
    property real releasedAt: 0
    onPressedChanged: if (!pressed) releasedAt = swipe.position
    swipe.onCompleted: {
        if (releasedAt <= -0.5)
            controller.deleteQueueEntry(index)
        else
            swipe.close()
    }
    onClicked: {
        if (!editing)
            controller.playQueueEntry(index)
    }

    Accessible.role: Accessible.Button
    Accessible.name: isCurrent ? Kit.localizedString("NowPlaying.Queue.Current", [name]) : name
    Accessible.onPressAction: row.clicked()

    // The whole width behind the row: the swipe completes past half of it. Only the
    // part the row has uncovered is red.
    swipe.right: Item {
        width: row.width
        height: row.height
        Rectangle {
            anchors.right: parent.right
            width: Math.max(0, -row.swipe.position * row.width)
            height: parent.height
            color: "#ff3b30"
            clip: true
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: Kit.localizedString("Shared.Delete")
                textFormat: Text.PlainText
                font.pixelSize: KitStyle.bodySize
                font.bold: true
                color: "white"
            }
        }
    }

    contentItem: RowLayout {
        spacing: 8
        // The edit controls are made only in edit mode: most rows never need them.
        Loader {
            active: row.editing
            visible: active
            Layout.preferredWidth: KitStyle.minimumTouchSize
            Layout.preferredHeight: KitStyle.minimumTouchSize
            sourceComponent: NowPlayingButton {
                objectName: "deleteEntry"
                enabled: !row.isCurrent
                image: "minus.circle.fill"
                tint: "#ff3b30"
                iconSize: 20
                padding: 6
                label: Kit.localizedString("NowPlaying.Queue.Delete", [row.name])
                onClicked: row.controller.deleteQueueEntry(row.index)
            }
        }
        Image {
            visible: row.isCurrent
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(Math.ceil(18 * Screen.devicePixelRatio), Math.ceil(18 * Screen.devicePixelRatio))
            source: row.isCurrent ? Kit.iconSource("Play", Kit.accentColor) : ""
        }
        Text {
            Layout.fillWidth: true
            text: row.name
            textFormat: Text.PlainText
            font.pixelSize: KitStyle.bodySize
            color: KitStyle.primary
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
        Loader {
            active: row.editing
            visible: active
            Layout.preferredWidth: KitStyle.minimumTouchSize
            Layout.preferredHeight: KitStyle.minimumTouchSize
            sourceComponent: handleComponent
        }
    }

    // The reorder handle: drag it, or step it up and down with a screen reader. Near the
    // list's top or bottom edge the list scrolls under the dragged row.
    Component {
        id: handleComponent
        Item {
            id: handle
            objectName: "reorderHandle"
            Accessible.role: Accessible.Button
            Accessible.name: Kit.localizedString("NowPlaying.Queue.Reorder", [row.name])
            Accessible.onDecreaseAction: row.controller.moveQueueEntry(row.index, row.index - 1)
            Accessible.onIncreaseAction: row.controller.moveQueueEntry(row.index, row.index + 1)
            Image {
                anchors.centerIn: parent
                width: 20
                height: 20
                sourceSize: Qt.size(Math.ceil(20 * Screen.devicePixelRatio), Math.ceil(20 * Screen.devicePixelRatio))
                source: Kit.symbolSource("line.3.horizontal", KitStyle.secondary)
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                preventStealing: true
                property real lastSceneY: 0
                onPressed: mouse => {
                    lastSceneY = mapToItem(null, mouse.x, mouse.y).y
                    row.dragOffset = 0
                    row.dragging = true
                }
                onPositionChanged: mouse => {
                    const sceneY = mapToItem(null, mouse.x, mouse.y).y
                    row.dragOffset += sceneY - lastSceneY
                    lastSceneY = sceneY
                }
                onReleased: row.finishDrag()
                onCanceled: {
                    row.dragging = false
                    row.dragOffset = 0
                }
            }
            Timer {
                interval: 16
                repeat: true
                running: row.dragging && row.ListView.view !== null
                onTriggered: {
                    const view = row.ListView.view
                    const y = handle.mapToItem(view, 0, handle.height / 2).y
                    let step = 0
                    if (y < 48)
                        step = -Math.min(12, view.contentY - view.originY)
                    else if (y > view.height - 48)
                        step = Math.min(12, view.contentHeight + view.originY - view.height - view.contentY)
                    if (step === 0)
                        return
                    view.contentY += step
                    row.dragOffset += step
                }
            }
        }
    }

    function finishDrag() {
        const target = targetRow
        dragging = false
        dragOffset = 0
        if (target !== index)
            controller.moveQueueEntry(index, target)
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            color: row.dragging ? KitStyle.cellBackground : row.pressed ? KitStyle.cellPressed : "transparent"
            opacity: row.dragging ? 0.95 : 1
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            anchors.leftMargin: 20
            height: 1 / Screen.devicePixelRatio
            color: KitStyle.separator
        }
        // Where the dragged row will land.
        Rectangle {
            visible: row.dragging && row.targetRow !== row.index
            width: parent.width
            height: 2
            color: Kit.accentColor
            y: (row.targetRow - row.index + (row.targetRow > row.index ? 1 : 0)) * row.height - row.dragOffset - 1
        }
    }
}
