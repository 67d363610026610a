import QtQuick
import QtTest
import Sonvale
import SonvaleTest

Item {
    id: top
    width: 400
    height: 700

    // FileType and the viewer's states by number (QML reads only capitalised enum names).
    readonly property int kImage: 1
    readonly property int kText: 2
    readonly property int kPdf: 3
    readonly property int kShown: 1    // ImageViewerModel.Status.shown
    readonly property int kNone: 0     // ImageViewerModel.AnalysisState.none
    readonly property int kFinished: 2 // ImageViewerModel.AnalysisState.finished
    readonly property int kPdfShown: 1 // PdfViewerModel.Status.shown
    readonly property int kPdfNoDocument: 2 // PdfViewerModel.Status.noDocument

    function dataPath(name) {
        return decodeURIComponent(Qt.resolvedUrl("../../data/" + name).toString().replace(/^file:\/\//, ""))
    }
    function file(name, type) {
        const dot = name.lastIndexOf(".")
        return ViewPaths.file(name.substring(0, dot), name.substring(dot + 1), dataPath(name), type)
    }

    Component { id: imageViewer; ImageViewerView { anchors.fill: parent } }
    Component { id: textViewer; TextViewerView { anchors.fill: parent } }
    Component { id: rootView; MainTabView { anchors.fill: parent } }
    Component { id: pdfViewer; PDFViewerView { anchors.fill: parent } }
    Component { id: signalSpy; SignalSpy {} }

    TestCase {
        name: "ImageViewer"
        when: windowShown

        function test_thePictureIsShownFittedWithItsWordsOverIt() {
            const view = createTemporaryObject(imageViewer, top, { viewPath: ViewPaths.imageViewer(file("live-text.png", top.kImage)) })
            compare(view.title, "live-text")
            const base = findChild(view, "basePicture")
            tryCompare(base, "status", Image.Ready)
            // Decoded at the screen's size, not at the picture's: 400 wide at most.
            verify(base.implicitWidth > 0 && base.implicitWidth <= 720)
            tryCompare(view.viewer, "status", top.kShown)
            verify(!view.hint.visible)
            const picture = findChild(view, "picture")
            compare(picture.width, 400) // 720 × 200 fitted into 400 × 644
            fuzzyCompare(picture.height, 400 * 200 / 720, 0.01)

            // Recognition takes a second or two, much longer on a busy machine.
            tryCompare(view.viewer, "analysisState", top.kFinished, 180000)
            const overlay = view.zoomable.overlay
            compare(overlay.lines.count, 2)
            const first = overlay.lines.itemAt(0)
            compare(first.text, "Sonvale reads text")
            compare(first.Accessible.name, "Sonvale reads text")
            // Where the words are: the first line 30 pixels from the left of the 720 × 200
            // picture, its letters between about 45 and 90 pixels from the top, some 410 wide.
            const scale = picture.width / 720
            const box = first.mapToItem(picture, 0, 0, first.width, first.height)
            verify(Math.abs(box.x - 30 * scale) < 10 * scale, "x " + box.x)
            verify(box.y > 35 * scale && box.y < 60 * scale, "y " + box.y)
            verify(Math.abs(box.width - 410 * scale) < 40 * scale, "width " + box.width)
            verify(box.height > 25 * scale && box.height < 60 * scale, "height " + box.height)
            // Its words can be selected: the one under a point of the line, and all of them.
            const selection = view.viewer.textSelection
            compare(selection.wordCount, 6)
            verify(selection.selectWordAt(Qt.point((box.x + box.width - 2) / picture.width, (box.y + box.height / 2) / picture.height)))
            compare(selection.selectedText, "text")
            selection.selectAll()
            compare(selection.selectedText, "Sonvale reads text\nin pictures 2024")
        }

        function test_ctrlWheelZoomsAndTheKeyboardResets() {
            const view = createTemporaryObject(imageViewer, top, { viewPath: ViewPaths.imageViewer(file("red-8x4.png", top.kImage)) })
            tryCompare(view.viewer, "status", top.kShown)
            const picture = findChild(view, "picture")
            const fitted = picture.width
            for (let i = 0; i < 8; ++i)
                mouseWheel(view.zoomable, 200, 300, 0, 120, Qt.NoButton, Qt.ControlModifier)
            compare(view.viewer.zoom.zoom, 4)
            compare(picture.width, fitted * 4)
            // Without Ctrl the wheel moves the zoomed picture instead.
            const y = picture.y
            mouseWheel(view.zoomable, 200, 300, 0, -120)
            compare(view.viewer.zoom.zoom, 4)
            compare(picture.y, y - 60)
            view.zoomable.forceActiveFocus()
            keyClick(Qt.Key_0, Qt.ControlModifier)
            verify(!view.viewer.zoom.isZoomed)
            tryCompare(picture, "width", fitted)
        }

        function test_whatDoesNotDecodeShowsTheHint_data() {
            return [
                { tag: "not a picture", name: "not-a-picture.jpg" },
                { tag: "a PNG declaring 100,000 × 100,000 pixels", name: "huge-declared.png" },
            ]
        }
        function test_whatDoesNotDecodeShowsTheHint(data) {
            const view = createTemporaryObject(imageViewer, top, { viewPath: ViewPaths.imageViewer(file(data.name, top.kImage)) })
            tryCompare(view.hint, "visible", true)
            compare(view.viewer.analysisState, top.kNone)
            verify(!view.zoomable.visible)
            compare(view.hint.textLabel.text, "This image can't be shown.")
            compare(view.title, data.name.substring(0, data.name.lastIndexOf(".")))
        }
    }

    TestCase {
        name: "TextViewer"
        when: windowShown

        function cleanup() { NowPlayingBarManager.isKeyboardShowing = false }

        function test_showsTheTextAndDropsEveryEdit() {
            const view = createTemporaryObject(textViewer, top, { viewPath: ViewPaths.textViewer(file("shift-jis.txt", top.kText)) })
            compare(view.title, "shift-jis")
            tryVerify(() => view.pieces.itemAtIndex(0) !== null)
            const area = view.pieces.itemAtIndex(0)
            compare(area.text, "日本語のテキスト\nC:\\music ~\n")
            const shown = area.text
            area.forceActiveFocus()
            area.cursorPosition = 3
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            tryCompare(area, "text", shown)
            compare(view.viewer.chunks.count, 1)
            area.selectAll()
            verify(area.selectedText.length > 0)
            compare(area.Accessible.name, "shift-jis")
        }

        // A text of several pieces: lines of words, LF and CRLF, some beyond ASCII.
        function longText() {
            let text = ""
            for (let i = 0; text.length < 5 * 8192; ++i)
                text += "line " + i + " of the notes, café " + (i % 2 ? "\r\n" : "\n")
            return text
        }
        function shownText(text) {
            const path = TestFiles.writeText("notes.txt", text)
            const view = createTemporaryObject(textViewer, top, { viewPath: ViewPaths.textViewer(ViewPaths.file("notes", "txt", path, top.kText)) })
            tryVerify(() => view.pieces.count > 2 && view.pieces.itemAtIndex(0) !== null)
            return view
        }
        function clipboard() { return TestClipboard.text() }
        // The point of a position in a laid-out piece, in the view's coordinates.
        function pointOf(view, piece, position) {
            const item = view.pieces.itemAtIndex(piece)
            const rect = item.positionToRectangle(position)
            return item.mapToItem(view, rect.x + 1, rect.y + rect.height / 2)
        }

        function test_selectAllThenCopyTakesTheWholeText_data() {
            return [ { tag: "keys" }, { tag: "menu" } ]
        }
        function test_selectAllThenCopyTakesTheWholeText(data) {
            const text = longText()
            const view = shownText(text)
            const first = view.pieces.itemAtIndex(0)
            mouseClick(first, 20, 20)
            verify(first.activeFocus)
            if (data.tag === "keys") {
                keyClick(Qt.Key_A, Qt.ControlModifier)
                keyClick(Qt.Key_C, Qt.ControlModifier)
            } else {
                const menu = findChild(view, "textMenu")
                mouseClick(first, 20, 20, Qt.RightButton)
                tryCompare(menu, "opened", true)
                verify(!findChild(menu, "copyMenuItem").enabled) // nothing selected yet
                mouseClick(findChild(menu, "selectAllMenuItem"))
                // The menu comes back, now offering Copy.
                tryVerify(() => menu.opened && findChild(menu, "copyMenuItem").enabled)
                keyClick(Qt.Key_Escape)
                tryCompare(menu, "opened", false)
                keyClick(Qt.Key_Menu) // and from the keyboard
                tryCompare(menu, "opened", true)
                mouseClick(findChild(menu, "copyMenuItem"))
                tryCompare(menu, "opened", false)
            }
            compare(view.viewer.selection.selectionStart, 0)
            compare(view.viewer.selection.selectionEnd, text.length)
            // Every piece laid out shows all of itself selected.
            for (let i = 0; i < view.pieces.count; ++i) {
                const item = view.pieces.itemAtIndex(i)
                if (item)
                    compare(item.selectedText, item.text)
            }
            compare(clipboard(), text)
        }

        // Select All from the menu keeps the view where it is and offers Copy at once,
        // to a finger as to a pointer; Copy takes the whole text, every piece of it.
        function test_selectAllFromTheMenuStaysAndOffersCopy_data() {
            return [ { tag: "touch" }, { tag: "pointer" } ]
        }
        function test_selectAllFromTheMenuStaysAndOffersCopy(data) {
            // Not what another test left on the clipboard.
            const text = longText() + "the last line, by " + data.tag + "\n"
            const view = shownText(text)
            const list = view.pieces
            const menu = findChild(view, "textMenu")
            // Somewhere in the second piece, far from the text's end.
            list.contentY = list.originY + list.itemAtIndex(0).height + 300
            tryVerify(() => list.itemAtIndex(1) !== null)
            const shown = list.contentY
            const at = view.mapFromItem(list, list.width / 2, list.height / 3)
            function tap(item) {
                if (data.tag === "touch") {
                    const touch = touchEvent(item)
                    touch.press(0, item, item.width / 2, item.height / 2).commit()
                    touch.release(0, item, item.width / 2, item.height / 2).commit()
                } else {
                    mouseClick(item)
                }
            }
            if (data.tag === "touch") {
                const touch = touchEvent(view)
                touch.press(0, view, at.x, at.y).commit()
                tryVerify(() => view.viewer.selection.hasSelection, 5000)
                touch.release(0, view, at.x, at.y).commit()
            } else {
                mouseClick(view, at.x, at.y, Qt.RightButton)
            }
            tryCompare(menu, "opened", true)
            tap(findChild(menu, "selectAllMenuItem"))
            compare(view.viewer.selection.selectionStart, 0)
            compare(view.viewer.selection.selectionEnd, text.length)
            tryVerify(() => menu.opened && findChild(menu, "copyMenuItem").enabled)
            compare(list.contentY, shown)
            tap(findChild(menu, "copyMenuItem"))
            tryCompare(menu, "opened", false)
            compare(clipboard(), text)
            compare(list.contentY, shown)
            compare(view.viewer.selection.selectionEnd - view.viewer.selection.selectionStart, text.length)
        }

        function test_aDragAcrossAPieceBorderSelectsThatSpan() {
            const text = longText()
            const view = shownText(text)
            const list = view.pieces
            const selection = view.viewer.selection
            // The border between the first two pieces in the middle of the screen.
            list.contentY = list.itemAtIndex(0).height - list.height / 2
            tryVerify(() => list.itemAtIndex(1) !== null)
            const first = list.itemAtIndex(0), second = list.itemAtIndex(1)
            const from = first.length - 10, to = 12
            const start = pointOf(view, 0, from), end = pointOf(view, 1, to)
            mousePress(view, start.x, start.y)
            for (let i = 1; i <= 6; ++i)
                mouseMove(view, start.x + (end.x - start.x) * i / 6, start.y + (end.y - start.y) * i / 6)
            mouseRelease(view, end.x, end.y)
            const chunks = view.viewer.chunks
            const spanStart = chunks.offsetAt(0, from)
            const span = text.substring(spanStart, chunks.offsetAt(1, to))
            verify(span.indexOf("\n") > 0)
            compare(selection.selectedText(), span)
            compare(first.selectedText, first.text.substring(from))
            compare(second.selectedText, second.text.substring(0, to))
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(clipboard(), span)

            // Shift+click extends it into the next piece but one.
            const third = list.itemAtIndex(2) || (list.positionViewAtIndex(2, ListView.Beginning), list.itemAtIndex(2))
            const further = pointOf(view, 2, 5)
            mouseClick(view, further.x, further.y, Qt.LeftButton, Qt.ShiftModifier)
            compare(selection.selectedText(), text.substring(spanStart, chunks.offsetAt(2, 5)))
            verify(third.activeFocus)
        }

        function test_theArrowKeysMoveAcrossPieces() {
            const text = longText()
            const view = shownText(text)
            const list = view.pieces
            const selection = view.viewer.selection
            const chunks = view.viewer.chunks
            const first = list.itemAtIndex(0)
            const end0 = chunks.offsetAt(0, first.length), start1 = chunks.offsetAt(1, 0)
            mouseClick(first, 20, 20)
            selection.setCursor(end0 - 1, false)
            keyClick(Qt.Key_Right)
            compare(selection.cursor, end0)
            keyClick(Qt.Key_Right) // over the line break between the pieces
            const second = list.itemAtIndex(1)
            compare(selection.cursor, start1)
            compare(selection.cursorPiece, 1)
            verify(second.activeFocus)
            compare(second.cursorPosition, 0)
            keyClick(Qt.Key_Left, Qt.ShiftModifier)
            keyClick(Qt.Key_Left, Qt.ShiftModifier)
            compare(selection.selectedText(), text.substring(end0 - 1, start1))
            verify(first.activeFocus)
            // Up from the next piece's first line lands on the last line of this one.
            selection.setCursor(start1 + 3, false)
            keyClick(Qt.Key_Up)
            compare(selection.cursorPiece, 0)
            const lastLine = chunks.offsetAt(0, first.text.lastIndexOf("\n") + 1)
            verify(selection.cursor >= lastLine && selection.cursor <= end0, selection.cursor)
            keyClick(Qt.Key_Down)
            compare(selection.cursorPiece, 1)
            verify(selection.cursor - start1 < second.text.indexOf("\n"))
            // Down over a CRLF inside a piece: one line, as shown.
            keyClick(Qt.Key_Down)
            compare(selection.cursorPiece, 1)
            const shown = second.text.indexOf("\n") + 1
            verify(second.cursorPosition >= shown && second.cursorPosition < second.text.indexOf("\n", shown), second.cursorPosition)
            compare(chunks.shownPosition(1, selection.cursor), second.cursorPosition)
            // Typing changes nothing.
            keyClick(Qt.Key_X)
            tryCompare(second, "text", chunks.shownText(1))
        }

        // A long press on a word selects it and offers the menu once it lifts, by mouse
        // and by finger alike.
        function test_aLongPressSelectsTheWordUnderIt_data() {
            return [ { tag: "mouse", position: 8, word: "beta" }, { tag: "touch", position: 13, word: "gamma" } ]
        }
        function test_aLongPressSelectsTheWordUnderIt(data) {
            const path = TestFiles.writeText("words.txt", "alpha beta gamma\nsecond line\n")
            const view = createTemporaryObject(textViewer, top, { viewPath: ViewPaths.textViewer(ViewPaths.file("words", "txt", path, top.kText)) })
            tryVerify(() => view.pieces.itemAtIndex(0) !== null)
            const selection = view.viewer.selection
            const menu = findChild(view, "textMenu")
            const p = pointOf(view, 0, data.position)
            if (data.tag === "mouse") {
                mousePress(view, p.x, p.y)
                tryVerify(() => selection.hasSelection, 5000)
                compare(selection.selectedText(), data.word)
                verify(!menu.opened)
                mouseRelease(view, p.x, p.y)
            } else {
                const touch = touchEvent(view)
                touch.press(0, view, p.x, p.y).commit()
                tryVerify(() => selection.hasSelection, 5000)
                compare(selection.selectedText(), data.word)
                verify(!menu.opened)
                touch.release(0, view, p.x, p.y).commit()
            }
            tryCompare(menu, "opened", true)
            compare(selection.selectedText(), data.word) // lifting the finger keeps it
            const copy = findChild(menu, "copyMenuItem"), all = findChild(menu, "selectAllMenuItem")
            verify(copy.enabled)
            verify(copy.height >= 44 && all.height >= 44, copy.height + " " + all.height)
            mouseClick(copy)
            tryCompare(menu, "opened", false)
            compare(clipboard(), data.word)
        }

        function test_theKeyboardHidesTheBarAndItsRoom() {
            const view = createTemporaryObject(textViewer, top, { viewPath: ViewPaths.textViewer(file("shift-jis.txt", top.kText)) })
            const inset = findChild(view, "bottomInset")
            compare(inset.height, 56)
            view.viewer.keyboardWillShow()
            verify(NowPlayingBarManager.isKeyboardShowing)
            compare(inset.height, 0)
            view.destroy()
            // Gone with the keyboard up: the bar comes back.
            tryCompare(NowPlayingBarManager, "isKeyboardShowing", false)
        }
    }

    TestCase {
        name: "ViewersOnTheFilesStack"
        when: windowShown

        function cleanup() {
            NavigationManager.filesTabPath.truncate(0)
        }

        function test_pdf_data() {
            return [
                { tag: "a PDF", name: "two-pages.pdf", pages: 2 },
                { tag: "not a PDF", name: "not-a-pdf.pdf", pages: 0 },
                { tag: "truncated", name: "truncated.pdf", pages: 0 },
                { tag: "encrypted", name: "encrypted.pdf", pages: 0 },
                { tag: "missing", name: "missing.pdf", pages: 0 },
            ]
        }
        function test_pdf(data) {
            const root = createTemporaryObject(rootView, top)
            NavigationManager.filesTabPath.append(ViewPaths.pdfViewer(file(data.name, top.kPdf)))
            const stack = root.filesStack
            tryCompare(stack, "depth", 2)
            const view = stack.currentItem
            compare(view.title, data.name.substring(0, data.name.lastIndexOf(".")))
            if (data.pages > 0) {
                tryCompare(view.viewer, "status", top.kPdfShown)
                compare(view.viewer.pageCount, data.pages)
                compare(view.pageView.count, data.pages)
                // Scaled to the width.
                fuzzyCompare(view.pageView.pageScale, view.pageView.width / 300, 0.001)
            } else {
                tryCompare(view.viewer, "status", top.kPdfNoDocument)
                compare(view.pageView.count, 0)
            }
            // Back works whatever the document.
            stack.goBack()
            tryCompare(stack, "depth", 1)
        }

        function test_imageViewerTitleCapsule() {
            const root = createTemporaryObject(rootView, top)
            NavigationManager.filesTabPath.append(ViewPaths.imageViewer(file("not-a-picture.jpg", top.kImage)))
            tryCompare(root.filesStack, "depth", 2)
            const capsule = findChild(root, "titleCapsuleText")
            verify(capsule)
            compare(capsule.text, "not-a-picture")
            tryCompare(root.filesStack.currentItem.hint, "visible", true)
        }
    }
    TestCase {
        name: "PdfViewer"
        when: windowShown

        function openPdf(name) {
            const view = createTemporaryObject(pdfViewer, top, { viewPath: ViewPaths.pdfViewer(file(name, top.kPdf)) })
            tryCompare(view.viewer, "status", top.kPdfShown)
            return view
        }
        function pageImage(view, index) {
            let slot = null
            tryVerify(() => (slot = view.pageView.itemAtIndex(index)) !== null)
            const image = findChild(slot, "pdfPage")
            tryCompare(image, "status", Image.Ready)
            return image
        }
        // From (x, fromY) to (x, toY) in steps of `step` points, `ms` apart on the
        // events' clock; the release comes `pause` ms after the last move.
        function drag(item, x, fromY, toY, step, ms, pause) {
            mousePress(item, x, fromY)
            const steps = Math.ceil(Math.abs(toY - fromY) / step)
            for (let i = 1; i <= steps; ++i)
                mouseMove(item, x, fromY + (toY - fromY) * i / steps, ms)
            mouseRelease(item, x, toY, Qt.LeftButton, Qt.NoModifier, pause)
        }

        // Opening a document never prints Qt's complaint about a null event receiver
        // (or anything else the pages' loading might say).
        function test_openingWarnsNothing_data() {
            return [
                { tag: "a PDF", name: "two-pages.pdf" },
                { tag: "not a PDF", name: "not-a-pdf.pdf" },
                { tag: "encrypted", name: "encrypted.pdf" },
            ]
        }
        function test_openingWarnsNothing(data) {
            failOnWarning(/.*/)
            const view = createTemporaryObject(pdfViewer, top, { viewPath: ViewPaths.pdfViewer(file(data.name, top.kPdf)) })
            tryVerify(() => view.viewer.status !== 0 /* opening */)
            if (view.viewer.pageCount > 0)
                pageImage(view, 0)
            wait(20)
        }

        // The widest page fills the width exactly; a narrower one stands in the middle.
        function test_pagesAreCentred() {
            const view = openPdf("mixed-widths.pdf")
            const list = view.pageView
            compare(list.width, 400)
            const wide = pageImage(view, 0)
            const wideBox = wide.mapToItem(list, 0, 0, wide.width, wide.height)
            compare(wideBox.x, 0)
            compare(wideBox.width, 400)
            compare(wideBox.height, Math.round(400 * 400 / 300))
            list.positionViewAtEnd()
            const narrow = pageImage(view, 1)
            const narrowBox = narrow.mapToItem(list, 0, 0, narrow.width, narrow.height)
            compare(narrowBox.width, 200)
            compare(narrowBox.x, 100)
            // Drawn at the size it is shown, not stretched from a smaller picture.
            compare(narrow.sourceSize.width, Math.ceil(200 * Screen.devicePixelRatio))
        }

        function test_aDragScrollsAndAFlickGoesOn() {
            const view = openPdf("two-pages.pdf")
            const list = view.pageView
            pageImage(view, 0)
            verify(list.contentHeight > list.height)
            compare(list.contentY, list.originY)

            // Slowly, then held still before letting go: the pages follow the pointer
            // and stop with it.
            drag(list, 200, 400, 200, 10, 16, 200)
            verify(!list.flicking)
            const dragged = list.contentY - list.originY
            // The drag threshold is taken from the first part of the way.
            verify(dragged > 150 && dragged <= 200, "dragged " + dragged)

            // Quickly and let go while moving: they go on after the release.
            list.positionViewAtBeginning()
            drag(list, 200, 500, 300, 40, 16, 0)
            verify(list.flicking)
            const released = list.contentY
            tryVerify(() => list.contentY > released + 20)
            tryCompare(list, "moving", false)
        }

        // Two fingers apart zoom the pages; the wider page can then be moved sideways.
        function test_pinchZooms() {
            const view = openPdf("two-pages.pdf")
            const list = view.pageView
            pageImage(view, 0)
            const touch = touchEvent(list)
            // From 60 to 360 points apart, one step a frame: Qt Quick folds the touch
            // moves that arrive between two frames into one, so without the frames a
            // slow machine would show the handler fewer steps (and a later start).
            touch.press(0, list, 170, 200).press(1, list, 230, 200).commit()
            for (let i = 1; i <= 15; ++i) {
                touch.move(0, list, 170 - 10 * i, 200).move(1, list, 230 + 10 * i, 200).commit()
                waitForRendering(list, 500)
            }
            touch.release(0, list, 20, 200).release(1, list, 380, 200).commit()
            // Counted from where the handler takes over, well past its threshold.
            verify(list.zoom > 1.2 && list.zoom <= list.maximumZoom, "zoom " + list.zoom)
            verify(list.contentWidth > list.width)
            // Drawn again at the new size once the fingers are off.
            const page = pageImage(view, 0)
            compare(page.sourceSize.width, Math.ceil(300 * list.pageScale * Screen.devicePixelRatio))
            compare(page.width, Math.round(300 * list.pageScale))
        }
    }
}
