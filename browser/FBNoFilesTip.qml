import QtQuick
import Blocksmith

// The tip an empty root of a storage location shows inline: a symbol beside the
// tip's title and message, and the close button that retires it for good.
Rectangle {
    id: root

    // The folder screen's TipState.
    required property var tip
    readonly property alias closeButton: close

    implicitWidth: 360
    implicitHeight: Math.max(symbol.height, texts.implicitHeight) + 32
    radius: 14
    color: KitStyle.secondarySystemBackground
    Accessible.role: Accessible.Notification
    Accessible.name: root.tip.title

    Image {
        id: symbol
        x: 16
        y: 16
        width: 36
        height: 36
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(Math.ceil(36 * Screen.devicePixelRatio), Math.ceil(36 * Screen.devicePixelRatio))
        source: Kit.symbolSource(root.tip.image)
    }
    Column {
        id: texts
        anchors { left: symbol.right; leftMargin: 12; right: close.left; top: parent.top; topMargin: 16 }
        spacing: 4
        Text {
            width: parent.width
            text: root.tip.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: KitStyle.bodySize
            font.bold: true
            color: KitStyle.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            text: root.tip.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: KitStyle.secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    CloseButton {
        id: close
        objectName: "noFilesTipClose"
        anchors { right: parent.right; top: parent.top; rightMargin: 4; topMargin: 4 }
        symbol.name: "xmark"
        symbol.width: 14
        symbol.tint: KitStyle.secondary
        action: function () { root.tip.invalidate() }
    }
}
