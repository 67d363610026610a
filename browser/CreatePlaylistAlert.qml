import QtQuick
import Blocksmith
import Sonvale

// The create-playlist alert: a name field, Cancel, and Create (only with a name).
// Closing it, by either button or Escape (which is Cancel), sets the screen's flag back
// to false; the screen then creates the playlist when a name is left, and Cancel
// leaves none.
ModalAlert {
    id: alert
    objectName: "createPlaylistAlert"

    property FilesScreen screen: null

    presented: alert.screen ? alert.screen.isCreatingPlaylist : false
    title: Kit.localizedString("Alert.CreatePlaylist.Title")
    onAboutToShow: field.forceActiveFocus()
    onDismissed: {
        if (alert.screen)
            alert.screen.isCreatingPlaylist = false
    }

    AlertTextField {
        id: field
        objectName: "nameField"
        placeholderText: Kit.localizedString("Shared.NewPlaylistName")
        text: alert.screen ? alert.screen.newPlaylistName : ""
        onTextEdited: alert.screen.newPlaylistName = text
        onAccepted: if (create.enabled) create.clicked()
    }

    buttons: [
        AlertButton {
            objectName: "cancelButton"
            role: AlertButton.Cancel
            text: Kit.localizedString("Shared.Cancel")
            onClicked: alert.choose(() => alert.screen.newPlaylistName = "")
        },
        AlertButton {
            id: create
            objectName: "createButton"
            isDefault: true
            text: Kit.localizedString("Shared.Create")
            enabled: alert.screen && alert.screen.canCreatePlaylist
            onClicked: alert.choose(null)
        }
    ]
}
