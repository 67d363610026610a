import QtQuick
import Qt5Compat.GraphicalEffects
import Blocksmith
import Sonvale

// Artwork fitted into the item by its own aspect ratio, in a rounded frame with a
// hairline outline, decoded off the interface thread at the item's size. A new picture
// fades in once it has been decoded, so the old one stays until then instead of leaving
// an empty frame.
Item {
    id: root

    // The picture URL of the audio file's embedded artwork (NowPlayingArtwork.source);
    // "" for the generic album.
    property string artworkSource
    readonly property string source: artworkSource !== "" ? artworkSource : Assets.url("Album.Generic")
    // The image layer serves the artwork; using it installs it in this engine.
    readonly property QtObject imageLayer: ImageSources
    property real radius: 8
    // The decoding box, in logical pixels; the picture covers it.
    property size decodeSize: Qt.size(width, height)
    // The shown picture's width for its height (1 until one is shown).
    readonly property real aspectRatio: shown.status === Image.Ready && shown.implicitHeight > 0
                                        ? shown.implicitWidth / shown.implicitHeight : 1

    // Without shader effects (the software renderer) the corners stay square.
    readonly property bool rounds: GraphicsInfo.api !== GraphicsInfo.Software

    property Image shown: first
    property Image loading: second

    function pixelSize() {
        const dpr = Screen.devicePixelRatio
        return Qt.size(Math.max(1, Math.ceil(root.decodeSize.width * dpr)),
                       Math.max(1, Math.ceil(root.decodeSize.height * dpr)))
    }
    function take(url) {
        if (url === shown.source.toString())
            return
        loading.source = url
        if (loading.status === Image.Ready || url === "")
            swap()
    }
    function swap() {
        const next = loading
        loading = shown
        shown = next
        shown.opacity = 1
        loading.opacity = 0
    }

    onSourceChanged: take(source)
    Component.onCompleted: first.source = source

    // The picture's own shape within the item.
    Item {
        id: fitted
        anchors.centerIn: parent
        width: Math.min(root.width, root.height * root.aspectRatio)
        height: Math.min(root.height, root.width / root.aspectRatio)

        Item {
            id: pictures
            anchors.fill: parent
            visible: !root.rounds

            Image {
                id: first
                anchors.fill: parent
                asynchronous: true
                cache: false // the image layer keeps it, for as long as the file is unchanged
                fillMode: Image.PreserveAspectFit
                sourceSize: root.pixelSize()
                Behavior on opacity { NumberAnimation { duration: 175 } }
                onStatusChanged: if (this === root.loading && status === Image.Ready) root.swap()
            }
            Image {
                id: second
                anchors.fill: parent
                asynchronous: true
                cache: false // the image layer keeps it, for as long as the file is unchanged
                fillMode: Image.PreserveAspectFit
                sourceSize: root.pixelSize()
                opacity: 0
                Behavior on opacity { NumberAnimation { duration: 175 } }
                onStatusChanged: if (this === root.loading && status === Image.Ready) root.swap()
            }
        }

        Rectangle {
            id: shape
            anchors.fill: parent
            radius: root.radius
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            visible: root.rounds
            source: pictures
            maskSource: shape
        }
        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            border.width: Math.max(1 / Screen.devicePixelRatio, 0.33)
            border.color: Qt.rgba(KitStyle.primary.r, KitStyle.primary.g, KitStyle.primary.b, 0.3)
        }
    }
}
