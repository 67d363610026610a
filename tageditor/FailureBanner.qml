import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Blocksmith

// Which files the last save did not write; shown until closed or the next save.
Rectangle {
    id: root

    property string message
    signal dismissed()

    visible: message !== ""
    implicitHeight: visible ? content.implicitHeight + 24 : 0
    radius: 10
    color: Qt.rgba(1, 0.58, 0, 0.15)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: Kit.localizedString("TagEditor.NotSaved.Title")
    Accessible.description: root.message

    RowLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 10
        Image {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            sourceSize: Qt.size(Math.ceil(22 * Screen.devicePixelRatio), Math.ceil(22 * Screen.devicePixelRatio))
            source: Kit.symbolSource("exclamationmark.triangle", "#ff9500")
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: Kit.localizedString("TagEditor.NotSaved.Title")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: KitStyle.bodySize
                font.bold: true
                color: KitStyle.primary
            }
            Text {
                objectName: "failureMessage"
                Layout.fillWidth: true
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: KitStyle.primary
            }
        }
        T.AbstractButton {
            id: close
            Layout.alignment: Qt.AlignTop
            // A finger's target around the small cross; it reaches into the card's margin
            // rather than pushing the texts aside.
            Layout.topMargin: -6
            Layout.rightMargin: -6
            implicitWidth: KitStyle.minimumTouchSize
            implicitHeight: KitStyle.minimumTouchSize
            Accessible.role: Accessible.Button
            Accessible.name: Kit.localizedString("Shared.Close")
            Accessible.onPressAction: clicked()
            onClicked: root.dismissed()
            Image {
                anchors.centerIn: parent
                width: 14
                height: 14
                sourceSize: Qt.size(Math.ceil(14 * Screen.devicePixelRatio), Math.ceil(14 * Screen.devicePixelRatio))
                source: Kit.symbolSource("xmark", KitStyle.secondary)
            }
        }
    }
}
