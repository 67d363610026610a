import QtQuick
import QtQuick.Templates as T
import Blocksmith

// The save bar's button, by the save's state: Save with its symbol; a spinner on a
// narrow button while saving; a green checkmark once saved; an orange warning when
// some files were not written.
T.Button {
    id: root

    // TagEditorScreen.saveLabel: "notSaved", "saving", "saved" or "failed".
    property string saveLabel: "notSaved"
    readonly property color tint: saveLabel === "saved" ? "#34c759" : saveLabel === "failed" ? "#ff9500" : Kit.accentColor

    implicitHeight: 56
    // Full width but while saving: then only as wide as the spinner.
    property real fullWidth: implicitWidth
    width: saveLabel === "saving" ? height : fullWidth
    Accessible.name: saveLabel === "saving" ? Kit.localizedString("Alert.SavingTags.Title") : Kit.localizedString("Shared.Save")
    // This Qt does not click a button on a screen reader's press by itself.
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Item {
        LargeButtonLabel {
            anchors.centerIn: parent
            visible: root.saveLabel === "notSaved"
            iconName: "square.and.arrow.down.fill"
            text: "Shared.Save"
            color: "white"
            textLabel.font.bold: true
        }
        KitSpinner {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: root.saveLabel === "saving"
            color: "white"
        }
        Image {
            anchors.centerIn: parent
            visible: root.saveLabel === "saved" || root.saveLabel === "failed"
            width: 22
            height: 22
            sourceSize: Qt.size(Math.ceil(22 * Screen.devicePixelRatio), Math.ceil(22 * Screen.devicePixelRatio))
            source: Kit.symbolSource(root.saveLabel === "failed" ? "exclamationmark.triangle" : "checkmark", "white")
        }
    }
    background: Rectangle {
        radius: height / 2
        color: root.tint
        opacity: root.pressed ? 0.75 : 1
        Behavior on color { ColorAnimation { duration: 150 } }
    }
}
