import QtQuick
import QtQuick.Templates as T
import Blocksmith

// The modal progress card: the area it is laid on dimmed, and in its middle a card
// with a title, a progress bar, a message showing the percentage and, when the caller
// gives a cancel action, a Cancel button. It only shows the caller's state: the caller
// lays it over its screen while the work runs and removes it when the work ends.
//
// The title, the message and the cancel action are taken when the card appears and
// kept while it is shown; only the percentage follows the caller.
Item {
    id: root

    // Localisation key of the title.
    property string title
    // Localisation key of the message; every "%1" in its text shows the percentage.
    property string message
    // Progress in percent, as the caller counts it (not clamped).
    property int percentage: 0
    // A function, or null for a card without a Cancel button.
    property var cancelAction: null
    // The colour scheme decides how much the backdrop dims.
    property bool isDarkScheme: KitStyle.palette.window.hslLightness < 0.5

    readonly property string shownTitle: shown.title
    readonly property string shownMessage: Kit.localizedString(shown.message).split("%1").join(String(root.percentage))
    readonly property bool isCancellable: typeof shown.cancelAction === "function"
    readonly property alias backdrop: backdrop
    readonly property alias card: card
    readonly property alias progressBar: bar
    readonly property alias cancelButton: cancelButton

    anchors.fill: parent
    z: 1000
    opacity: 0
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: titleLabel.text

    QtObject {
        id: shown
        property string title
        property string message
        property var cancelAction: null
    }

    function takeShownValues() {
        shown.title = root.title
        shown.message = root.message
        shown.cancelAction = root.cancelAction
    }
    Component.onCompleted: {
        takeShownValues()
        fadeIn.start()
        root.forceActiveFocus()
    }
    onVisibleChanged: {
        if (visible)
            takeShownValues()
    }
    Keys.onEscapePressed: {
        if (root.isCancellable)
            shown.cancelAction()
    }

    NumberAnimation on opacity {
        id: fadeIn
        running: false
        to: 1
        duration: 175
        easing.type: Easing.OutQuad
    }

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "black"
        opacity: root.isDarkScheme ? 0.5 : 0.2
    }
    // Nothing under the card takes a touch, a click or the wheel while it shows.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: card
        anchors.centerIn: parent
        width: Math.max(0, root.width - 64)
        height: column.implicitHeight

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: KitStyle.regularMaterial
        }

        Column {
            id: column
            width: parent.width

            Column {
                width: parent.width
                padding: 16
                spacing: 10

                Text {
                    id: titleLabel
                    width: parent.width - 32
                    text: Kit.localizedString(root.shownTitle)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: KitStyle.bodySize
                    font.bold: true
                    color: KitStyle.primary
                }
                T.ProgressBar {
                    id: bar
                    width: parent.width - 32
                    implicitHeight: 4
                    from: 0
                    to: 100
                    value: Math.min(root.percentage, 100)
                    Accessible.name: titleLabel.text
                    background: Rectangle {
                        radius: 2
                        color: KitStyle.separator
                    }
                    contentItem: Item {
                        Rectangle {
                            width: bar.visualPosition * parent.width
                            height: parent.height
                            radius: 2
                            color: Kit.accentColor
                        }
                    }
                }
                Text {
                    id: messageLabel
                    width: parent.width - 32
                    text: root.shownMessage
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
                visible: root.isCancellable
                width: parent.width
                height: 1 / Screen.devicePixelRatio
                color: KitStyle.separator
            }
            T.Button {
                id: cancelButton
                objectName: "progressCancelButton"
                visible: root.isCancellable
                width: parent.width
                topPadding: 12
                bottomPadding: 12
                implicitHeight: topPadding + bottomPadding + contentItem.implicitHeight
                text: Kit.localizedString("Shared.Cancel")
                contentItem: Text {
                    text: cancelButton.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: KitStyle.bodySize
                    font.bold: true
                    color: Kit.accentColor
                    opacity: cancelButton.pressed ? 0.5 : 1
                }
                background: Item {}
                // This Qt does not click a button on a screen reader's press by itself.
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: shown.cancelAction()
            }
        }
    }
}
