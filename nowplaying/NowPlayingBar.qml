import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Blocksmith
import Sonvale

// The mini player along the bottom: artwork, the scrolling title, play or pause and,
// while a later entry exists, next. No background of its own: the root view's strip
// shows through; taps outside the buttons belong to the root view.
Item {
    id: root

    readonly property alias model: bar

    implicitHeight: 62

    NowPlayingState {
        id: bar
        mediaPlayer: MediaPlayerManager
    }
    Component.onCompleted: bar.appear()

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Item {
            Layout.preferredHeight: 40
            Layout.preferredWidth: Math.round(40 * artwork.aspectRatio)
            Layout.alignment: Qt.AlignVCenter
            // Loaded only where shaders draw it (ArtworkShadow.qml).
            Loader {
                anchors.fill: artwork
                active: artwork.hasShaders
                source: "ArtworkShadow.qml"
                onLoaded: item.source = artwork
            }
            // With shader effects the shadow's cached picture holds the artwork too; the
            // item itself would draw it a second time in every frame.
            ArtworkImage {
                id: artwork
                visible: !hasShaders
            shadowRadius: 10
                objectName: "barArtwork"
                anchors.fill: parent
                radius: 8
                decodeSize: Qt.size(40, 40)
                artworkSource: bar.artwork.source
            }
        }

        MarqueeText {
            id: title
            objectName: "barTitle"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: bar.title
            font.pixelSize: 15
            leftFade: 12
            rightFade: 12
            startDelay: 1.5
        }

        Row {
            id: buttons
            Layout.alignment: Qt.AlignVCenter
            Layout.maximumHeight: 40
            spacing: 8
            enabled: bar.hasQueue

            Rectangle {
                width: 1
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                color: KitStyle.separator
            }
            NowPlayingButton {
                objectName: bar.isPaused ? "barPlay" : "barPause"
                anchors.verticalCenter: parent.verticalCenter
                image: bar.isPaused ? "Play" : "Pause"
                label: Kit.localizedString(bar.isPaused ? "Shared.Play" : "NowPlaying.Pause")
                onClicked: bar.isPaused ? bar.play() : bar.pause()
            }
            NowPlayingButton {
                objectName: "barNext"
                visible: bar.canSkipToNext
                anchors.verticalCenter: parent.verticalCenter
                image: "Next"
                label: Kit.localizedString("NowPlaying.Next")
                onClicked: bar.skipToNext()
            }
        }
    }

    // The hairline along the top edge.
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1 / Screen.devicePixelRatio
        color: KitStyle.primary
        opacity: 0.3
    }
}
