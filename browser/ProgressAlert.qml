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
    readonly property alias frame: frame
    readonly property alias backdrop: frame.backdrop
    readonly property alias card: frame.card
    readonly property alias progressBar: bar
    readonly property alias cancelButton: cancelButton

    anchors.fill: parent
    z: 1000
    opacity: 0
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: frame.title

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

    AlertFrame {
        id: frame
        anchors.fill: parent
        // 32 from each side of the area it covers.
        cardWidth: root.width - 64
        isDarkScheme: root.isDarkScheme
        title: Kit.localizedString(root.shownTitle)
        message: root.shownMessage

        T.ProgressBar {
            id: bar
            width: parent.width
            implicitHeight: 4
            from: 0
            to: 100
            value: Math.min(root.percentage, 100)
            Accessible.name: frame.title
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

        buttons: AlertButton {
            id: cancelButton
            objectName: "progressCancelButton"
            visible: root.isCancellable
            role: AlertButton.Cancel
            isDefault: true
            text: Kit.localizedString("Shared.Cancel")
            onClicked: shown.cancelAction()
        }
    }
}
