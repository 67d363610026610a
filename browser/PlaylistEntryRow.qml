import QtQuick
import QtQuick.Layouts
import Blocksmith
import Sonvale

// One playlist entry: the file's artwork, the entry's whole path as its name (cut in
// the middle) and the file's size. Stands in until the file row of the folder screen
// can be used here.
Item {
    id: root

    required property string name
    required property string path
    required property string sizeText
    required property string thumbnailSource
    // The image layer serves the artwork; using it installs it in this engine.
    readonly property QtObject imageLayer: ImageSources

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

        // The file's artwork once loaded (the generic album picture when it has none),
        // with the kind's badge; the kind's icon until then.
        Item {
            id: picture
            readonly property bool showsThumbnail: thumbnail.status === Image.Ready && thumbnail.implicitWidth > 0
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28

            Image {
                objectName: "entryIcon"
                anchors.fill: parent
                visible: !picture.showsThumbnail
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(Math.ceil(28 * Screen.devicePixelRatio), Math.ceil(28 * Screen.devicePixelRatio))
                source: Assets.url("File.Audio")
            }
            Image {
                id: thumbnail
                objectName: "entryThumbnail"
                anchors.fill: parent
                visible: picture.showsThumbnail
                asynchronous: true
                cache: false // the image layer keeps it, for as long as the file is unchanged
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(100, 100)
                // Cut round where it is decoded: a mask would need shader effects.
                source: ImageSources.roundedCrop(root.thumbnailSource, Math.round(6 * sourceSize.width / 28))
            }
            Rectangle {
                anchors.fill: parent
                visible: picture.showsThumbnail
                radius: 6
                color: "transparent"
                border.width: 1 / 3
                border.color: KitStyle.primary
                opacity: 0.3
            }
            Image {
                objectName: "entryBadge"
                visible: picture.showsThumbnail
                width: 16
                height: 16
                x: parent.width - width + 6
                y: parent.height - height + 6
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(Math.ceil(16 * Screen.devicePixelRatio), Math.ceil(16 * Screen.devicePixelRatio))
                source: Assets.url("File.Audio")
            }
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
