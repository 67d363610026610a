import QtQuick
import QtQuick.Controls
import Sonvale

// One picture, fitted whole at first, with zoom and pan and, once its analysis has
// arrived, Live Text: its lines of text can be selected and copied, its codes opened
// (web and mail addresses, on a tap) or copied. A file that is no picture shows the
// hint; the title capsule still names it.
Item {
    id: root

    property var viewPath
    readonly property string title: viewer.title
    readonly property alias viewer: viewer
    readonly property alias zoomable: zoomable
    readonly property alias hint: hint

    // In the middle of the navigation bar.
    property Component titleComponent: TitleCapsule { text: root.title }

    ImageViewerModel {
        id: viewer
        viewPath: root.viewPath
    }

    StackView.onActivating: viewer.load()
    Component.onCompleted: Qt.callLater(() => { if (!root.StackView.view) viewer.load() })

    Item {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: inset.top }

        ZoomableImageView {
            id: zoomable
            anchors.fill: parent
            viewer: viewer
            visible: !viewer.showsHint
        }

        HintOverlay {
            id: hint
            objectName: "hint"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: viewer.showsHint
            image: "exclamationmark.triangle"
            text: "ImageViewer.Erorr.NotSupported"
        }

        // The blurred strip under the navigation bar; touches go through to the picture.
        Loader {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 16
            asynchronous: true
            active: !viewer.showsHint
            sourceComponent: TopBlur { sourceItem: zoomable }
        }
    }

    // The now-playing bar's room.
    Item {
        id: inset
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 56
    }
}
