import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// A text file, read-only: the text can be selected and the cursor placed (the keyboard
// may come up), but every edit is dropped at once. The now-playing bar's room stays
// clear along the bottom while the keyboard is down.
Item {
    id: root

    property var viewPath
    readonly property string title: viewer.title
    readonly property alias viewer: viewer
    readonly property alias pieces: pieces

    TextViewerModel {
        id: viewer
        viewPath: root.viewPath
        nowPlayingBarManager: NowPlayingBarManager
    }

    // Runs each time the screen comes on top of its stack, and once when it stands alone.
    function appear() { viewer.loadText() }

    StackView.onActivating: appear()
    StackView.onDeactivating: viewer.screenDisappeared()
    StackView.onRemoved: viewer.screenDisappeared()
    // The stack sets its attached properties after completion: look once it has.
    Component.onCompleted: Qt.callLater(() => { if (!root.StackView.view) appear() })

    Connections {
        target: Qt.inputMethod
        enabled: !root.StackView.view || root.StackView.status === StackView.Active
        function onVisibleChanged() {
            if (Qt.inputMethod.visible)
                viewer.keyboardWillShow()
            else
                viewer.keyboardWillHide()
        }
    }

    // One text editor per piece of the text (a small file is one piece): only the pieces
    // on screen are laid out. The selection is the model's, over the whole text: each
    // piece shows its part of it, and the pointer and the keys move it across pieces.
    ListView {
        id: pieces
        objectName: "textPieces"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: inset.top }
        model: viewer.chunks
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 2000
        ScrollBar.vertical: ScrollBar { id: scrollBar }
        Accessible.name: root.title

        delegate: TextArea {
            id: area
            objectName: "textArea"
            required property var model
            required property int index
            text: model.text
            width: ListView.view.width
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            // The pointer selects through the view, across pieces; a piece only shows.
            selectByMouse: false
            persistentSelection: true
            background: null
            topPadding: index === 0 ? 8 : 0
            bottomPadding: index === pieces.count - 1 ? 8 : 0
            Accessible.name: root.title
            Accessible.readOnly: true

            Keys.onPressed: (event) => root.keyPressed(event)

            // A long press selects the word under the finger; the menu comes when it lifts.
            TapHandler {
                acceptedDevices: PointerDevice.TouchScreen
                // The platform's long press, as Live Text's.
                longPressThreshold: 0.5
                property int held: -1
                onLongPressed: {
                    held = area.offset(area.positionAt(point.position.x, point.position.y))
                    viewer.selection.selectWord(held)
                    root.focusCursor(false)
                }
                onPressedChanged: {
                    if (pressed || held < 0)
                        return
                    // The piece places its cursor where the finger lifts, after this:
                    // the word is selected again once it has.
                    const word = held
                    held = -1
                    Qt.callLater(() => {
                        viewer.selection.selectWord(word)
                        root.openMenuAtSelection()
                    })
                }
            }

            property bool ready: false
            property bool applying: false
            // Offsets into the whole text and the piece's own positions (a CRLF is one there).
            function local(offset) { return viewer.chunks.shownPosition(index, offset) }
            function offset(position) { return viewer.chunks.offsetAt(index, position) }
            readonly property int shownAnchor: cursorPosition === selectionStart ? selectionEnd : selectionStart
            function applySelection() {
                const selection = viewer.selection
                let from = local(selection.selectionStart), to = local(selection.selectionEnd)
                if (selection.cursorPiece === index) {
                    from = local(selection.anchor)
                    to = local(selection.cursor)
                } else if (to <= from) {
                    from = to = -1
                }
                if (from < 0 ? selectionStart === selectionEnd : shownAnchor === from && cursorPosition === to)
                    return
                applying = true
                if (from < 0)
                    deselect()
                else
                    select(from, to)
                applying = false
            }
            Connections {
                target: viewer.selection
                function onChanged() { area.applySelection() }
            }
            Component.onCompleted: { applySelection(); ready = true }
            // A tap (touch: the pointer's own go to the view) or a screen reader moved the
            // cursor or the selection in the piece: it becomes the selection.
            function adoptOwnSelection() {
                if (ready && !applying && !showingModel && length === model.shownLength)
                    viewer.selection.select(offset(shownAnchor), offset(cursorPosition))
            }
            onCursorPositionChanged: adoptOwnSelection()
            onSelectionStartChanged: adoptOwnSelection()
            onSelectionEndChanged: adoptOwnSelection()

            property bool showingModel: false
            // What the user typed goes; the file's text and the selection come back.
            function show() {
                showingModel = true
                area.text = viewer.chunks.shownText(index)
                showingModel = false
                applySelection()
            }
            onTextChanged: if (ready && !showingModel) Qt.callLater(show)
        }
    }

    // The whole text's offset under a point of the list (clamped into it).
    function offsetAt(x, y) {
        const cx = Math.max(0, Math.min(pieces.width - 1, x)) + pieces.contentX
        const cy = Math.max(0, Math.min(pieces.height - 1, y)) + pieces.contentY
        const index = pieces.indexAt(cx, cy)
        const item = index >= 0 ? pieces.itemAtIndex(index) : null
        if (!item) {
            const first = pieces.itemAtIndex(0)
            return first && cy < first.y ? 0 : viewer.selection.end()
        }
        const point = item.mapFromItem(pieces.contentItem, cx, cy)
        return item.offset(item.positionAt(point.x, point.y))
    }

    // The piece that shows the cursor, laid out (the list scrolls to it when it is not).
    function cursorItem() {
        const index = viewer.selection.cursorPiece
        if (index < 0)
            return null
        if (!pieces.itemAtIndex(index))
            pieces.positionViewAtIndex(index, ListView.Contain)
        return pieces.itemAtIndex(index)
    }
    function pieceInSight() {
        const index = pieces.indexAt(pieces.contentX + pieces.width / 2, pieces.contentY + pieces.height / 2)
        return index >= 0 ? pieces.itemAtIndex(index) : pieces.itemAtIndex(0)
    }
    function clampedContentY(y) {
        return Math.max(pieces.originY, Math.min(y, pieces.originY + pieces.contentHeight - pieces.height))
    }
    // Keys go to the piece with the cursor, and the cursor stays in sight when asked to.
    // Otherwise the view stays where it is: a cursor out of sight (after Select All, at
    // the text's end) is not laid out for it, and the keys go to a piece on screen
    // instead (they act on the whole text's selection, wherever it is).
    function focusCursor(reveal) {
        const item = reveal ? cursorItem() : pieces.itemAtIndex(viewer.selection.cursorPiece) || pieceInSight()
        if (!item)
            return
        item.forceActiveFocus()
        if (!reveal)
            return
        const rect = item.positionToRectangle(item.local(viewer.selection.cursor))
        const top = item.y + rect.y
        if (top < pieces.contentY)
            pieces.contentY = clampedContentY(top)
        else if (top + rect.height > pieces.contentY + pieces.height)
            pieces.contentY = clampedContentY(top + rect.height - pieces.height)
    }

    // Where the cursor goes a line or a page up or down, at the column it started from.
    property real goalX: -1
    function lineTarget(down) {
        const item = cursorItem()
        if (!item)
            return viewer.selection.cursor
        const rect = item.positionToRectangle(item.local(viewer.selection.cursor))
        if (goalX < 0)
            goalX = rect.x
        const y = down ? rect.y + rect.height * 1.5 : rect.y - rect.height * 0.5
        if (y >= item.topPadding && y < item.height - item.bottomPadding)
            return item.offset(item.positionAt(goalX, y))
        const index = item.index + (down ? 1 : -1)
        if (index < 0)
            return 0
        if (index >= pieces.count)
            return viewer.selection.end()
        if (!pieces.itemAtIndex(index))
            pieces.positionViewAtIndex(index, down ? ListView.Beginning : ListView.End)
        const next = pieces.itemAtIndex(index)
        return next.offset(next.positionAt(goalX, down ? next.topPadding + 1 : next.height - next.bottomPadding - 1))
    }
    function pageTarget(down) {
        const item = cursorItem()
        if (!item)
            return viewer.selection.cursor
        const rect = item.positionToRectangle(item.local(viewer.selection.cursor))
        if (goalX < 0)
            goalX = rect.x
        const y = item.y + rect.y + rect.height / 2 - pieces.contentY
        pieces.contentY = clampedContentY(pieces.contentY + (down ? pieces.height : -pieces.height))
        return offsetAt(goalX, y)
    }
    function lineEdge(end) {
        const item = cursorItem()
        if (!item)
            return viewer.selection.cursor
        const rect = item.positionToRectangle(item.local(viewer.selection.cursor))
        return item.offset(item.positionAt(end ? item.width : 0, rect.y + rect.height / 2))
    }

    function keyPressed(event) {
        const selection = viewer.selection
        if (event.matches(StandardKey.SelectAll)) {
            selection.selectAll()
        } else if (event.matches(StandardKey.Copy) || event.matches(StandardKey.Cut)) {
            selection.copy() // a cut would be an edit: it copies only
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier)) {
            // The menu from the keyboard, at the cursor.
            const item = cursorItem()
            if (item) {
                const rect = item.positionToRectangle(item.local(selection.cursor))
                openMenu(item, rect.x, rect.y + rect.height)
            }
        } else {
            const character = TextSelection.Character, word = TextSelection.Word
            const moves = [
                [StandardKey.MoveToNextChar, false, () => selection.hasSelection ? selection.selectionEnd
                                                                                 : selection.step(selection.cursor, character, true)],
                [StandardKey.MoveToPreviousChar, false, () => selection.hasSelection ? selection.selectionStart
                                                                                     : selection.step(selection.cursor, character, false)],
                [StandardKey.SelectNextChar, true, () => selection.step(selection.cursor, character, true)],
                [StandardKey.SelectPreviousChar, true, () => selection.step(selection.cursor, character, false)],
                [StandardKey.MoveToNextWord, false, () => selection.step(selection.cursor, word, true)],
                [StandardKey.MoveToPreviousWord, false, () => selection.step(selection.cursor, word, false)],
                [StandardKey.SelectNextWord, true, () => selection.step(selection.cursor, word, true)],
                [StandardKey.SelectPreviousWord, true, () => selection.step(selection.cursor, word, false)],
                [StandardKey.MoveToNextLine, false, () => lineTarget(true), true],
                [StandardKey.MoveToPreviousLine, false, () => lineTarget(false), true],
                [StandardKey.SelectNextLine, true, () => lineTarget(true), true],
                [StandardKey.SelectPreviousLine, true, () => lineTarget(false), true],
                [StandardKey.MoveToNextPage, false, () => pageTarget(true), true],
                [StandardKey.MoveToPreviousPage, false, () => pageTarget(false), true],
                [StandardKey.SelectNextPage, true, () => pageTarget(true), true],
                [StandardKey.SelectPreviousPage, true, () => pageTarget(false), true],
                [StandardKey.MoveToStartOfLine, false, () => lineEdge(false)],
                [StandardKey.MoveToEndOfLine, false, () => lineEdge(true)],
                [StandardKey.SelectStartOfLine, true, () => lineEdge(false)],
                [StandardKey.SelectEndOfLine, true, () => lineEdge(true)],
                [StandardKey.MoveToStartOfDocument, false, () => 0],
                [StandardKey.MoveToEndOfDocument, false, () => selection.end()],
                [StandardKey.SelectStartOfDocument, true, () => 0],
                [StandardKey.SelectEndOfDocument, true, () => selection.end()],
            ]
            const move = moves.find(m => event.matches(m[0]))
            if (!move)
                return // the editor takes it, and any edit is dropped
            if (!move[3])
                goalX = -1
            selection.setCursor(move[2](), move[1])
            focusCursor(true)
        }
        event.accepted = true
    }

    function openMenu(item, x, y) {
        menu.popup(item, x, y)
    }
    // After a long press, as the platform's edit menu: over the selected word, or under
    // it where there is no room above, so that the word stays in sight.
    function openMenuAtSelection() {
        const item = cursorItem()
        if (!item)
            return
        const selection = viewer.selection
        const first = item.positionToRectangle(item.local(selection.selectionStart))
        const last = item.positionToRectangle(item.local(selection.selectionEnd))
        const x = Math.max(0, Math.min(item.width - menu.implicitWidth, (first.x + last.x) / 2 - menu.implicitWidth / 2))
        const top = first.y - menu.implicitHeight - 8
        const above = item.mapToItem(pieces, 0, top).y >= 0
        menu.popup(item, x, above ? top : last.y + last.height + 8)
    }

    // The pointer's selection: press, drag (the list scrolls while the pointer is beyond
    // its edge), Shift+click, double click or a long press for a word; a secondary click
    // opens the menu.
    // Touch goes through to the list, which flicks, and to the pieces, which place the cursor.
    MouseArea {
        id: pointer
        objectName: "textPointer"
        anchors { fill: pieces; rightMargin: scrollBar.width }
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.IBeamCursor
        preventStealing: true
        pressAndHoldInterval: 500
        onPressed: (mouse) => {
            if (mouse.source !== Qt.MouseEventNotSynthesized) {
                mouse.accepted = false
                return
            }
            if (mouse.button === Qt.RightButton) {
                root.openMenu(pointer, mouse.x, mouse.y)
                return
            }
            viewer.selection.setCursor(root.offsetAt(mouse.x, mouse.y), mouse.modifiers & Qt.ShiftModifier)
            root.goalX = -1
            root.focusCursor(false)
        }
        onPositionChanged: (mouse) => {
            if (pressedButtons & Qt.LeftButton)
                viewer.selection.setCursor(root.offsetAt(mouse.x, mouse.y), true)
        }
        onDoubleClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                viewer.selection.selectWord(root.offsetAt(mouse.x, mouse.y))
        }
        // A long press selects the word, as a finger's does; a drag from there extends it.
        property bool held: false
        onPressAndHold: (mouse) => {
            if (mouse.button !== Qt.LeftButton || mouse.modifiers & Qt.ShiftModifier)
                return
            held = true
            viewer.selection.selectWord(root.offsetAt(mouse.x, mouse.y))
        }
        onReleased: {
            if (!held)
                return
            held = false
            root.openMenuAtSelection()
        }
        Timer {
            interval: 30
            repeat: true
            running: pointer.pressed && (pointer.pressedButtons & Qt.LeftButton)
                     && (pointer.mouseY < 0 || pointer.mouseY >= pointer.height)
            onTriggered: {
                const beyond = pointer.mouseY < 0 ? pointer.mouseY : pointer.mouseY - pointer.height + 1
                pieces.contentY = root.clampedContentY(pieces.contentY + beyond)
                viewer.selection.setCursor(root.offsetAt(pointer.mouseX, pointer.mouseY), true)
            }
        }
    }

    SelectionMenu {
        id: menu
        objectName: "textMenu"
        canCopy: viewer.selection.hasSelection
        // Select All keeps the menu, as the platform's edit menu does: it comes back
        // where it was, now offering Copy, so that a finger can copy the whole text.
        property bool reopenWithCopy: false
        function reopenIfClosed() {
            if (!reopenWithCopy || visible)
                return false // still closing: onClosed comes
            reopenWithCopy = false
            open()
            return true
        }
        // The keys go on to the text.
        onClosed: if (!reopenIfClosed()) root.focusCursor(false)
        onCopyChosen: viewer.selection.copy()
        onSelectAllChosen: {
            viewer.selection.selectAll()
            // An empty text has nothing to copy: the menu just closes.
            reopenWithCopy = viewer.selection.hasSelection
            Qt.callLater(reopenIfClosed)
        }
    }

    BusyIndicator {
        anchors.centerIn: pieces
        running: viewer.isLoading && pieces.count === 0
        visible: running
    }

    // The now-playing bar's room; none while the keyboard is up.
    Item {
        id: inset
        objectName: "bottomInset"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: viewer.bottomInset
    }
}
