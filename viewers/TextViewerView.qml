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
    readonly property alias textArea: area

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
    Component.onCompleted: if (!StackView.view) appear()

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

    ScrollView {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: inset.top }

        TextArea {
            id: area
            objectName: "textArea"
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            persistentSelection: true
            background: null
            Accessible.name: root.title
            Accessible.readOnly: true

            property bool showingModel: false
            // What the user typed goes; the file's text comes back.
            function show() {
                const cursor = cursorPosition
                showingModel = true
                text = viewer.text
                showingModel = false
                cursorPosition = Math.min(cursor, length)
            }
            onTextChanged: if (!showingModel) Qt.callLater(show)
            Connections {
                target: viewer
                function onTextChanged() { area.show() }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: scroller
        running: viewer.isLoading && area.length === 0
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
