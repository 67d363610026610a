import QtQuick
import QtQuick.Window
import Sonvale

// The picture with its zoom: pinch and drag by touch, Ctrl + wheel and drag by mouse,
// double tap or double click to zoom in and back out, Ctrl + plus / minus / 0 by
// keyboard. Its recognised text is selected by a long press on a word (or a secondary
// click), extended while that press stays down or by the handles, and copied from the
// menu or by Ctrl+C; a drag that starts elsewhere moves the picture as before. The
// picture is decoded at the screen's size first and at a larger size only once the zoom
// needs more pixels; the larger one covers the first when it is ready.
Item {
    id: root

    required property ImageViewerModel viewer
    readonly property ZoomModel zoom: viewer.zoom
    readonly property alias picture: picture
    readonly property alias basePicture: base
    readonly property alias overlay: overlay

    clip: true
    focus: true
    Accessible.role: Accessible.Graphic
    Accessible.name: viewer.title

    Binding { target: root.zoom; property: "viewportSize"; value: Qt.size(root.width, root.height) }
    Binding { target: root.zoom; property: "devicePixelRatio"; value: Screen.devicePixelRatio }

    Item {
        id: picture
        objectName: "picture"
        x: root.zoom.contentX
        y: root.zoom.contentY
        width: root.zoom.contentWidth
        height: root.zoom.contentHeight

        Behavior on x { enabled: root.zoom.animating; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Behavior on y { enabled: root.zoom.animating; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Behavior on width { enabled: root.zoom.animating; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Behavior on height { enabled: root.zoom.animating; NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

        Image {
            id: base
            objectName: "basePicture"
            anchors.fill: parent
            asynchronous: true
            smooth: true
            cache: false // a file replaced since it was last shown is decoded again
            // Nothing is asked for before the screen's size is known: no full decode.
            source: root.zoom.baseSourceSize.width > 0 ? ImageSources.file(root.viewer.imagePath) : ""
            sourceSize: root.zoom.baseSourceSize
            onStatusChanged: {
                if (status === Image.Ready)
                    root.viewer.pictureLoaded(implicitWidth > 0 && implicitHeight > 0)
                else if (status === Image.Error)
                    root.viewer.pictureLoaded(false)
            }
        }
        Image {
            id: detail
            objectName: "detailPicture"
            anchors.fill: parent
            asynchronous: true
            smooth: true
            cache: false
            source: root.zoom.detailSourceSize.width > 0 ? ImageSources.file(root.viewer.imagePath) : ""
            sourceSize: root.zoom.detailSourceSize
            visible: status === Image.Ready && implicitWidth > 0
        }

        LiveTextOverlay {
            id: overlay
            anchors.fill: parent
            viewer: root.viewer
            viewport: root
        }
    }

    PinchHandler {
        id: pinch
        target: null
        onActiveChanged: active ? root.zoom.beginPinch(centroid.position) : root.zoom.endPinch()
        onUpdated: if (active) root.zoom.updatePinch(activeScale, centroid.position)
    }

    DragHandler {
        id: drag
        target: null
        // Not while a long press is choosing words or a handle is dragged.
        enabled: root.zoom.isZoomed && !overlay.extending && !overlay.draggingHandle
        property point last
        onActiveChanged: last = Qt.point(0, 0)
        onTranslationChanged: {
            if (!active)
                return
            root.zoom.panBy(translation.x - last.x, translation.y - last.y)
            last = Qt.point(translation.x, translation.y)
        }
    }

    WheelHandler {
        acceptedModifiers: Qt.ControlModifier
        target: null
        onWheel: (event) => root.zoom.wheel(event.angleDelta.y, point.position)
    }
    WheelHandler {
        acceptedModifiers: Qt.NoModifier
        target: null
        enabled: root.zoom.isZoomed
        onWheel: (event) => root.zoom.panBy(event.angleDelta.x / 2, event.angleDelta.y / 2)
    }

    TapHandler {
        id: tap
        objectName: "pictureTap"
        // The platform's long press, as the text viewer's.
        longPressThreshold: 0.5
        onTapped: (eventPoint) => {
            root.forceActiveFocus()
            overlay.tapped(root, eventPoint.position.x, eventPoint.position.y)
        }
        onDoubleTapped: (eventPoint) => root.zoom.doubleTap(eventPoint.position)
        onLongPressed: {
            root.forceActiveFocus()
            overlay.pressAndHold(root, point.position.x, point.position.y)
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => {
            root.forceActiveFocus()
            overlay.secondaryClick(root, eventPoint.position.x, eventPoint.position.y)
        }
    }
    // Follows the finger that made a long press, which TapHandler lets go once it moves.
    PointHandler {
        id: follower
        onPointChanged: if (active) overlay.pointMoved(root, point.position.x, point.position.y)
        onActiveChanged: if (!active) overlay.pointReleased()
    }

    Keys.onPressed: (event) => {
        if (event.matches(StandardKey.SelectAll)) {
            event.accepted = overlay.selectAll()
            return
        }
        if (event.matches(StandardKey.Copy)) {
            event.accepted = overlay.selection.hasSelection
            if (event.accepted)
                root.viewer.copySelection()
            return
        }
        if (overlay.selection.hasSelection && (event.key === Qt.Key_Menu
                                               || (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier))) {
            overlay.showMenu()
            event.accepted = true
            return
        }
        // Escape lets go of the selection before it leaves the screen.
        if (event.key === Qt.Key_Escape && overlay.selection.hasSelection) {
            overlay.selection.clear()
            event.accepted = true
            return
        }
        if (!(event.modifiers & Qt.ControlModifier))
            return
        const centre = Qt.point(root.width / 2, root.height / 2)
        if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal)
            root.zoom.wheel(120, centre)
        else if (event.key === Qt.Key_Minus)
            root.zoom.wheel(-120, centre)
        else if (event.key === Qt.Key_0)
            root.zoom.reset()
        else
            return
        event.accepted = true
    }

    CodeActions {
        anchors.fill: parent
        viewer: root.viewer
        picture: picture
    }
}
