import QtQuick
import Blocksmith
import Sonvale

// One row of a folder screen, chosen by the item's kind: a folder opens its screen, a
// file opens its viewer, plays (audio) or extracts (ZIP); a file of no known kind does
// nothing. An audio row also queues its file by a swipe, by touch or by mouse: from
// the leading edge to play next, from the trailing edge to play last. A full swipe
// (past half its width) does it at once; a shorter one leaves the action's button
// uncovered until it is tapped. A swipe is never also a tap. A screen reader finds
// both actions on the row without a swipe. Every row asks for its menu by a long
// press, a secondary click or the Menu key. A plain item with pointer handlers, not a
// control: a folder of thousands of rows scrolls through a great many of them, and a
// screen opens with a screenful made at once, so a row is as few items as it can be
// and makes the rest (swipe button, thumbnail) only when they show.
//
// A file's row shows its picture, its name and its size; a folder's its picture, its
// name and a chevron. The picture is the kind's icon until a thumbnail has arrived (MP3
// files and images only), then the thumbnail with the icon as a badge in its lower
// right corner. Thumbnails are decoded off the interface thread at 100 × 100 and kept
// by the image layer, so a row that comes back on screen does not decode its picture
// again while the file is unchanged.
Item {
    id: row

    required property int index
    required property string name
    required property int kind
    required property string iconName
    required property string thumbnailSource
    required property string sizeText
    property FolderScreen screen: null

    // Where the menu was asked for, in the row's coordinates.
    signal contextMenuRequested(real x, real y)

    readonly property bool isAudio: row.kind === FolderRows.Audio
    readonly property bool isFolder: row.kind === FolderRows.Directory
    // How far the content is swiped: > 0 from the leading edge, < 0 from the trailing.
    property real swipeOffset: 0
    // A swipe past half the row's width, let go, does the action.
    readonly property bool swipeWouldAct: Math.abs(row.swipeOffset) > row.width / 2
    readonly property alias swipeHandler: swipe
    // The edge the row stands open at (FBSwipeActions.Leading or Trailing), or 0.
    readonly property int openEdge: row.screen && row.screen.swipe.openRow === row.index ? row.screen.swipe.openEdge : 0
    // How wide an uncovered button is; an open row shows it whole.
    readonly property real actionWidth: Math.min(150, row.width / 2 - 1)
    readonly property real restingOffset: row.openEdge * row.actionWidth
    // The button the swipe uncovers, while there is one.
    readonly property var actionButton: actionLoader.item

    readonly property bool down: tap.pressed
    // The file's thumbnail has arrived and is shown in place of its icon.
    readonly property bool thumbnailShown: !row.isFolder && content.item !== null && content.item.thumbnailShown === true
    // One screen lookup for the row's pictures and hairline.
    readonly property real pixelRatio: Screen.devicePixelRatio

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: Math.max(KitStyle.listRowHeight, content.implicitHeight + 16)
    clip: row.swipeOffset !== 0

    Accessible.role: Accessible.Button
    Accessible.name: row.name
    Accessible.description: row.sizeText
    Accessible.onPressAction: row.activate()

    function activate() {
        if (row.screen)
            row.screen.activate(row.index)
    }

    // A row that only flies past is not worth a decode, nor the items that show a
    // thumbnail: both are asked for once it has stayed a moment (the list reuses rows,
    // so this runs per file shown).
    property string requestedSource: ""
    onThumbnailSourceChanged: row.awaitThumbnail()
    Component.onCompleted: row.awaitThumbnail()
    function awaitThumbnail() {
        row.requestedSource = ""
        if (row.thumbnailSource !== "")
            dwell.restart()
        else
            dwell.stop()
    }
    Timer {
        id: dwell
        interval: 80
        onTriggered: {
            // Made once; a reused row keeps them for the files it shows next.
            if (!row.isFolder && content.item)
                content.item.makePictureParts()
            row.requestedSource = row.thumbnailSource
        }
    }

    // A tap, or a long press for the menu; a drag (the list's or a swipe) is neither.
    TapHandler {
        id: tap
        // Set by a long press until the next press: its release is no tap.
        property bool heldLong: false
        // A press that reaches a swiped row is on its button (the screen takes any
        // other while a row stands open): the tap is the button's.
        property bool onSwipedRow: false
        onPressedChanged: {
            if (pressed) {
                heldLong = false
                onSwipedRow = row.swipeOffset !== 0
            }
        }
        onTapped: (point) => {
            if (heldLong)
                return
            if (!onSwipedRow)
                row.activate()
            else if (row.actionButton && row.actionButton.contains(row.mapToItem(row.actionButton, point.position))
                     && row.openEdge === row.actionButton.edge)
                row.screen.swipe.performOpenAction()
        }
        onLongPressed: {
            heldLong = true
            row.contextMenuRequested(tap.point.position.x, tap.point.position.y)
        }
    }

    // The swipe takes the pointer over from the press, so it never ends as a tap.
    DragHandler {
        id: swipe
        target: null
        enabled: row.isAudio
        yAxis.enabled: false
        property real startOffset: 0
        onTranslationChanged: {
            if (active)
                row.swipeOffset = startOffset + translation.x
        }
        onActiveChanged: {
            if (active) {
                settle.stop()
                startOffset = row.swipeOffset
                return
            }
            if (row.screen)
                row.screen.swipe.release(row.index, row.swipeOffset, row.width, row.actionWidth)
            row.settleAtRest()
        }
    }
    NumberAnimation {
        id: settle
        target: row
        property: "swipeOffset"
        duration: 175
        easing.type: Easing.OutQuad
    }
    function settleAtRest() {
        settle.stop()
        settle.to = row.restingOffset
        settle.start()
    }
    // Opened or closed from elsewhere (a tap, a new listing): the content follows.
    onRestingOffsetChanged: {
        if (!swipe.active)
            row.settleAtRest()
    }
    // What the swipe uncovers, made only while the row is swiped: the action's button,
    // as wide as what is uncovered. A tap on it acts while the row stands open (the
    // row's tap handler takes it, as every tap on the row).
    Loader {
        id: actionLoader
        z: -2
        anchors.fill: parent
        active: row.swipeOffset !== 0
        sourceComponent: SwipeActionButton {
            readonly property bool leading: row.swipeOffset > 0
            readonly property int edge: leading ? FBSwipeActions.Leading : FBSwipeActions.Trailing
            objectName: "swipeActionButton"
            x: leading ? 0 : row.width - width
            width: Math.abs(row.swipeOffset)
            height: row.height
            alignment: leading ? Qt.AlignLeft : Qt.AlignRight
            color: leading ? "#af52de" : "#ff9500"
            symbol: leading ? "text.line.first.and.arrowtriangle.forward" : "text.line.last.and.arrowtriangle.forward"
            text: leading ? "Shared.Play.Next" : "Shared.Play.Last"
            // The screen reader has the row's own two actions.
            Accessible.ignored: true
        }
    }
    // The two actions for a screen reader, at the edges they come from; they take no
    // pointer, so a tap on a closed row stays the row's.
    function queueFromScreenReader(next) {
        if (!row.screen)
            return
        row.screen.swipe.close()
        if (next)
            row.screen.playNext(row.index)
        else
            row.screen.playLast(row.index)
    }
    Loader {
        active: row.isAudio
        anchors.fill: parent
        sourceComponent: Item {
            Item {
                objectName: "playNextAction"
                width: row.actionWidth
                height: row.height
                Accessible.role: Accessible.Button
                Accessible.name: Kit.localizedString("Shared.Play.Next")
                Accessible.onPressAction: row.queueFromScreenReader(true)
            }
            Item {
                objectName: "playLastAction"
                x: row.width - width
                width: row.actionWidth
                height: row.height
                Accessible.role: Accessible.Button
                Accessible.name: Kit.localizedString("Shared.Play.Last")
                Accessible.onPressAction: row.queueFromScreenReader(false)
            }
        }
    }

    Keys.onReturnPressed: row.activate()
    Keys.onMenuPressed: row.contextMenuRequested(row.width / 2, row.height / 2)
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => row.contextMenuRequested(point.position.x, point.position.y)
    }
    ListView.onReused: {
        settle.stop()
        row.swipeOffset = row.restingOffset
    }

    // Everything the swipe moves, on the row's background, which covers the button
    // behind it.
    Rectangle {
        width: row.width
        height: row.height
        x: row.swipeOffset
        color: KitStyle.cellBackground

        Rectangle {
            anchors.bottom: parent.bottom
            x: 60
            width: parent.width - x
            height: 1 / row.pixelRatio
            color: KitStyle.separator
        }

        // The row's content by its kind, made with the row; a reused row keeps it while
        // it shows items of the same kind.
        Loader {
            id: content
            anchors { left: parent.left; right: parent.right; leftMargin: 16; rightMargin: row.isFolder ? 36 : 16; verticalCenter: parent.verticalCenter }
            sourceComponent: row.isFolder ? folderContent : fileContent
        }
        Image {
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            width: 12
            height: 12
            visible: row.isFolder
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(Math.ceil(12 * row.pixelRatio), Math.ceil(12 * row.pixelRatio))
            source: row.isFolder ? Kit.symbolSource("chevron.right", KitStyle.secondary) : ""
        }

        // The pressed highlight lies over the content, so it tints the cut corners too.
        Rectangle {
            anchors.fill: parent
            color: KitStyle.cellPressed
            visible: row.down
        }
    }

    Component {
        id: folderContent
        ListFolderRow {
            name: row.name
            pixelRatio: row.pixelRatio
        }
    }
    Component {
        id: fileContent
        ListFileRow {
            name: row.name
            sizeText: row.sizeText
            iconName: row.iconName
            thumbnailSource: row.requestedSource
            pixelRatio: row.pixelRatio
        }
    }
}
