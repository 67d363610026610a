import QtQuick
import Blocksmith
import Sonvale

// The alert that renames a file or a folder: a name field, Cancel, and Change (offered
// for any name but the empty one). It shows while `presented` is true; closing it, by a
// button or Escape (which is Cancel), reports the flag back as false.
ModalAlert {
    id: alert

    // Localisation keys.
    property string titleKey
    property string placeholderKey
    property string name
    property bool canChange: false
    signal nameEdited(string text)
    signal changeChosen()
    signal cancelChosen()

    readonly property alias field: field
    readonly property alias changeButton: changeButton
    readonly property alias cancelButton: cancelButton

    title: Kit.localizedString(alert.titleKey)
    onAboutToShow: field.forceActiveFocus()

    AlertTextField {
        id: field
        objectName: "nameField"
        placeholderText: Kit.localizedString(alert.placeholderKey)
        text: alert.name
        onTextEdited: alert.nameEdited(text)
        onAccepted: if (alert.canChange) changeButton.clicked()
    }

    buttons: [
        AlertButton {
            id: cancelButton
            objectName: "cancelButton"
            role: AlertButton.Cancel
            text: Kit.localizedString("Shared.Cancel")
            onClicked: alert.choose(() => alert.cancelChosen())
        },
        AlertButton {
            id: changeButton
            objectName: "changeButton"
            isDefault: true
            text: Kit.localizedString("Shared.Change")
            enabled: alert.canChange
            onClicked: alert.choose(() => alert.changeChosen())
        }
    ]
}
