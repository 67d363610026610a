import QtQuick
import QtQuick.Templates as T
import Blocksmith

// One button along an alert's bottom edge: the whole width that is its share of the
// row, a finger's height, its title in the accent colour (red when destructive, bold
// for the alert's default choice). A hairline parts it from the button on its left.
T.AbstractButton {
    id: root

    enum Role { Plain, Cancel, Destructive }
    property int role: AlertButton.Plain
    // The choice Return makes (drawn bold).
    property bool isDefault: false

    readonly property color tint: root.role === AlertButton.Destructive ? KitStyle.destructive : Kit.accentColor

    // The buttons share the row evenly.
    width: parent ? parent.width / Math.max(1, parent.visibleChildren.length) : implicitWidth
    implicitWidth: Math.max(KitStyle.minimumTouchSize, label.implicitWidth + 16)
    implicitHeight: KitStyle.minimumTouchSize
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    // This Qt does not click a button on a screen reader's press by itself.
    Accessible.onPressAction: if (enabled) clicked()

    background: Rectangle {
        color: root.pressed ? KitStyle.cellPressed : "transparent"
        Rectangle {
            visible: root.x > 0
            width: 1 / Screen.devicePixelRatio
            height: parent.height
            color: KitStyle.separator
        }
    }
    contentItem: Text {
        id: label
        text: root.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: KitStyle.bodySize
        font.bold: root.isDefault
        color: root.tint
        opacity: root.enabled ? 1 : 0.35
    }
}
