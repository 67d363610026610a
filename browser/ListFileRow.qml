import QtQuick
import Blocksmith
import Sonvale

// The content of a file's row: its picture, its name and its size. The picture is
// the kind's icon until a thumbnail has arrived (MP3 files and images only), then the
// thumbnail with the icon as a badge in its lower right corner. Thumbnails are decoded
// off the interface thread at 100 × 100 and kept by the image layer, so a row that
// comes back on screen does not decode its picture again while the file is unchanged.
Item {
    id: root

    property string name
    property string sizeText
    // Asset name of the kind's picture.
    property string icon
    // "" for a file without a thumbnail.
    property string thumbnailSource
    // The colour behind the row: the thumbnail's rounded corners are cut in it.
    property color backgroundColor: KitStyle.cellBackground

    // The image layer serves the thumbnails; using it installs it in this engine.
    readonly property QtObject imageLayer: ImageSources
    // A row that only flies past is not worth a decode: its thumbnail is asked for
    // once it has stayed a moment (the list reuses rows, so this runs per file shown).
    property string requestedSource: ""
    onThumbnailSourceChanged: root.awaitThumbnail()
    Component.onCompleted: root.awaitThumbnail()
    function awaitThumbnail() {
        root.requestedSource = ""
        if (root.thumbnailSource !== "")
            dwell.restart()
        else
            dwell.stop()
    }
    Timer {
        id: dwell
        interval: 80
        onTriggered: root.requestedSource = root.thumbnailSource
    }
    readonly property bool showsThumbnail: thumbnail.status === Image.Ready && thumbnail.implicitWidth > 0
    readonly property alias thumbnail: thumbnail
    readonly property alias nameLabel: nameLabel
    readonly property alias sizeLabel: sizeLabel

    implicitWidth: 28 + 16 + Math.max(nameLabel.implicitWidth, sizeLabel.implicitWidth)
    implicitHeight: Math.max(28, texts.implicitHeight)

    Item {
        id: picture
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28

        Image {
            anchors.fill: parent
            visible: !root.showsThumbnail
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(Math.ceil(28 * Screen.devicePixelRatio), Math.ceil(28 * Screen.devicePixelRatio))
            source: Assets.url(root.icon)
        }

        Item {
            anchors.fill: parent
            visible: root.showsThumbnail
            opacity: root.showsThumbnail ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 175 } }

            Image {
                id: thumbnail
                objectName: "fileThumbnail"
                anchors.fill: parent
                asynchronous: true
                cache: false // the image layer keeps it, for as long as the file is unchanged
                source: root.requestedSource
                sourceSize: Qt.size(100, 100)
                fillMode: Image.PreserveAspectCrop
                smooth: true
            }
            // Cuts the square corners away (a clip of its own would cost a layer per row).
            Rectangle {
                anchors.centerIn: parent
                width: parent.width + 12
                height: parent.height + 12
                radius: 12
                color: "transparent"
                border.width: 6
                border.color: root.backgroundColor
            }
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: "transparent"
                border.width: 1 / 3
                border.color: KitStyle.primary
                opacity: 0.3
            }
            Image {
                anchors { right: parent.right; bottom: parent.bottom; rightMargin: -6; bottomMargin: -6 }
                width: 16
                height: 16
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(Math.ceil(16 * Screen.devicePixelRatio), Math.ceil(16 * Screen.devicePixelRatio))
                source: root.showsThumbnail ? Assets.url(root.icon) : ""
            }
        }
    }

    Column {
        id: texts
        anchors { left: picture.right; leftMargin: 16; right: parent.right; verticalCenter: parent.verticalCenter }
        spacing: 2

        Text {
            id: nameLabel
            width: parent.width
            text: root.name
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideMiddle
            font.pixelSize: KitStyle.bodySize
            color: KitStyle.primary
        }
        Text {
            id: sizeLabel
            width: parent.width
            text: root.sizeText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideMiddle
            font.pixelSize: KitStyle.captionSize
            color: KitStyle.secondary
        }
    }
}
