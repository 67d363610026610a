import QtQuick
import QtQuick.Dialogs
import Sonvale

// The system document picker: one item of the allowed content types, opened in place.
// A pick calls `documentPicked(path)` with the item's local path; a cancel calls nothing.
Item {
    id: root

    property var allowedUTIs: []
    signal documentPicked(string path)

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
        onAccepted: coordinator.didPickDocuments([selectedFolder])
    }

    FileDialog {
        id: fileDialog
        fileMode: FileDialog.OpenFile
        nameFilters: coordinator.nameFilters
        onAccepted: coordinator.didPickDocuments(selectedFiles)
    }
}
