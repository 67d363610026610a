import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// One playlist: its entries, one file row each, in stored order, and below them the
// row that adds an audio file picked with the document picker.
Item {
    id: root

    property var viewPath
    readonly property string title: screen.title
    readonly property alias screen: screen
    readonly property alias listView: list
    readonly property alias picker: picker

    PlaylistScreen {
        id: screen
        playlistManager: PlaylistManager
        viewPath: root.viewPath
    }

    Rectangle {
        anchors.fill: parent
        color: KitStyle.cellBackground
    }

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: screen.entries

        delegate: PlaylistEntryRow {
            width: ListView.view.width
        }

        footer: Item {
            width: ListView.view.width
            height: addButton.implicitHeight + 32
            ActionButton {
                id: addButton
                objectName: "addFilesButton"
                anchors { fill: parent; margins: 16 }
                text: "Playlists.AddFiles"
                icon: "plus"
                isPrimary: false
                action: function () { screen.addFilesAction() }
            }
        }
    }

    DocumentPicker {
        id: picker
        allowedUTIs: ["public.audio"]
        titleKey: "Playlists.Picker.Audio"
        onDocumentPicked: (path) => screen.addPickedFile(path)
        onClosed: screen.pickerClosed()
    }

    Connections {
        target: screen
        function onIsSelectingFileToAddChanged() {
            if (screen.isSelectingFileToAdd)
                picker.open()
        }
    }
}
