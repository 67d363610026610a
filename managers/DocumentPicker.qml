import QtQuick
import QtQuick.Dialogs
import Blocksmith
import Sonvale

// The system document picker: one item of the allowed content types, opened in place.
// A pick calls `documentPicked(path)` with the item's local path; a cancel calls nothing.
// `closed()` follows either, so the one who showed the picker knows it is gone.
// The dialog opens at the home folder (at Pictures with `startsAtPictures`), titled by
// the localisation key `titleKey`.
Item {
    id: root

    property var allowedUTIs: []
    property string titleKey
    property alias startsAtPictures: coordinator.startsAtPictures
    readonly property alias fileDialog: fileDialog
    readonly property alias folderDialog: folderDialog
    signal documentPicked(string path)
    signal closed()

    function open() {
        coordinator.freeze()
        const dialog = coordinator.picksFolder ? folderDialog : fileDialog
        dialog.currentFolder = coordinator.startFolder()
        dialog.open()
    }

    DocumentPickerCoordinator {
        id: coordinator
        allowedUTIs: root.allowedUTIs
        onDocumentPicked: (path) => root.documentPicked(path)
    }

    FolderDialog {
        id: folderDialog
        title: Kit.localizedString(root.titleKey)
        onAccepted: {
            coordinator.didPickDocuments([selectedFolder])
            root.closed()
        }
        onRejected: root.closed()
    }

    FileDialog {
        id: fileDialog
        title: Kit.localizedString(root.titleKey)
        fileMode: FileDialog.OpenFile
        nameFilters: coordinator.nameFilters
        onAccepted: {
            coordinator.didPickDocuments(selectedFiles)
            root.closed()
        }
        onRejected: root.closed()
    }
}
