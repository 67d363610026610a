import QtQuick
import Blocksmith
import Sonvale

// One end of a Live Text selection, drawn as the platform draws it (a bar along the
// word's edge with a grip above the first word or below the last) and taken by a finger
// anywhere in a 44-point square around the grip: the other end stays where it is.
Item {
    id: handle

    required property LiveTextSelection selection
    // The item the selection's fractions are of.
    required property Item overlay
    required property bool first
    readonly property bool dragging: drag.active
    signal taken()
    signal letGo()

    readonly property rect word: first ? selection.firstRect : selection.lastRect
    readonly property real edge: (first ? word.x : word.x + word.width) * overlay.width
    readonly property real wordTop: word.y * overlay.height
    readonly property real wordHeight: word.height * overlay.height
    readonly property real gripY: first ? wordTop - 5 : wordTop + wordHeight + 5

    visible: selection.hasSelection
    width: KitStyle.minimumTouchSize
    height: KitStyle.minimumTouchSize
    x: edge - width / 2
    y: gripY - height / 2
    // A screen reader selects by lines and Select All.
    Accessible.ignored: true

    readonly property color tint: Qt.rgba(0.0, 0.48, 1.0, 1.0)
    Rectangle {
        x: parent.width / 2 - 1
        y: handle.first ? parent.height / 2 : parent.height / 2 - handle.wordHeight - 5
        width: 2
        height: handle.wordHeight + 5
        color: handle.tint
    }
    Rectangle {
        anchors.centerIn: parent
        width: 10
        height: 10
        radius: 5
        color: handle.tint
    }

    DragHandler {
        id: drag
        target: null
        // The word's edge where the finger took it, in the overlay: the finger's moves
        // carry that point, not the grip, over the text.
        property point origin
        onActiveChanged: {
            if (active) {
                handle.selection.takeEnd(handle.first)
                origin = Qt.point(handle.edge, handle.wordTop + handle.wordHeight / 2)
                handle.taken()
            } else {
                handle.letGo()
            }
        }
        onCentroidChanged: {
            if (!active)
                return
            const x = origin.x + centroid.scenePosition.x - centroid.scenePressPosition.x
            const y = origin.y + centroid.scenePosition.y - centroid.scenePressPosition.y
            handle.selection.extendTo(Qt.point(x / Math.max(1, handle.overlay.width), y / Math.max(1, handle.overlay.height)))
        }
    }
}
