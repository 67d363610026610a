import QtQuick
import QtTest
import Sonvale
import SonvaleTest

// Selecting recognised text in the image viewer, on an analysis fixed by the test:
// three lines over a 400 × 200 picture (fitted whole into the 400 × 644 screen).
Item {
    id: top
    width: 400
    height: 700

    readonly property int kImage: 1
    readonly property int kFinished: 2 // ImageViewerModel.AnalysisState.finished

    Component { id: imageViewer; ImageViewerView { anchors.fill: parent } }

    TestCase {
        name: "LiveTextSelection"
        when: windowShown

        property int pictures: 0
        readonly property string allText: "Live Text reads\nwords in order\nthe end"

        function words(text, y, height, spans) {
            const parts = text.split(" ")
            return parts.map((t, i) => ({ text: t, rect: Qt.rect(spans[i][0], y, spans[i][1] - spans[i][0], height) }))
        }
        // A picture of its own (the analysis is fixed by path), shown once its words are in.
        function open(codes) {
            const name = "live/words-" + (++pictures) + ".png"
            const path = TestFiles.copyFile(Qt.resolvedUrl("../../data/red-8x4.png"), name)
            TestLiveText.setLines(path, [
                { text: "Live Text reads", rect: Qt.rect(0.05, 0.1, 0.9, 0.2),
                  words: words("Live Text reads", 0.1, 0.2, [[0.05, 0.25], [0.30, 0.50], [0.55, 0.95]]) },
                { text: "words in order", rect: Qt.rect(0.05, 0.45, 0.9, 0.2),
                  words: words("words in order", 0.45, 0.2, [[0.05, 0.35], [0.40, 0.50], [0.55, 0.95]]) },
                // No word boxes: split at its spaces.
                { text: "the end", rect: Qt.rect(0.05, 0.75, 0.5, 0.15), words: [] },
            ])
            for (const code of codes || [])
                TestLiveText.addCode(path, code.payload, code.rect)
            const view = createTemporaryObject(imageViewer, top, {
                viewPath: ViewPaths.imageViewer(ViewPaths.file("words-" + pictures, "png", path, top.kImage)) })
            tryCompare(view.viewer, "analysisState", top.kFinished)
            const picture = findChild(view, "picture")
            compare(picture.width, 400)
            return view
        }
        // A point of the picture (as fractions) in the zoomable view.
        function at(view, fx, fy) {
            const picture = view.zoomable.picture
            return picture.mapToItem(view.zoomable, fx * picture.width, fy * picture.height)
        }
        function longPress(view, p) {
            const selection = view.viewer.textSelection
            mousePress(view.zoomable, p.x, p.y)
            tryVerify(() => selection.hasSelection, 5000, "a long press selects")
        }
        function menuOf(view) { return findChild(view, "liveTextMenu") }
        function clipboard() { return TestClipboard.text() }

        function test_aLongPressSelectsAWordAndTheMenuCopiesIt() {
            const view = open()
            const selection = view.viewer.textSelection
            const menu = menuOf(view)
            const text = at(view, 0.40, 0.2)
            longPress(view, text)
            compare(selection.selectedText, "Text")
            verify(!menu.opened) // the menu waits for the finger to lift
            mouseRelease(view.zoomable, text.x, text.y)
            tryCompare(menu, "opened", true)
            // Rows a finger can hit.
            const copy = findChild(menu, "copyMenuItem"), all = findChild(menu, "selectAllMenuItem")
            verify(copy.enabled)
            verify(copy.height >= 44 && all.height >= 44, copy.height + " " + all.height)
            mouseClick(copy)
            tryCompare(menu, "opened", false)
            compare(clipboard(), "Text")
            verify(selection.hasSelection)

            // A tap on the selection brings the menu back; one elsewhere clears it.
            mouseClick(view.zoomable, text.x, text.y)
            tryCompare(menu, "opened", true)
            menu.close()
            tryCompare(menu, "opened", false)
            const empty = at(view, 0.8, 0.97)
            mouseClick(view.zoomable, empty.x, empty.y)
            verify(!selection.hasSelection)
            compare(findChild(view, "selectionHighlights").count, 0)

            // A long press on no word selects nothing.
            mousePress(view.zoomable, empty.x, empty.y)
            wait(findChild(view, "pictureTap").longPressThreshold * 1000 + 200)
            mouseRelease(view.zoomable, empty.x, empty.y)
            verify(!selection.hasSelection)
            verify(!menu.opened)
        }

        function test_aLongPressThenADragSelectsOnInReadingOrder_data() {
            return [ { tag: "mouse" }, { tag: "touch" } ]
        }
        function test_aLongPressThenADragSelectsOnInReadingOrder(data) {
            const view = open()
            const selection = view.viewer.textSelection
            const menu = menuOf(view)
            const picture = view.zoomable.picture
            const from = at(view, 0.40, 0.2), to = at(view, 0.45, 0.55)
            const touch = touchEvent(view.zoomable)
            if (data.tag === "mouse") {
                longPress(view, from)
            } else {
                touch.press(0, view.zoomable, from.x, from.y).commit()
                tryVerify(() => selection.hasSelection, 5000, "a long press selects")
            }
            for (let i = 1; i <= 8; ++i) {
                const x = from.x + (to.x - from.x) * i / 8, y = from.y + (to.y - from.y) * i / 8
                if (data.tag === "mouse")
                    mouseMove(view.zoomable, x, y)
                else
                    touch.move(0, view.zoomable, x, y).commit()
            }
            // Touch moves reach the items with the next frame (Qt Quick folds them
            // together until then), so the selection is waited for.
            tryCompare(selection, "selectedText", "Text reads\nwords in")
            tryCompare(findChild(view, "selectionHighlights"), "count", 2)
            verify(!menu.opened)
            if (data.tag === "mouse")
                mouseRelease(view.zoomable, to.x, to.y)
            else
                touch.release(0, view.zoomable, to.x, to.y).commit()
            tryCompare(menu, "opened", true)
            mouseClick(findChild(menu, "copyMenuItem"))
            compare(clipboard(), "Text reads\nwords in")
            compare(picture.x, 0) // nothing moved
        }

        function test_aDragElsewherePansAndAHandleMovesItsEnd() {
            const view = open()
            const selection = view.viewer.textSelection
            const zoom = view.viewer.zoom
            const picture = view.zoomable.picture
            const menu = menuOf(view)
            for (let i = 0; i < 4 && zoom.zoom < 2; ++i)
                zoom.wheel(120, Qt.point(200, 322))
            verify(zoom.isZoomed)
            tryVerify(() => !zoom.animating)

            // From a place without text, at once: the picture follows.
            const x0 = picture.x
            const empty = at(view, 0.6, 0.95)
            mousePress(view.zoomable, empty.x, empty.y)
            for (let i = 1; i <= 6; ++i)
                mouseMove(view.zoomable, empty.x + 10 * i, empty.y)
            mouseRelease(view.zoomable, empty.x + 60, empty.y)
            verify(picture.x > x0 + 20, picture.x + " from " + x0)
            verify(!selection.hasSelection)

            // Over text, at once: it pans as well and selects nothing.
            const x1 = picture.x
            const word = at(view, 0.45, 0.55)
            mousePress(view.zoomable, word.x, word.y)
            for (let i = 1; i <= 6; ++i)
                mouseMove(view.zoomable, word.x - 8 * i, word.y)
            mouseRelease(view.zoomable, word.x - 48, word.y)
            verify(picture.x < x1 - 10, picture.x + " from " + x1)
            verify(!selection.hasSelection)

            // The start handle taken from "in" up to "Text": the end stays, nothing pans.
            const inWord = at(view, 0.45, 0.55)
            longPress(view, inWord)
            mouseRelease(view.zoomable, inWord.x, inWord.y)
            compare(selection.selectedText, "in")
            tryCompare(menu, "opened", true)
            menu.close()
            tryCompare(menu, "opened", false)
            const handle = view.zoomable.overlay.startHandle
            verify(handle.visible)
            verify(handle.width >= 44 && handle.height >= 44)
            const grip = handle.mapToItem(view.zoomable, handle.width / 2, handle.height / 2)
            const target = at(view, 0.40, 0.2)
            const x2 = picture.x, y2 = picture.y
            mousePress(view.zoomable, grip.x, grip.y)
            for (let i = 1; i <= 8; ++i)
                mouseMove(view.zoomable, grip.x + (target.x - grip.x) * i / 8, grip.y + (target.y - grip.y) * i / 8)
            mouseRelease(view.zoomable, target.x, target.y)
            compare(selection.selectedText, "Text reads\nwords in")
            compare(picture.x, x2)
            compare(picture.y, y2)
            tryCompare(menu, "opened", true) // offered again once the handle is let go
        }

        function test_theKeyboardSelectsAllAndCopies() {
            const view = open()
            const selection = view.viewer.textSelection
            const empty = at(view, 0.8, 0.97)
            mouseClick(view.zoomable, empty.x, empty.y)
            verify(view.zoomable.activeFocus)
            const before = clipboard()
            keyClick(Qt.Key_C, Qt.ControlModifier) // nothing selected: the clipboard keeps what it had
            compare(clipboard(), before)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compare(selection.selectedText, allText)
            compare(findChild(view, "selectionHighlights").count, 3)
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(clipboard(), allText)
            keyClick(Qt.Key_Escape)
            verify(!selection.hasSelection)
        }

        function test_aSecondaryClickOpensTheSameMenu() {
            const view = open()
            const selection = view.viewer.textSelection
            const menu = menuOf(view)
            const order = at(view, 0.75, 0.55)
            mouseClick(view.zoomable, order.x, order.y, Qt.RightButton)
            tryCompare(menu, "opened", true)
            compare(selection.selectedText, "order")
            mouseClick(findChild(menu, "selectAllMenuItem"))
            tryCompare(menu, "opened", false)
            compare(selection.selectedText, allText)
            // On the selection it keeps it.
            mouseClick(view.zoomable, order.x, order.y, Qt.RightButton)
            tryCompare(menu, "opened", true)
            compare(selection.selectedText, allText)
            mouseClick(findChild(menu, "copyMenuItem"))
            compare(clipboard(), allText)
        }

        // A screen reader reads each line and, pressing one, selects it with the menu.
        function test_aScreenReaderReadsAndSelectsLines() {
            const view = open()
            const lines = view.zoomable.overlay.lines
            compare(lines.count, 3)
            compare(lines.itemAt(1).Accessible.name, "words in order")
            compare(lines.itemAt(1).Accessible.role, Accessible.StaticText)
            lines.itemAt(1).Accessible.pressAction()
            compare(view.viewer.textSelection.selectedText, "words in order")
            tryCompare(menuOf(view), "opened", true)
            // Zoomed, a line keeps its place and size in the picture (a screen reader
            // takes an item's size as it is, without the transforms above it).
            const zoom = view.viewer.zoom, picture = view.zoomable.picture
            zoom.wheel(120, Qt.point(200, 322))
            zoom.wheel(120, Qt.point(200, 322))
            verify(zoom.isZoomed)
            tryVerify(() => !zoom.animating)
            const line = lines.itemAt(1)
            fuzzyCompare(line.width, 0.9 * picture.width, 0.01)
            fuzzyCompare(line.height, 0.2 * picture.height, 0.01)
            const place = line.mapToItem(picture, 0, 0)
            fuzzyCompare(place.x, 0.05 * picture.width, 0.01)
            fuzzyCompare(place.y, 0.45 * picture.height, 0.01)
        }

        function test_codeButtonsAreAFingersSize() {
            const view = open([{ payload: "https://example.com", rect: Qt.rect(0.6, 0.05, 0.3, 0.3) },
                               { payload: "4901234567894", rect: Qt.rect(0.1, 0.6, 0.3, 0.3) }])
            for (const name of ["openCodeButton", "copyLinkButton", "copyCodeButton"]) {
                const button = findChild(view, name)
                verify(button && button.visible, name)
                verify(button.width >= 44 && button.height >= 44, name + " " + button.width + " × " + button.height)
            }
        }
    }
}
