import QtQuick
import Blocksmith
import Sonvale

// The content of a file's row: its picture, its name and its size. The picture is the
// kind's icon until a thumbnail has arrived (MP3 files and images only), then the
// thumbnail with the icon as a badge in its lower right corner. The items that show a
// thumbnail are made when the row first asks for one (makePictureParts), and kept.
Item {
    id: root

    property string name
    property string sizeText
    property string iconName
    // The thumbnail's URL once the row wants it; "" before.
    property string thumbnailSource
    property real pixelRatio: Screen.devicePixelRatio
    readonly property bool thumbnailShown: pictureParts.item !== null && pictureParts.item.shown

    implicitHeight: Math.max(28, texts.implicitHeight)

    function makePictureParts() {
        pictureParts.active = true
    }

    Image {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        visible: !root.thumbnailShown
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(Math.ceil(28 * root.pixelRatio), Math.ceil(28 * root.pixelRatio))
        source: Assets.url(root.iconName)
    }
    Loader {
        id: pictureParts
        anchors.fill: icon
        active: false
        sourceComponent: Item {
            // The image layer serves the thumbnails; using it installs it in this engine.
            readonly property QtObject imageLayer: ImageSources
            readonly property bool shown: thumbnail.status === Image.Ready && thumbnail.implicitWidth > 0
            visible: shown
            opacity: shown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 175 } }

            Image {
                id: thumbnail
                objectName: "fileThumbnail"
                anchors.fill: parent
                asynchronous: true
                cache: false // the image layer keeps it, for as long as the file is unchanged
                source: root.thumbnailSource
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
                border.color: KitStyle.cellBackground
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
                sourceSize: Qt.size(Math.ceil(16 * root.pixelRatio), Math.ceil(16 * root.pixelRatio))
                source: parent.shown ? Assets.url(root.iconName) : ""
            }
        }
    }

    Column {
        id: texts
        anchors { left: icon.right; leftMargin: 16; right: parent.right; verticalCenter: parent.verticalCenter }
        spacing: 2

        Text {
            width: parent.width
            text: root.name
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideMiddle
            font.pixelSize: KitStyle.bodySize
            color: KitStyle.primary
        }
        Text {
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
