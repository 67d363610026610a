import QtQuick
import QtTest
import Sonvale

// The bar's own buttons in the root view, and closing the sheet from the keyboard and
// by pulling it down.
Item {
    id: top
    width: 430
    height: 900

    Component {
        id: rootView
        MainTabView { anchors.fill: parent }
    }

    TestCase {
        name: "BarAndSheet"
        when: windowShown

        function cleanup() { MediaPlayerManager.stopAndClearQueue() }

        function enqueue(names) {
            for (const name of names)
                MediaPlayerManager.playLast(ViewPaths.file(name, "mp3", "/nowhere/" + name + ".mp3", FileType.audio))
        }
        // The bar is made once the window has shown its first frame.
        function barItem(view) {
            const place = findChild(view, "nowPlayingBar")
            const loader = place.children[place.children.length - 1]
            tryVerify(() => loader.item)
            return loader.item
        }

        function test_emptyQueue() {
            const view = createTemporaryObject(rootView, top)
            const bar = barItem(view)
            compare(findChild(bar, "barTitle").text, "Not Playing")
            verify(findChild(bar, "barPlay").visible)
            verify(!findChild(bar, "barPlay").enabled)
            verify(!findChild(bar, "barNext").visible)
        }

        function test_theBarsButtonsDoNotOpenTheSheet() {
            enqueue(["A", "B"])
            const view = createTemporaryObject(rootView, top)
            const play = findChild(barItem(view), "barPlay")
            verify(play.enabled)
            mouseClick(play)
            wait(50)
            verify(!view.isNowPlayingSheetPresented)
        }

        function test_escapeClosesTheSheet() {
            const view = createTemporaryObject(rootView, top)
            mouseClick(findChild(view, "nowPlayingBar"), 100, 31)
            tryCompare(view.nowPlayingSheet, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(view.nowPlayingSheet, "visible", false)
            verify(!view.isNowPlayingSheetPresented)
        }

        // Files that cannot be opened: the bar keeps offering Play, and a notice above it
        // names the first file once, with a finger-sized Close; over the open sheet too.
        function test_aFileThatCannotBePlayedIsNamed_data() {
            return [{ tag: "bar" }, { tag: "sheet", sheet: true }]
        }
        function test_aFileThatCannotBePlayedIsNamed(data) {
            enqueue(["A", "B"])
            const view = createTemporaryObject(rootView, top)
            const bar = barItem(view)
            if (data.sheet)
                openSheet(view)
            const notice = view.playbackNotice
            verify(!notice.visible)
            if (data.sheet)
                mouseClick(findChild(view.nowPlayingSheet.contentItem, "playPauseButton"))
            else
                mouseClick(findChild(bar, "barPlay"))
            tryCompare(notice, "opened", true)
            compare(notice.model.text, "“A.mp3” and one other file can’t be played.")
            compare(notice.contentItem.parent.Accessible.name, notice.model.text)
            compare(notice.contentItem.Accessible.name, notice.model.text)
            compare(notice.contentItem.Accessible.role, Accessible.AlertMessage)
            verify(findChild(bar, "barPlay"))
            verify(!findChild(bar, "barPause"))
            const close = notice.closeButton
            verify(close.width >= 44 && close.height >= 44, close.width + " x " + close.height)
            // Above the bar, inside the window; over the sheet, above its controls.
            const box = close.mapToItem(top, 0, 0, close.width, close.height)
            verify(box.y + box.height <= top.height - view.barHeight, JSON.stringify(box))
            if (data.sheet) {
                const slider = findChild(view.nowPlayingSheet.contentItem, "seekSlider")
                verify(box.y + box.height <= slider.mapToItem(top, 0, 0).y, JSON.stringify(box))
                verify(box.y >= view.nowPlayingSheet.y)
            }
            mouseClick(top, box.x + box.width / 2, box.y + box.height / 2)
            tryCompare(notice, "visible", false)
            compare(view.nowPlayingSheet.visible, !!data.sheet)
        }

        function openSheet(view) {
            mouseClick(findChild(view, "nowPlayingBar"), 100, 31)
            tryCompare(view.nowPlayingSheet, "opened", true)
            const backdrop = findChild(view.nowPlayingSheet.contentItem, "sheetBackdrop")
            tryVerify(() => backdrop.status !== Image.Loading)
            return view.nowPlayingSheet
        }
        // Whether two grabs of the window hold the same pixels in rows [from, to).
        function sameRows(a, b, from, to) {
            for (let y = Math.max(0, from); y < to; y += 2) {
                for (let x = 0; x < top.width; x += 3) {
                    if (a.pixel(x, y) !== b.pixel(x, y))
                        return false
                }
            }
            return true
        }

        // Scrolled up to the queue, the artwork passes under the sheet's top and is
        // cut there: the screen above the sheet and the sheet's own top (the grabber
        // and Close) are drawn exactly as before.
        function test_theContentStaysInsideTheSheet() {
            enqueue(["A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N"])
            const view = createTemporaryObject(rootView, top)
            const sheet = openSheet(view)
            const list = findChild(sheet.contentItem, "nowPlayingList")
            const sheetTop = Math.round(sheet.y)
            verify(sheetTop > 20)
            waitForRendering(top)
            const before = grabImage(top)
            verify(list.contentHeight > list.height + 300)
            list.contentY = list.originY + 300
            waitForRendering(top)
            const after = grabImage(top)
            verify(sameRows(before, after, 0, sheetTop), "drawn above the sheet")
            verify(sameRows(before, after, sheetTop, sheetTop + 44), "drawn over the sheet's top")
            // The queue moved up under it.
            verify(!sameRows(before, after, sheetTop + 100, sheetTop + 400))
        }

        // A screen reader meets a dialog named after the sheet, a Close control and the
        // grabber; both are a finger's size, and each closes the sheet.
        function test_theSheetHasANameAndControlsToCloseIt_data() {
            return [{ tag: "Close", control: "nowPlayingCloseButton" }, { tag: "grabber", control: "nowPlayingGrabber" }]
        }
        function test_theSheetHasANameAndControlsToCloseIt(data) {
            const view = createTemporaryObject(rootView, top)
            const sheet = openSheet(view)
            compare(sheet.contentItem.parent.Accessible.name, "Now Playing")
            const close = findChild(sheet.contentItem, "nowPlayingCloseButton")
            verify(close && close.visible)
            verify(close.width >= 44 && close.height >= 44, close.width + " x " + close.height)
            const grabber = findChild(sheet.contentItem, "nowPlayingGrabber")
            verify(grabber && grabber.visible)
            compare(grabber.Accessible.name, "Sheet Grabber")
            verify(grabber.width >= 44 && grabber.height >= 44, grabber.width + " x " + grabber.height)

            mouseClick(findChild(sheet.contentItem, data.control))
            tryCompare(sheet, "visible", false)
            verify(!view.isNowPlayingSheetPresented)
        }

        function test_pullingDownClosesTheSheet() {
            enqueue(["A"])
            const view = createTemporaryObject(rootView, top)
            mouseClick(findChild(view, "nowPlayingBar"), 100, 31)
            tryCompare(view.nowPlayingSheet, "opened", true)
            const list = findChild(view.nowPlayingSheet.contentItem, "nowPlayingList")
            verify(list)
            // On the artwork, straight down.
            mousePress(list, 200, 150)
            for (let i = 1; i <= 20; ++i)
                mouseMove(list, 200, 150 + 15 * i)
            mouseRelease(list, 200, 450)
            tryCompare(view.nowPlayingSheet, "visible", false)
            verify(!view.isNowPlayingSheetPresented)
        }
    }
}
