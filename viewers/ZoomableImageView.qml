import QtQuick
import QtQuick.Window
import Sonvale

// The picture with its zoom: pinch and drag by touch, Ctrl + wheel and drag by mouse,
// double tap or double click to zoom in and back out, Ctrl + plus / minus / 0 by
// keyboard. The picture is decoded at the screen's size first and at a larger size
// only once the zoom needs more pixels; the larger one covers the first when it is ready.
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
        enabled: root.zoom.isZoomed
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
        onDoubleTapped: (eventPoint) => root.zoom.doubleTap(eventPoint.position)
    }

    Keys.onPressed: (event) => {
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
