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
            tryVerify(() => picker.item.sheet && picker.item.sheet.opened)
            const sheet = picker.item.sheet
            const folder = sheet.folder
            const title = sheet.title
            keyClick(Qt.Key_Escape)
            tryCompare(view.screen, "isSelectingExternalDirectory", false)
            compare(title, "Choose a Folder")
            compare(folder, TestFiles.homeFolder.toString().replace("file://", ""))
        }

        // The folder picker lists folders only, walks into them and back up; the folder
        // opened becomes the external folder, as a pick in the system's picker does.
        function test_theFolderPickerHandsOnTheFolderOpened() {
            TestFiles.makeFile("Picks/Band/01 Song.mp3")
            TestFiles.makeFile("Picks/cover.png")
            TestFiles.makeFile("Picks/notes.txt")
            TestFiles.makeFile("Picks/Album #1/a.mp3")
            const view = createTemporaryObject(filesView, host)
            view.screen.isSelectingExternalDirectory = true
            const picker = findChild(view, "externalFolderPicker")
            tryVerify(() => picker.item.sheet && picker.item.sheet.opened)
            const sheet = picker.item.sheet
            const pickedSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"documentPicked\" }", host)
            pickedSpy.target = picker.item
            const location = FilesystemManager.storageLocation
            sheet.model.open(TestFiles.documents + "/Picks")
            tryCompare(sheet.model, "loading", false)
            tryVerify(() => sheet.list.count > 0 && sheet.list.itemAtIndex(sheet.list.count - 1) !== null)
            const names = []
            for (let i = 0; i < sheet.list.count; ++i)
                names.push(sheet.list.itemAtIndex(i).name)
            compare(names, ["Album #1", "Band"])
            mouseClick(sheet.list.itemAtIndex(0))
            tryCompare(sheet.model, "folder", TestFiles.documents + "/Picks/Album #1")
            compare(sheet.upButton.Accessible.name, "Back to “Picks”")
            mouseClick(sheet.upButton)
            mouseClick(sheet.upButton)
            compare(sheet.model.folder, TestFiles.documents)
            // The documents folder itself: the file manager is left where it was.
            mouseClick(sheet.openButton)
            tryCompare(view.screen, "isSelectingExternalDirectory", false)
            compare(pickedSpy.count, 1)
            compare(pickedSpy.signalArguments[0][0], TestFiles.documents)
            compare(FilesystemManager.storageLocation, 2) // external
            compare(NavigationManager.filesTabPath.count, 1)
            compare(NavigationManager.filesTabPath.at(0).storageLocation, 2)
            FilesystemManager.storageLocation = location
            TestFiles.remove("Picks")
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
