import QtQuick
import Blocksmith

// What a row's swipe uncovers: the action's button, in its colour with its symbol and
// title at the edge the swipe starts from. It takes no input itself: the row decides
// what a tap on it does.
Rectangle {
    id: root

    property string symbol
    // Localisation key of the title.
    property string text
    property int alignment: Qt.AlignLeft

    clip: true
    Accessible.role: Accessible.Button
    Accessible.name: Kit.localizedString(root.text)

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: root.alignment === Qt.AlignLeft ? 20 : root.width - width - 20
        spacing: 8
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            sourceSize: Qt.size(Math.ceil(20 * Screen.devicePixelRatio), Math.ceil(20 * Screen.devicePixelRatio))
            source: Kit.symbolSource(root.symbol, "white")
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Kit.localizedString(root.text)
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.bold: true
            color: "white"
        }
    }
}
