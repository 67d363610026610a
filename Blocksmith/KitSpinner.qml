pragma ComponentBehavior: Bound
import QtQuick
import Blocksmith

// An indeterminate spinner: eight bars turning in steps, as the platform draws it.
Item {
    id: root

    property color color: KitStyle.secondary
    property int step: 0

    implicitWidth: 20
    implicitHeight: 20

    Timer {
        interval: 100
        repeat: true
        running: root.visible
        onTriggered: root.step = (root.step + 1) % 8
    }

    Item {
        id: wheel
        anchors.fill: parent
        rotation: root.step * 45

        Repeater {
            model: 8
            Rectangle {
                id: tick
                required property int index
                width: Math.max(2, wheel.width * 0.1)
                height: wheel.height * 0.28
                radius: width / 2
                x: (wheel.width - width) / 2
                y: 0
                color: root.color
                opacity: 0.2 + 0.8 * (index / 7)
                transform: Rotation {
                    origin.x: tick.width / 2
                    origin.y: wheel.height / 2
                    angle: tick.index * 45
                }
            }
        }
    }
}
