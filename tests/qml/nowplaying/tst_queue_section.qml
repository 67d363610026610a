import QtQuick
import QtTest
import Sonvale

// The sheet's queue list by pointer and by touch: drag an entry by its handle to
// another place, swipe one away.
Item {
    id: top
    width: 430
    height: 1100

    Component {
        id: sheet
        NowPlayingView { anchors.fill: parent }
    }
    Component {
        id: shortSheet
        NowPlayingView { width: 430; height: 600 }
    }

    TestCase {
        name: "QueueSection"
        when: windowShown

        function cleanup() { MediaPlayerManager.stopAndClearQueue() }

        function enqueue(names) {
            for (const name of names)
                MediaPlayerManager.playLast(ViewPaths.file(name, "mp3", "/nowhere/" + name + ".mp3", FileType.audio))
        }
        function names() {
            const queue = MediaPlayerManager.queue
            const list = []
            for (let i = 0; i < queue.length; ++i)
                list.push(queue[i].name)
            return list.join(" ")
        }
        function shown(names) {
            enqueue(names)
            const view = createTemporaryObject(sheet, top)
            findChild(view, "queueTip").dismissed = true // its close button stands over the first rows
            const list = findChild(view, "nowPlayingList")
            tryVerify(() => list.itemAtIndex(names.length - 1) !== null)
            return view
        }
        function row(view, index) { return findChild(view, "nowPlayingList").itemAtIndex(index) }

        function test_dragByTheHandle_data() {
            return [
                { tag: "mouse, down two rows", touch: false, from: 0, rows: 2, order: "B C A D" },
                { tag: "mouse, up one row", touch: false, from: 3, rows: -1, order: "A B D C" },
                { tag: "touch, down one row", touch: true, from: 1, rows: 1, order: "A C B D" },
                { tag: "past the end stays at the end", touch: false, from: 1, rows: 9, order: "A C D B" },
                { tag: "back to its place: no move", touch: false, from: 2, rows: 0, order: "A B C D" },
            ]
        }
        function test_dragByTheHandle(data) {
            const view = shown(["A", "B", "C", "D"])
            view.editing = true
            const handle = findChild(row(view, data.from), "reorderHandle")
            tryVerify(() => handle.visible)
            const dy = data.rows * row(view, data.from).height
            // In the view's coordinates: the handle moves with the row it drags.
            const start = handle.mapToItem(view, handle.width / 2, handle.height / 2)
            const x = start.x
            const y = start.y
            const steps = 8
            if (data.touch) {
                const touch = touchEvent(view)
                touch.press(0, view, x, y).commit()
                for (let i = 1; i <= steps; ++i)
                    touch.move(0, view, x, y + dy * i / steps).commit()
                touch.release(0, view, x, y + dy).commit()
            } else {
                mousePress(view, x, y)
                for (let i = 1; i <= steps; ++i)
                    mouseMove(view, x, y + dy * i / steps)
                mouseRelease(view, x, y + dy)
            }
            tryCompare(this, "currentOrder", data.order)
        }
        property string currentOrder: ""
        function init() { currentOrder = Qt.binding(() => { MediaPlayerManager.queue; return names() }) }

        // Far: the list scrolls under the dragged row over more than two screens of rows,
        // farther than the list keeps rows made, and the entry lands where it is let go.
        function test_dragFarThroughALongQueue_data() {
            return [
                { tag: "top to bottom", from: 0, down: true },
                { tag: "bottom to top", from: 49, down: false },
            ]
        }
        function test_dragFarThroughALongQueue(data) {
            const names = []
            for (let i = 0; i < 50; ++i)
                names.push("E" + (i < 10 ? "0" : "") + i)
            enqueue(names)
            const view = createTemporaryObject(shortSheet, top)
            findChild(view, "queueTip").dismissed = true // its close button stands over the first rows
            const list = findChild(view, "nowPlayingList")
            view.editing = true
            list.scrolledByUser = true // as by a flick, which a test cannot time
            list.positionViewAtIndex(data.from, data.down ? ListView.Beginning : ListView.End)
            tryVerify(() => row(view, data.from) !== null && findChild(row(view, data.from), "reorderHandle") !== null)
            const dragged = row(view, data.from)
            const handle = findChild(dragged, "reorderHandle")
            tryVerify(() => handle.visible)
            waitForRendering(list) // the handle laid out in its row
            const start = handle.mapToItem(view, handle.width / 2, handle.height / 2)
            const startContentY = list.contentY
            mousePress(view, start.x, start.y)
            // To the sheet's edge, where the list scrolls while the handle is held.
            const edge = data.down ? view.height - 8 : 8
            for (let i = 1; i <= 10; ++i)
                mouseMove(view, start.x, start.y + (edge - start.y) * i / 10)
            const distance = 2.2 * view.height
            tryVerify(() => Math.abs(list.contentY - startContentY) > distance, 60000,
                      "scrolled " + (list.contentY - startContentY))
            verify(dragged.dragging)
            // Back into the middle: the list stops, and the row under the pointer is where it lands.
            const middle = view.height / 2
            mouseMove(view, start.x, middle)
            const target = list.indexAt(start.x, list.mapToItem(list.contentItem, start.x, middle).y)
            verify(target >= 0 && Math.abs(target - data.from) > 2 * view.height / dragged.height, target)
            // The row stays under the pointer.
            fuzzyCompare(dragged.mapToItem(view, 0, dragged.height / 2).y, middle, 1)
            mouseRelease(view, start.x, middle)
            const order = names.slice()
            order.splice(target, 0, order.splice(data.from, 1)[0])
            tryCompare(this, "currentOrder", order.join(" "))
        }

        // The tip, until it is closed, points at the queue's header from below it: the
        // playback controls above stay in sight and within reach.
        function test_theTipLeavesThePlaybackControlsFree() {
            SonvaleApp.configureTips()
            const view = shown(["A", "B", "C"])
            const tip = findChild(view, "queueTip")
            tip.dismissed = false
            tryVerify(() => tip.visible)
            const card = findChild(tip, "queueTipCard")
            const cardBox = card.mapToItem(view, 0, 0, card.width, card.height)
            for (const name of ["sheetArtwork", "seekSlider", "backButton", "playPauseButton", "nextButton",
                                "repeatButton", "outputPicker", "queueEditButton"]) {
                const control = findChild(view, name)
                const box = control.mapToItem(view, 0, 0, control.width, control.height)
                verify(box.y + box.height <= cardBox.y || box.y >= cardBox.y + cardBox.height
                       || box.x + box.width <= cardBox.x || box.x >= cardBox.x + cardBox.width,
                       name + " is under the tip")
            }
            const header = findChild(view, "queueHeader")
            const headerBox = header.mapToItem(view, 0, 0, header.width, header.height)
            const arrow = findChild(tip, "queueTipArrow")
            const point = arrow.mapToItem(view, arrow.width / 2, 0)
            fuzzyCompare(point.y, headerBox.y + headerBox.height, 1)
            verify(point.x > headerBox.x && point.x < headerBox.x + headerBox.width / 2)
            // It moves with the header.
            const list = findChild(view, "nowPlayingList")
            const before = tip.y
            list.contentY += 40
            fuzzyCompare(tip.y, before - 40, 0.5)
            // Closed, it stays closed.
            mouseClick(findChild(tip, "queueTipClose"))
            verify(!tip.visible)
        }

        // Where the controls fill a short sheet, the tip waits below its edge rather than
        // running out of it; scrolled up to the queue, it stands whole inside the sheet.
        // (Closed for good by an earlier case, it is placed all the same.)
        function test_theTipStaysInsideAShortSheet() {
            enqueue(["A", "B", "C", "D", "E", "F"])
            const view = createTemporaryObject(shortSheet, top)
            const tip = findChild(view, "queueTip")
            const list = findChild(view, "nowPlayingList")
            const header = findChild(view, "queueHeader")
            tryVerify(() => header.mapToItem(view, 0, header.height).y > view.height - tip.height)
            verify(!tip.hasRoom)
            verify(!tip.visible)
            list.scrolledByUser = true
            list.contentY += header.mapToItem(view, 0, header.height).y - view.height / 3
            tryVerify(() => tip.hasRoom)
            const card = findChild(tip, "queueTipCard")
            const box = card.mapToItem(view, 0, 0, card.width, card.height)
            verify(box.y >= 0 && box.y + box.height <= view.height, "tip at " + box.y + ", " + box.height + " high")
            fuzzyCompare(tip.y, header.mapToItem(view, 0, header.height).y, 1)
        }

        function test_swipeAway_data() {
            return [
                { tag: "mouse", touch: false },
                { tag: "touch", touch: true },
            ]
        }
        function test_swipeAway(data) {
            const view = shown(["A", "B", "C"])
            const entry = row(view, 1)
            const y = entry.height / 2
            const steps = 10
            if (data.touch) {
                const touch = touchEvent(entry)
                touch.press(0, entry, entry.width - 10, y).commit()
                for (let i = 1; i <= steps; ++i)
                    touch.move(0, entry, entry.width - 10 - (entry.width - 20) * i / steps, y).commit()
                touch.release(0, entry, 10, y).commit()
            } else {
                mousePress(entry, entry.width - 10, y)
                for (let i = 1; i <= steps; ++i)
                    mouseMove(entry, entry.width - 10 - (entry.width - 20) * i / steps, y)
                mouseRelease(entry, 10, y)
            }
            tryCompare(this, "currentOrder", "A C")
        }

        function test_aShortSwipeKeepsTheEntry() {
            const view = shown(["A", "B"])
            const entry = row(view, 0)
            const y = entry.height / 2
            mousePress(entry, entry.width - 10, y)
            for (let i = 1; i <= 5; ++i)
                mouseMove(entry, entry.width - 10 - 15 * i, y)
            mouseRelease(entry, entry.width - 85, y)
            wait(400)
            compare(names(), "A B")
            tryCompare(entry.swipe, "position", 0)
        }

        function test_editButtonNeedsAQueue() {
            const view = createTemporaryObject(sheet, top)
            const edit = findChild(view, "queueEditButton")
            verify(!edit.enabled)
            verify(findChild(view, "emptyQueueRow").visible)
            verify(!findChild(view, "clearQueueButton").visible)
            enqueue(["A"])
            verify(edit.enabled)
            verify(!findChild(view, "emptyQueueRow").visible)
            verify(findChild(view, "clearQueueButton").visible)
            mouseClick(edit)
            verify(view.editing)
            // Emptied while editing: edit mode ends.
            MediaPlayerManager.stopAndClearQueue()
            verify(!view.editing)
        }
    }
}
