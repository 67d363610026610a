pragma ComponentBehavior: Bound
import QtQuick
import Blocksmith
import Sonvale

// Artwork fitted into the item by its own aspect ratio, with rounded corners and a
// hairline outline, decoded off the interface thread at the item's size. A new picture
// fades in once it has been decoded, so the old one stays until then instead of leaving
// an empty frame.
Item {
    id: root

    // The picture URL of the audio file's embedded artwork (NowPlayingArtwork.source);
    // "" for the generic album.
    property string artworkSource
    property real radius: 8
    // Rounded where it is decoded: the same corners in every scene graph, and no mask.
    readonly property string source: ImageSources.roundedFit(artworkSource, Math.round(radius * Screen.devicePixelRatio))
    // The decoding box, in logical pixels; the picture covers it.
    property size decodeSize: Qt.size(width, height)
    // The shown picture's width for its height (1 until one is shown).
    readonly property real aspectRatio: shown.status === Image.Ready && shown.implicitHeight > 0
                                        ? shown.implicitWidth / shown.implicitHeight : 1

    // With shader effects a cached drop shadow draws the picture with its shadow.
    readonly property bool hasShaders: GraphicsInfo.api !== GraphicsInfo.Software
    // Without them, a soft shadow this wide drawn as rings of faint rounded
    // rectangles: drawn once, nothing of it changes in a frame.
    property real shadowRadius: 0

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

        Repeater {
            model: root.hasShaders ? 0 : Math.ceil(root.shadowRadius / 2)
            Rectangle {
                required property int index
                readonly property real spread: 2 * (index + 1)
                anchors.centerIn: parent
                width: fitted.width + spread
                height: fitted.height + spread
                radius: root.radius + spread / 2
                color: "black"
                opacity: 0.1 / Math.ceil(root.shadowRadius / 2)
            }
        }

        Item {
            id: pictures
            anchors.fill: parent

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
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            border.width: Math.max(1 / Screen.devicePixelRatio, 0.33)
            border.color: Qt.rgba(KitStyle.primary.r, KitStyle.primary.g, KitStyle.primary.b, 0.3)
        }
    }
}
