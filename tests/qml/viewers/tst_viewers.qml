import QtQuick
import QtTest
import Sonvale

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
            compare(first.textEdit.text, "Sonvale reads text")
            compare(first.textEdit.Accessible.name, "Sonvale reads text")
            // Where the words are: the first line 30 pixels from the left of the 720 × 200
            // picture, its letters between about 45 and 90 pixels from the top, some 410 wide.
            const scale = picture.width / 720
            const box = first.textEdit.mapToItem(picture, 0, 0, first.textEdit.width, first.textEdit.height)
            verify(Math.abs(box.x - 30 * scale) < 10 * scale, "x " + box.x)
            verify(box.y > 35 * scale && box.y < 60 * scale, "y " + box.y)
            verify(Math.abs(box.width - 410 * scale) < 40 * scale, "width " + box.width)
            verify(box.height > 25 * scale && box.height < 60 * scale, "height " + box.height)
            // Selectable: a long press selects the line and offers Copy.
            first.textEdit.selectAll()
            compare(first.textEdit.selectedText, "Sonvale reads text")
            const copy = findChild(view, "copyTextButton")
            tryCompare(copy, "visible", true)
            const copied = signalSpy.createObject(view, { target: view.viewer, signalName: "copied" })
            mouseClick(copy)
            compare(copied.count, 1)
            verify(!copy.visible)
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
                tryCompare(view.document, "status", 2 /* Ready */)
                compare(view.document.pageCount, data.pages)
                // Scaled to the width.
                tryVerify(() => Math.abs(view.pageView.renderScale - view.pageView.width / 300) < 0.2,
                          5000, "scale " + view.pageView.renderScale)
            } else {
                wait(50)
                verify(view.document.status !== 2)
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
}
