import QtQuick
import QtQuick.Dialogs
import Sonvale

// The system document picker: one item of the allowed content types, opened in place.
// A pick calls `documentPicked(path)` with the item's local path; a cancel calls nothing.
// `closed()` follows either, so the one who showed the picker knows it is gone.
Item {
    id: root

    property var allowedUTIs: []
    readonly property alias fileDialog: fileDialog
    readonly property alias folderDialog: folderDialog
    signal documentPicked(string path)
    signal closed()

    function open() {
        coordinator.freeze()
        if (coordinator.picksFolder)
            folderDialog.open()
        else
            fileDialog.open()
    }

    DocumentPickerCoordinator {
        id: coordinator
        allowedUTIs: root.allowedUTIs
        onDocumentPicked: (path) => root.documentPicked(path)
    }

    FolderDialog {
        id: folderDialog
        onAccepted: {
            coordinator.didPickDocuments([selectedFolder])
            root.closed()
        }
        onRejected: root.closed()
    }

    FileDialog {
        id: fileDialog
        fileMode: FileDialog.OpenFile
        nameFilters: coordinator.nameFilters
        onAccepted: {
            coordinator.didPickDocuments(selectedFiles)
            root.closed()
        }
        onRejected: root.closed()
    }
}
