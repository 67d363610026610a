import QtQuick
import QtQuick.Controls
import Blocksmith

// A StackView kept in step with one navigation path: one screen per value, pushed
// when the path grows, popped when it shrinks; the back button shortens the path.
// A path that outlives the stack is rebuilt when the stack is made again.
Item {
    id: root

    // The NavigationPath this stack shows.
    property var navigationPath: null
    // ViewPath -> { source: "folder/File.qml", properties: {...} }
    property var destination: null
    // The stack's root screen.
    property Component rootComponent: null
    readonly property alias depth: stack.depth
    readonly property alias currentItem: stack.currentItem
    property alias stackView: stack
    property alias toolBar: bar

    // The ViewPath values the pushed screens stand for, bottom first.
    property var shownValues: []

    function componentUrl(source) {
        return Qt.resolvedUrl("../" + source)
    }

    function pushValue(value) {
        const target = root.destination ? root.destination(value) : { source: "app/EmptyPage.qml", properties: {} }
        const component = Qt.createComponent(componentUrl(target.source))
        if (component.status !== Component.Ready) {
            console.warn(component.errorString())
            return
        }
        stack.push(component, target.properties || {}, StackView.Immediate)
    }

    function sync() {
        if (!root.navigationPath)
            return
        const values = root.navigationPath.values
        const keep = root.navigationPath.commonPrefixLength(root.shownValues)
        // Screens above the unchanged part go; the new values are pushed on top.
        if (stack.depth - 1 > keep)
            stack.pop(stack.get(keep), StackView.Immediate)
        for (let i = keep; i < values.length; ++i)
            pushValue(values[i])
        root.shownValues = values
    }

    Connections {
        target: root.navigationPath
        function onChanged() { root.sync() }
    }

    ToolBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52
        background: Rectangle { color: palette.window }

        ToolButton {
            id: backButton
            objectName: "backButton"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            visible: stack.depth > 1
            text: "\u2039"
            font.pixelSize: 28
            Accessible.name: Kit.localizedString("Shared.Back")
            // This Qt does not click a button on a screen reader's press by itself.
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: root.goBack()
        }
        Label {
            anchors.centerIn: parent
            width: parent.width - 2 * (backButton.width + 12)
            visible: !titleView.item
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            font.bold: true
            font.pixelSize: 17
            text: stack.currentItem && stack.currentItem.title !== undefined ? stack.currentItem.title : ""
        }
        // A screen may put a view of its own in the middle of the bar (`titleComponent`).
        Loader {
            id: titleView
            anchors.centerIn: parent
            width: parent.width - 2 * (backButton.width + 12)
            sourceComponent: stack.currentItem && stack.currentItem.titleComponent ? stack.currentItem.titleComponent : null
        }
    }

    StackView {
        id: stack
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        initialItem: root.rootComponent
        focus: true
        // Taken only when there is a screen to go back from, so that at the root the
        // key reaches what holds the stack (a sheet closes on it).
        Keys.onBackPressed: (event) => { event.accepted = root.goBack() }
        Keys.onEscapePressed: (event) => { event.accepted = root.goBack() }
    }

    Component.onCompleted: sync()

    // The back button and the edge swipe both land here. False when already at the root.
    function goBack() {
        if (!root.navigationPath || root.navigationPath.count === 0)
            return false
        root.navigationPath.removeLast()
        return true
    }
}
