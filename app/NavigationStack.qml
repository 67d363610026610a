import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// A StackView kept in step with one navigation path: one screen per value, pushed
// when the path grows, popped when it shrinks; going back (the header's back button,
// the Back and Escape keys, a swipe from the left edge) shortens the path.
// A path that outlives the stack is rebuilt when the stack is made again.
//
// A screen may give the header `title` (shown in the middle), `titleOpacity` (the
// title's opacity, 1 when it has none), `titleComponent` (a view of its own in place
// of the title) and `headerTrailing` (a Component laid at the header's trailing end).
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
    // Where a swipe back has to start, from the left edge.
    readonly property int edgeWidth: 20

    // The ViewPath values the pushed screens stand for, bottom first.
    property var shownValues: []

    // Screens a tap may open next (sources as `destination` gives them), compiled once
    // the window is up and idle, so that the first opening of one does not compile it.
    property var warmSources: []
    property var warmComponents: []
    Timer {
        interval: 250
        running: SonvaleApp.firstFrameShown && root.warmComponents.length === 0 && root.warmSources.length > 0
        onTriggered: root.warmComponents = root.warmSources.map(
            source => Qt.createComponent(root.componentUrl(source), Component.Asynchronous))
    }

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
        z: 1
        background: Rectangle { color: palette.window }

        ToolButton {
            id: backButton
            objectName: "backButton"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            visible: stack.depth > 1
            // The chevron is narrow; the finger's target is not.
            width: Math.max(KitStyle.minimumTouchSize, implicitWidth)
            height: KitStyle.minimumTouchSize
            text: "\u2039"
            font.pixelSize: 28
            Accessible.name: Kit.localizedString("Shared.Back")
            // This Qt does not click a button on a screen reader's press by itself.
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: root.goBack()
            // Shaded while pressed; framed only when the keyboard brought focus here, not
            // where a pointer still rests after the tap that came back.
            background: Rectangle {
                visible: backButton.down || backButton.visualFocus
                radius: 8
                color: backButton.down ? KitStyle.cellPressed : "transparent"
                border.width: backButton.visualFocus ? 2 : 0
                border.color: Kit.accentColor
            }
        }
        Label {
            id: titleLabel
            objectName: "headerTitle"
            anchors.centerIn: parent
            width: parent.width - 2 * (Math.max(backButton.width, trailing.width) + 12)
            visible: !titleView.item
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            font.bold: true
            font.pixelSize: 17
            textFormat: Text.PlainText
            text: stack.currentItem && stack.currentItem.title !== undefined ? stack.currentItem.title : ""
            opacity: stack.currentItem && stack.currentItem.titleOpacity !== undefined ? stack.currentItem.titleOpacity : 1
        }
        Loader {
            id: trailing
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            sourceComponent: stack.currentItem && stack.currentItem.headerTrailing ? stack.currentItem.headerTrailing : null
        }
        // A screen may put a view of its own in the middle of the bar (`titleComponent`).
        Loader {
            id: titleView
            anchors.centerIn: parent
            width: parent.width - 2 * (Math.max(backButton.width, trailing.width) + 12)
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

    // The swipe back: from the left edge, by touch or mouse. The screen follows the
    // finger; let go past a third of the width (or with a quick flick) and it goes.
    // A finger starts it within 20 points of the edge, a mouse within 6, so that a
    // row's own swipe can start close to the edge.
    Item {
        id: edge
        objectName: "backSwipeEdge"
        anchors { left: parent.left; top: bar.bottom; bottom: parent.bottom }
        width: root.edgeWidth
        enabled: stack.depth > 1
        z: 2

        DragHandler {
            target: null
            acceptedDevices: PointerDevice.TouchScreen
            yAxis.enabled: false
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            onTranslationChanged: root.followSwipe(this)
            onActiveChanged: root.endSwipe(this)
        }
        Item {
            width: 6
            height: parent.height
            DragHandler {
                target: null
                acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad | PointerDevice.Stylus
                yAxis.enabled: false
                grabPermissions: PointerHandler.CanTakeOverFromAnything
                onTranslationChanged: root.followSwipe(this)
                onActiveChanged: root.endSwipe(this)
            }
        }
    }
    function followSwipe(handler) {
        if (handler.active && stack.currentItem)
            stack.currentItem.x = Math.max(0, handler.translation.x)
    }
    function endSwipe(handler) {
        const item = stack.currentItem
        if (handler.active || !item)
            return
        if (handler.translation.x > root.width / 3 || handler.centroid.velocity.x > 800) {
            item.x = 0
            root.goBack()
        } else {
            settle.target = item
            settle.start()
        }
    }
    NumberAnimation {
        id: settle
        property: "x"
        to: 0
        duration: 150
        easing.type: Easing.OutCubic
    }

    Component.onCompleted: sync()

    // The back button, the keys and the edge swipe all land here. False when already at the root.
    function goBack() {
        if (!root.navigationPath || root.navigationPath.count === 0)
            return false
        root.navigationPath.removeLast()
        return true
    }
}
