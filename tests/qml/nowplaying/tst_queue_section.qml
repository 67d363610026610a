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
