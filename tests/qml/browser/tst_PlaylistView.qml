import QtQuick
import QtTest
import Blocksmith
import Sonvale
import SonvaleTest

// The playlist screen on the Files stack's destination switch: its rows and the add row.
Item {
    id: top
    width: 390
    height: 700

    // Files that exist: this folder's own.
    readonly property string here: String(Qt.resolvedUrl(".")).replace(/^file:\/\//, "")
    readonly property string songA: here + "tst_PlaylistView.qml"
    readonly property string songB: here + "tst_MoreSheet.qml"

    Component {
        id: screenComponent
        PlaylistView { anchors.fill: parent }
    }

    TestCase {
        name: "PlaylistView"
        when: windowShown

        function makePlaylist(name, paths) {
            PlaylistManager.createPlaylist(name)
            const all = PlaylistManager.playlists
            const id = all[all.length - 1].id
            for (const path of paths)
                PlaylistManager.addItem(path, id)
            const updated = PlaylistManager.playlists
            return updated[updated.length - 1]
        }
        function openScreen(playlist) {
            const target = Destinations.filesDestination(ViewPaths.playlist(playlist))
            compare(target.source, "browser/PlaylistView.qml")
            const screen = createTemporaryObject(screenComponent, top, target.properties)
            waitForRendering(screen)
            return screen
        }
        function rowNames(screen) {
            screen.listView.forceLayout()
            const names = []
            for (let i = 0; i < screen.listView.count; ++i)
                names.push(screen.listView.itemAtIndex(i).name)
            return names
        }

        function test_rowsShowEachPathThenTheAddRow() {
            const missing = top.here + "gone.mp3"
            const screen = openScreen(makePlaylist("Evening", [top.songA, missing, top.songA]))
            compare(screen.title, "Evening")
            compare(rowNames(screen), [top.songA, missing, top.songA])
            const row = screen.listView.itemAtIndex(1)
            compare(findChild(row, "entryName").elide, Text.ElideMiddle)
            compare(findChild(row, "entrySize").text, "0 bytes")
            // The generic album picture with the audio badge, once the artwork is looked up.
            tryVerify(() => findChild(row, "entryThumbnail").visible)
            verify(findChild(row, "entryBadge").visible)
            verify(!findChild(row, "entryIcon").visible)
            compare(findChild(row, "entryThumbnail").sourceSize, Qt.size(100, 100))
            verify(findChild(screen.listView.itemAtIndex(0), "entrySize").text !== "0 bytes")
            const add = findChild(screen.listView.footerItem, "addFilesButton")
            verify(add.mapToItem(screen, 0, 0).y > row.mapToItem(screen, 0, 0).y)
            compare(add.titleLabel.text, "Add Files")
            verify(!add.isPrimary)
            compare(add.children[0].Accessible.name, "Add Files")
            compare(row.Accessible.name, missing)
        }

        function test_emptyPlaylistShowsOnlyTheAddRow() {
            const screen = openScreen(makePlaylist("Empty", []))
            compare(screen.listView.count, 0)
            verify(findChild(screen.listView.footerItem, "addFilesButton").visible)
        }

        function test_addingAPickedFile() {
            const screen = openScreen(makePlaylist("Adds", [top.songA]))
            const add = findChild(screen.listView.footerItem, "addFilesButton")
            mouseClick(add)
            verify(screen.screen.isSelectingFileToAdd)
            tryVerify(() => screen.picker.sheet && screen.picker.sheet.opened)
            const sheet = screen.picker.sheet
            const title = sheet.title
            const folder = sheet.folder
            // A cancelled pick adds nothing.
            keyClick(Qt.Key_Escape)
            tryCompare(screen.screen, "isSelectingFileToAdd", false)
            compare(screen.listView.count, 1)
            compare(title, "Choose an Audio File")
            compare(folder, TestFiles.homeFolder.toString().replace("file://", ""))

            mouseClick(add)
            tryCompare(sheet, "opened", true)
            sheet.close()
            screen.picker.documentPicked(top.songB)
            compare(screen.listView.count, 2)
            compare(rowNames(screen), [top.songA, top.songB])
            const stored = PlaylistManager.playlists.find(p => p.name === "Adds")
            compare(stored.items.length, 2)
            compare(stored.items[1].order, 1)
            compare(stored.items[1].path, top.songB)
        }

        function test_moreStackDestinations() {
            compare(Destinations.moreDestination(ViewPaths.moreAttributions()).source, "browser/AttributionsView.qml")
            compare(Destinations.moreDestination(ViewPaths.fileBrowserRoot(-1)).source, "app/EmptyPage.qml")
            compare(Destinations.filesDestination(ViewPaths.moreAttributions()).source, "app/EmptyPage.qml")
        }
    }
}
