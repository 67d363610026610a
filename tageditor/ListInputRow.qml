import QtQuick
import QtQuick.Controls
import Blocksmith

// One labelled field of the tag form: the label in small grey text above a one-line
// field. A field without value shows nothing with "Keep" as its placeholder; once the
// user types into it, it has a value, also when emptied again.
Item {
    id: root

    // The form's row (TagFormRows) and the screen (TagEditorScreen).
    required property var model
    required property var screen
    readonly property alias field: field
    readonly property bool isFocused: root.screen.focusedField === root.model.field

    implicitHeight: field.implicitHeight + 4
    implicitWidth: 320

    // The label stands in the field's top padding, so the whole row, label included,
    // is the field a finger taps.
    TextField {
        id: field
        objectName: "field." + root.model.labelKey
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        padding: 0
        topPadding: label.implicitHeight + 2 + 4
        bottomPadding: 4
        implicitHeight: Math.max(KitStyle.minimumTouchSize, topPadding + bottomPadding + contentHeight)
        background: null
        font.pixelSize: KitStyle.bodySize
        color: KitStyle.primary
        placeholderText: root.model.placeholder
        placeholderTextColor: KitStyle.secondary
        inputMethodHints: root.model.inputMethodHints
        selectByMouse: true
        text: root.model.text
        EnterKey.type: Qt.EnterKeyNext
        Accessible.name: root.model.label
        Accessible.description: root.model.hasValue ? "" : root.model.placeholder

        onTextEdited: {
            root.screen.editField(root.model.field, text)
            // The filter may have dropped what was typed: show what the field holds.
            if (text !== root.model.text) {
                const cursor = cursorPosition
                text = Qt.binding(() => root.model.text)
                cursorPosition = Math.min(cursor, length)
            }
        }
        onActiveFocusChanged: {
            if (activeFocus)
                root.screen.focusedField = root.model.field
            else // focus went elsewhere than another field (which takes it over at once)
                Qt.callLater(() => { if (!field.activeFocus && root.isFocused) root.screen.focusedField = -1 })
        }
        onAccepted: root.screen.focusNextField()

        Text {
            id: label
            text: root.model.label
            textFormat: Text.PlainText
            font.pixelSize: KitStyle.captionSize
            color: KitStyle.secondary
            Accessible.ignored: true
        }
    }

    onIsFocusedChanged: {
        if (root.isFocused)
            field.forceActiveFocus()
        else if (field.activeFocus)
            field.focus = false
    }
}
