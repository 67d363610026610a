import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// An alert with a title, a plain-text message and one or two buttons: the confirming
// one (destructive when asked) and the cancelling one, which Escape also chooses.
// It shows while `presented` is true and reports its closing through dismissed().
Dialog {
    id: alert

    property string titleKey
    // Shown as it is, never looked up.
    property string message
    // Localisation keys; no confirming button without a key.
    property string confirmKey
    property bool confirmIsDestructive: false
    property string cancelKey: "Shared.Cancel"
    property bool presented: false
    signal confirmChosen()
    signal cancelChosen()
    signal dismissed()

    readonly property alias confirmButton: confirmButton
    readonly property alias cancelButton: cancelButton
    readonly property alias messageLabel: messageLabel
    property bool closedByButton: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(320, parent ? parent.width - 48 : 320)
    modal: true
    visible: alert.presented
    title: Kit.localizedString(alert.titleKey)
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: alert.closedByButton = false
    onClosed: {
        if (!alert.closedByButton)
            alert.cancelChosen()
        alert.dismissed()
    }

    function choose(confirm) {
        alert.closedByButton = true
        if (confirm)
            alert.confirmChosen()
        else
            alert.cancelChosen()
        alert.close()
    }

    Label {
        id: messageLabel
        width: parent.width
        text: alert.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    footer: DialogButtonBox {
        Button {
            id: confirmButton
            objectName: "confirmButton"
            visible: alert.confirmKey !== ""
            text: Kit.localizedString(alert.confirmKey)
            palette.buttonText: alert.confirmIsDestructive ? "#ff3b30" : undefined
            // This Qt does not click a button on a screen reader's press by itself.
            Accessible.onPressAction: clicked()
            onClicked: alert.choose(true)
        }
        Button {
            id: cancelButton
            objectName: "cancelButton"
            text: Kit.localizedString(alert.cancelKey)
            Accessible.onPressAction: clicked()
            onClicked: alert.choose(false)
        }
    }
}
