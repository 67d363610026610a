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
// control: a folder of thousands of rows scrolls through a great many of them.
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
    readonly property bool thumbnailShown: !row.isFolder && content.item && content.item.showsThumbnail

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
    Loader {
        active: row.isAudio
        anchors.fill: parent
        sourceComponent: Item {
            Repeater {
                model: [
                    { key: "Shared.Play.Next", leading: true },
                    { key: "Shared.Play.Last", leading: false },
                ]
                delegate: Item {
                    required property var modelData
                    objectName: modelData.leading ? "playNextAction" : "playLastAction"
                    x: modelData.leading ? 0 : row.width - width
                    width: row.actionWidth
                    height: row.height
                    Accessible.role: Accessible.Button
                    Accessible.name: Kit.localizedString(modelData.key)
                    Accessible.onPressAction: {
                        if (!row.screen)
                            return
                        row.screen.swipe.close()
                        if (modelData.leading)
                            row.screen.playNext(row.index)
                        else
                            row.screen.playLast(row.index)
                    }
                }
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

    Rectangle {
        id: background
        anchors.fill: parent
        transform: Translate { x: row.swipeOffset }
        color: KitStyle.cellBackground
        Rectangle {
            anchors.bottom: parent.bottom
            x: 60
            width: parent.width - x
            height: 1 / Screen.devicePixelRatio
            color: KitStyle.separator
        }
    }
    Loader {
        id: content
        anchors { left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; verticalCenter: parent.verticalCenter }
        transform: Translate { x: row.swipeOffset }
        sourceComponent: row.isFolder ? folderContent : fileContent
    }
    // The pressed highlight lies over the content, so it tints the cut corners too.
    Rectangle {
        anchors.fill: parent
        transform: Translate { x: row.swipeOffset }
        color: KitStyle.cellPressed
        visible: row.down
    }

    Component {
        id: folderContent
        Item {
            implicitHeight: folder.implicitHeight
            implicitWidth: folder.implicitWidth + 20
            ListFolderRow {
                id: folder
                anchors { left: parent.left; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                name: row.name
            }
            Image {
                id: chevron
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 12
                height: 12
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(Math.ceil(12 * Screen.devicePixelRatio), Math.ceil(12 * Screen.devicePixelRatio))
                source: Kit.symbolSource("chevron.right", KitStyle.secondary)
            }
        }
    }
    Component {
        id: fileContent
        ListFileRow {
            name: row.name
            sizeText: row.sizeText
            icon: row.iconName
            thumbnailSource: row.thumbnailSource
            backgroundColor: KitStyle.cellBackground
        }
    }
}
