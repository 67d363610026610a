import QtQuick
import QtQuick.Controls
import Blocksmith

// A name in a small translucent capsule, cut in the middle when it is too long.
Item {
    id: root

    property alias text: label.text

    implicitHeight: label.implicitHeight + 8
    height: implicitHeight

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(root.width, label.implicitWidth + 16)
        height: root.height
        radius: height / 2
        color: palette.window
        opacity: 0.82
        border.color: palette.mid
        border.width: 0.5
    }
    Label {
        id: label
        objectName: "titleCapsuleText"
        anchors.centerIn: parent
        width: Math.min(root.width - 16, implicitWidth)
        elide: Text.ElideMiddle
        horizontalAlignment: Text.AlignHCenter
        font.bold: true
        font.pixelSize: 17
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
