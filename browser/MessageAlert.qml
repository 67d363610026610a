import QtQuick
import Blocksmith
import Sonvale

// An alert with a title, a plain-text message and one or two buttons: the cancelling
// one, which Escape also chooses, and the confirming one (destructive when asked). It
// shows while `presented` is true and reports its closing through dismissed().
ModalAlert {
    id: alert

    property string titleKey
    // Localisation keys; no confirming button without a key.
    property string confirmKey
    property bool confirmIsDestructive: false
    property string cancelKey: "Shared.Cancel"
    signal confirmChosen()
    signal cancelChosen()

    readonly property alias confirmButton: confirmButton
    readonly property alias cancelButton: cancelButton
    readonly property Text messageLabel: alert.frame.messageLabel

    title: Kit.localizedString(alert.titleKey)

    buttons: [
        AlertButton {
            id: cancelButton
            objectName: "cancelButton"
            role: AlertButton.Cancel
            // Alone, it is what the alert asks of the user; beside a destructive
            // choice, the safe one.
            isDefault: true
            text: Kit.localizedString(alert.cancelKey)
            onClicked: alert.choose(() => alert.cancelChosen())
        },
        AlertButton {
            id: confirmButton
            objectName: "confirmButton"
            visible: alert.confirmKey !== ""
            role: alert.confirmIsDestructive ? AlertButton.Destructive : AlertButton.Plain
            text: Kit.localizedString(alert.confirmKey)
            onClicked: alert.choose(() => alert.confirmChosen())
        }
    ]
}
