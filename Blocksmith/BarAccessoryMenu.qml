import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Blocksmith

// A capsule label in the accent colour that opens a menu of the caller's entries
// (MenuItem, Action, MenuSeparator, ...).
Item {
    id: root

    // Localisation key of the label.
    property string text
    // A system symbol before the text; undefined or null: none.
    property var icon: undefined
    default property alias menuItems: menu.contentData
    readonly property alias menu: menu
    readonly property alias label: label

    implicitWidth: label.implicitWidth
    implicitHeight: Math.max(KitStyle.minimumTouchSize, label.implicitHeight)

    T.AbstractButton {
        id: button
        anchors.fill: parent
        opacity: pressed ? 0.7 : 1
        onClicked: menu.opened ? menu.close() : menu.open()

        BarButtonLabel {
            id: label
            anchors.fill: parent
            icon: root.icon
            text: root.text
            foreground: "white"
            fill: Kit.accentColor
        }
    }

    Menu {
        id: menu
        y: root.height + 4
    }
}
