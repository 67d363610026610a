import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The alert that renames a file or a folder: a name field, Change (offered for any
// name but the empty one) and Cancel. It shows while `presented` is true; closing
// it, by a button or Escape (which is Cancel), reports the flag back as false.
Dialog {
    id: alert

    // Localisation keys.
    property string titleKey
    property string placeholderKey
    property bool presented: false
    property string name
    property bool canChange: false
    signal nameEdited(string text)
    signal changeChosen()
    signal cancelChosen()
    signal dismissed()

    readonly property alias field: field
    readonly property alias changeButton: changeButton
    readonly property alias cancelButton: cancelButton
    property bool closedByButton: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(320, parent ? parent.width - 48 : 320)
    modal: true
    visible: alert.presented
    title: Kit.localizedString(alert.titleKey)
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: {
        alert.closedByButton = false
        field.forceActiveFocus()
    }
    onClosed: {
        if (!alert.closedByButton)
            alert.cancelChosen()
        alert.dismissed()
    }

    function choose(change) {
        alert.closedByButton = true
        if (change)
            alert.changeChosen()
        else
            alert.cancelChosen()
        alert.close()
    }

    TextField {
        id: field
        objectName: "nameField"
        width: parent.width
        placeholderText: Kit.localizedString(alert.placeholderKey)
        Accessible.name: placeholderText
        text: alert.name
        onTextEdited: alert.nameEdited(text)
        onAccepted: if (alert.canChange) alert.choose(true)
    }

    footer: DialogButtonBox {
        Button {
            id: changeButton
            objectName: "changeButton"
            text: Kit.localizedString("Shared.Change")
            enabled: alert.canChange
            // This Qt does not click a button on a screen reader's press by itself.
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: alert.choose(true)
        }
        Button {
            id: cancelButton
            objectName: "cancelButton"
            text: Kit.localizedString("Shared.Cancel")
            Accessible.onPressAction: clicked()
            onClicked: alert.choose(false)
        }
    }
}
