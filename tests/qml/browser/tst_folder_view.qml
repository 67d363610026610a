import QtQuick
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

    readonly property string noFilesTipKey: "Tips/FBNoFilesTip/invalidated"

    function queueNames() {
        return MediaPlayerManager.queue.map(entry => entry.name).join(" ")
    }

    TestCase {
        name: "FolderView"
        when: windowShown

        function init() {
            TestFiles.clear()
            MediaPlayerManager.stopAndClearQueue()
            FilesystemManager.storageLocation = 0 // local
            // Tips show once configured, as the tab view does at start, until closed.
            SonvaleApp.configureTips()
            UserDefaults.remove(host.noFilesTipKey)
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
        function openFolder(relative) {
            const path = TestFiles.makeFolder(relative)
            const view = createTemporaryObject(folderView, host, { viewPath: ViewPaths.fileBrowser(relative, path) })
            waitForRendering(view)
            return view
        }
        function rowNamed(view, name) {
            const list = view.list
            for (let i = 0; i < list.count; ++i) {
                const item = list.itemAtIndex(i)
                if (item && item.name === name)
                    return item
            }
            return null
        }

        function test_anEmptyRootShowsTheTipAndNoHint() {
            const view = openRoot()
            verify(findChild(view, "noFilesTip"))
            verify(!findChild(view, "folderHint"))
            compare(view.list.count, 0)
        }

        function test_anEmptySubFolderShowsTheHintAndNoTip() {
            const view = openFolder("Empty")
            verify(findChild(view, "folderHint"))
            verify(!findChild(view, "noFilesTip"))
            TestFiles.makeFile("Empty/now.mp3")
            view.refresh()
            tryVerify(() => !findChild(view, "folderHint"))
            compare(view.list.count, 1)
        }

        function test_aSwipeQueuesAndIsNeverATap() {
            TestFiles.makeFile("a.mp3")
            TestFiles.makeFile("b.mp3")
            TestFiles.makeFile("c.mp3")
            const view = openRoot()
            compare(view.list.count, 3)
            const a = rowNamed(view, "a")
            const b = rowNamed(view, "b")
            const c = rowNamed(view, "c")

            mouseClick(a) // plays a now (the file cannot be opened, it stays queued)
            compare(host.queueNames(), "a")

            // Leading: next, after the current entry.
            mouseDrag(c, 40, c.height / 2, c.width * 0.7, 0)
            compare(host.queueNames(), "a c")
            // Trailing: last.
            mouseDrag(b, b.width - 40, b.height / 2, -b.width * 0.7, 0)
            compare(host.queueNames(), "a c b")
            tryCompare(b, "swipeOffset", 0)

            // Not far enough: nothing, and no tap either.
            mouseDrag(c, 40, c.height / 2, c.width * 0.3, 0)
            compare(host.queueNames(), "a c b")
        }

        function test_theTipsCloseButtonClosesItForGood() {
            const view = openRoot()
            const close = findChild(view, "noFilesTipClose")
            verify(close)
            compare(close.children[0].Accessible.name, "Close")
            mouseClick(close)
            tryVerify(() => !findChild(view, "noFilesTip"))
            verify(!findChild(view, "folderHint"))
            verify(UserDefaults.boolValue(host.noFilesTipKey))
            // A screen opened later, as after a restart, shows neither.
            const later = openRoot()
            verify(!findChild(later, "noFilesTip"))
            verify(!findChild(later, "folderHint"))
        }

        // A swipe short of a full one leaves its button showing; a tap on the button
        // acts and closes the row; a tap anywhere else only closes it.
        function test_aShortSwipeLeavesAButtonToTap() {
            TestFiles.makeFile("a.mp3")
            TestFiles.makeFile("b.mp3")
            TestFiles.makeFile("c.mp3")
            const view = openRoot()
            const a = rowNamed(view, "a")
            const b = rowNamed(view, "b")
            const c = rowNamed(view, "c")
            mouseClick(a)
            compare(host.queueNames(), "a")

            mouseDrag(c, 40, c.height / 2, 120, 0)
            tryCompare(c, "swipeOffset", c.actionWidth)
            compare(host.queueNames(), "a")
            verify(c.actionButton)
            compare(c.actionButton.text, "Shared.Play.Next")
            mouseClick(c.actionButton)
            compare(host.queueNames(), "a c")
            tryCompare(c, "swipeOffset", 0)

            // Elsewhere: another row, the open row's content, the header.
            for (const [target, x, y] of [[a, 200, a.height / 2], [b, 100, b.height / 2], [view, 100, 20]]) {
                mouseDrag(b, b.width - 40, b.height / 2, -120, 0)
                tryCompare(b, "swipeOffset", -b.actionWidth)
                mouseClick(target, x, y)
                tryCompare(b, "swipeOffset", 0)
                compare(host.queueNames(), "a c")
                compare(view.screen.swipe.openRow, -1)
            }
        }

        function test_aShortSwipeByTouch() {
            TestFiles.makeFile("a.mp3")
            TestFiles.makeFile("b.mp3")
            const view = openRoot()
            const b = rowNamed(view, "b")
            const y = b.height / 2
            let touch = touchEvent(b)
            touch.press(0, b, b.width - 20, y).commit()
            for (let dx = 10; dx <= 130; dx += 10)
                touch.move(0, b, b.width - 20 - dx, y).commit()
            touch.release(0, b, b.width - 150, y).commit()
            tryCompare(b, "swipeOffset", -b.actionWidth)
            compare(host.queueNames(), "")
            const button = b.actionButton
            compare(button.text, "Shared.Play.Last")
            const at = button.mapToItem(b, button.width / 2, y)
            touch.press(0, b, at.x, at.y).commit()
            touch.release(0, b, at.x, at.y).commit()
            compare(host.queueNames(), "b")
            tryCompare(b, "swipeOffset", 0)
        }

        // Without a swipe, a screen reader finds both actions on the row.
        function test_aScreenReaderReachesBothActions() {
            TestFiles.makeFile("a.mp3")
            TestFiles.makeFile("b.mp3")
            TestFiles.makeFile("photo.png")
            const view = openRoot()
            const a = rowNamed(view, "a")
            const next = findChild(a, "playNextAction")
            const last = findChild(rowNamed(view, "b"), "playLastAction")
            compare(next.Accessible.name, "Play Next")
            compare(last.Accessible.name, "Play Last")
            compare(next.Accessible.role, Accessible.Button)
            next.Accessible.pressAction()
            last.Accessible.pressAction()
            compare(host.queueNames(), "a b")
            compare(a.swipeOffset, 0)
            verify(!findChild(rowNamed(view, "photo"), "playNextAction"))
        }

        function test_aLongPressOrASecondaryClickAsksForTheMenu() {
            TestFiles.makeFile("song.mp3")
            TestFiles.makeFile("Folder/x.png")
            const view = openRoot()
            for (const name of ["song", "Folder"]) {
                const row = rowNamed(view, name)
                let asked = 0
                row.contextMenuRequested.connect(() => ++asked)
                mousePress(row, 60, row.height / 2)
                wait(1200)
                mouseRelease(row, 60, row.height / 2)
                compare(asked, 1, name)
                compare(host.queueNames(), "", "long press on " + name)
                // The menu that opened takes the next click outside it for itself.
                const menu = findChild(view, "folderContextMenu")
                if (menu) {
                    menu.close()
                    tryVerify(() => !menu.visible)
                }
                mouseClick(row, 60, row.height / 2, Qt.RightButton)
                compare(asked, 2, name)
            }
            // Neither was a tap.
            compare(host.queueNames(), "")
            compare(NavigationManager.filesTabPath.count, 0)
        }

        function test_aThumbnailTakesTheIconsPlaceWhenItDecodes() {
            TestFiles.copyFile(Qt.resolvedUrl("../../data/red-8x4.png"), "picture.png")
            TestFiles.makeFile("broken.png", 20)
            const view = openRoot()
            tryVerify(() => rowNamed(view, "picture").thumbnailShown, 5000)
            const broken = rowNamed(view, "broken")
            wait(300)
            verify(!broken.thumbnailShown)
        }

        // Rows are reused as the list scrolls: a row that showed a thumbnail shows only
        // its icon for a file that has none, and the thumbnails come back with their files.
        function test_aReusedRowShowsOnlyItsOwnFilesPicture() {
            for (let i = 0; i < 30; ++i) {
                const n = String(i).padStart(2, "0")
                TestFiles.copyFile(Qt.resolvedUrl("../../data/red-8x4.png"), "picture " + n + ".png")
                TestFiles.makeFile("notes " + n + ".txt", 10)
                TestFiles.makeFolder("folder " + n)
            }
            const view = openRoot()
            const list = view.list
            const shownRows = () => {
                const rows = []
                for (let i = 0; i < list.count; ++i) {
                    const item = list.itemAtIndex(i)
                    if (item && item.visible && item.y + item.height > list.contentY && item.y < list.contentY + list.height)
                        rows.push(item)
                }
                return rows
            }
            const picturesShown = () => shownRows().filter(row => row.name.startsWith("picture"))
                                                      .every(row => row.thumbnailShown)
            // Down through folders, pictures and notes, and back up.
            for (const at of [0, 25, 45, 70, list.count - 1, 40, 0]) {
                list.positionViewAtIndex(at, ListView.Beginning)
                waitForRendering(list)
                tryVerify(picturesShown, 5000, "at row " + at)
                const rows = shownRows()
                verify(rows.length > 5)
                for (const row of rows) {
                    if (!row.name.startsWith("picture"))
                        verify(!row.thumbnailShown, row.name + " at row " + at)
                }
            }
        }

        function test_otherRowsDoNotSwipe() {
            TestFiles.makeFile("photo.png")
            const view = openRoot()
            const row = rowNamed(view, "photo")
            mouseDrag(row, 40, row.height / 2, row.width * 0.7, 0)
            compare(row.swipeOffset, 0)
            compare(host.queueNames(), "")
        }

        function test_theCompactTitleTakesOverAsTheListScrolls() {
            for (let i = 0; i < 40; ++i)
                TestFiles.makeFile("Long/" + String(i).padStart(2, "0") + ".mp3")
            const view = openFolder("Long")
            compare(view.title, "Long")
            verify(view.screen.isLargeTitleVisible)
            compare(view.titleOpacity, 0)

            view.list.contentY = view.list.originY + 200
            tryVerify(() => view.screen.isCompactTitleVisible)
            // The compact title fades in slowly.
            verify(view.titleOpacity < 1)
            tryCompare(view, "titleOpacity", 1, 4000)

            view.list.contentY = view.list.originY
            tryVerify(() => view.screen.isLargeTitleVisible)
            tryCompare(view, "titleOpacity", 0, 4000)
        }

        function test_theLastRowsScrollAboveTheBar() {
            for (let i = 0; i < 30; ++i)
                TestFiles.makeFile(String(i).padStart(2, "0") + ".png")
            const view = openRoot()
            compare(view.list.footerItem.height, 62)
            view.list.positionViewAtEnd()
            const last = view.list.itemAtIndex(view.list.count - 1)
            verify(last)
            const bottom = last.mapToItem(view, 0, last.height).y
            compare(Math.round(view.height - bottom), 62)
        }
    }
}
