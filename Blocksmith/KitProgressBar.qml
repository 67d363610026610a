import QtQuick
import Blocksmith

// A linear progress bar of a fraction out of 1.0.
Item {
    id: root

    property real value: 0
    readonly property real fraction: isNaN(root.value) ? 0 : Math.max(0, Math.min(1, root.value))
    readonly property alias fillBar: fillBar

    implicitWidth: 200
    implicitHeight: 4

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: KitStyle.separator
    }
    Rectangle {
        id: fillBar
        width: parent.width * root.fraction
        height: parent.height
        radius: height / 2
        color: Kit.accentColor
    }
}
