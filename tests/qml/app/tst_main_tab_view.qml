import QtQuick
import QtTest
import Sonvale

Item {
    id: top
    width: 400
    height: 800

    Component {
        id: rootView
        MainTabView { anchors.fill: parent }
    }

    TestCase {
        name: "MainTabView"
        when: windowShown

        function cleanup() { NowPlayingBarManager.isKeyboardShowing = false }

        function dragBar(view, dy) {
            const bar = findChild(view, "nowPlayingBar")
            const x = bar.width / 2
            const y = bar.height / 2
            mousePress(bar, x, y)
            const steps = 10
            for (let i = 1; i <= steps; ++i)
                mouseMove(bar, x, y + dy * i / steps)
            mouseRelease(bar, x, y + dy)
        }

        function test_barAndStripSitOverTheBottom() {
            const view = createTemporaryObject(rootView, top)
            const bar = findChild(view, "nowPlayingBar")
            const strip = findChild(view, "backdropStrip")
            compare(bar.height, 62)
            compare(strip.height, 62)
            compare(bar.width, top.width)
            compare(bar.mapToItem(view, 0, 0).y, top.height - 62)
            compare(strip.mapToItem(view, 0, 0).y, top.height - 62)
            verify(bar.visible && strip.visible)
        }

        function test_tapTogglesTheSheet() {
            const view = createTemporaryObject(rootView, top)
            const bar = findChild(view, "nowPlayingBar")
            mouseClick(bar)
            verify(view.isNowPlayingSheetPresented)
            tryCompare(view.nowPlayingSheet, "opened", true)
            // Swiping it down closes it.
            view.nowPlayingSheet.close()
            tryCompare(view.nowPlayingSheet, "visible", false)
            verify(!view.isNowPlayingSheetPresented)
            mouseClick(findChild(view, "nowPlayingBar"))
            verify(view.isNowPlayingSheetPresented)
            view.nowPlayingSheet.close()
            tryCompare(view.nowPlayingSheet, "visible", false)
        }

        function test_dragThresholds_data() {
            return [
                { tag: "25 up opens", dy: -25, opens: true },
                { tag: "40 up opens", dy: -40, opens: true },
                { tag: "24 up does not", dy: -24, opens: false },
                { tag: "down never", dy: 40, opens: false },
            ]
        }
        function test_dragThresholds(data) {
            const view = createTemporaryObject(rootView, top)
            dragBar(view, data.dy)
            compare(view.isNowPlayingSheetPresented, data.opens)
            if (data.opens) {
                view.nowPlayingSheet.close()
                tryCompare(view.nowPlayingSheet, "visible", false)
            }
        }

        function test_keyboardHidesBarAndStrip() {
            const view = createTemporaryObject(rootView, top)
            const bar = findChild(view, "nowPlayingBar")
            const strip = findChild(view, "backdropStrip")
            NowPlayingBarManager.isKeyboardShowing = true
            verify(!bar.visible && !strip.visible)
            mouseClick(view, top.width / 2, top.height - 31)
            verify(!view.isNowPlayingSheetPresented)
            NowPlayingBarManager.isKeyboardShowing = false
            verify(bar.visible && strip.visible)
        }

        function test_barIsMadeAfreshWhenShownAgain() {
            const view = createTemporaryObject(rootView, top)
            const bar = findChild(view, "nowPlayingBar")
            // Made once the window has shown its first frame.
            tryVerify(() => bar.children[bar.children.length - 1].item)
            const first = bar.children[bar.children.length - 1].item
            NowPlayingBarManager.isKeyboardShowing = true
            NowPlayingBarManager.isKeyboardShowing = false
            const second = bar.children[bar.children.length - 1].item
            verify(second)
            verify(second !== first)
        }
    }
}
