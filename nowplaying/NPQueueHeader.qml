import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Blocksmith
import Sonvale

// The queue section's header: its title and the Edit (Done) button, disabled while
// the queue is empty.
Item {
    id: root

    required property NowPlayingController controller
    property bool editing: false

    signal editingToggled()

    implicitHeight: 44

    RowLayout {
        anchors { fill: parent; leftMargin: 20; rightMargin: 20 }
        spacing: 8
        ListSectionHeader {
            id: header
            Layout.fillWidth: true
            text: "Shared.Queue"
            Accessible.role: Accessible.Heading
            Accessible.name: label.text
        }
        T.AbstractButton {
            id: edit
            objectName: "queueEditButton"
            enabled: root.controller.hasQueue
            implicitWidth: Math.max(44, editLabel.implicitWidth + 8)
            implicitHeight: 44
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: editLabel.text
            Accessible.onPressAction: clicked()
            onClicked: root.editingToggled()
            contentItem: Text {
                id: editLabel
                text: Kit.localizedString(root.editing ? "Shared.Done" : "Shared.Edit")
                textFormat: Text.PlainText
                font.pixelSize: KitStyle.bodySize
                font.bold: true
                color: Kit.accentColor
                opacity: edit.enabled ? (edit.pressed ? 0.6 : 1) : 0.35
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

}
