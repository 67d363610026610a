import QtQuick
import QtQuick.Controls
import QtTest
import Sonvale
import SonvaleTest

Item {
    id: host
    width: 400
    height: 700

    Component {
        id: filesView
        FilesView { anchors.fill: parent }
    }

    TestCase {
        name: "FilesView"
        when: windowShown

        function cleanup() { NavigationManager.filesTabPath.truncate(0) }

        function test_theLocationRowsOpenTheirRoots() {
            const view = createTemporaryObject(filesView, host)
            waitForRendering(view)
            verify(!findChild(view, "cloudRow").visible) // no cloud account in the sandbox
            mouseClick(findChild(view, "deviceRow"))
            compare(NavigationManager.filesTabPath.count, 1)
            const value = NavigationManager.filesTabPath.at(0)
            compare(value.kind, 0) // fileBrowser
            verify(value.hasStorageLocation)
            compare(value.storageLocation, 0) // local
        }

        function test_theMoreButtonShowsTheSheetWhenThereIsOne() {
            const view = createTemporaryObject(filesView, host)
            const header = createTemporaryObject(view.headerTrailing, host)
            compare(header.Accessible.name, "More")
            mouseClick(header)
            if (Destinations.hasScreen("browser/MoreSheet.qml")) {
                verify(view.screen.isPresentingMoreSheet)
            } else {
                verify(!view.screen.isPresentingMoreSheet)
            }
            view.screen.isPresentingMoreSheet = false
        }

        // "Open Folder…" opens at home, saying what it chooses.
        function test_theFolderPickerStartsAtHome() {
            const view = createTemporaryObject(filesView, host)
            view.screen.isSelectingExternalDirectory = true
            const picker = findChild(view, "externalFolderPicker")
            verify(picker && picker.item)
            const dialog = picker.item.folderDialog
            tryCompare(dialog, "visible", true)
            const folder = dialog.currentFolder
            const title = dialog.title
            dialog.reject()
            tryCompare(view.screen, "isSelectingExternalDirectory", false)
            compare(title, "Choose a Folder")
            compare(folder, TestFiles.homeFolder)
        }

        function test_theCreatePlaylistAlert() {
            const view = createTemporaryObject(filesView, host)
            const before = PlaylistManager.playlists.length
            view.screen.isCreatingPlaylist = true
            const alert = findChild(view, "createPlaylistAlert")
            verify(alert)
            tryCompare(alert, "opened", true)
            const create = findChild(alert, "createButton")
            verify(!create.enabled)
            keyClick(Qt.Key_Space)
            verify(create.enabled)
            mouseClick(create)
            tryCompare(alert, "visible", false)
            verify(!view.screen.isCreatingPlaylist)
            compare(PlaylistManager.playlists.length, before + 1)
            compare(PlaylistManager.playlists[before].name, " ")

            // Escape closes it and creates nothing.
            view.screen.isCreatingPlaylist = true
            tryCompare(alert, "opened", true)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Escape)
            tryCompare(alert, "visible", false)
            verify(!view.screen.isCreatingPlaylist)
            compare(PlaylistManager.playlists.length, before + 1)
        }
    }
}
