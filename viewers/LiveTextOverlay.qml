pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// The recognised text over the picture. Each line is a text at its place for a screen
// reader (pressing it selects the line and offers the menu). For the eye, the selection
// is whole words, highlighted, with a handle at each end: a long press on a word starts
// it and, while the finger stays down, its moves extend it; a handle drags its end; a
// tap elsewhere clears it. Everything follows the picture's size as it zooms; the
// handles keep their own.
Item {
    id: root

    required property ImageViewerModel viewer
    // What shows the picture: the menu stays inside it.
    required property Item viewport
    readonly property LiveTextSelection selection: viewer.textSelection
    readonly property alias lines: lines
    readonly property alias menu: menu
    readonly property alias startHandle: startHandle
    readonly property alias endHandle: endHandle
    // A long press started a selection and its finger is still down.
    property bool extending: false
    readonly property bool draggingHandle: startHandle.dragging || endHandle.dragging

    // A point of another item as a fraction of the picture.
    function fraction(item, x, y) {
        const p = item.mapToItem(root, x, y)
        return Qt.point(p.x / Math.max(1, width), p.y / Math.max(1, height))
    }
    function onHandle(item, x, y) {
        return [startHandle, endHandle].some(h => h.visible && h.contains(item.mapToItem(h, x, y)))
    }

    // A long press: the word under it is selected; the menu waits for the finger to lift.
    function pressAndHold(item, x, y) {
        if (!selection.selectWordAt(fraction(item, x, y)))
            return false
        menu.close()
        extending = true
        return true
    }
    function pointMoved(item, x, y) {
        if (extending)
            selection.extendTo(fraction(item, x, y))
    }
    function pointReleased() {
        if (!extending)
            return
        extending = false
        showMenu()
    }
    // A tap on the selection offers the menu again; anywhere else it clears it.
    function tapped(item, x, y) {
        if (onHandle(item, x, y))
            return
        if (selection.hasSelection && selection.contains(fraction(item, x, y)))
            showMenu()
        else
            selection.clear()
    }
    // A secondary click: on a word outside the selection, that word first; the menu
    // stands at the selection, or at the click when there is none.
    function secondaryClick(item, x, y) {
        if (selection.wordCount === 0)
            return false
        const at = fraction(item, x, y)
        if (!selection.contains(at))
            selection.selectWordAt(at)
        if (selection.hasSelection)
            showMenu()
        else
            menu.popup(root, at.x * width, at.y * height)
        return true
    }
    function selectAll() {
        if (selection.wordCount === 0)
            return false
        selection.selectAll()
        return true
    }

    // Above the selection, or below it where there is no room above; clear of the
    // handles' grips either way.
    function showMenu() {
        const b = selection.bounds
        const gap = 18
        const x = (b.x + b.width / 2) * width - menu.implicitWidth / 2
        const top = b.y * height - menu.implicitHeight - gap
        const above = mapToItem(viewport, 0, top).y >= 0
        menu.popup(root, x, above ? top : (b.y + b.height) * height + gap)
    }

    Repeater {
        objectName: "selectionHighlights"
        model: root.selection.highlights
        delegate: Rectangle {
            required property rect modelData
            x: modelData.x * root.width
            y: modelData.y * root.height
            width: modelData.width * root.width
            height: modelData.height * root.height
            radius: Math.min(3, height / 6)
            color: Qt.rgba(0.0, 0.48, 1.0, 0.35)
        }
    }

    // At their places at every zoom, so that a screen reader's extents are the lines'.
    Repeater {
        id: lines
        model: root.viewer.lines
        delegate: Item {
            id: line
            objectName: "recognizedLine"
            required property string text
            required property rect rect
            required property int index
            x: rect.x * root.width
            y: rect.y * root.height
            width: rect.width * root.width
            height: rect.height * root.height
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.onPressAction: {
                root.selection.selectLine(index)
                root.showMenu()
            }
        }
    }

    // The two ends of the selection, each dragged by a finger.
    SelectionHandle {
        id: startHandle
        objectName: "selectionStartHandle"
        selection: root.selection
        overlay: root
        first: true
        onTaken: menu.close()
        onLetGo: root.showMenu()
    }
    SelectionHandle {
        id: endHandle
        objectName: "selectionEndHandle"
        selection: root.selection
        overlay: root
        first: false
        onTaken: menu.close()
        onLetGo: root.showMenu()
    }

    SelectionMenu {
        id: menu
        objectName: "liveTextMenu"
        canCopy: root.selection.hasSelection
        onCopyChosen: root.viewer.copySelection()
        onSelectAllChosen: root.selectAll()
    }
}
