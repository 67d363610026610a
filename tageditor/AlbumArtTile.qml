import QtQuick
import Blocksmith
import Sonvale

// The editor's album-art tile: the picture filling a rounded 100-point square,
// decoded off the interface thread at the tile's size; "Album.Generic" without a
// picture or for one that does not decode.
Item {
    id: root

    // An image URL of the picture, or "" for none.
    property string source
    readonly property alias picture: picture
    readonly property bool showsGeneric: root.source === "" || (picture.status === Image.Ready && picture.implicitWidth === 0)
                                         || picture.status === Image.Error
    readonly property bool rounds: GraphicsInfo.api !== GraphicsInfo.Software

    implicitWidth: 100
    implicitHeight: 100

    Item {
        id: pictures
        anchors.fill: parent
        visible: !root.rounds

        Image {
            id: picture
            objectName: "albumArtPicture"
            anchors.fill: parent
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio), Math.ceil(root.height * Screen.devicePixelRatio))
            source: root.source
            visible: !root.showsGeneric
        }
        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            sourceSize: picture.sourceSize
            source: Assets.url("Album.Generic")
            visible: root.showsGeneric
        }
    }
    Rectangle {
        id: shape
        anchors.fill: parent
        radius: 10
        visible: false
    }
    // Qt's effects are in a file of their own, loaded only where shaders draw them.
    Loader {
        anchors.fill: parent
        active: root.rounds
        source: "AlbumArtMask.qml"
        onLoaded: {
            item.source = pictures
            item.maskSource = shape
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: Math.max(1 / Screen.devicePixelRatio, 0.33)
        border.color: Qt.rgba(KitStyle.primary.r, KitStyle.primary.g, KitStyle.primary.b, 0.3)
    }
}
