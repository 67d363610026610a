import QtQuick
import QtQuick.Templates as T
import Blocksmith
import Sonvale

// One row of a folder screen, chosen by the item's kind: a folder opens its screen, a
// file opens its viewer, plays (audio) or extracts (ZIP); a file of no known kind does
// nothing. An audio row also queues its file by a full swipe (past half its width):
// from the leading edge to play next, from the trailing edge to play last, by touch
// or by mouse; a swipe is never also a tap. Every row asks for its menu by a long press, a secondary click or
// the Menu key.
T.AbstractButton {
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

    width: ListView.view ? ListView.view.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    implicitHeight: Math.max(KitStyle.listRowHeight, topPadding + bottomPadding + implicitContentHeight)
    clip: row.swipeOffset !== 0

    text: row.name
    Accessible.name: row.name
    Accessible.description: row.sizeText

    // The swipe takes the pointer over from the press, so it never ends as a tap.
    DragHandler {
        id: swipe
        target: null
        enabled: row.isAudio
        yAxis.enabled: false
        onTranslationChanged: {
            if (active)
                row.swipeOffset = translation.x
        }
        onActiveChanged: {
            if (active) {
                settle.stop()
                return
            }
            if (row.swipeWouldAct && row.screen) {
                if (row.swipeOffset > 0)
                    row.screen.playNext(row.index)
                else
                    row.screen.playLast(row.index)
            }
            settle.start()
        }
    }
    NumberAnimation {
        id: settle
        target: row
        property: "swipeOffset"
        to: 0
        duration: 175
        easing.type: Easing.OutQuad
    }
    SwipeActionLabel {
        z: -2
        visible: row.swipeOffset > 0
        anchors.fill: parent
        alignment: Qt.AlignLeft
        color: "#af52de"
        symbol: "text.line.first.and.arrowtriangle.forward"
        text: "Shared.Play.Next"
    }
    SwipeActionLabel {
        z: -2
        visible: row.swipeOffset < 0
        anchors.fill: parent
        alignment: Qt.AlignRight
        color: "#ff9500"
        symbol: "text.line.last.and.arrowtriangle.forward"
        text: "Shared.Play.Last"
    }

    onClicked: {
        if (row.screen)
            row.screen.activate(row.index)
    }
    onPressAndHold: row.contextMenuRequested(row.pressX, row.pressY)
    Keys.onMenuPressed: row.contextMenuRequested(row.width / 2, row.height / 2)
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => row.contextMenuRequested(point.position.x, point.position.y)
    }
    ListView.onReused: {
        settle.stop()
        row.swipeOffset = 0
    }

    contentItem: Item {
        transform: Translate { x: row.swipeOffset }
        implicitHeight: content.implicitHeight
        implicitWidth: content.implicitWidth

        Loader {
            id: content
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            sourceComponent: row.isFolder ? folderContent : fileContent
        }
        // The pressed highlight lies over the content, so it tints the cut corners too.
        Rectangle {
            x: -row.leftPadding
            y: -row.topPadding
            width: row.width
            height: row.height
            color: KitStyle.cellPressed
            visible: row.down || row.visualFocus
        }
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

    background: Rectangle {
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
}
