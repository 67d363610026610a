import QtQuick
import QtQuick.Templates as T
import Blocksmith

// A text button of the picker's bars: the accent colour, a finger's size at least.
T.AbstractButton {
    id: root

    property real maximumWidth: Infinity

    implicitWidth: Math.min(maximumWidth, Math.max(KitStyle.minimumTouchSize, label.implicitWidth + 24))
    implicitHeight: KitStyle.minimumTouchSize
    font.pixelSize: KitStyle.bodySize
    opacity: !enabled ? 0.4 : pressed ? 0.6 : 1
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    // This Qt does not click a button on a screen reader's press by itself.
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Text {
        id: label
        text: root.text
        font: root.font
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Kit.accentColor
    }
}
