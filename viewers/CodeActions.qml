pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Blocksmith
import Sonvale

// A button under each code found in the picture: a web or mail address opens on a tap
// (and can be copied beside it); any other payload can only be copied. Each is a
// finger's size at least.
Item {
    id: root

    required property ImageViewerModel viewer
    required property Item picture
    readonly property alias codes: codes

    Repeater {
        id: codes
        model: root.viewer.codes
        delegate: Row {
            id: pill
            required property int index
            required property string displayText
            required property bool openable
            required property rect rect
            // As wide as its text, within the view; a longer text wraps, so that the
            // address reads whole on a phone.
            readonly property real room: root.width - 8 - (openable ? copyLink.width + spacing : 0)
            spacing: 4
            x: Math.max(4, Math.min(root.width - width - 4,
                   root.picture.x + (rect.x + rect.width / 2) * root.picture.width - width / 2))
            y: Math.max(4, Math.min(root.height - height - 4,
                   root.picture.y + (rect.y + rect.height) * root.picture.height + 6))

            Button {
                id: codeButton
                objectName: pill.openable ? "openCodeButton" : "copyCodeButton"
                width: Math.max(KitStyle.minimumTouchSize, Math.min(implicitWidth, pill.room))
                height: Math.max(KitStyle.minimumTouchSize, implicitHeight)
                text: Kit.localizedString(pill.openable ? "ImageViewer.Code.Open" : "ImageViewer.Code.Copy",
                                          [pill.displayText])
                Accessible.name: text
                contentItem: Item {
                    implicitWidth: codeIcon.width + 6 + codeText.implicitWidth
                    implicitHeight: Math.max(codeIcon.height, codeText.height)
                    Image {
                        id: codeIcon
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        sourceSize: Qt.size(Math.ceil(16 * Screen.devicePixelRatio), Math.ceil(16 * Screen.devicePixelRatio))
                        source: Kit.symbolSource(pill.openable ? "link" : "doc.on.doc", codeButton.palette.buttonText)
                    }
                    Text {
                        id: codeText
                        objectName: "codeText"
                        x: codeIcon.width + 6
                        width: parent.width - x
                        anchors.verticalCenter: parent.verticalCenter
                        text: codeButton.text
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        font: codeButton.font
                        color: codeButton.palette.buttonText
                    }
                }
                onClicked: pill.openable ? root.viewer.activateCode(pill.index) : root.viewer.copyCode(pill.index)
            }
            Button {
                id: copyLink
                objectName: "copyLinkButton"
                visible: pill.openable
                width: KitStyle.minimumTouchSize
                height: KitStyle.minimumTouchSize
                text: Kit.localizedString("ImageViewer.Copy")
                display: AbstractButton.IconOnly
                icon.source: Kit.symbolSource("doc.on.doc", palette.buttonText)
                Accessible.name: Kit.localizedString("ImageViewer.Code.Copy", [pill.displayText])
                onClicked: root.viewer.copyCode(pill.index)
            }
        }
    }

    // A short confirmation after a copy.
    Label {
        id: copied
        objectName: "copiedNote"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 12 }
        text: Kit.localizedString("ImageViewer.Copied")
        padding: 8
        opacity: 0
        background: Rectangle { radius: height / 2; color: palette.window; opacity: 0.9 }
        Accessible.role: Accessible.Alert
        Accessible.ignored: opacity === 0
        Connections {
            target: root.viewer
            function onCopied() { copyNote.restart() }
        }
        SequentialAnimation {
            id: copyNote
            NumberAnimation { target: copied; property: "opacity"; to: 1; duration: 120 }
            PauseAnimation { duration: 1200 }
            NumberAnimation { target: copied; property: "opacity"; to: 0; duration: 300 }
        }
    }
}
