import QtQuick
import QtQuick.Layouts
import Blocksmith
import Sonvale

// One playlist entry: the kind's picture, the entry's whole path as its name (cut in
// the middle) and the file's size. Stands in until the file row of the folder screen
// can be used here.
Item {
    id: root

    required property string name
    required property string sizeText

    implicitHeight: Math.max(KitStyle.listRowHeight, row.implicitHeight + 16)
    Accessible.role: Accessible.ListItem
    Accessible.name: root.name
    Accessible.description: root.sizeText

    // A plain list's separator, past the picture.
    Rectangle {
        anchors { bottom: parent.bottom; right: parent.right }
        width: parent.width - 60
        height: 1 / Screen.devicePixelRatio
        color: KitStyle.separator
    }

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 16

        Image {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(Math.ceil(28 * Screen.devicePixelRatio), Math.ceil(28 * Screen.devicePixelRatio))
            source: Assets.url("File.Audio")
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "entryName"
                Layout.fillWidth: true
                text: root.name
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideMiddle
                font.pixelSize: KitStyle.bodySize
                color: KitStyle.primary
                Accessible.ignored: true
            }
            Text {
                objectName: "entrySize"
                Layout.fillWidth: true
                text: root.sizeText
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideMiddle
                font.pixelSize: KitStyle.captionSize
                color: KitStyle.secondary
                Accessible.ignored: true
            }
        }
    }
}
