import QtQuick
import Blocksmith

// The tip an empty root of a storage location shows inline: a symbol beside the
// tip's title and message.
Rectangle {
    id: root

    readonly property string titleText: Kit.localizedString("FileBrowser.Tip.NoFiles.Title")
    readonly property string messageText: Kit.localizedString("FileBrowser.Tip.NoFiles.Text")

    implicitWidth: 360
    implicitHeight: Math.max(symbol.height, texts.implicitHeight) + 32
    radius: 14
    color: KitStyle.secondarySystemBackground
    Accessible.role: Accessible.StaticText
    Accessible.name: root.titleText + ". " + root.messageText

    Image {
        id: symbol
        x: 16
        y: 16
        width: 36
        height: 36
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(Math.ceil(36 * Screen.devicePixelRatio), Math.ceil(36 * Screen.devicePixelRatio))
        source: Kit.symbolSource("questionmark.folder.fill")
    }
    Column {
        id: texts
        anchors { left: symbol.right; leftMargin: 12; right: parent.right; rightMargin: 16; top: parent.top; topMargin: 16 }
        spacing: 4
        Text {
            width: parent.width
            text: root.titleText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: KitStyle.bodySize
            font.bold: true
            color: KitStyle.primary
        }
        Text {
            width: parent.width
            text: root.messageText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: KitStyle.secondary
        }
    }
}
