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
