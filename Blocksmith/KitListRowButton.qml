import QtQuick
import QtQuick.Templates as T
import Blocksmith

// A tappable list row: its content item between touch-sized paddings, a pressed
// highlight and an optional separator below it.
T.AbstractButton {
    id: root

    property bool showsSeparator: false
    // Where the separator starts, past the row's icon.
    property real separatorInset: 62

    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    implicitHeight: Math.max(KitStyle.listRowHeight, topPadding + bottomPadding + implicitContentHeight)
    // This Qt does not click a button on a screen reader's press by itself.
    Accessible.onPressAction: if (enabled) clicked()

    background: Rectangle {
        color: root.pressed ? KitStyle.cellPressed : "transparent"
        radius: 10

        Rectangle {
            visible: root.showsSeparator
            anchors.bottom: parent.bottom
            x: root.separatorInset
            width: parent.width - x
            height: 1 / Screen.devicePixelRatio
            color: KitStyle.separator
        }
    }
}
