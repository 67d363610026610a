import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The notice naming a file that could not be played: a card above the bar, over the
// screens and the now-playing sheet alike, that closes by itself after a while or by
// its Close button. It takes no focus and blocks nothing around it.
Popup {
    id: notice

    // The room the bar takes at the window's bottom.
    property real barInset: 0
    // Over the open sheet the notice stands at its top, on the artwork, clear of the
    // controls and times further down; below 0 while no sheet is open.
    property real sheetContentTop: -1
    readonly property alias model: model
    readonly property alias closeButton: close

    PlaybackNotice {
        id: model
        mediaPlayer: MediaPlayerManager
    }

    parent: Overlay.overlay
    width: parent ? Math.min(parent.width - 24, 420) : 0
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: !parent ? 0
        : notice.sheetContentTop >= 0 ? notice.sheetContentTop + 8
        : parent.height - notice.barInset - height - 8
    padding: 0
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    visible: model.isShown

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutQuad }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.InQuad }
    }

    background: Rectangle {
        radius: 14
        color: KitStyle.regularMaterial
        border.width: 1
        border.color: KitStyle.separator
    }

    // The popup's own item is the dialog a screen reader meets; it is named after the
    // text (a popup takes no accessible name of its own in this Qt).
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => model.text)

    contentItem: Item {
        implicitHeight: Math.max(message.implicitHeight + 24, KitStyle.minimumTouchSize)
        // An alert, which a screen reader announces as it shows.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: model.text

        Text {
            id: message
            objectName: "playbackNoticeText"
            anchors { left: parent.left; leftMargin: 14; right: close.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
            text: model.text
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideMiddle
            font.pixelSize: 15
            color: KitStyle.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: model.text
        }
        CloseButton {
            id: close
            objectName: "playbackNoticeClose"
            anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
            action: function () { model.dismiss() }
        }
    }
}
