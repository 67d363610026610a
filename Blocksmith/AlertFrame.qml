import QtQuick
import Blocksmith

// What every alert looks like: the area it fills dimmed (and deaf to taps), and in its
// middle a rounded card with the title and the message centred and, along the card's
// bottom edge, the buttons side by side, each a finger's height, under a hairline.
// Lay it over the area the alert covers. What the alert holds of its own (a name
// field, a progress bar) goes between the title and the message; its buttons
// (AlertButton) go into `buttons`, left to right: Cancel first, the confirming
// choice last.
Item {
    id: root

    // Shown as they are (already localised); an empty message takes no room.
    property string title
    property string message
    property bool isDarkScheme: KitStyle.palette.window.hslLightness < 0.5
    property real cardWidth: Math.min(300, root.width - 64)

    default property alias content: extra.data
    property alias buttons: buttonRow.data

    readonly property alias backdrop: backdrop
    readonly property alias card: card
    readonly property alias titleLabel: titleLabel
    readonly property alias messageLabel: messageLabel
    readonly property alias buttonRow: buttonRow

    // The button Escape chooses: the first of the cancel role.
    function cancelButton() {
        for (let i = 0; i < buttonRow.children.length; ++i) {
            if (buttonRow.children[i].role === AlertButton.Cancel)
                return buttonRow.children[i]
        }
        return null
    }

    AlertBackdrop {
        id: backdrop
        anchors.fill: parent
        opacity: root.isDarkScheme ? 0.5 : 0.2
    }

    Rectangle {
        id: card
        objectName: "alertCard"
        anchors.centerIn: parent
        width: Math.max(0, root.cardWidth)
        height: column.implicitHeight
        radius: 14
        // The platform blurs what lies behind its alerts; without a blur, texts behind a
        // translucent card would show through it, so it is opaque.
        color: KitStyle.cellBackground
        border.width: root.isDarkScheme ? 1 / Screen.devicePixelRatio : 0
        border.color: KitStyle.separator

        Column {
            id: column
            width: parent.width

            Column {
                width: parent.width
                topPadding: 20
                bottomPadding: 18
                leftPadding: 16
                rightPadding: 16
                spacing: 10

                Text {
                    id: titleLabel
                    width: parent.width - 32
                    visible: text !== ""
                    text: root.title
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: KitStyle.bodySize
                    font.bold: true
                    color: KitStyle.primary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Column {
                    id: extra
                    width: parent.width - 32
                    visible: children.length > 0
                    spacing: 10
                }
                Text {
                    id: messageLabel
                    width: parent.width - 32
                    visible: text !== ""
                    text: root.message
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    color: KitStyle.primary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Rectangle {
                // Buttons that are all hidden leave the row without height.
                visible: buttonRow.height > 0
                width: parent.width
                height: 1 / Screen.devicePixelRatio
                color: KitStyle.separator
            }
            Row {
                id: buttonRow
                width: parent.width
            }
        }
    }
}
