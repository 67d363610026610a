import QtQuick
import Blocksmith
import Sonvale

// The seek bar: a capsule track filled up to the position, elapsed and remaining time
// under it. Dragging anywhere moves the position by the finger's travel (the whole
// width for the whole range); the track grows a little while the finger is down. It
// reports the values it writes (moved) and the start and end of each drag
// (editingChanged); it never seeks by itself.
Item {
    id: root

    property real value: 0
    property real from: 0
    property real to: 0
    property color activeFillColor: KitStyle.primary
    property color fillColor: Qt.rgba(KitStyle.primary.r, KitStyle.primary.g, KitStyle.primary.b, 0.5)
    property color emptyColor: Qt.rgba(KitStyle.secondary.r, KitStyle.secondary.g, KitStyle.secondary.b, 0.5)
    // The height of track and labels while not dragged.
    property real controlHeight: 24
    // What a screen reader's or the keyboard's step moves: a twentieth of the range.
    readonly property real stepSize: (to - from) / 20
    // For the accessibility bridge, which knows a slider's range by these names too.
    readonly property real minimumValue: from
    readonly property real maximumValue: to
    readonly property alias isActive: slider.isActive
    readonly property alias sliderState: slider

    signal moved(real value)
    signal editingChanged(bool editing)

    // The drawing: track and labels, a little taller while dragged.
    property real drawnHeight: slider.isActive ? controlHeight * 1.25 : controlHeight

    // A finger's height to touch, the drawing centred in it.
    implicitHeight: Math.max(KitStyle.minimumTouchSize, controlHeight * 1.25)
    activeFocusOnTab: true

    Accessible.role: Accessible.Slider
    Accessible.name: Kit.localizedString("NowPlaying.Seek")
    Accessible.description: slider.elapsedText + ", " + slider.remainingText
    Accessible.focusable: true
    Accessible.onIncreaseAction: root.step(1)
    Accessible.onDecreaseAction: root.step(-1)
    Keys.onRightPressed: root.step(1)
    Keys.onLeftPressed: root.step(-1)

    // A step is a drag of a twentieth of the width: written, and reported as one edit.
    function step(direction) {
        if (!(root.to > root.from) || frame.width <= 0)
            return
        slider.dragChanged(0, frame.width)
        slider.dragChanged(direction * frame.width / 20, frame.width)
        slider.dragEnded()
    }

    SeekSliderState {
        id: slider
        value: root.value
        lower: root.from
        upper: root.to
        onValueWritten: value => root.moved(value)
        onEditingChanged: editing => root.editingChanged(editing)
    }
    Component.onCompleted: slider.appear()

    Behavior on drawnHeight {
        SpringAnimation { spring: slider.isActive ? 4 : 3; damping: slider.isActive ? 1 : 0.5; epsilon: 0.25 }
    }

    Item {
        id: frame
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        height: root.drawnHeight

        Column {
            id: stack
            anchors.centerIn: parent
            width: slider.isActive ? frame.width * 1.04 : frame.width
            spacing: 4
            Behavior on width {
                SpringAnimation { spring: slider.isActive ? 4 : 3; damping: slider.isActive ? 1 : 0.5; epsilon: 0.25 }
            }

            Item {
                id: track
                width: parent.width
                height: Math.max(4, frame.height - labels.height - stack.spacing)

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: root.emptyColor
                }
                // The fill's width comes from the control's own width, also while the
                // track is enlarged.
                Item {
                    visible: slider.hasFill
                    width: frame.width * slider.fillFraction
                    height: parent.height
                    clip: true
                    Rectangle {
                        width: track.width
                        height: track.height
                        radius: height / 2
                        color: slider.isActive ? root.activeFillColor : root.fillColor
                    }
                }
            }

            Item {
                id: labels
                width: parent.width
                height: elapsed.implicitHeight
                // Digits of one width: the labels do not jitter while the time runs.
                TimeLabel {
                    id: elapsed
                    objectName: "elapsedLabel"
                    anchors.left: parent.left
                    text: slider.elapsedText
                    font.pixelSize: KitStyle.captionSize
                    font.bold: true
                    color: slider.isActive ? root.fillColor : root.emptyColor
                }
                TimeLabel {
                    objectName: "remainingLabel"
                    anchors.right: parent.right
                    text: slider.remainingText
                    font.pixelSize: KitStyle.captionSize
                    font.bold: true
                    color: slider.isActive ? root.fillColor : root.emptyColor
                }
            }
        }
    }

    // A touch starts the drag at once; the list around may not take it over.
    MouseArea {
        id: touch
        anchors.fill: parent
        preventStealing: true
        property real startX: 0
        onPressed: mouse => {
            startX = mouse.x
            root.forceActiveFocus()
            slider.dragChanged(0, frame.width)
        }
        onPositionChanged: mouse => {
            if (pressed)
                slider.dragChanged(mouse.x - startX, frame.width)
        }
        onReleased: slider.dragEnded()
        onCanceled: slider.dragEnded()
    }
}
