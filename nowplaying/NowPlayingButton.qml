import QtQuick
import QtQuick.Templates as T
import Blocksmith
import Sonvale

// An icon-only transport button: an image of the asset catalogue (or a system symbol)
// drawn in the label colour, named for screen readers by `label`.
T.AbstractButton {
    id: root

    // The asset or symbol name.
    property string image
    // The localised accessible name.
    property string label
    property real iconSize: 20
    property real iconOpacity: 1
    property color tint: KitStyle.primary
    // A round tinted fill behind the icon.
    property bool bordered: false

    padding: 8
    implicitWidth: Math.max(iconSize + leftPadding + rightPadding, KitStyle.minimumTouchSize)
    implicitHeight: Math.max(iconSize + topPadding + bottomPadding, KitStyle.minimumTouchSize)
    opacity: enabled ? (pressed ? 0.6 : 1) : 0.35
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.clicked()

    background: Rectangle {
        visible: root.bordered || root.visualFocus
        radius: width / 2
        color: root.bordered ? Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.12) : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Kit.accentColor
    }

    contentItem: Item {
        implicitWidth: root.iconSize
        implicitHeight: root.iconSize
        Image {
            anchors.centerIn: parent
            width: root.iconSize
            height: root.iconSize
            fillMode: Image.PreserveAspectFit
            opacity: root.iconOpacity
            sourceSize: Qt.size(Math.ceil(root.iconSize * Screen.devicePixelRatio), Math.ceil(root.iconSize * Screen.devicePixelRatio))
            source: Kit.iconSource(root.image, root.tint)
        }
    }
}
