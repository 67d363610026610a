import QtQuick
import Blocksmith
import Sonvale

// The editor's album-art tile: the picture filling a rounded 100-point square,
// decoded off the interface thread at the tile's size with its corners cut there, so
// that every scene graph shows them alike; "Album.Generic" without a picture or for
// one that does not decode.
Item {
    id: root

    // An image URL of the picture, or "" for none.
    property string source
    readonly property alias picture: picture
    readonly property bool showsGeneric: root.source === "" || (picture.status === Image.Ready && picture.implicitWidth === 0)
                                         || picture.status === Image.Error
    readonly property real radius: 10
    // The corners in pixels of the decoded picture.
    readonly property int pixelRadius: Math.round(radius * picture.sourceSize.width / Math.max(width, 1))

    implicitWidth: 100
    implicitHeight: 100

    Image {
        id: picture
        objectName: "albumArtPicture"
        anchors.fill: parent
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio), Math.ceil(root.height * Screen.devicePixelRatio))
        source: ImageSources.roundedCrop(root.source, root.pixelRadius)
        visible: !root.showsGeneric
    }
    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        sourceSize: picture.sourceSize
        source: ImageSources.roundedArtwork("", root.pixelRadius)
        visible: root.showsGeneric
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: Math.max(1 / Screen.devicePixelRatio, 0.33)
        border.color: Qt.rgba(KitStyle.primary.r, KitStyle.primary.g, KitStyle.primary.b, 0.3)
    }
}
