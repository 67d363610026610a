import QtQuick
import QtQuick.Templates as T
import Blocksmith

// A capsule-shaped button with a bold title: filled with the accent colour when
// prominent, a light tint of it otherwise.
T.Button {
    id: root

    property bool isProminent: true

    // The capsule as drawn; the button a finger taps is at least 44 high around it.
    readonly property real capsuleHeight: 14 + label.implicitHeight

    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    topInset: Math.max(0, (height - capsuleHeight) / 2)
    bottomInset: topInset
    implicitWidth: Math.max(KitStyle.minimumTouchSize, leftPadding + rightPadding + label.implicitWidth)
    implicitHeight: Math.max(KitStyle.minimumTouchSize, capsuleHeight)
    opacity: enabled ? 1 : 0.45
    Accessible.name: text
    // This Qt does not click a button on a screen reader's press by itself.
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Text {
        id: label
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.bold: true
        color: root.isProminent ? "white" : Kit.accentColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: root.isProminent ? Kit.accentColor : Qt.rgba(Kit.accentColor.r, Kit.accentColor.g, Kit.accentColor.b, 0.15)
        opacity: root.pressed ? 0.75 : 1
    }
}
