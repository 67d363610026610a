import QtQuick
import QtQuick.Controls
import Blocksmith

// An alert's text field: the card's width, a finger's height, its placeholder as its
// name for a screen reader.
TextField {
    id: field

    width: parent ? parent.width : implicitWidth
    implicitHeight: KitStyle.minimumTouchSize
    leftPadding: 10
    rightPadding: 10
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: KitStyle.bodySize
    color: KitStyle.primary
    placeholderTextColor: KitStyle.secondary
    selectByMouse: true
    Accessible.name: placeholderText

    background: Rectangle {
        radius: 8
        color: KitStyle.cellBackground
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Kit.accentColor : KitStyle.separator
    }
}
