import QtQuick
import Blocksmith
import Sonvale

// The system document picker: one item of the allowed content types, opened in place.
// A pick calls `documentPicked(path)` with the item's local path; a cancel calls nothing.
// `closed()` follows either, so the one who showed the picker knows it is gone.
// The desktop's own picker is asked first; where the session has none, the app's own
// (PickerSheet) is shown. Either opens at the home folder (at Pictures with
// `startsAtPictures`), titled by the localisation key `titleKey`.
Item {
    id: root

    property var allowedUTIs: []
    property string titleKey
    property alias startsAtPictures: coordinator.startsAtPictures
    // The app's own picker, once it has been needed (null before).
    readonly property var sheet: ownPicker.item
    signal documentPicked(string path)
    signal closed()

    function open() {
        if (ownPicker.item && ownPicker.item.visible)
            return
        coordinator.present(Kit.localizedString(root.titleKey), Kit.localizedString("Picker.Open"))
    }

    DocumentPickerCoordinator {
        id: coordinator
        allowedUTIs: root.allowedUTIs
        onDocumentPicked: (path) => root.documentPicked(path)
        onSystemPickerClosed: root.closed()
        onOwnPickerNeeded: {
            ownPicker.active = true
            ownPicker.item.present(coordinator.startFolderPath())
        }
    }

    // Made the first time it is needed: most sessions never need it twice.
    Loader {
        id: ownPicker
        active: false
        sourceComponent: PickerSheet {
            title: Kit.localizedString(root.titleKey)
            picksFolder: coordinator.picksFolder
            extensions: coordinator.extensions
            onPicked: (path) => {
                coordinator.didPickPath(path)
                root.closed()
            }
            onCancelled: root.closed()
        }
    }
}
