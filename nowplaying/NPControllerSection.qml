import QtQuick
import QtQuick.Layouts
import Blocksmith
import Sonvale

// The sheet's first section: big artwork, album, title and artist, the seek slider and
// the control row (output picker, back, play or pause, next, repeat).
ColumnLayout {
    id: root

    required property NowPlayingController controller
    // The width the section is laid out in, given by the sheet: the square artwork's
    // side, so the section's height is known as soon as it is made.
    property real contentWidth: width
    // The square artwork's side: the whole width, unless the sheet sets less (on a tall
    // wide screen the controls would otherwise start far below the top).
    property real artworkSide: contentWidth

    spacing: 16

    Item {
        Layout.preferredWidth: root.artworkSide
        Layout.preferredHeight: root.artworkSide
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 4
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
            objectName: "sheetArtwork"
            anchors.fill: parent
            radius: 16
            artworkSource: root.controller.artwork.source
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        MarqueeText {
            objectName: "albumLine"
            Layout.fillWidth: true
            text: root.controller.albumLine
            font.pixelSize: KitStyle.captionSize
            leftFade: 16
            rightFade: 16
            startDelay: 1.5
        }
        MarqueeText {
            objectName: "titleLine"
            Layout.fillWidth: true
            text: root.controller.title
            font.pixelSize: KitStyle.bodySize
            font.weight: Font.DemiBold
            leftFade: 16
            rightFade: 16
            startDelay: 1.5
        }
        MarqueeText {
            objectName: "artistLine"
            Layout.fillWidth: true
            opacity: 0.5
            text: root.controller.artistLine
            font.pixelSize: KitStyle.bodySize
            leftFade: 16
            rightFade: 16
            startDelay: 1.5
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumHeight: 32
        // Laid out by its drawing; its taller touch area reaches into the spacing.
        Layout.preferredHeight: slider.drawnHeight
        MusicProgressSlider {
            id: slider
            objectName: "seekSlider"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: implicitHeight
            value: root.controller.currentDuration
            from: 0
            to: root.controller.totalDuration
            controlHeight: 24
            onMoved: value => root.controller.currentDuration = value
            onEditingChanged: editing => root.controller.onSeekEditingChanged(editing)
        }
    }

    RowLayout {
        id: controlRow
        Layout.fillWidth: true
        spacing: 10
        enabled: root.controller.hasQueue

        DevicePickerView {
            objectName: "outputPicker"
            outputs: root.controller.outputs
        }
        Item { Layout.fillWidth: true }
        NowPlayingButton {
            objectName: "backButton"
            image: "Back"
            iconSize: 24
            padding: 10
            label: Kit.localizedString("NowPlaying.Previous")
            enabled: root.controller.canSkipToPrevious
            onClicked: root.controller.backButtonAction()
        }
        NowPlayingButton {
            objectName: "playPauseButton"
            image: root.controller.isPaused ? "Play" : "Pause"
            iconSize: 32
            padding: 12
            bordered: true
            label: Kit.localizedString(root.controller.isPaused ? "Shared.Play" : "NowPlaying.Pause")
            onClicked: root.controller.isPaused ? root.controller.play() : root.controller.pauseButtonAction()
        }
        NowPlayingButton {
            objectName: "nextButton"
            image: "Next"
            iconSize: 24
            padding: 10
            label: Kit.localizedString("NowPlaying.Next")
            enabled: root.controller.canSkipToNext
            onClicked: root.controller.skipToNext()
        }
        Item { Layout.fillWidth: true }
        NowPlayingButton {
            objectName: "repeatButton"
            image: root.controller.repeatSymbol
            iconSize: 20
            padding: 10
            iconOpacity: root.controller.repeatOpacity
            label: root.controller.repeatLabel
            enabled: root.controller.isPlaybackActive
            onClicked: root.controller.repeatButtonAction()
        }
    }
}
