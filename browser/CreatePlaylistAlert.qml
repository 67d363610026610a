import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The create-playlist alert: a name field, Create (only with a name) and Cancel.
// Closing it, by either button or Escape, sets the screen's flag back to false; the
// screen then creates the playlist when a name is left.
Dialog {
    id: alert
    objectName: "createPlaylistAlert"

    property FilesScreen screen: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(320, parent ? parent.width - 48 : 320)
    modal: true
    visible: alert.screen ? alert.screen.isCreatingPlaylist : false
    title: Kit.localizedString("Alert.CreatePlaylist.Title")
    closePolicy: Popup.CloseOnEscape
    onClosed: {
        if (alert.screen)
            alert.screen.isCreatingPlaylist = false
    }

    TextField {
        id: field
        width: parent.width
        placeholderText: Kit.localizedString("Shared.NewPlaylistName")
        Accessible.name: placeholderText
        text: alert.screen ? alert.screen.newPlaylistName : ""
        onTextEdited: alert.screen.newPlaylistName = text
        focus: true
    }

    footer: DialogButtonBox {
        Button {
            objectName: "createButton"
            text: Kit.localizedString("Shared.Create")
            enabled: alert.screen && alert.screen.canCreatePlaylist
            // This Qt does not click a button on a screen reader's press by itself.
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: alert.close()
        }
        Button {
            objectName: "cancelButton"
            text: Kit.localizedString("Shared.Cancel")
            Accessible.onPressAction: clicked()
            onClicked: {
                alert.screen.newPlaylistName = ""
                alert.close()
            }
        }
    }
}
