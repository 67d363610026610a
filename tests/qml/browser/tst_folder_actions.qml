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
        id: folderView
        FolderView { anchors.fill: parent }
    }

    TestCase {
        name: "FolderActions"
        when: windowShown

        function init() {
            TestFiles.clear()
            FilesystemManager.storageLocation = 0 // local
        }
        function cleanup() {
            MediaPlayerManager.stopAndClearQueue()
            NavigationManager.filesTabPath.truncate(0)
        }

        function openRoot() {
            const view = createTemporaryObject(folderView, host, { viewPath: ViewPaths.fileBrowserRoot(0) })
            waitForRendering(view)
            return view
        }
        function rowNamed(view, name) {
            for (let i = 0; i < view.list.count; ++i) {
                const item = view.list.itemAtIndex(i)
                if (item && item.name === name)
                    return item
            }
            return null
        }
        // Opens the row's menu by a secondary click and returns it.
        function menuOf(view, name) {
            const row = rowNamed(view, name)
            verify(row, name)
            // An alert that has just closed may still be fading out over the list.
            for (let attempt = 0; attempt < 50; ++attempt) {
                mouseClick(row, 40, row.height / 2, Qt.RightButton)
                const menu = findChild(view, "folderContextMenu")
                if (menu) {
                    wait(0)
                    tryVerify(() => menu.opened || !menu.visible)
                    if (menu.opened)
                        return menu
                }
                wait(100)
            }
            fail("no menu for " + name)
        }
        function entryTitles(menu) {
            const titles = []
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i)
                titles.push(item instanceof MenuSeparator ? "-" : item.text)
            }
            return titles.join("|")
        }
        function chooseEntry(menu, title) {
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i)
                if (!(item instanceof MenuSeparator) && item.text === title) {
                    // Once the menu has laid its entries out.
                    tryVerify(() => item.visible && item.width > 0 && item.mapToItem(null, 0, 0).x > 0)
                    waitForRendering(menu.contentItem)
                    mouseClick(item)
                    tryVerify(() => !menu.visible)
                    return
                }
            }
            fail("no entry " + title)
        }

        function test_theMenuOpensByLongPressAndSecondaryClick() {
            TestFiles.makeFile("song.mp3")
            const view = openRoot()
            const menu = menuOf(view, "song")
            compare(entryTitles(menu), "Play|Play Next|Play Last|-|Edit Tag|-|Rename|Delete")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            const row = rowNamed(view, "song")
            mousePress(row, 40, row.height / 2)
            tryVerify(() => menu.opened, 3000)
            mouseRelease(row, 40, row.height / 2)
            // The long press is no tap: nothing plays.
            compare(MediaPlayerManager.queue.length, 0)
            chooseEntry(menu, "Play Last")
            compare(MediaPlayerManager.queue.length, 1)
        }

        function test_renameThroughTheAlert() {
            TestFiles.makeFile("song.mp3")
            const view = openRoot()
            chooseEntry(menuOf(view, "song"), "Rename")
            const alert = findChild(view, "renameFileAlert")
            tryVerify(() => alert.opened)
            compare(alert.field.text, "song")
            alert.field.selectAll()
            keyClick(Qt.Key_Delete)
            compare(view.screen.state.newFileName, "")
            verify(!alert.changeButton.enabled)
            keyClick(Qt.Key_Space)
            verify(alert.changeButton.enabled)
            keyClick(Qt.Key_T)
            mouseClick(alert.changeButton)
            tryVerify(() => !alert.visible)
            verify(!view.screen.state.isRenamingFile)
            tryVerify(() => rowNamed(view, " t") !== null)
        }

        function test_escapeIsCancel() {
            TestFiles.makeFile("Box/a.txt")
            const view = openRoot()
            chooseEntry(menuOf(view, "Box"), "Rename")
            const alert = findChild(view, "renameDirectoryAlert")
            tryVerify(() => alert.opened)
            compare(alert.field.text, "Box")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !alert.visible)
            verify(!view.screen.state.isRenamingDirectory)
            compare(view.screen.state.newDirectoryName, "")
            verify(rowNamed(view, "Box"))
        }

        function test_deleteAlert() {
            TestFiles.makeFile("Box/a.txt")
            const view = openRoot()
            chooseEntry(menuOf(view, "Box"), "Delete")
            const alert = findChild(view, "deleteAlert")
            tryVerify(() => alert.opened)
            verify(alert.messageLabel.text.indexOf("“Box”") >= 0)
            mouseClick(alert.cancelButton) // No
            tryVerify(() => !alert.visible)
            verify(rowNamed(view, "Box"))
            chooseEntry(menuOf(view, "Box"), "Delete")
            tryVerify(() => alert.opened)
            mouseClick(alert.confirmButton) // Yes
            tryVerify(() => !alert.visible)
            tryCompare(view.list, "count", 0)
        }

        function test_theCardFollowsTheExtraction() {
            TestFiles.makeFile("a.txt")
            const view = openRoot()
            const state = view.screen.state
            state.extractionPercentage = 42
            state.isExtractingZIP = true
            const card = findChild(view, "extractionCard")
            tryVerify(() => card.item && card.item.opacity === 1)
            compare(card.item.shownMessage, "Extracting… 42%")
            state.extractionPercentage = 57
            compare(card.item.shownMessage, "Extracting… 57%")
            // The list under the card takes no click.
            mouseClick(rowNamed(view, "a"))
            compare(NavigationManager.filesTabPath.count, 0)
            mouseClick(card.item.cancelButton)
            verify(!card.item)
            verify(!state.isExtractingZIP)
            compare(state.extractionPercentage, 0)
        }

        function test_errorAlertShowsTheTextAsItIs() {
            const view = openRoot()
            const state = view.screen.state
            state.errorText = "Alert.DeleteFile.Title <b>%1</b>"
            state.isErrorAlertPresenting = true
            const alert = findChild(view, "extractionErrorAlert")
            tryVerify(() => alert.opened)
            compare(alert.messageLabel.text, "Alert.DeleteFile.Title <b>%1</b>")
            verify(!alert.confirmButton.visible)
            compare(alert.cancelButton.text, "OK")
            mouseClick(alert.cancelButton)
            tryVerify(() => !alert.visible)
            verify(!state.isErrorAlertPresenting)
        }

        // A rename that fails: the prompt goes, then the error alert says why.
        function test_aFailedRenameSaysWhyAfterThePrompt() {
            TestFiles.makeFile("song.mp3")
            TestFiles.makeFile("other.mp3")
            const view = openRoot()
            chooseEntry(menuOf(view, "song"), "Rename")
            const prompt = findChild(view, "renameFileAlert")
            const error = findChild(view, "extractionErrorAlert")
            tryVerify(() => prompt.opened)
            prompt.field.selectAll()
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_T)
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_R)
            mouseClick(prompt.changeButton)
            // Never both at once.
            tryVerify(() => !prompt.visible || error.visible)
            verify(!prompt.visible)
            tryVerify(() => error.opened)
            compare(error.title, "Couldn't Rename File")
            compare(error.messageLabel.text,
                    "“song.mp3” couldn’t be moved because an item with the same name already exists.")
            mouseClick(error.cancelButton)
            tryVerify(() => !error.visible)
            verify(rowNamed(view, "song") && rowNamed(view, "other"))
        }

        function test_editAllTagsShowsWhileThereIsAnMP3() {
            TestFiles.makeFile("Sub/in.mp3")
            TestFiles.makeFile("x.mp3")
            const view = openRoot()
            const section = findChild(view.list.footerItem, "tagSection")
            verify(section.visible)
            mouseClick(findChild(section, "editAllTagsButton"))
            compare(NavigationManager.filesTabPath.count, 1)
            TestFiles.clear()
            TestFiles.makeFile("Sub/in.mp3")
            view.refresh()
            tryVerify(() => !section.visible)
        }
    }
}
