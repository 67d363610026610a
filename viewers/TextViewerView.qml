import QtQuick
import QtQuick.Controls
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
    // on screen are laid out.
    ListView {
        id: pieces
        objectName: "textPieces"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: inset.top }
        model: viewer.chunks
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 2000
        ScrollBar.vertical: ScrollBar {}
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
            selectByMouse: true
            background: null
            topPadding: index === 0 ? 8 : 0
            bottomPadding: index === pieces.count - 1 ? 8 : 0
            Accessible.name: root.title
            Accessible.readOnly: true

            property bool showingModel: false
            // What the user typed goes; the file's text comes back.
            function show() {
                const cursor = cursorPosition
                showingModel = true
                area.text = viewer.chunks.chunk(index)
                showingModel = false
                cursorPosition = Math.min(cursor, length)
            }
            onTextChanged: if (!showingModel) Qt.callLater(show)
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
